/*
 * Waits with poll() and reads with read(), leaving the end of input and errors for the read to
 * report.
 */
#include "host/fd_wait.h"

#include <poll.h>
#include <unistd.h>

#include <cerrno>

namespace host {

Readiness waitForInput(int fd, int wakeFd, int timeoutMs) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  const nfds_t count = wakeFd >= 0 ? 2 : 1;
  const int ready = ::poll(fds, count, timeoutMs);
  if (ready < 0) return errno == EINTR ? Readiness::Wake : Readiness::Input;  // read() tells
  if (ready == 0) return Readiness::Timeout;
  // Wake is tested first, so it wins when both descriptors are ready; the input stays unread for a
  // later wait.
  if (count == 2 && (fds[1].revents & POLLIN) != 0) return Readiness::Wake;
  return Readiness::Input;  // POLLIN, POLLHUP or POLLERR: the read says which
}

long readSome(int fd, char* bytes, std::size_t size) {
  for (;;) {
    const ssize_t got = ::read(fd, bytes, size);
    if (got >= 0 || errno != EINTR) return static_cast<long>(got);
  }
}

}  // namespace host
