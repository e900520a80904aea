// The keyboard pulse of long work. While the program works it asks its keys again and again
// whether an interruption is pending; every PulseMicros of that work the host writes the screen
// out and reads the keyboard for a Ctrl+C. The clock is looked at only on every few asks, so
// that an ask stays cheap inside a loop over millions of bytes.
#pragma once

#include <cstdint>

namespace host {

class KeyPulse {
 public:
  static constexpr std::int64_t PulseMicros = 50'000;
  static constexpr int AsksPerClockLook = 16;

  // True when this ask is due for a pulse. `nowMicros()` (monotonic microseconds) is called on
  // the first ask and then on every AsksPerClockLook-th one only.
  template <typename Now>
  bool due(Now&& nowMicros) {
    if (--asksToClockLook_ > 0) return false;
    asksToClockLook_ = AsksPerClockLook;
    const std::int64_t now = nowMicros();
    if (now < nextPulse_) return false;
    nextPulse_ = now + PulseMicros;
    return true;
  }

 private:
  std::int64_t nextPulse_ = 0;
  int asksToClockLook_ = 1;
};

}  // namespace host
