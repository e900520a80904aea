#include "host/win32/control.h"

#include <windows.h>

#include <atomic>

namespace host::win32::control {

namespace {

std::atomic<bool> interrupted{false};
std::atomic<bool> typed{false};
std::atomic<void (*)()> restoreFunction{nullptr};
HANDLE interruptSet = nullptr;
HANDLE endedSet = nullptr;

// Windows ends the process some seconds after a close event's handler was called, and at once
// when it returns: the program gets that long to show the interruption and give the console
// back.
constexpr DWORD CloseGraceMs = 4000;
// A program that has not ended this long after a Ctrl+C or Ctrl+Break is stuck where no safe
// point comes (a write to a pipe nobody reads): the handler gives the console back and ends it.
constexpr DWORD StuckGraceMs = 1000;
constexpr UINT InterruptedStatus = 0xC000013A;  // STATUS_CONTROL_C_EXIT

void record() {
  interrupted.store(true);
  if (interruptSet != nullptr) SetEvent(interruptSet);
}

BOOL WINAPI onControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      record();
      if (endedSet != nullptr && WaitForSingleObject(endedSet, StuckGraceMs) == WAIT_TIMEOUT) {
        restoreNow();
        ExitProcess(InterruptedStatus);
      }
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      record();
      if (endedSet != nullptr) WaitForSingleObject(endedSet, CloseGraceMs);
      return TRUE;
    default:
      return FALSE;
  }
}

LONG WINAPI onCrash(EXCEPTION_POINTERS*) {
  restoreNow();
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void install() {
  if (interruptSet != nullptr) return;
  interruptSet = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  endedSet = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  SetConsoleCtrlHandler(onControlEvent, TRUE);
  SetUnhandledExceptionFilter(onCrash);
}

bool interruptRecorded() {
  return interrupted.load();
}

void* interruptEvent() {
  if (interruptSet == nullptr) interruptSet = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  return interruptSet;
}

void noteTypedInterrupt() {
  typed.store(true);
  record();
}

bool interruptTyped() {
  return typed.load();
}

void noteOutsideInterrupt() {
  record();
}

void setRestore(void (*restore)()) {
  restoreFunction.store(restore);
}

void restoreNow() {
  if (void (*restore)() = restoreFunction.load()) restore();
}

void programEnded() {
  if (endedSet != nullptr) SetEvent(endedSet);
}

}  // namespace host::win32::control
