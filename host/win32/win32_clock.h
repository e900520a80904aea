// Monotonic time for the tone's deadline, from the performance counter.
#pragma once

#include <cstdint>

#include "host/clock.h"

namespace host::win32 {

class Win32Clock final : public Clock {
 public:
  Win32Clock();
  std::int64_t nowMicros() override;
  // Sleeps in the host's own steps (a millisecond at best) until the deadline has passed.
  void sleepUntil(std::int64_t micros) override;

 private:
  std::int64_t frequency_ = 1;
};

}  // namespace host::win32
