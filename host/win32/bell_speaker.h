// The speaker's stand-in on a Windows host: the console's bell, rung on the console the program
// shows itself on, never into a redirected standard output. Without a console the tone is
// silent. The bell cannot be stopped: stopTone() does nothing; the tone's length is the
// console's business, as on every host.
#pragma once

#include "host/speaker.h"

namespace host::win32 {

class ConsoleBellSpeaker final : public Speaker {
 public:
  // The range a bell stands in for; 0 and frequencies nobody hears give no sound.
  static constexpr int LowestAudible = 20;
  static constexpr int HighestAudible = 20000;

  // `console` is an output handle of a console, or null.
  explicit ConsoleBellSpeaker(void* console) : console_(console) {}
  void startTone(int frequency) override;
  void stopTone() override {}

 private:
  void* console_;
};

// Rings the bell of the console `handle` (the console itself makes the sound).
void ringConsoleBell(void* handle);

}  // namespace host::win32
