// The speaker's stand-in on a POSIX host: the terminal's bell.
#pragma once

#include "host/speaker.h"

namespace host {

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
