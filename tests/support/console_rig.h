// A Console wired to recording stand-ins, for tests of anything that prints or reads a line.
//
//   support::ConsoleRig rig;                   // 80 x 25 screen, cursor at 1,1
//   support::ConsoleRig stream({.outputStream = true});
//   rig.console.putText("Hi"); EXPECT_EQ(rig.console.rowText(1).substr(0, 2), "Hi");
//
// The setup's display, output, clock and speaker are always replaced by the rig's own.
#pragma once

#include "tests/support/recording_display.h"
#include "textio/console.h"

namespace support {

struct ConsoleRig {
  explicit ConsoleRig(textio::ConsoleSetup setup = {});

  RecordingDisplay display;
  RecordingStream output;
  FakeClock clock;
  RecordingSpeaker speaker{clock};
  textio::Console console;

  // The screen model as text: window rows with trailing blanks cut, joined by "\n", empty rows
  // at the bottom left out. Row `rows` (the reserved row) is included only when `withReserved`.
  std::string screen(bool withReserved = false) const;
};

}  // namespace support
