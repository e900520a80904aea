#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <string>
#include <thread>
#include <vector>

#include "host/posix/fd_stream.h"
#include "host/posix/key_reader.h"
#include "host/posix/posix_clock.h"

namespace host {
namespace {

struct Pipe {
  Pipe() { EXPECT_EQ(::pipe2(fds, O_CLOEXEC), 0); }
  ~Pipe() {
    closeReader();
    closeWriter();
  }
  void write(std::string_view bytes) {
    ASSERT_EQ(::write(fds[1], bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  }
  void closeReader() {
    if (fds[0] >= 0) ::close(fds[0]);
    fds[0] = -1;
  }
  void closeWriter() {
    if (fds[1] >= 0) ::close(fds[1]);
    fds[1] = -1;
  }
  bool readable() const {
    pollfd ready{fds[0], POLLIN, 0};
    return ::poll(&ready, 1, 0) == 1;
  }
  std::string readAll() {
    std::string bytes;
    char chunk[65536];
    for (ssize_t got; (got = ::read(fds[0], chunk, sizeof chunk)) > 0;) bytes.append(chunk, got);
    return bytes;
  }
  int fds[2] = {-1, -1};
};

// Keys as text: the bytes by value, E for EndOfInput.
std::string keysOf(KeySource& keys, int count) {
  std::string text;
  for (int i = 0; i < count; ++i) {
    const Key key = keys.readKey();
    if (key.name == KeyName::EndOfInput) {
      text += "E";
    } else {
      EXPECT_EQ(key.name, KeyName::Byte);
      text += std::to_string(key.byte) + " ";
    }
  }
  return text;
}

TEST(StreamKeys, BareLineFeedComesAsCarriageReturnAndLineFeed) {
  const std::vector<std::pair<std::string, std::string>> cases = {
      {"a\nb\n", "97 13 10 98 13 10 EE"},
      {"a\r\nb", "97 13 10 98 EE"},  // CR LF stays as it is
      {"\n\n", "13 10 13 10 EE"},
      {"a\rb", "97 13 98 EE"},  // a lone CR is a lone CR
      {"\r\r\n", "13 13 10 EE"},
      {"\x1b[A\x81", "27 91 65 129 EE"},  // no key sequences in a stream
      {"", "EE"},
  };
  for (const auto& [input, expected] : cases) {
    SCOPED_TRACE(testing::PrintToString(input));
    Pipe pipe;
    pipe.write(input);
    pipe.closeWriter();
    StreamKeys keys(pipe.fds[0]);
    const int count = static_cast<int>(std::count(expected.begin(), expected.end(), ' ')) + 2;
    EXPECT_EQ(keysOf(keys, count), expected);
  }
}

TEST(StreamKeys, LineFeedAfterACarriageReturnOfAnEarlierReadStaysAlone) {
  Pipe pipe;
  StreamKeys keys(pipe.fds[0]);
  pipe.write("a\r");
  EXPECT_EQ(keysOf(keys, 2), "97 13 ");
  pipe.write("\nb");
  pipe.closeWriter();
  EXPECT_EQ(keysOf(keys, 3), "10 98 E");
}

// Piped answers are decoded like typed ones under a UTF-8 or Latin-1 locale: a character
// becomes its code page 437 byte, one without a byte (or a broken one) is refused, DEL is
// Backspace; a character may arrive split between two reads. Under the C locale every byte
// passes unchanged.
TEST(StreamKeys, CharactersAreDecodedInTheLocalesEncoding) {
  const auto keyText = [](const Key& key) {
    if (key.name == KeyName::Byte) return std::to_string(key.byte);
    if (key.name == KeyName::Unmappable) return std::string("U");
    if (key.name == KeyName::Backspace) return std::string("B");
    if (key.name == KeyName::EndOfInput) return std::string("E");
    return std::string("?");
  };
  struct Case {
    Codeset codeset;
    std::string input;
    std::string keys;
  };
  const std::vector<Case> cases = {
      {Codeset::Utf8, "b\xc3\xa4\n", "98 132 13 10 E"},
      {Codeset::Utf8, "\xc3\x84\xc3\xbc\xe2\x94\x80", "142 129 196 E"},  // Ä ü ─
      {Codeset::Utf8, "\xc5\x82x", "U 120 E"},                           // ł has no byte
      {Codeset::Utf8, "\xc3x\xff", "U 120 U E"},                         // broken characters
      {Codeset::Utf8, "a\x7f", "97 B E"},
      {Codeset::Utf8, "\xc3", "U E"},  // cut short by the end
      {Codeset::Latin1, "b\xe4\xa4", "98 132 U E"},
      {Codeset::Bytes, "b\xc3\xa4\x7f", "98 195 164 127 E"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::PrintToString(c.input));
    Pipe pipe;
    pipe.write(c.input);
    pipe.closeWriter();
    StreamKeys keys(pipe.fds[0], c.codeset);
    std::string text;
    for (Key key = keys.readKey();; key = keys.readKey()) {
      if (!text.empty()) text += ' ';
      text += keyText(key);
      if (key.name == KeyName::EndOfInput) break;
    }
    EXPECT_EQ(text, c.keys);
  }
  Pipe pipe;
  StreamKeys keys(pipe.fds[0], Codeset::Utf8);
  pipe.write("\xe2\x94");
  std::thread rest([&] {
    std::this_thread::sleep_for(std::chrono::milliseconds(20));
    pipe.write("\x80");
    pipe.closeWriter();
  });
  EXPECT_EQ(keys.readKey(), (Key{KeyName::Byte, 0xC4}));
  rest.join();
  EXPECT_EQ(keys.readKey().name, KeyName::EndOfInput);
}

TEST(FdStream, HoldsTheBytesUntilFlush) {
  Pipe pipe;
  FdStream stream(pipe.fds[1]);
  stream.write("abc");
  stream.write("def");
  EXPECT_FALSE(pipe.readable());
  stream.flush();
  pipe.closeWriter();
  EXPECT_EQ(pipe.readAll(), "abcdef");
}

// More than a pipe holds: the stream writes in pieces while the reader empties the pipe.
TEST(FdStream, WritesEverythingThroughShortWrites) {
  Pipe pipe;
  std::string big;
  for (int i = 0; i < 300000; ++i) big += static_cast<char>('a' + i % 26);
  std::string received;
  std::thread reader([&] { received = pipe.readAll(); });
  {
    FdStream stream(pipe.fds[1], 4096);
    stream.write(big.substr(0, 1000));
    stream.write(big.substr(1000));
  }  // the destructor flushes
  pipe.closeWriter();
  reader.join();
  EXPECT_EQ(received, big);
}

TEST(FdStream, DescriptorThatRefusesTheBytesMakesTheStreamDropTheRest) {
  const auto previous = ::signal(SIGPIPE, SIG_IGN);
  Pipe pipe;
  pipe.closeReader();
  FdStream stream(pipe.fds[1]);
  stream.write("lost");
  stream.flush();
  EXPECT_TRUE(stream.failed());
  stream.write("also lost");
  stream.flush();
  EXPECT_TRUE(stream.failed());
  ::signal(SIGPIPE, previous);
}

TEST(PosixClock, SleepsUntilTheDeadlineHasPassed) {
  PosixClock clock;
  const std::int64_t deadline = clock.nowMicros() + 2000;
  clock.sleepUntil(deadline);
  EXPECT_GE(clock.nowMicros(), deadline);
  clock.sleepUntil(deadline - 1000000);  // a deadline in the past returns at once
}

}  // namespace
}  // namespace host
