// The process's terminal session: the modes saved once at start-up, raw mode, the one function
// that gives the terminal back, and the signal handlers. The state is process-wide because the
// signal paths reach it.
//
// Every way out ends in restore(): the host's scope guard, atexit, and the signal handlers of
// the crash signals and every other signal whose default action ends the process (which then
// die of their signal as before). SIGINT, SIGTERM, SIGHUP and SIGQUIT only record an
// interruption (a flag and a byte on the wake-up pipe); the program acts on it at its next safe
// point, and in the end dies of that signal (endByInterruption). SIGWINCH counts a resize and
// wakes the waits, so that the screen follows the terminal's new size. SIGTSTP gives the terminal
// back for the time the process is stopped; SIGCONT takes raw mode again and hides the cursor, and
// the screen mirror paints the screen again at its next flush.
//
// A crash signal also removes the temporaries of the scripts being written (temporaries.h).
// SIGXFSZ is ignored: a write beyond the file size limit fails, and that is a full disk.
#pragma once

#include <termios.h>

#include <cstdint>
#include <string_view>

namespace host::terminal {

// The modes of raw input: bytes as typed, one at a time, no echo, no signals from keys, no
// flow control, CR not turned into LF. Output processing stays as it was.
termios rawModes(const termios& cooked);

// Takes a snapshot of the modes of the terminal on `fd` (the first successful call only) and
// arranges that restore() runs at exit. False when `fd` is no terminal.
bool saveModes(int fd);
// Puts the saved terminal into raw mode; false when it cannot be set (the modes stay).
bool enterRawMode();
bool inRawMode();

// The screen's bytes that undo its set-up (colours, scroll region, cursor), kept for the signal
// paths, and where they go. Published again after every flush of the screen mirror; at most
// MaxRestoreBytes are kept.
inline constexpr std::size_t MaxRestoreBytes = 120;
void setScreenFd(int fd);
void publishRestoreSequence(std::string_view bytes);

// The screen's output took nothing in time at the end (nobody reads the terminal) or is gone:
// giving the terminal back then sets the modes only, without waiting for it again.
void noteScreenStalled();

// Gives the terminal back: writes the published restore sequence and sets the saved modes.
// Idempotent and async-signal-safe; after it nothing enters raw mode again.
void restore() noexcept;

// Installs the handlers described above (once) and creates the wake-up pipe.
void installSignalHandlers();

// The read end of the wake-up pipe: readable after any recorded signal. -1 before
// installSignalHandlers().
int wakeFd();
// Empties the wake-up pipe.
void drainWake();

// The interruption signal recorded first (SIGINT, SIGTERM, SIGHUP or SIGQUIT), or 0.
int interruptSignal();
// A Ctrl+C typed at the keyboard is an interruption as SIGINT; a terminal that hung up is one
// as SIGHUP. Both wake the waits. Async-signal-safe.
void noteTypedInterrupt();
void noteHangUp();
// The interruption recorded first was a typed Ctrl+C.
bool interruptTyped();
// Counts the SIGWINCH signals received.
std::uint32_t resizeCount();
// Gives the terminal back and ends the process by the interruption's own signal with its
// default action (SIGINT when none was recorded: a Ctrl+C read as a key), so that the caller
// sees the signal as the cause of death. With `keyboardInForeground`, a typed Ctrl+C is sent to the
// whole process group, as the terminal itself sends it outside raw mode. A signal that was ignored
// at start ends the process with the status 128 + its number instead.
[[noreturn]] void endByInterruption(bool keyboardInForeground);
// Counts the times the terminal was taken back after the process continued (SIGCONT); a
// screen mirror compares it to know when its idea of the terminal is out of date.
std::uint32_t resumeCount();

// Stops the process as Ctrl+Z does under job control (the handler gives the terminal back
// first). Does nothing where the process cannot be stopped.
void suspendProcess();

struct Size {
  int rows = 25;
  int columns = 80;
};
// The size of the terminal on `fd` (TIOCGWINSZ); 80 x 25 when it cannot be read.
Size sizeOf(int fd);

}  // namespace host::terminal
