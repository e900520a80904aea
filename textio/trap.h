// The error trap and the end of the program. Failures (RuntimeError) unwind to the main routine,
// which hands them to the one installed handler; resuming and ending unwind as well, with the
// two flow signals below, so that every abandoned call and its locals are gone.
#pragma once

#include <cstdint>

namespace textio {

enum class ResumePoint { Banner, AskNames };

// Exit statuses of the process.
inline constexpr int ExitFinished = 0;     // the conversion finished
inline constexpr int ExitFailed = 1;       // ended after a failure
inline constexpr int ExitInterrupted = 130;

// Not failures: the main routine catches them. Thrown only by resumeAt, endProgram and the
// interruption of a keyboard line.
struct ResumeSignal {
  ResumePoint point;
};
struct EndSignal {
  int exitStatus;
};

// Ends the program as an interruption (Ctrl+C, Ctrl+Break, a signal from outside), without
// passing through the error trap. Never returns.
[[noreturn]] inline void interruptProgram() { throw EndSignal{ExitInterrupted}; }

}  // namespace textio
