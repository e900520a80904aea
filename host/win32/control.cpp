#include "host/win32/control.h"

#include <windows.h>

#include <atomic>

#include "host/win32/temporaries.h"

namespace host::win32::control {

namespace {

std::atomic<bool> interrupted{false};
std::atomic<bool> typed{false};
std::atomic<void (*)()> restoreFunction{nullptr};
std::atomic<void (*)()> showFunction{nullptr};
HANDLE interruptSet = nullptr;
HANDLE endedSet = nullptr;
HANDLE mainThread = nullptr;
std::atomic<int> blockingCalls{0};

// Windows ends the process some seconds after a close event's handler was called, and at once
// when it returns: the program gets that long to show the interruption and give the console
// back.
constexpr DWORD CloseGraceMs = 4000;
// A program that has not ended this long after a Ctrl+C or Ctrl+Break is stuck where no safe
// point comes (a write to a pipe nobody reads): the handler gives the console back and ends it.
constexpr DWORD StuckGraceMs = 1000;
constexpr UINT InterruptedStatus = 0xC000013A;  // STATUS_CONTROL_C_EXIT
// How often the handler looks for a blocked call to cut short while it waits for the end.
constexpr DWORD CancelSliceMs = 20;

void record() {
  interrupted.store(true);
  if (interruptSet != nullptr) SetEvent(interruptSet);
}

// Waits up to `ms` for the program's end, cutting short every blocked call of the main thread
// meanwhile; false when the program has not ended.
bool awaitEnd(DWORD ms) {
  const ULONGLONG until = GetTickCount64() + ms;
  for (;;) {
    if (WaitForSingleObject(endedSet, CancelSliceMs) == WAIT_OBJECT_0) return true;
    if (GetTickCount64() >= until) return false;
    if (blockingCalls.load() > 0 && mainThread != nullptr) CancelSynchronousIo(mainThread);
  }
}

BOOL WINAPI onControlEvent(DWORD event) {
  switch (event) {
    case CTRL_C_EVENT:
    case CTRL_BREAK_EVENT:
      record();
      if (endedSet != nullptr && !awaitEnd(StuckGraceMs)) {
        endSteps();
        ExitProcess(InterruptedStatus);
      }
      return TRUE;
    case CTRL_CLOSE_EVENT:
    case CTRL_LOGOFF_EVENT:
    case CTRL_SHUTDOWN_EVENT:
      // Windows ends the process when this returns: what the program has not done by then is
      // done here.
      record();
      if (endedSet != nullptr && !awaitEnd(CloseGraceMs)) endSteps();
      return TRUE;
    default:
      return FALSE;
  }
}

LONG WINAPI onCrash(EXCEPTION_POINTERS*) {
  temporaries::removeAll();
  restoreNow();
  return EXCEPTION_CONTINUE_SEARCH;
}

}  // namespace

void install() {
  if (interruptSet != nullptr) return;
  interruptSet = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  endedSet = CreateEventW(nullptr, TRUE, FALSE, nullptr);
  DuplicateHandle(GetCurrentProcess(), GetCurrentThread(), GetCurrentProcess(), &mainThread, 0,
                  FALSE, DUPLICATE_SAME_ACCESS);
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

void setShowInterruption(void (*show)()) {
  showFunction.store(show);
}

BlockingCall::BlockingCall() {
  blockingCalls.fetch_add(1);
}

BlockingCall::~BlockingCall() {
  blockingCalls.fetch_sub(1);
}

void endSteps() {
  temporaries::removeAll();
  if (void (*show)() = showFunction.load()) show();
  restoreNow();
}

void programEnded() {
  if (endedSet != nullptr) SetEvent(endedSet);
}

}  // namespace host::win32::control
