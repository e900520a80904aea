/*
 * Gathers small writes in a buffer and passes them to the descriptor in larger pieces. Bytes keep
 * their order because the buffer goes out before a piece that does not fit. The first hard error
 * sets failed_, and later output is dropped.
 */
#include "host/stdout_stream.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace host {

FdStream::FdStream(int fd, std::size_t capacity) : fd_(fd), capacity_(capacity) {
  buffer_.reserve(capacity_);
}

FdStream::~FdStream() {
  flush();
}

void FdStream::write(std::string_view bytes) {
  if (failed_) return;
  if (buffer_.size() + bytes.size() <= capacity_) {
    buffer_.append(bytes);
    return;
  }
  flush();
  if (bytes.size() < capacity_) {
    buffer_.append(bytes);
  } else {
    writeOut(bytes);
  }
}

void FdStream::flush() {
  if (buffer_.empty()) return;
  writeOut(buffer_);
  buffer_.clear();
}

void FdStream::writeOut(std::string_view bytes) {
  while (!bytes.empty() && !failed_) {
    const ssize_t written = ::write(fd_, bytes.data(), bytes.size());
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && errno == EINTR) {
      continue;
    } else if (written < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) {
      // A full non-blocking descriptor is waited for here, with no time limit, rather than retried
      // in a busy loop.
      pollfd ready{fd_, POLLOUT, 0};
      ::poll(&ready, 1, -1);
    } else {
      failed_ = true;
    }
  }
}

}  // namespace host
