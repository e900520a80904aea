#include "host/posix/fd_wait.h"

#include <fcntl.h>
#include <poll.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <utility>

#include "host/posix/eintr.h"
#include "host/posix/terminal.h"

namespace host {

namespace {

int keyboardFd = -1;
std::function<bool()> lookAtKeyboard;
std::function<void()> beforeBlocking;
bool inBeforeBlocking = false;
std::uint32_t resizesReported = 0;

void runBeforeBlocking() {
  if (!beforeBlocking || inBeforeBlocking) return;
  inBeforeBlocking = true;
  beforeBlocking();
  inBeforeBlocking = false;
}

}  // namespace

Readiness waitForInput(int fd, int wakeFd, int timeoutMs) {
  pollfd fds[2] = {{fd, POLLIN, 0}, {wakeFd, POLLIN, 0}};
  const nfds_t count = wakeFd >= 0 ? 2 : 1;
  const int ready = ::poll(fds, count, timeoutMs);
  if (ready < 0) return errno == EINTR ? Readiness::Wake : Readiness::Input;  // read() tells
  if (ready == 0) return Readiness::Timeout;
  if (count == 2 && (fds[1].revents & POLLIN) != 0) return Readiness::Wake;
  return Readiness::Input;  // POLLIN, POLLHUP or POLLERR: the read says which
}

long readSome(int fd, char* bytes, std::size_t size) {
  return static_cast<long>(retryOnEintr([&] { return ::read(fd, bytes, size); }));
}

void watchKeyboard(int fd, std::function<bool()> look) {
  lookAtKeyboard = std::move(look);
  keyboardFd = lookAtKeyboard ? fd : -1;
}

void stopWatchingKeyboard() {
  keyboardFd = -1;
}

void setBeforeBlocking(std::function<void()> hook) {
  beforeBlocking = std::move(hook);
}

bool interruptionRecorded() {
  return terminal::interruptSignal() != 0;
}

WaitOutcome waitUntilReady(int fd, short events, bool flushFirst, bool stopOnResize) {
  bool flushed = !flushFirst;
  int timeoutMs = 0;  // the first look does not block: the hook runs only before a real wait
  for (;;) {
    if (interruptionRecorded()) return WaitOutcome::Interrupted;
    // Every resize not reported yet, also one that came just before the wait began.
    if (const std::uint32_t resizes = terminal::resizeCount();
        stopOnResize && resizes != resizesReported) {
      resizesReported = resizes;
      return WaitOutcome::Resized;
    }
    // The screen is written out before the first look that may block.
    if (timeoutMs < 0 && !flushed) {
      flushed = true;
      runBeforeBlocking();
      continue;
    }
    // The keyboard is the descriptor itself when a device read waits for the terminal.
    const int keyboard = keyboardFd != fd ? keyboardFd : -1;
    pollfd fds[3] = {{fd, events, 0}, {terminal::wakeFd(), POLLIN, 0}, {keyboard, POLLIN, 0}};
    const int ready = ::poll(fds, 3, timeoutMs);
    if (ready < 0 && errno != EINTR) return WaitOutcome::Ready;  // the transfer tells
    if (ready > 0 && (fds[0].revents & (events | POLLHUP | POLLERR | POLLNVAL)) != 0) {
      return WaitOutcome::Ready;
    }
    // The wake-up pipe stays readable once an interruption is recorded; other wake-ups (a
    // resize, a continue) are emptied here, the key readers notice them by their counters.
    if (ready > 0 && (fds[1].revents & POLLIN) != 0 && !interruptionRecorded()) {
      terminal::drainWake();
    }
    if (ready > 0 && fds[2].revents != 0 && lookAtKeyboard && lookAtKeyboard()) {
      return WaitOutcome::Interrupted;
    }
    timeoutMs = -1;
  }
}

long writeWithoutBlocking(int fd, const char* bytes, std::size_t size) {
  const int flags = ::fcntl(fd, F_GETFL);
  const bool blocking = flags >= 0 && (flags & O_NONBLOCK) == 0;
  if (blocking) ::fcntl(fd, F_SETFL, flags | O_NONBLOCK);
  const ssize_t written = ::write(fd, bytes, size);
  const int saved = errno;
  if (blocking) ::fcntl(fd, F_SETFL, flags);
  errno = saved;
  return written;
}

}  // namespace host
