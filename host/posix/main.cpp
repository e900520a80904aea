// The program on a POSIX host: the terminal, keyboard and files of the process, wired to the
// converter. The host gives the terminal back when it goes out of scope.
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>

#include "app/program.h"
#include "app/usage.h"
#include "host/posix/eintr.h"
#include "host/posix/fd_wait.h"
#include "host/posix/locale_codeset.h"
#include "host/posix/posix_file_system.h"
#include "host/posix/posix_host.h"
#include "host/posix/standard_streams.h"
#include "textio/console.h"
#include "textio/trap.h"

#ifndef TRAX_DOC_DIR
#define TRAX_DOC_DIR "/usr/local/share/doc/traxomat"
#endif

namespace {

// Writes all of `text` to `fd`; false when the descriptor does not take it.
bool writeAll(int fd, std::string_view text) {
  while (!text.empty()) {
    const ssize_t written =
        host::retryOnEintr([&] { return ::write(fd, text.data(), text.size()); });
    if (written <= 0) return false;
    text.remove_prefix(static_cast<std::size_t>(written));
  }
  return true;
}

// "--help" and "--version": the text in the locale's encoding on standard output, before
// anything touches the terminal. 1 when standard output does not take it.
int printConventional(app::ConventionalFlag flag) {
  const std::string text =
      host::shownText(app::conventionalText(flag, TRAX_DOC_DIR), host::localeCodeset());
  return writeAll(STDOUT_FILENO, text) ? 0 : 1;
}

// A line that the program leaves for after its end, in the locale's encoding; a standard error
// that does not take it changes nothing.
void writeNotice(const std::string& notice, host::Codeset codeset) {
  writeAll(STDERR_FILENO, host::shownText(notice + "\n", codeset));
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
  host::openMissingStandardStreams();
  if (const auto flag = app::conventionalFlagOf(argc, argv)) return printConventional(*flag);
  host::PosixHost posixHost(argc, argv);
#ifdef TRAX_TEST_CRASH_HOOK
  // The test build only: TRAX_TEST_CRASH=SEGV (BUS, FPE, ILL, ABRT) crashes at the first key.
  posixHost.crashAtFirstWait(host::crashSignalNamed(std::getenv("TRAX_TEST_CRASH")));
#endif
  host::PosixFileSystem files;
  files.useHostText(posixHost.codeset(), posixHost.argumentSpellings());
  const app::ProgramEnd end = app::runProgramToEnd(posixHost.commandLine(), consoleOn(posixHost),
                                                   posixHost.keys(), files, posixHost.output());
  const int status = end.exitStatus;
  posixHost.restore();
  if (!end.notice.empty()) writeNotice(end.notice, posixHost.codeset());
  // An interruption ends the process by its signal, so that a calling shell sees it; so does a
  // signal that came while the program was ending (a terminal that nobody read held it up).
  if (status == textio::ExitInterrupted || host::interruptionRecorded()) {
    posixHost.endByInterruption();
  }
  // The script is in its place by now; a console that could not be shown is still a failure.
  if (posixHost.outputFailed()) {
    host::reportLostConsole();
    return textio::ExitFailed;
  }
  return status;
}
