// The program on a POSIX host: the terminal, keyboard and files of the process, wired to the
// converter. The host gives the terminal back when it goes out of scope.
#include <unistd.h>

#include <cstdlib>
#include <string>

#include "app/on_host.h"
#include "app/usage.h"
#include "host/posix/locale_codeset.h"
#include "host/posix/posix_program.h"
#include "host/posix/standard_streams.h"

#ifndef TRAX_DOC_DIR
#define TRAX_DOC_DIR "/usr/local/share/doc/traxomat"
#endif

namespace {

// "--help" and "--version": the text in the locale's encoding on standard output, before
// anything touches the terminal. 1 when standard output does not take it.
int printConventional(app::ConventionalFlag flag) {
  const std::string text =
      host::shownText(app::conventionalText(flag, TRAX_DOC_DIR), host::localeCodeset());
  return host::writeAll(STDOUT_FILENO, text) ? 0 : 1;
}

}  // namespace

int main(int argc, char** argv) {
  host::openMissingStandardStreams();
  if (const auto flag = app::conventionalFlagOf(argc, argv)) return printConventional(*flag);
  host::PosixProgram program(argc, argv);
#ifdef TRAX_TEST_CRASH_HOOK
  // The test build only: TRAX_TEST_CRASH=SEGV (BUS, FPE, ILL, ABRT) crashes at the first key.
  program.terminal().crashAtFirstWait(host::crashSignalNamed(std::getenv("TRAX_TEST_CRASH")));
#endif
  return app::runOnHost(program);
}
