// Time and the speaker's stand-in on a POSIX host.
#pragma once

#include <cstdint>

#include "host/clock.h"
#include "host/speaker.h"

namespace host {

// CLOCK_MONOTONIC in microseconds.
class PosixClock : public Clock {
 public:
  std::int64_t nowMicros() override;
  // Sleeps until the deadline has passed, also when signals interrupt the sleep.
  void sleepUntil(std::int64_t micros) override;
};

// A terminal has no speaker: an audible tone rings the bell of the controlling terminal
// (/dev/tty, opened once), never into standard output, so a redirected output stays clean.
// Without a controlling terminal the tone is silent. The bell cannot be stopped: stopTone()
// does nothing.
class TerminalBellSpeaker : public Speaker {
 public:
  // The range a bell stands in for; 0 and frequencies nobody hears give no sound.
  static constexpr int LowestAudible = 20;
  static constexpr int HighestAudible = 20000;

  TerminalBellSpeaker();
  ~TerminalBellSpeaker() override;
  TerminalBellSpeaker(const TerminalBellSpeaker&) = delete;
  TerminalBellSpeaker& operator=(const TerminalBellSpeaker&) = delete;

  void startTone(int frequency) override;
  void stopTone() override {}

 private:
  int tty_ = -1;
};

}  // namespace host
