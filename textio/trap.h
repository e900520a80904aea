// The error trap and the end of the program. Failures (RuntimeError) unwind to the main routine,
// which hands them to the one installed handler; resuming and ending unwind as well, with the
// two flow signals below, so that every abandoned call and its locals are gone. Here: the trap
// state, the protected run of the program's sections, the fatal report and the program's end.
// The failure numbers and the failure type are in error.h.
//
// ProgramServices below bundles the text and console services, which live by file: error and
// text (failures, texts, control_bytes), console (the screen model; stream_output, tone and
// command_tail beside it), print, decimal, number_mask and number_text (print statements and
// numbers), input_source, file_reader, fields and field_views (sequential input), channels,
// channel_writer, channel_devices, file_names and file_errors (files by channel number),
// line_editor (keyboard line input) and this trap. None of them calls the host directly.
#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

#include "textio/error.h"

namespace host {
class Clock;      // host/clock.h
class KeySource;  // host/keys.h
}  // namespace host

namespace textio {

class Console;
class ChannelTable;
class Printer;
class ProtectedRun;  // trap.cpp: the inside of runProtected

enum class ResumePoint { Banner, AskNames };

// Exit statuses of the process.
inline constexpr int ExitFinished = 0;  // the conversion finished
inline constexpr int ExitFailed = 1;    // ended after a failure
inline constexpr int ExitInterrupted = 130;
// The conversion finished, but the script needs a look: lines with coordinates or slots could
// not be converted, a check of what was read failed, or the drill file asks for more than the
// translation honours.
inline constexpr int ExitNeedsLook = 2;

// Not failures: the main routine catches them. Thrown only by resumeAt, endProgram and the
// interruption of a keyboard line.
struct ResumeSignal {
  ResumePoint point;
};
struct EndSignal {
  int exitStatus;
  // An interruption only: "*Unterbrochen*" is on the console already (the line editor writes
  // it after the typed text), and it was a Ctrl+C read as a key.
  bool interruptionShown = false;
  bool typed = false;
};

// What the console shows where an interruption ended the program.
inline constexpr std::string_view InterruptedText = "*Unterbrochen*";

// Ends the program as an interruption (Ctrl+C, Ctrl+Break, a signal from outside), without
// passing through the error trap: the ending writes "*Unterbrochen*" on a line of its own
// unless `shown`, closes the channels, and asks for a key only after a Ctrl+C typed at a
// console (`typed`, or KeySource::interruptTyped()). Never returns.
[[noreturn]] inline void interruptProgram(bool shown = false, bool typed = false) {
  throw EndSignal{ExitInterrupted, shown, typed};
}

using ErrorHandler = std::function<void()>;

// The trap state, one for the whole program. The handler runs with handling() true and must
// finish through resumeAt or endProgram.
class ErrorTrap {
 public:
  void installErrorTrap(ErrorHandler handler);
  ErrorCode currentErrorCode() const { return currentError_; }
  bool handling() const { return handling_; }
  bool trappable(ErrorCode code) const;

  // Raises 20 when no failure is being handled; otherwise clears the failure and throws
  // ResumeSignal.
  [[noreturn]] void resumeAt(ResumePoint point);
  // Throws EndSignal; the status is ExitFailed when the handler ends the program, ExitFinished
  // otherwise. From here on every failure is fatal.
  [[noreturn]] void endProgram();
  // As endProgram, with `finishedStatus` in place of ExitFinished (a finish with a reservation).
  [[noreturn]] void endProgram(int finishedStatus);

 private:
  // The protected run (runProtected) alone records a failure and enters the handling.
  friend class ProtectedRun;
  void failureArrived(ErrorCode code) { currentError_ = code; }
  // The handler is entered or the program is ending: no failure is trapped from here on.
  void beginHandling() { handling_ = true; }

  ErrorHandler handler_;
  ErrorCode currentError_ = 0;
  bool handling_ = false;
};

// What the main routine needs to end the program: the statement to end, the channels to close,
// the console to give back, and for the key prompt the keyboard and a clock (may be null: then
// there is no pause). `closeAllChannels` closes every open channel, raising a failure met while
// closing (the channel concerned is freed all the same) and leaving a file written whole as it
// was, for nothing open at the end is finished; `releaseAllChannels` frees whatever is
// still open without writing and without a failure.
struct ProgramServices {
  Console& console;
  Printer& printer;
  host::KeySource& keys;
  host::Clock* clock = nullptr;
  std::function<void()> closeAllChannels;
  std::function<void()> releaseAllChannels;
};

// ProgramServices for a channel table.
ProgramServices servicesFor(Console& console, Printer& printer, ChannelTable& channels,
                            host::KeySource& keys, host::Clock* clock);

// Runs the program's sections: `section(std::nullopt)` first, then `section(point)` for every
// point the handler resumes at. A section that returns ends the program there, the one place a
// finish ends it, with the status it returns (ExitFinished or ExitNeedsLook).
// Failures go to the trap's handler or to the fatal report. Returns the exit status; nothing
// escapes it.
using ProgramSection = std::function<int(std::optional<ResumePoint>)>;
int runProtected(ErrorTrap& trap, const ProgramServices& services, const ProgramSection& section);

// The German text of a failure for the fatal report; empty for a number without one.
std::string_view fatalFailureText(ErrorCode code);
// The fatal report without its framing bytes 13 10, e.g. "Diskette/Festplatte voll in Zeile
// Keine Zeilennummer in Modul TRAXOMAT an Adresse 1A2B:08D2".
std::string fatalReportLine(ErrorCode code, std::uint32_t location);

// A safe point: when an interruption is waiting, ends the program as an interruption; else lets
// the console follow a new size of the terminal.
void checkInterruption(Console& console, host::KeySource& keys);

// The pause before the key prompt of a failure end.
inline constexpr std::int64_t KeyPromptPauseMicros = 300'000;

}  // namespace textio
