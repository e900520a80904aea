#include "host/posix/bell_speaker.h"

#include <fcntl.h>
#include <unistd.h>

namespace host {

TerminalBellSpeaker::TerminalBellSpeaker()
    : tty_(::open("/dev/tty", O_WRONLY | O_NOCTTY | O_NONBLOCK | O_CLOEXEC)) {}

TerminalBellSpeaker::~TerminalBellSpeaker() {
  if (tty_ >= 0) ::close(tty_);
}

// A bell that the terminal cannot take at once is dropped: a tone never holds the program up.
void TerminalBellSpeaker::startTone(int frequency) {
  if (tty_ < 0 || frequency < LowestAudible || frequency > HighestAudible) return;
  const char bell = '\a';
  [[maybe_unused]] const ssize_t ignored = ::write(tty_, &bell, 1);
}

}  // namespace host
