// Standard output as a buffered byte stream. A file or a pipe takes the bytes as they are (no
// text mode: no LF to CR LF, no stop at byte 26); a console is shown each byte's code page 437
// glyph, control bytes below 32 as themselves.
#pragma once

#include <atomic>
#include <cstddef>
#include <string>
#include <string_view>

#include "host/byte_stream.h"

namespace host::win32 {

class HandleStream final : public ByteStream {
 public:
  static constexpr std::size_t Capacity = 32 * 1024;

  explicit HandleStream(void* handle);
  ~HandleStream() override;
  HandleStream(const HandleStream&) = delete;
  HandleStream& operator=(const HandleStream&) = delete;

  void write(std::string_view bytes) override;
  // After a failed write the stream drops what comes: the program's end is not held up by an
  // output nobody takes.
  void flush() override;
  // A write failed: the stream took nothing since.
  bool failed() const { return failed_; }
  // Whether what reached the handle so far ends a line (or is nothing); any thread may ask.
  bool atLineStart() const { return lineStart_.load(); }
  void* handle() const { return handle_; }

 private:
  void writeOut(std::string_view bytes);

  void* handle_;
  bool console_ = false;
  bool waits_ = false;  // a pipe or a device: a write may wait for its reader
  bool failed_ = false;
  std::atomic<bool> lineStart_{true};
  std::string buffer_;
};

// The UTF-16 form a console shows for code page 437 bytes: control bytes (below 32) stay
// control characters, every other byte is its glyph.
std::wstring consoleText(std::string_view bytes);

}  // namespace host::win32
