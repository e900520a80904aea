// The program on a POSIX host: the terminal, keyboard and files of the process, wired to the
// converter. The host gives the terminal back when it goes out of scope.
#include "app/program.h"
#include "host/fd_wait.h"
#include "host/posix_file_system.h"
#include "host/posix_host.h"
#include "textio/console.h"
#include "textio/trap.h"

int main(int argc, char** argv) {
  host::PosixHost posixHost(argc, argv);
  host::PosixFileSystem files;
  textio::ConsoleSetup setup;
  posixHost.fillConsoleSetup(setup);
  const int status = app::runProgram(setup, posixHost.keys(), files, posixHost.output());
  posixHost.restore();
  // An interruption ends the process by its signal, so that a calling shell sees it; so does a
  // signal that came while the program was ending (a terminal that nobody read held it up).
  if (status == textio::ExitInterrupted || host::interruptionRecorded()) {
    posixHost.endByInterruption();
  }
  return status;
}
