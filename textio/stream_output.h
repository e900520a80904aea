// The console's output stream mode: standard output is not the screen, so the bytes go to it
// as they are, with no screen action, and only a column counter follows them.
#pragma once

#include <cstdint>
#include <string_view>

#include "host/byte_stream.h"

namespace textio {

class StreamOutput {
 public:
  explicit StreamOutput(host::ByteStream& output) : output_(output) {}

  // 10 and 13 each become CR LF; every other byte goes out unchanged.
  void putChar(std::uint8_t byte);
  // As putChar byte by byte, with the bytes between line ends in one write.
  void putBytes(std::string_view bytes);
  // The stream's column counter: 1 at the start of a line, back to 1 after 10, 11, 12 and 13;
  // a tab moves it on to the next tab stop (9, 17, ...), where a terminal showing the stream
  // puts the next character.
  int column() const { return column_; }

  // Straight to standard output, outside the column count (the fatal report).
  void writeRaw(std::string_view bytes);
  void flush() { output_.flush(); }

 private:
  void advanceColumn(std::uint8_t byte);

  host::ByteStream& output_;
  int column_ = 1;
};

}  // namespace textio
