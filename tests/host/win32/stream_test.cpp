// Standard input and output as streams: pipes of the host.
#include <windows.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>

#include "host/win32/handle_stream.h"
#include "host/win32/win32_keys.h"

namespace host::win32 {
namespace {

// An anonymous pipe that owns both ends. Its buffer of about 64 KiB lets a test write a small
// amount before anyone reads.
struct Pipe {
  Pipe() { EXPECT_TRUE(CreatePipe(&read, &write, nullptr, 1 << 16)); }
  ~Pipe() {
    if (read != nullptr) CloseHandle(read);
    closeWriter();
  }
  void closeWriter() {
    if (write != nullptr) CloseHandle(write);
    // Cleared so that the destructor does not close the handle a second time.
    write = nullptr;
  }
  void put(const std::string& bytes) {
    DWORD written = 0;
    // A failed ASSERT leaves only put, not the test that called it. The write blocks while the
    // pipe is full.
    ASSERT_TRUE(
        WriteFile(write, bytes.data(), static_cast<DWORD>(bytes.size()), &written, nullptr));
  }
  std::string drain() {
    // ReadFile reports the end only once the write end is closed; with it open, the loop would
    // wait forever after the last byte.
    closeWriter();
    std::string bytes;
    char buffer[256];
    DWORD got = 0;
    while (ReadFile(read, buffer, sizeof buffer, &got, nullptr) && got > 0)
      bytes.append(buffer, got);
    return bytes;
  }
  HANDLE read = nullptr;
  HANDLE write = nullptr;
};

std::string keysUntilTheEnd(StreamKeys& keys) {
  std::string out;
  for (;;) {
    const Key key = keys.readKey();
    if (key.name == KeyName::EndOfInput) return out;
    EXPECT_EQ(key.name, KeyName::Byte);
    out.push_back(static_cast<char>(key.byte));
  }
}

TEST(Win32StreamKeys, ABareLineFeedEndsALineAsCarriageReturnLineFeedDoes) {
  // A CR is added only before an LF that does not already follow one: "\n\n" gives two full pairs,
  // while "\r\r\n" stays as it is.
  const std::pair<std::string, std::string> rows[] = {
      {"rack.drl\nboard.drl\n", "rack.drl\r\nboard.drl\r\n"},
      {"rack.drl\r\nboard.drl\r\n", "rack.drl\r\nboard.drl\r\n"},
      {"\n\n", "\r\n\r\n"},
      {"\r\r\n", "\r\r\n"},
      {std::string("\x81\x1A\x7F", 3), std::string("\x81\x1A\x7F", 3)},  // bytes as they are
      {"", ""},
  };
  for (const auto& [given, expected] : rows) {
    Pipe pipe;
    pipe.put(given);
    pipe.closeWriter();
    StreamKeys keys(pipe.read);
    EXPECT_EQ(keysUntilTheEnd(keys), expected);
    // The end stays the end.
    EXPECT_EQ(keys.readKey().name, KeyName::EndOfInput);
  }
}

TEST(Win32StreamKeys, BytesThatComeLaterAreWaitedFor) {
  // Declared before keys, so keys is destroyed while the read handle is still open.
  Pipe pipe;
  StreamKeys keys(pipe.read);
  int waits = 0;
  // The pipe starts empty, so the first wait has to supply the byte and the second the end.
  keys.setBeforeWait([&] {
    if (++waits == 1) pipe.put("A");
    if (waits == 2) pipe.closeWriter();
  });
  EXPECT_EQ(keys.readKey(), (Key{KeyName::Byte, 'A'}));
  EXPECT_EQ(keys.readKey().name, KeyName::EndOfInput);
  EXPECT_GE(waits, 2);
}

// Far more than the thread reads ahead: the bytes still come in order, none lost.
TEST(Win32StreamKeys, AStreamLongerThanTheReadAheadComesWhole) {
  Pipe pipe;
  StreamKeys keys(pipe.read);
  std::string sent;
  for (int i = 0; i < 300'000; ++i) sent += static_cast<char>('A' + i % 26);
  // 300,000 bytes exceed the pipe's buffer, so put blocks until keys are read; on the test's own
  // thread it would never return.
  std::thread writer([&] {
    for (std::size_t at = 0; at < sent.size(); at += 10'000) pipe.put(sent.substr(at, 10'000));
    pipe.closeWriter();
  });
  std::string got;
  for (int i = 0; i < 4; ++i) got += keysUntilTheEnd(keys);  // the end stays the end
  writer.join();
  EXPECT_EQ(got, sent);
}

TEST(Win32HandleStream, APipeTakesTheBytesAsTheyAre) {
  Pipe pipe;
  {
    // The inner scope ends the stream before drain closes the handle, and no flush is called: all
    // bytes must have reached the pipe by then. Nobody reads until drain, so they must also fit in
    // its buffer.
    HandleStream out(pipe.write);
    out.write(
        std::string("line\n\x1A"
                    "after\r\n\x81",
                    14));
    out.write(std::string(HandleStream::Capacity + 10, 'x'));  // beyond the buffer
  }
  const std::string bytes = pipe.drain();
  // 14 bytes: "line" and LF are 5, 0x1A the 6th, "after" 5 more, then CR, LF and 0x81. The bare LF
  // gains no CR, and 0x1A does not end the output.
  EXPECT_EQ(bytes.substr(0, 14), std::string("line\n\x1A"
                                             "after\r\n\x81",
                                             14));
  EXPECT_EQ(bytes.size(), 14 + HandleStream::Capacity + 10);
}

TEST(Win32HandleStream, AConsoleIsShownTheGlyphsControlBytesStayControls) {
  // CR, LF and 7 pass as controls, while 0x7F becomes the house glyph U+2302 and 0xDB the full
  // block U+2588.
  EXPECT_EQ(consoleText("A\r\n\x07\x81\xDB\x7F"), L"A\r\n\a\u00FC\u2588\u2302");
}

}  // namespace
}  // namespace host::win32
