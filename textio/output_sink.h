// Where a print statement writes: the console or a channel opened for writing.
#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

namespace textio {

class OutputSink {
 public:
  virtual ~OutputSink() = default;
  virtual void writeChar(std::uint8_t byte) = 0;
  // A run of bytes, as writeChar for each one; sinks override it where a run is cheaper.
  virtual void writeBytes(std::string_view bytes) {
    for (char c : bytes) writeChar(static_cast<std::uint8_t>(c));
  }
  // Characters on the current line so far, 0 at the start of a line.
  virtual int column() const = 0;
  // Columns of a line, or 0 for unlimited.
  virtual int width() const = 0;
  virtual void lineEnd() = 0;
  // A whole line: the bytes as writeBytes would take them, then the line end. Sinks override it
  // where a line is cheaper in one piece.
  virtual void writeLine(std::string_view bytes) {
    writeBytes(bytes);
    lineEnd();
  }
  // Room for whole lines laid out in place: the free bytes of the sink's block, empty where the
  // sink has no block of its own or it is full. Lines put there, each with its line end CR LF,
  // count once placed() is told their bytes, as writeLine would have written them; nothing else
  // may be written in between.
  virtual std::span<char> lineRoom() { return {}; }
  virtual void placed(std::size_t bytes) { static_cast<void>(bytes); }
};

}  // namespace textio
