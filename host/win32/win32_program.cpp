/*
 * Carries out the program's last steps on Windows: giving the console back, writing error lines to
 * standard error and exiting with the Ctrl+C status.
 */
#include "host/win32/win32_program.h"

#include <windows.h>

#include <utility>

#include "host/locale_text.h"
#include "host/win32/control.h"
#include "host/win32/handle_stream.h"

namespace host::win32 {

namespace {

constexpr UINT InterruptedStatus = 0xC000013A;  // STATUS_CONTROL_C_EXIT

}  // namespace

Win32Program::Win32Program(std::string commandLine) : commandLine_(std::move(commandLine)) {}

void Win32Program::restore() {
  host_.restore();
  // Comes after the console is restored, since a waiting control handler may go on from here.
  control::programEnded();
}

void Win32Program::writeError(std::string_view line) {
  HandleStream error(GetStdHandle(STD_ERROR_HANDLE));
  error.write(shownText(std::string(line) + "\n", Codeset::Bytes));
  error.flush();
}

bool Win32Program::interruptionRecorded() const {
  return control::interruptRecorded();
}

void Win32Program::endByInterruption() {
  // ExitProcess unwinds no stack, so destructors of live locals don't run; anything they would
  // restore must be restored before.
  ExitProcess(InterruptedStatus);
}

}  // namespace host::win32
