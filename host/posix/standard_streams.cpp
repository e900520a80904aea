#include "host/posix/standard_streams.h"

#include <fcntl.h>
#include <unistd.h>

#include <cerrno>

#include "host/posix/eintr.h"

namespace host {

namespace {

bool isOpen(int fd) {
  // A failure other than EBADF counts as open, so a descriptor still in use is not replaced.
  return ::fcntl(fd, F_GETFD) != -1 || errno != EBADF;
}

}  // namespace

// The lowest free descriptor is the one open() returns, so the streams are filled in order.
void openMissingStandardStreams() {
  for (int fd = STDIN_FILENO; fd <= STDERR_FILENO; ++fd) {
    if (isOpen(fd)) continue;
    const int opened = retryOnEintr(
        [fd] { return ::open("/dev/null", fd == STDIN_FILENO ? O_RDONLY : O_WRONLY); });
    // These differ when an earlier open failed: with 0 still closed, the open for 1 returns 0,
    // which is moved to 1.
    if (opened >= 0 && opened != fd) {
      ::dup2(opened, fd);
      ::close(opened);
    }
  }
}

bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written = retryOnEintr([&] { return ::write(fd, text.data(), text.size()); });
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

}  // namespace host
