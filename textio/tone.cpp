#include "textio/tone.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "textio/error.h"

namespace textio {

namespace {

// A tone step is 1/32 of the clock tick of 54.925 ms.
constexpr std::int64_t toneMicros(std::int64_t steps) {
  return steps * 54925 / 32;
}

// The deadline never wraps: a clock standing at the end of time (a console without a clock)
// makes every tone end the moment it starts.
std::int64_t deadlineAfter(std::int64_t now, std::int64_t micros) {
  constexpr std::int64_t Last = std::numeric_limits<std::int64_t>::max();
  return now > Last - micros ? Last : now + micros;
}

}  // namespace

bool Tone::sounding() {
  if (!recorded_) return false;
  if (clock_.nowMicros() < deadline_) return true;
  silence();
  return false;
}

void Tone::waitForEnd(const std::function<void()>& beforeSleep) {
  if (!sounding()) return;
  beforeSleep();
  clock_.sleepUntil(deadline_);
  silence();
}

void Tone::start(std::int16_t frequency, float duration, const std::function<void()>& beforeSleep) {
  // !(duration >= 0) also refuses a duration that is not a number.
  if (!(duration >= 0.0f) || std::nearbyint(static_cast<double>(duration)) >= 65536.0) {
    raiseError(errors::IllegalFunctionCall);
  }
  if (duration == 0.0f) {
    silence();
    return;
  }
  const auto n = static_cast<std::int64_t>(
      std::min(std::nearbyint(static_cast<double>(duration) * 22.0), 65535.0));
  if (n == 0) return;
  waitForEnd(beforeSleep);
  if (frequency != 0 && frequency < 37) raiseError(errors::IllegalFunctionCall);
  const std::int64_t steps = std::min<std::int64_t>(3 * n / 2, 65535);
  deadline_ = deadlineAfter(clock_.nowMicros(), toneMicros(steps));
  recorded_ = true;
  if (frequency != 0) {
    speaker_.startTone(frequency);
    speakerOn_ = true;
  }
}

void Tone::silence() {
  if (speakerOn_) speaker_.stopTone();
  speakerOn_ = false;
  recorded_ = false;
}

}  // namespace textio
