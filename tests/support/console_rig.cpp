#include "tests/support/console_rig.h"

namespace testsupport {

namespace {

textio::ConsoleSetup wired(textio::ConsoleSetup setup, RecordingDisplay& display,
                           RecordingStream& output, FakeClock& clock, RecordingSpeaker& speaker) {
  setup.display = &display;
  setup.output = &output;
  setup.clock = &clock;
  setup.speaker = &speaker;
  return setup;
}

}  // namespace

ConsoleRig::ConsoleRig(textio::ConsoleSetup setup)
    : display(setup.columns, setup.rows), console(wired(setup, display, output, clock, speaker)) {}

std::string ConsoleRig::screen(bool withReserved) const {
  const int last = withReserved ? console.rows() : console.windowRows();
  std::string text;
  std::size_t keep = 0;
  for (int row = 1; row <= last; ++row) {
    std::string line = console.rowText(row);
    line.erase(line.find_last_not_of(' ') + 1);
    if (row > 1) text += '\n';
    text += line;
    if (!line.empty()) keep = text.size();
  }
  text.resize(keep);
  return text;
}

}  // namespace testsupport
