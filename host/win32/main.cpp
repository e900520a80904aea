// The program on a Windows host: the console, keyboard and files of the process, wired to the
// converter. The host gives the console back on every way out; an interruption ends the
// process with the Windows status of a Ctrl+C.
#include <windows.h>

#include <cstdlib>
#include <string>
#include <vector>

#include "app/program.h"
#include "app/usage.h"
#include "host/command_line.h"
#include "host/locale_text.h"
#include "host/win32/control.h"
#include "host/win32/handle_stream.h"
#include "host/win32/win32_file_system.h"
#include "host/win32/win32_host.h"
#include "textio/console.h"
#include "textio/trap.h"

namespace {

constexpr UINT InterruptedStatus = 0xC000013A;  // STATUS_CONTROL_C_EXIT

// "--help" and "--version" on standard output, before anything touches the console.
int printConventional(app::ConventionalFlag flag) {
  const std::string text = app::windowsConventionalText(flag, host::win32::executableDirectory());
  host::win32::HandleStream out(GetStdHandle(STD_OUTPUT_HANDLE));
  out.write(text);
  out.flush();
  return 0;
}

// A line that the program leaves for after its end, in code page 437 as every stream of the
// host; a standard error that does not take it changes nothing.
void writeNotice(const std::string& notice) {
  host::win32::HandleStream error(GetStdHandle(STD_ERROR_HANDLE));
  error.write(host::shownText(notice + "\n", host::Codeset::Bytes));
  error.flush();
}

textio::ConsoleSetup consoleOn(host::win32::Win32Host& winHost) {
  textio::ConsoleSetup setup;
  setup.columns = winHost.columns();
  setup.rows = winHost.rows();
  setup.outputStream = !winHost.screenMode();
  setup.inputStream = !winHost.keyboardInput();
  setup.display = winHost.display();
  setup.output = &winHost.shownOutput();
  setup.clock = &winHost.clock();
  setup.speaker = &winHost.speaker();
  return setup;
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
  host::win32::Win32Host winHost;
#ifdef TRAX_TEST_CRASH_HOOK
  // The test build only: with TRAX_TEST_CRASH set, an access violation at the first key.
  winHost.crashAtFirstWait(std::getenv("TRAX_TEST_CRASH") != nullptr);
#endif
  host::win32::Win32FileSystem files;
  const app::ProgramEnd end =
      app::runProgramToEnd(host::joinArguments(static_cast<int>(argv.size()), argv.data()),
                           consoleOn(winHost), winHost.keys(), files, winHost.output());
  const int status = end.exitStatus;
  winHost.restore();
  host::win32::control::programEnded();
  if (!end.notice.empty()) writeNotice(end.notice);
  // An interruption ends with the Windows status of a Ctrl+C; so does a control event that came
  // while the program was ending.
  if (status == textio::ExitInterrupted || host::win32::control::interruptRecorded()) {
    ExitProcess(InterruptedStatus);
  }
  return status;
}
