#include "textio/trap.h"

#include <array>
#include <cstdio>
#include <new>
#include <utility>

#include "host/clock.h"
#include "host/keys.h"
#include "textio/channels.h"
#include "textio/console.h"
#include "textio/print.h"

namespace textio {

namespace {

struct FatalText {
  ErrorCode code;
  std::string_view text;  // code page 437
};

// The German texts of the fatal report, by failure number.
constexpr std::array<FatalText, 27> FatalTexts{{
    {errors::IllegalFunctionCall, "Unzul\x84ssiger Funktionsaufruf"},
    {errors::Overflow,
     "\x9A"
     "berlauf"},
    {errors::OutOfMemory, "Speicherkapazit\x84t reicht nicht aus"},
    {errors::TypeMismatch, "Unvertr\x84gliche Datentypen"},
    {errors::OutOfStringSpace, "Platz f\x81r Zeichenkette nicht ausreichend"},
    {errors::NoResume, "RESUME fehlt"},
    {errors::ResumeWithoutError, "RESUME ohne Fehler"},
    {errors::DeviceTimeout, "Laufzeitfehler am Ger\x84t"},
    {errors::DeviceFault, "Ger\x84tefehler"},
    {errors::OutOfPaper, "Papier zu Ende"},
    {errors::BadFileNumber, "Falscher Dateiname oder Dateinummer"},
    {errors::FileNotFound, "Datei nicht gefunden"},
    {errors::BadFileMode, "Falscher Dateimodus"},
    {errors::FileAlreadyOpen,
     "Datei bereits ge\x94"
     "ffnet"},
    {errors::DeviceIoError, "Ger\x84te-E/A-Fehler"},
    {errors::DiskFull, "Diskette/Festplatte voll"},
    {errors::InputPastEnd, "Eingabe nach Dateiende"},
    {errors::BadFileName, "Unzul\x84ssiger Dateiname"},
    {errors::TooManyFiles, "Zu viele Dateien"},
    {errors::DeviceUnavailable, "Ger\x84t nicht verf\x81gbar"},
    {errors::PermissionDenied, "Zugriff nicht gestattet"},
    {errors::DiskNotReady, "Diskette nicht bereit"},
    {errors::DiskMediaError, "Datentr\x84gerfehler"},
    {errors::PathFileAccessError, "Pfad-/Datei-Zugriffsfehler"},
    {errors::PathNotFound, "Pfad nicht gefunden"},
    {errors::TextStorageDamaged,
     "Zeichenkettenbereich besch\x84"
     "digt"},
    {errors::CallStackExhausted,
     "Au\xE1"
     "erhalb des Stapelbereichs"},
}};

constexpr std::string_view NoFatalText = "Fehler kann nicht ausgegeben werden";
constexpr std::string_view KeyPrompt =
    "Beliebige Taste zum Fortsetzen dr\x81"
    "cken";

struct Failure {
  ErrorCode code = 0;
  std::uint32_t location = 0;
};

// What left a protected step.
struct StepResult {
  enum Kind { Returned, Failed, Resumed, Ended } kind = Returned;
  Failure failure;
  ResumePoint point = ResumePoint::Banner;
  int exitStatus = ExitFinished;
  bool interruptionShown = false;
  bool typed = false;
};

// Runs `step` and sorts whatever leaves it; nothing escapes.
template <class Step>
StepResult protectedStep(Step&& step) {
  StepResult result;
  try {
    step();
  } catch (const RuntimeError& error) {
    result.kind = StepResult::Failed;
    result.failure = {error.code(), error.location()};
  } catch (const ResumeSignal& signal) {
    result.kind = StepResult::Resumed;
    result.point = signal.point;
  } catch (const EndSignal& signal) {
    result.kind = StepResult::Ended;
    result.exitStatus = signal.exitStatus;
    result.interruptionShown = signal.interruptionShown;
    result.typed = signal.typed;
  } catch (const std::bad_alloc&) {
    result.kind = StepResult::Failed;
    result.failure = {errors::OutOfMemory, 0};
  } catch (...) {
    result.kind = StepResult::Failed;
    result.failure = {errors::UnexpectedFailure, 0};
  }
  return result;
}

// Ends a print statement or read cut short by a failure: the console is the sink again.
void endStatementQuietly(Printer& printer) {
  try {
    printer.endStatement();
  } catch (...) {
  }
}

// Writes text that belongs to no print statement: the fatal report and the key prompt. Into a
// stream the bytes go unchanged. On the screen they go through the console in light grey on
// black (13 10 as one line end), so that the glyphs show as the screen shows them and the
// cursor the terminal is left with stands after them.
void writeOutside(Console& console, std::string_view bytes) {
  if (console.outputStreamMode()) {
    console.writeRaw(bytes);
    return;
  }
  console.setColours(7, 0);
  for (std::size_t i = 0; i < bytes.size(); ++i) {
    if (bytes[i] == '\r' && i + 1 < bytes.size() && bytes[i + 1] == '\n') {
      console.lineEnd();
      ++i;
    } else {
      console.putChar(static_cast<std::uint8_t>(bytes[i]));
    }
  }
}

void writeFatalReport(Console& console, const Failure& failure) {
  try {
    writeOutside(console, "\r\n" + fatalReportLine(failure.code, failure.location) + "\r\n");
  } catch (...) {
  }
}

// "Press any key": only when a user sits at the console, after a short pause and with the
// keys typed ahead dropped, so that a key still held does not answer it.
void keyPrompt(const ProgramServices& services) {
  Console& console = services.console;
  if (console.inputStreamMode() || console.outputStreamMode()) return;
  try {
    writeOutside(console, "\r\n");
    writeOutside(console, KeyPrompt);
    console.flush();
    if (services.clock != nullptr) {
      services.clock->sleepUntil(services.clock->nowMicros() + KeyPromptPauseMicros);
    }
    services.keys.discardTypeAhead();
    while (services.keys.readKey().name == host::KeyName::Resize) {
      console.followResize();
      console.flush();
    }
    writeOutside(console, "\r\n");
  } catch (...) {
  }
}

// "*Unterbrochen*" on a line of its own.
void showInterruption(Console& console) {
  try {
    if (console.column() != 0) console.lineEnd();
    console.putBytes(InterruptedText);
    console.lineEnd();
  } catch (...) {
  }
}

}  // namespace

ProgramServices servicesFor(Console& console, Printer& printer, ChannelTable& channels,
                            host::KeySource& keys, host::Clock* clock) {
  ProgramServices services{console, printer, keys, clock, {}, {}};
  // Whatever is still open when the program ends is unfinished.
  services.closeAllChannels = [&channels] { channels.closeAllChannels(Closing::Abandon); };
  services.releaseAllChannels = [&channels] {
    for (std::int16_t channel = 1; channel <= 255; ++channel) channels.releaseChannel(channel);
  };
  return services;
}

void ErrorTrap::installErrorTrap(ErrorHandler handler) {
  handler_ = std::move(handler);
}

bool ErrorTrap::trappable(ErrorCode code) const {
  return handler_ && !handling_ && code >= 1 && code <= errors::LastTrappable;
}

void ErrorTrap::resumeAt(ResumePoint point) {
  if (!handling_) raiseError(errors::ResumeWithoutError);
  currentError_ = 0;
  handling_ = false;
  throw ResumeSignal{point};
}

void ErrorTrap::endProgram() {
  const int status = handling_ ? ExitFailed : ExitFinished;
  currentError_ = 0;
  handling_ = true;
  throw EndSignal{status};
}

void ErrorTrap::endProgram(int finishedStatus) {
  const int status = handling_ ? ExitFailed : finishedStatus;
  currentError_ = 0;
  handling_ = true;
  throw EndSignal{status};
}

// The run of the program's sections under the trap: it alone records failures and enters the
// handling (the trap's inside stays here).
class ProtectedRun {
 public:
  ProtectedRun(ErrorTrap& trap, const ProgramServices& services)
      : trap_(trap), services_(services) {}
  int run(const ProgramSection& section);

 private:
  bool closeAllChannelsReporting();
  int endTheProgram(const StepResult& ended);
  int fatalEnd(const Failure& failure);

  ErrorTrap& trap_;
  const ProgramServices& services_;
};

// Closes every channel; a failure while closing is reported and closing goes on. A channel
// that cannot be closed after all is freed without writing.
bool ProtectedRun::closeAllChannelsReporting() {
  bool failed = false;
  for (int attempt = 0; attempt <= 255; ++attempt) {
    StepResult result = protectedStep([&] {
      if (services_.closeAllChannels) services_.closeAllChannels();
    });
    // An interruption while a channel was written out freed that channel: the others follow.
    if (result.kind == StepResult::Ended) continue;
    if (result.kind != StepResult::Failed) return failed;
    failed = true;
    trap_.failureArrived(result.failure.code);
    writeFatalReport(services_.console, result.failure);
  }
  protectedStep([&] {
    if (services_.releaseAllChannels) services_.releaseAllChannels();
  });
  return failed;
}

// The end of the program on every path: channels closed, the key prompt after a failure or
// after a Ctrl+C typed at the console (whoever sends a signal from outside wants the program
// gone), the console given back. A failure on the way makes the status a failure's.
int ProtectedRun::endTheProgram(const StepResult& ended) {
  int exitStatus = ended.exitStatus;
  const bool interrupted = exitStatus == ExitInterrupted;
  trap_.beginHandling();
  endStatementQuietly(services_.printer);
  if (interrupted && !ended.interruptionShown) showInterruption(services_.console);
  if (closeAllChannelsReporting() && exitStatus == ExitFinished) {
    exitStatus = ExitFailed;
  }
  const bool typed = interrupted && (ended.typed || services_.keys.interruptTyped());
  if (trap_.currentErrorCode() != 0 || typed) keyPrompt(services_);
  try {
    services_.console.giveBack();
  } catch (...) {
  }
  return exitStatus;
}

int ProtectedRun::fatalEnd(const Failure& failure) {
  trap_.failureArrived(failure.code);
  writeFatalReport(services_.console, failure);
  StepResult failed;
  failed.exitStatus = ExitFailed;
  return endTheProgram(failed);
}

int ProtectedRun::run(const ProgramSection& section) {
  std::optional<ResumePoint> point;
  for (;;) {
    StepResult run = protectedStep([&] { trap_.endProgram(section(point)); });
    endStatementQuietly(services_.printer);
    if (run.kind == StepResult::Resumed) {
      point = run.point;
      continue;
    }
    if (run.kind == StepResult::Ended) return endTheProgram(run);

    trap_.failureArrived(run.failure.code);
    if (!trap_.trappable(run.failure.code)) return fatalEnd(run.failure);
    trap_.beginHandling();
    StepResult handled = protectedStep([&] {
      trap_.handler_();
      raiseError(errors::NoResume);
    });
    endStatementQuietly(services_.printer);
    if (handled.kind == StepResult::Resumed) {
      point = handled.point;
    } else if (handled.kind == StepResult::Ended) {
      return endTheProgram(handled);
    } else {
      return fatalEnd(handled.failure);
    }
  }
}

int runProtected(ErrorTrap& trap, const ProgramServices& services, const ProgramSection& section) {
  return ProtectedRun(trap, services).run(section);
}

std::string_view fatalFailureText(ErrorCode code) {
  for (const FatalText& entry : FatalTexts) {
    if (entry.code == code) return entry.text;
  }
  return {};
}

std::string fatalReportLine(ErrorCode code, std::uint32_t location) {
  std::string_view text = fatalFailureText(code);
  if (text.empty()) text = NoFatalText;
  char address[10];
  std::snprintf(address, sizeof address, "%04X:%04X", static_cast<unsigned>(location >> 16),
                static_cast<unsigned>(location & 0xFFFFu));
  std::string line(text);
  line += " in Zeile Keine Zeilennummer in Modul TRAXOMAT an Adresse ";
  line += address;
  return line;
}

void checkInterruption(Console& console, host::KeySource& keys) {
  if (keys.interruptPending()) interruptProgram();
  console.followResize();
}

}  // namespace textio
