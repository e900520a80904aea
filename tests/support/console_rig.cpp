/*
 * Builds a console on the rig's own recording devices and renders its rows as text.
 */
#include "tests/support/console_rig.h"

namespace support {

namespace {

// Works on a copy of the setup, so the caller's pointers stay untouched.
textio::ConsoleSetup wired(textio::ConsoleSetup setup, RecordingDisplay& display,
                           RecordingStream& output, FakeClock& clock, RecordingSpeaker& speaker) {
  setup.display = &display;
  setup.output = &output;
  setup.clock = &clock;
  setup.speaker = &speaker;
  return setup;
}

}  // namespace

// Members initialise in declaration order, so console, declared last, receives addresses of
// recorders that already exist.
ConsoleRig::ConsoleRig(textio::ConsoleSetup setup)
    : display(setup.columns, setup.rows), console(wired(setup, display, output, clock, speaker)) {}

std::string ConsoleRig::screen(bool withReserved) const {
  const int last = withReserved ? console.rows() : console.windowRows();
  std::vector<std::string> rows;
  for (int row = 1; row <= last; ++row) rows.push_back(console.rowText(row));
  return screenText(rows);
}

}  // namespace support
