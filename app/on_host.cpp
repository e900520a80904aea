#include "app/on_host.h"

#include "app/program.h"
#include "host/program_host.h"
#include "textio/console.h"
#include "textio/trap.h"

namespace app {

namespace {

// The console on what the host found at start-up (the cursor stays at its start value, row 1,
// column 1).
textio::ConsoleSetup consoleOn(host::ProgramHost& host) {
  textio::ConsoleSetup setup;
  setup.columns = host.columns();
  setup.rows = host.rows();
  setup.outputStream = !host.screenMode();
  setup.inputStream = !host.keyboardInput();
  setup.display = host.display();
  setup.output = &host.shownOutput();
  setup.clock = &host.clock();
  setup.speaker = &host.speaker();
  return setup;
}

}  // namespace

int runOnHost(host::ProgramHost& host) {
  const ProgramEnd end = runProgramToEnd(host.commandLine(), consoleOn(host), host.keys(),
                                         host.files(), host.output());
  host.restore();
  if (!end.notice.empty()) host.writeError(end.notice);
  if (end.exitStatus == textio::ExitInterrupted || host.interruptionRecorded()) {
    host.endByInterruption();
  }
  // The script is in its place by now; a console that could not be shown is still a failure.
  if (host.outputFailed()) {
    host.writeError(LostConsoleLine);
    return textio::ExitFailed;
  }
  return end.exitStatus;
}

}  // namespace app
