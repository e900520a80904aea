// The program on a POSIX host: the terminal, keyboard and files of the process, wired to the
// converter. The host gives the terminal back when it goes out of scope.
#include <unistd.h>

#include <string>

#include "app/program.h"
#include "app/usage.h"
#include "host/posix/eintr.h"
#include "host/posix/fd_wait.h"
#include "host/posix/locale_codeset.h"
#include "host/posix/posix_file_system.h"
#include "host/posix/posix_host.h"
#include "textio/console.h"
#include "textio/trap.h"

#ifndef TRAX_DOC_DIR
#define TRAX_DOC_DIR "/usr/local/share/doc/traxomat"
#endif

namespace {

// "--help" and "--version": the text in the locale's encoding on standard output, before
// anything touches the terminal. 1 when standard output does not take it.
int printConventional(app::ConventionalFlag flag) {
  const std::string text =
      host::shownText(app::conventionalText(flag, TRAX_DOC_DIR), host::localeCodeset());
  std::string_view rest = text;
  while (!rest.empty()) {
    const ssize_t written =
        host::retryOnEintr([&] { return ::write(STDOUT_FILENO, rest.data(), rest.size()); });
    if (written <= 0) return 1;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

// The console on what the host found at start-up (the cursor stays at its start value, row 1,
// column 1).
textio::ConsoleSetup consoleOn(host::PosixHost& posixHost) {
  textio::ConsoleSetup setup;
  setup.columns = posixHost.columns();
  setup.rows = posixHost.rows();
  setup.outputStream = !posixHost.screenMode();
  setup.inputStream = !posixHost.keyboardInput();
  setup.display = posixHost.display();
  setup.output = &posixHost.shownOutput();
  setup.clock = &posixHost.clock();
  setup.speaker = &posixHost.speaker();
  return setup;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto flag = app::conventionalFlagOf(argc, argv)) return printConventional(*flag);
  host::PosixHost posixHost(argc, argv);
  host::PosixFileSystem files;
  files.useHostText(posixHost.codeset(), posixHost.argumentSpellings());
  const int status = app::runProgram(posixHost.commandLine(), consoleOn(posixHost),
                                     posixHost.keys(), files, posixHost.output());
  posixHost.restore();
  // An interruption ends the process by its signal, so that a calling shell sees it; so does a
  // signal that came while the program was ending (a terminal that nobody read held it up).
  if (status == textio::ExitInterrupted || host::interruptionRecorded()) {
    posixHost.endByInterruption();
  }
  return status;
}
