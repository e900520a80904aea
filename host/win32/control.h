// Interruption by the console's control events, and the one give-back of the console on every
// way out. The handler only records: a flag, an event the waits watch, and which event came.
// Ctrl+C and Ctrl+Break from outside and the closing of the window are interruptions from
// outside; a Ctrl+C read as a key at a prompt is noted as typed.
//
// A Ctrl+C or Ctrl+Break from outside that finds the program blocked in a host call (a read of
// a pipe that gives nothing yet, a write to a pipe nobody reads) cuts that call short, so that
// the program meets the interruption and ends as interrupted: "*Unterbrochen*", temporaries
// removed, console given back. A program that still has not ended after a moment is ended by
// the handler itself, with the same steps (forcedEnd). A crash removes the temporaries and gives
// the console back before the process dies.
#pragma once

namespace host::win32::control {

// Installs the control handler and the unhandled-exception filter (which gives the console
// back before the process dies). Once.
void install();

// An interruption is waiting: a control event came, or a typed Ctrl+C was noted.
bool interruptRecorded();
// The event set by an interruption (a HANDLE, manual reset): waits watch it beside their input.
void* interruptEvent();
// Records a Ctrl+C typed at the keyboard (found while the program worked).
void noteTypedInterrupt();
bool interruptTyped();
// Records an interruption from outside, as a control event does (for tests).
void noteOutsideInterrupt();

// The one function that gives the console back, reached from the normal end, the exception
// filter and the end after the window's closing. It must be idempotent.
void setRestore(void (*restore)());
void restoreNow();

// What the forced end shows: "*Unterbrochen*" with its line end, where the program's output
// goes; it must return within a moment whatever the output does.
void setShowInterruption(void (*show)());

// Marks a host call of the main thread that may block until someone else acts (a pipe's read
// or write): an interruption from outside may cut it short, and the call then fails with
// ERROR_OPERATION_ABORTED.
class BlockingCall {
 public:
  BlockingCall();
  ~BlockingCall();
  BlockingCall(const BlockingCall&) = delete;
  BlockingCall& operator=(const BlockingCall&) = delete;
};

// The forced end's steps but the end of the process: the temporaries removed, the interruption
// shown, the console given back.
void endSteps();

// Tells a handler that waits for the end that the program has given the console back: it may
// now let the process go. A handler of Ctrl+C or Ctrl+Break waits a moment for this, then gives
// the console back and ends the process itself (the program was stuck in a host call).
void programEnded();

}  // namespace host::win32::control
