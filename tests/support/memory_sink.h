// Sinks that collect what is written, for tests: an OutputSink that behaves like a channel
// opened for writing, and a byte stream that records what the console sends in output stream
// mode.
#pragma once

#include <cstdint>
#include <initializer_list>
#include <span>
#include <string>
#include <string_view>

#include "host/byte_stream.h"
#include "textio/console.h"
#include "textio/output_sink.h"

namespace support {

// Unlimited width; lines end with bytes 13 10; the column counts bytes of value 32 or more
// since the last byte 13, modulo 256, as a channel's does.
class MemorySink : public textio::OutputSink {
 public:
  // `lineRoom` bytes of room for lines laid out in place, as a channel's block offers them; none
  // by default.
  explicit MemorySink(std::size_t lineRoom = 0) : room_(lineRoom, '\0') {}
  void writeChar(std::uint8_t byte) override;
  int column() const override { return column_; }
  int width() const override { return 0; }
  void lineEnd() override;
  std::span<char> lineRoom() override { return room_; }
  void placed(std::size_t bytes) override {
    bytes_.append(room_, 0, bytes);
    if (bytes > 0) column_ = 0;
  }

  const std::string& bytes() const { return bytes_; }
  void clear() {
    bytes_.clear();
    column_ = 0;
  }

 private:
  std::string bytes_;
  int column_ = 0;
  std::string room_;
};

// Records every byte written; flush() is counted.
class MemoryStream : public host::ByteStream {
 public:
  void write(std::string_view bytes) override { bytes_.append(bytes); }
  void flush() override { ++flushes_; }

  const std::string& bytes() const { return bytes_; }
  void clear() { bytes_.clear(); }
  int flushes() const { return flushes_; }

 private:
  std::string bytes_;
  int flushes_ = 0;
};

// A console in output stream mode whose bytes go to `out` (lines end with 13 10 there), with
// keys from the input stream: console transcripts can be compared byte for byte.
textio::ConsoleSetup streamConsole(MemoryStream& out);

// The bytes of whole lines, each ended by 13 10: {"a", ""} -> "a\r\n\r\n".
std::string crlfLines(std::initializer_list<std::string_view> lines);

}  // namespace support
