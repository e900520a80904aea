// The program on a Windows host: the console, keyboard and files of the process, wired to the
// converter. The host gives the console back on every way out; an interruption ends the
// process with the Windows status of a Ctrl+C.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/on_host.h"
#include "app/usage.h"
#include "host/command_line.h"
#include "host/win32/handle_stream.h"
#include "host/win32/win32_host.h"
#include "host/win32/win32_program.h"

namespace {

// "--help" and "--version" on standard output, before anything touches the console.
int printConventional(app::ConventionalFlag flag) {
  const std::string text = app::windowsConventionalText(flag, host::win32::executableDirectory());
  host::win32::HandleStream out(GetStdHandle(STD_OUTPUT_HANDLE));
  out.write(text);
  out.flush();
  return 0;
}

}  // namespace

// The arguments as UTF-16, split by the C run-time (wmain): no shell library is loaded for it,
// which a console program's start would pay for.
int wmain(int argc, wchar_t** wideArguments) {
  const std::vector<std::string> arguments = host::win32::programArguments(argc, wideArguments);
  std::vector<const char*> argv{"traxomat"};
  for (const std::string& argument : arguments) argv.push_back(argument.c_str());
  if (const auto flag = app::conventionalFlagOf(static_cast<int>(argv.size()), argv.data())) {
    return printConventional(*flag);
  }
  host::win32::Win32Program program(
      host::joinArguments(static_cast<int>(argv.size()), argv.data()));
#ifdef TRAX_TEST_CRASH_HOOK
  // The test build only: with TRAX_TEST_CRASH set, an access violation at the first key.
  program.console().crashAtFirstWait(std::getenv("TRAX_TEST_CRASH") != nullptr);
#endif
  return app::runOnHost(program);
}
