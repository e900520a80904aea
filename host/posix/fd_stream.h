// Standard output (or any file descriptor) as a buffered byte stream.
#pragma once

#include <cstddef>
#include <string>
#include <string_view>

#include "host/byte_stream.h"

namespace host {

// Buffers what is written and hands it to the descriptor when the buffer is full and at
// flush(). Short writes and EINTR are retried; a descriptor that would block is waited for,
// until an interruption. A descriptor that refuses the bytes (a closed pipe, a terminal that
// hung up), or that takes nothing within GiveUpMs once the program is interrupted, takes nothing
// more: the stream drops all later output and failed() turns true.
class FdStream : public ByteStream {
 public:
  explicit FdStream(int fd, std::size_t capacity = 8192);
  ~FdStream() override;  // flushes

  void write(std::string_view bytes) override;
  void flush() override;
  bool failed() const { return failed_; }

  static constexpr int GiveUpMs = 40;
  static constexpr std::size_t PieceSize = 4096;

 private:
  bool ready();
  void writeOut(std::string_view bytes);

  int fd_;
  std::size_t capacity_;
  std::string buffer_;
  bool failed_ = false;
};

}  // namespace host
