#include "host/posix/fd_stream.h"

#include <poll.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>

#include "host/posix/fd_wait.h"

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

// Each piece waits until the descriptor takes bytes (a pipe or a terminal that is not read
// stalls it), watching for an interruption meanwhile. Once one is recorded an output that does
// not take its bytes within a moment is given up: the program is to end, not to wait.
bool FdStream::ready() {
  if (waitUntilReady(fd_, POLLOUT, false) == WaitOutcome::Ready) return true;
  pollfd out{fd_, POLLOUT, 0};
  return ::poll(&out, 1, GiveUpMs) > 0;
}

void FdStream::writeOut(std::string_view bytes) {
  while (!bytes.empty() && !failed_) {
    if (!ready()) {
      failed_ = true;
      return;
    }
    const long written = writeWithoutBlocking(fd_, bytes.data(), std::min(bytes.size(), PieceSize));
    if (written > 0) {
      bytes.remove_prefix(static_cast<std::size_t>(written));
    } else if (written < 0 && (errno == EINTR || errno == EAGAIN || errno == EWOULDBLOCK)) {
      // No room after all: the wait in ready() is the one that gives up once the program is
      // interrupted.
      continue;
    } else {
      failed_ = true;
    }
  }
}

}  // namespace host
