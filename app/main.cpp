// The program on a POSIX host: the terminal, keyboard and files of the process, wired to the
// converter. The host gives the terminal back when it goes out of scope.
#include <unistd.h>

#include <cerrno>
#include <string>

#include "app/program.h"
#include "app/usage.h"
#include "host/locale_text.h"
#include "host/fd_wait.h"
#include "host/posix_file_system.h"
#include "host/posix_host.h"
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
    const ssize_t written = ::write(STDOUT_FILENO, rest.data(), rest.size());
    if (written < 0 && errno == EINTR) continue;
    if (written <= 0) return 1;
    rest.remove_prefix(static_cast<std::size_t>(written));
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (const auto flag = app::conventionalFlagOf(argc, argv)) return printConventional(*flag);
  host::PosixHost posixHost(argc, argv);
  host::PosixFileSystem files;
  files.useHostText(posixHost.codeset(), posixHost.argumentSpellings());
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
