// Monotonic time for the tone's deadline.
#pragma once

#include <cstdint>

namespace host {

class Clock {
 public:
  virtual ~Clock() = default;
  virtual std::int64_t nowMicros() = 0;
  virtual void sleepUntil(std::int64_t micros) = 0;
};

}  // namespace host
