#include "host/posix/posix_clock.h"

#include <time.h>

#include <cerrno>

#include "host/posix/eintr.h"

namespace host {

std::int64_t PosixClock::nowMicros() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000000 + now.tv_nsec / 1000;
}

void PosixClock::sleepUntil(std::int64_t micros) {
  if (micros <= nowMicros()) return;
  timespec deadline{};
  deadline.tv_sec = static_cast<time_t>(micros / 1000000);
  deadline.tv_nsec = static_cast<long>(micros % 1000000) * 1000;
  // The deadline is absolute: after an interruption the sleep goes on for what is left. The
  // call answers with its error number instead of setting errno.
  retryOnEintr([&] {
    const int error = ::clock_nanosleep(CLOCK_MONOTONIC, TIMER_ABSTIME, &deadline, nullptr);
    if (error == 0) return 0;
    errno = error;
    return -1;
  });
}

}  // namespace host
