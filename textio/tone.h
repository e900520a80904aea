// The tone player: one tone at a time on the speaker, its length kept on the clock. A tone is
// a deadline, not a timer: its end is noticed the next time anyone asks (a later tone, the
// bell's wait, silence()), and only then does Speaker::stopTone come.
#pragma once

#include <cstdint>
#include <functional>

#include "host/clock.h"
#include "host/speaker.h"

namespace textio {

class Tone {
 public:
  Tone(host::Clock& clock, host::Speaker& speaker) : clock_(clock), speaker_(speaker) {}

  // Starts a tone of `frequency` Hz (0 is silent but takes its time) lasting `duration` clock
  // ticks of 54.925 ms, and returns at once; raises 5 for the out-of-range arguments. A tone
  // still sounding is waited for first, with `beforeSleep` run just before the sleep.
  void start(std::int16_t frequency, float duration, const std::function<void()>& beforeSleep);
  // Returns when no tone sounds any more; `beforeSleep` runs only when there is a wait.
  void waitForEnd(const std::function<void()>& beforeSleep);
  // Cuts a sounding tone short.
  void silence();

 private:
  bool sounding();

  host::Clock& clock_;
  host::Speaker& speaker_;
  bool recorded_ = false;      // a tone was started and its end not yet handled
  bool speakerOn_ = false;     // the speaker was told to start and not yet to stop
  std::int64_t deadline_ = 0;  // microseconds of the clock
};

}  // namespace textio
