// Time on a POSIX host.
#pragma once

#include <cstdint>

#include "host/clock.h"

namespace host {

// CLOCK_MONOTONIC in microseconds.
class PosixClock : public Clock {
 public:
  std::int64_t nowMicros() override;
  // Sleeps until the deadline has passed, also when signals interrupt the sleep.
  void sleepUntil(std::int64_t micros) override;
};

}  // namespace host
