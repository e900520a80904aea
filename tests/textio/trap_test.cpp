// The error trap and the end of the program: which failures reach the handler, how the handler
// must finish, the fatal report byte for byte, and the ending on every path.
#include "textio/trap.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <new>
#include <optional>
#include <stdexcept>
#include <string>
#include <vector>

#include "tests/support/console_rig.h"
#include "tests/support/scripted_keys.h"
#include "textio/print.h"

namespace {

using textio::EndSignal;
using textio::ErrorCode;
using textio::ResumePoint;
using textio::RuntimeError;

// A trap with its services over a recording console; the channels are a log.
struct TrapRig {
  explicit TrapRig(textio::ConsoleSetup setup = {.outputStream = true, .inputStream = true})
      : console(setup) {}

  // A section that returns is a plain finish.
  int run(const std::function<void(std::optional<ResumePoint>)>& section) {
    textio::ProgramServices services{console.console, printer, keys, &console.clock, {}, {}};
    services.closeAllChannels = [this] {
      log.push_back("close");
      if (closeFailures > 0) {
        --closeFailures;
        textio::raiseError(61);
      }
    };
    services.releaseAllChannels = [this] { log.push_back("release"); };
    return textio::runProtected(trap, services, [&section](std::optional<ResumePoint> point) {
      section(point);
      return textio::ExitFinished;
    });
  }
  std::string out() const { return console.output.bytes; }

  support::ConsoleRig console;
  textio::Printer printer{console.console};
  support::ScriptedKeys keys;
  textio::ErrorTrap trap;
  std::vector<std::string> log;
  int closeFailures = 0;
};

std::string report(std::string_view line) {
  return "\r\n" + std::string(line) + "\r\n";
}

TEST(ErrorTrap, TrappableFailureRunsHandlerThenResumePointRunsAgain) {
  TrapRig rig;
  std::vector<std::string> seen;
  rig.trap.installErrorTrap([&] {
    seen.push_back("handler " + std::to_string(rig.trap.currentErrorCode()) +
                   (rig.trap.handling() ? " handling" : ""));
    rig.trap.resumeAt(ResumePoint::AskNames);
  });
  const int status = rig.run([&](std::optional<ResumePoint> point) {
    if (!point) {
      seen.push_back("start");
      textio::raiseError(53);
    }
    seen.push_back(*point == ResumePoint::AskNames ? "AskNames" : "Banner");
    EXPECT_EQ(rig.trap.currentErrorCode(), 0);
    EXPECT_FALSE(rig.trap.handling());
    rig.trap.endProgram();
  });
  EXPECT_EQ(status, textio::ExitFinished);
  EXPECT_EQ(seen, (std::vector<std::string>{"start", "handler 53 handling", "AskNames"}));
  EXPECT_EQ(rig.out(), "");
  EXPECT_EQ(rig.log, std::vector<std::string>{"close"});
}

// Failures that no handler may take go straight to the fatal report.
TEST(ErrorTrap, UntrappableFailuresGiveTheFatalReport) {
  struct Row {
    const char* edge;
    bool install;
    ErrorCode code;
    std::string_view text;
  };
  const Row rows[] = {
      {"no handler installed yet", false, 53, "Datei nicht gefunden"},
      {"number 0", true, 0, "Fehler kann nicht ausgegeben werden"},
      {"number above 255", true, textio::errors::TextStorageDamaged,
       "Zeichenkettenbereich besch\x84"
       "digt"},
  };
  for (const Row& row : rows) {
    TrapRig rig;
    bool handled = false;
    if (row.install) rig.trap.installErrorTrap([&] { handled = true; });
    const int status =
        rig.run([&](std::optional<ResumePoint>) { throw RuntimeError(row.code, 0x00120034u); });
    EXPECT_EQ(status, textio::ExitFailed) << row.edge;
    EXPECT_FALSE(handled) << row.edge;
    EXPECT_EQ(rig.out(),
              report(std::string(row.text) +
                     " in Zeile Keine Zeilennummer in Modul TRAXOMAT an Adresse 0012:0034"))
        << row.edge;
  }
}

// The handler is never entered twice: a failure inside it, or a handler that just returns,
// is fatal.
TEST(ErrorTrap, HandlerThatFailsOrReturnsIsFatal) {
  struct Row {
    const char* edge;
    std::function<void(textio::ErrorTrap&)> handler;
    std::string_view text;
  };
  const Row rows[] = {
      {"handler returns", [](textio::ErrorTrap&) {}, "RESUME fehlt"},
      {"handler fails", [](textio::ErrorTrap&) { throw RuntimeError(61, 0xBEEF0001u); },
       "Diskette/Festplatte voll"},
      {"handler fails as the first failure did",
       [](textio::ErrorTrap&) { throw RuntimeError(52, 0xBEEF0001u); },
       "Falscher Dateiname oder Dateinummer"},
  };
  for (const Row& row : rows) {
    TrapRig rig;
    int entries = 0;
    rig.trap.installErrorTrap([&] {
      ++entries;
      row.handler(rig.trap);
    });
    const int status = rig.run([&](std::optional<ResumePoint>) { textio::raiseError(52); });
    EXPECT_EQ(status, textio::ExitFailed) << row.edge;
    EXPECT_EQ(entries, 1) << row.edge;
    EXPECT_TRUE(rig.out().starts_with("\r\n" + std::string(row.text) + " in Zeile"))
        << row.edge << ": " << rig.out();
    EXPECT_EQ(rig.log, std::vector<std::string>{"close"}) << row.edge;
  }
}

TEST(ErrorTrap, FatalReportLineIsByteExact) {
  EXPECT_EQ(textio::fatalReportLine(61, 0x1A2B08D2u),
            "Diskette/Festplatte voll in Zeile Keine Zeilennummer in Modul TRAXOMAT an Adresse "
            "1A2B:08D2");
  // Code page 437 umlauts, and a number without a text.
  EXPECT_EQ(textio::fatalReportLine(68, 0xFFFF0000u).substr(0, 21), "Ger\x84t nicht verf\x81gbar");
  EXPECT_EQ(textio::fatalReportLine(6, 0).substr(0, 8),
            "\x9A"
            "berlauf");
  EXPECT_EQ(textio::fatalReportLine(55, 0).substr(0, 22),
            "Datei bereits ge\x94"
            "ffnet");
  EXPECT_EQ(textio::fatalReportLine(62, 0xabcdu).substr(0, 22), "Eingabe nach Dateiende");
  EXPECT_TRUE(textio::fatalReportLine(62, 0xabcdu).ends_with("an Adresse 0000:ABCD"));
  EXPECT_TRUE(textio::fatalReportLine(74, 0).starts_with("Fehler kann nicht ausgegeben werden in"));
}

TEST(ErrorTrap, ResumeOutsideHandlingRaises20) {
  TrapRig rig;
  std::vector<ErrorCode> handled;
  rig.trap.installErrorTrap([&] {
    handled.push_back(rig.trap.currentErrorCode());
    rig.trap.endProgram();
  });
  const int status =
      rig.run([&](std::optional<ResumePoint>) { rig.trap.resumeAt(ResumePoint::Banner); });
  EXPECT_EQ(handled, std::vector<ErrorCode>{textio::errors::ResumeWithoutError});
  EXPECT_EQ(status, textio::ExitFailed);  // the handler ended the program
}

// However often the program resumes, each failure is handled like the first.
TEST(ErrorTrap, ResumingManyTimesKeepsTheHandler) {
  TrapRig rig;
  int failures = 0;
  rig.trap.installErrorTrap([&] {
    EXPECT_EQ(rig.trap.currentErrorCode(), 53);
    rig.trap.resumeAt(ResumePoint::Banner);
  });
  const int status = rig.run([&](std::optional<ResumePoint>) {
    if (++failures <= 1000) textio::raiseError(53);
  });
  EXPECT_EQ(failures, 1001);
  EXPECT_EQ(status, textio::ExitFinished);  // the last section returned: a normal end
}

// Failures while the channels close are each reported; the ending goes on and the status says
// that the program failed.
TEST(ErrorTrap, ClosingFailuresAreReportedAndClosingGoesOn) {
  TrapRig rig;
  rig.closeFailures = 2;
  const int status = rig.run([&](std::optional<ResumePoint>) { rig.trap.endProgram(); });
  EXPECT_EQ(status, textio::ExitFailed);
  const std::string line =
      "\r\nDiskette/Festplatte voll in Zeile Keine Zeilennummer in Modul TRAXOMAT an Adresse ";
  EXPECT_TRUE(rig.out().starts_with(line)) << rig.out();
  EXPECT_EQ(rig.out().size(), 2 * (line.size() + 11));  // two reports: address and 13 10 each
  EXPECT_EQ(rig.log, (std::vector<std::string>{"close", "close", "close"}));

  TrapRig stuck;
  stuck.closeFailures = 1'000'000;
  EXPECT_EQ(stuck.run([&](std::optional<ResumePoint>) {}), textio::ExitFailed);
  EXPECT_EQ(stuck.log.back(), "release");
}

// Anything thrown that is no failure still ends the program cleanly; lack of memory is a
// failure the handler can report.
TEST(ErrorTrap, ForeignExceptionsEndCleanly) {
  TrapRig rig;
  std::vector<ErrorCode> handled;
  rig.trap.installErrorTrap([&] {
    handled.push_back(rig.trap.currentErrorCode());
    if (handled.size() == 1) rig.trap.resumeAt(ResumePoint::Banner);
    rig.trap.endProgram();
  });
  const int status = rig.run([&](std::optional<ResumePoint> point) {
    if (!point) throw std::bad_alloc();
    throw std::logic_error("a fault of the program");
  });
  EXPECT_EQ(handled, std::vector<ErrorCode>{textio::errors::OutOfMemory});
  EXPECT_EQ(status, textio::ExitFailed);
  EXPECT_EQ(rig.out().substr(0, 37), "\r\nFehler kann nicht ausgegeben werden");
}

// The key prompt follows a fatal report or an interruption, and only when a user sits at the
// console (neither standard input nor standard output redirected).
TEST(ErrorTrap, KeyPromptOnlyAtTheConsole) {
  const std::string prompt =
      "Beliebige Taste zum Fortsetzen dr\x81"
      "cken";
  struct Row {
    const char* edge;
    bool outputStream;
    bool inputStream;
    bool fatal;  // else an interruption
    bool typed;  // the interruption was a Ctrl+C typed, not a signal from outside
    bool prompted;
  };
  const Row rows[] = {
      {"fatal at the console", false, false, true, false, true},
      {"Ctrl+C typed at the console", false, false, false, true, true},
      {"signal from outside at the console", false, false, false, false, false},
      {"output redirected", true, false, true, false, false},
      {"input redirected", false, true, true, false, false},
      {"Ctrl+C typed, input redirected", false, true, false, true, false},
  };
  for (const Row& row : rows) {
    TrapRig rig({.outputStream = row.outputStream, .inputStream = row.inputStream});
    rig.keys.add("typed ahead");
    rig.keys.add(support::typeAheadEnd());
    rig.keys.add("x");
    const int status = rig.run([&](std::optional<ResumePoint>) {
      if (row.fatal) textio::raiseError(62);
      textio::interruptProgram(false, row.typed);
    });
    EXPECT_EQ(status, row.fatal ? textio::ExitFailed : textio::ExitInterrupted) << row.edge;
    const std::string shown = row.outputStream ? rig.out() : rig.console.screen();
    EXPECT_EQ(shown.find(prompt) != std::string::npos, row.prompted) << row.edge << ": " << shown;
    EXPECT_EQ(rig.keys.reads(), row.prompted ? 1 : 0) << row.edge;
    if (row.prompted) {
      EXPECT_TRUE(shown.ends_with("\n" + prompt)) << row.edge << ": " << shown;
      EXPECT_EQ(rig.keys.discards(), 1) << row.edge;
      EXPECT_EQ(rig.keys.remaining(), 0u) << row.edge;  // the "x" answered it
      ASSERT_EQ(rig.console.clock.sleeps.size(), 1u) << row.edge;
      if (!row.outputStream) {
        EXPECT_EQ(rig.console.console.cursorRow(), std::count(shown.begin(), shown.end(), '\n') + 2)
            << row.edge << ": the cursor stands below the prompt";
      }
    }
  }
}

// On the screen the fatal report goes through the console: the screen shows it in light
// grey, and nothing goes to standard output behind the screen's back.
TEST(ErrorTrap, FatalReportOnTheScreen) {
  TrapRig rig({.outputStream = false, .inputStream = true});
  rig.console.console.setColours(0, 7);
  rig.console.console.putText("Path");
  const int status =
      rig.run([&](std::optional<ResumePoint>) { throw RuntimeError(55, 0x00010002u); });
  EXPECT_EQ(status, textio::ExitFailed);
  EXPECT_EQ(rig.out(), "");
  // The line is longer than the screen is wide: the console wraps it.
  EXPECT_EQ(rig.console.screen(),
            "Path\nDatei bereits ge\x94"
            "ffnet in Zeile Keine Zeilennummer in Modul TRAXOMAT an "
            "Adresse\n0001:0002");
  EXPECT_EQ(rig.console.console.cell(2, 1).attribute, 7);
  EXPECT_EQ(rig.console.console.cursorRow(), 4);
}

TEST(ErrorTrap, EndProgramStatusFollowsTheHandling) {
  TrapRig finished;
  EXPECT_EQ(finished.run([&](std::optional<ResumePoint>) { finished.trap.endProgram(); }),
            textio::ExitFinished);

  TrapRig failed;
  failed.trap.installErrorTrap([&] { failed.trap.endProgram(); });
  EXPECT_EQ(failed.run([&](std::optional<ResumePoint>) { textio::raiseError(5); }),
            textio::ExitFailed);
  EXPECT_EQ(failed.out(), "");  // the handler's end is no fatal report
}

TEST(ErrorTrap, InterruptionAtASafePoint) {
  TrapRig rig;
  rig.trap.installErrorTrap([&] { rig.trap.endProgram(); });
  rig.keys.setInterruptPending(true);
  const int status = rig.run([&](std::optional<ResumePoint>) {
    rig.console.console.putText("half a line");
    textio::checkInterruption(rig.console.console, rig.keys);
    ADD_FAILURE() << "went on after the interruption";
  });
  EXPECT_EQ(status, textio::ExitInterrupted);
  EXPECT_EQ(rig.out(), "half a line\r\n*Unterbrochen*\r\n");
}

}  // namespace
