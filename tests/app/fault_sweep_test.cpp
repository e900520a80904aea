// One small conversion repeated with the file system failing at every call in turn: once
// transiently, once for good, and with a short write at every write. Whatever fails, the
// program must not crash, must report the failure with its number and message, must leave
// the rack and drill files as they were, must close every file, and must not report success
// unless the script is complete. The script on disk is never a fragment: it is the complete
// one, or the old one (none when there was none), and no temporary is left beside it.
#include <errno.h>

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "app/messages.h"
#include "tests/support/faulty_syscalls.h"
#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"
#include "textio/input_source.h"

namespace {

namespace fx = support::fixture;
using host::SyscallKind;
using support::FaultMode;

// Enough holes that the script is written in more than one block: each hole line
// «Hole (  10.0000   23.4560);» takes 29 bytes.
std::string sweepDrill() {
  constexpr std::size_t holes = textio::FileBlockSize / 29 + 24;
  std::string drill = "M48\r\n%\r\nT01\r\n";
  for (std::size_t i = 0; i < holes; ++i) {
    drill += "X0" + std::to_string(10000 + i % 90000) + "Y023456\r\n";
  }
  return drill + "T02\r\nX001000Y002000\r\nM30\r\n";
}

// What the failure of each kind of call looks like.
int errorFor(SyscallKind kind) {
  switch (kind) {
    case SyscallKind::Open:
      return EACCES;
    case SyscallKind::Write:
      return ENOSPC;
    case SyscallKind::ListDirectory:
      return ENOTDIR;
    default:
      return EIO;
  }
}

// A failure report the user can read: " 53 File not found ..." with the message that belongs
// to the number, or the fatal report.
bool hasReport(const std::string& output) {
  if (output.find(" in Zeile Keine Zeilennummer in Modul TRAXOMAT an Adresse ") !=
      std::string::npos) {
    return true;
  }
  app::ErrorMessageTable table;
  app::loadErrorMessages(table);
  static const std::regex report("\r\n (\\d+) ([^\r]*)\r\n");
  for (std::sregex_iterator it(output.begin(), output.end(), report), end; it != end; ++it) {
    const int code = std::stoi((*it)[1]);
    const std::string message = app::errorMessage(table, static_cast<std::int16_t>(code)).str();
    if ((*it)[2].str().starts_with(message + " ")) return true;
  }
  return false;
}

// What an earlier run left, for the sweeps that replace a script.
const std::string OldScript = "Text 'an older script\r\n";

struct Tally {
  int points = 0;
  int fired = 0;
  int crashes = 0;
  int filesChanged = 0;
  int unreported = 0;
  int leftOpen = 0;
  int fragments = 0;  // a script neither whole nor the old one, or a temporary left
  int recovered = 0;  // the conversion finished after a reported failure, or took the fault
};

// Runs the conversion with the faults `arm` sets and checks what it left.
// The script is whole, or what was there before; no temporary is left, unless the fault struck
// the removal of one.
void checkScriptLeft(const std::string& what, const support::ProgramHarness& h,
                     const support::FaultySyscalls& calls, bool oldScript, Tally& tally) {
  const std::string script = h.exists("BOARD.SCR") ? h.readFile("BOARD.SCR") : "";
  const bool before = oldScript ? script == OldScript : !h.exists("BOARD.SCR");
  const bool whole = script.starts_with("Text 'This Script file") &&
                     script.ends_with(";\r\nSET UNDO_LOG ON;\r\nWINDOW FIT;\r\n");
  bool temporaryLeft = false;
  for (const std::string& name : h.files()) temporaryLeft = temporaryLeft || name.starts_with('.');
  for (const auto& call : calls.calls()) {
    if (call.kind == SyscallKind::Unlink && call.injected) temporaryLeft = false;
  }
  if ((before || whole) && !temporaryLeft) return;
  ++tally.fragments;
  ADD_FAILURE() << what << ": "
                << (temporaryLeft ? "a temporary was left" : "a fragment of a script") << "\n"
                << script.substr(0, 200) << "\n"
                << calls.log();
}

void runPoint(const std::string& what, const std::function<void(support::FaultySyscalls&)>& arm,
              bool oldScript, Tally& tally) {
  const std::string drill = sweepDrill();
  support::ProgramHarness h;
  h.writeFile("RACK.DRL", fx::Rack);
  h.writeFile("BOARD.DRL", drill);
  if (oldScript) h.writeFile("BOARD.SCR", OldScript);
  support::FaultySyscalls calls;
  arm(calls);
  ++tally.points;
  support::ProgramRun run;
  try {
    run = h.run({.commandLine = "r-rack.drl d-board.drl",
                 .answer = [](const std::string& output) -> std::optional<std::string> {
                   if (output.ends_with(fx::RackPrompt)) return "RACK.DRL\r";
                   if (output.ends_with(fx::DrillPrompt)) return "BOARD.DRL\r";
                   return std::nullopt;
                 },
                 .syscalls = &calls});
  } catch (...) {
    ++tally.crashes;
    ADD_FAILURE() << what << ": an exception left the program";
    return;
  }
  const bool fired = calls.injectedCount() > 0;
  if (fired) ++tally.fired;
  if (run.exitStatus != 0 && run.exitStatus != 1) {
    ++tally.crashes;
    ADD_FAILURE() << what << ": exit status " << run.exitStatus;
  }
  if (h.readFile("RACK.DRL") != fx::Rack || h.readFile("BOARD.DRL") != drill) {
    ++tally.filesChanged;
    ADD_FAILURE() << what << ": an input file changed";
  }
  if (!run.openAtEnd.empty()) {
    ++tally.leftOpen;
    ADD_FAILURE() << what << ": still open at the end: " << run.openAtEnd.front();
  }
  checkScriptLeft(what, h, calls, oldScript, tally);
  const bool finished = run.output.ends_with(fx::closingLines("BOARD.SCR"));
  bool sound = true;
  if (run.exitStatus == 0) {
    sound =
        finished && h.readFile("BOARD.SCR").ends_with(";\r\nSET UNDO_LOG ON;\r\nWINDOW FIT;\r\n");
    if (sound) ++tally.recovered;
  } else if (fired) {
    sound = hasReport(run.output);
  }
  if (!sound) {
    ++tally.unreported;
    ADD_FAILURE() << what << ": status " << run.exitStatus << " without a sound report\n"
                  << run.output << "\n"
                  << calls.log();
  }
}

void sweep(bool oldScript) {
  // The calls of an undisturbed conversion.
  std::vector<SyscallKind> kinds;
  int writes = 0;
  {
    support::ProgramHarness h;
    h.writeFile("RACK.DRL", fx::Rack);
    h.writeFile("BOARD.DRL", sweepDrill());
    if (oldScript) h.writeFile("BOARD.SCR", OldScript);
    support::FaultySyscalls calls;
    const support::ProgramRun run =
        h.run({.commandLine = "r-rack.drl d-board.drl", .syscalls = &calls});
    ASSERT_EQ(run.exitStatus, 0) << "the conversion does not finish without faults\n" << run.output;
    for (const auto& call : calls.calls()) kinds.push_back(call.kind);
    writes = calls.count(SyscallKind::Write);
  }
  ASSERT_FALSE(kinds.empty()) << "the sweep found no file-system call to fail";
  ASSERT_GT(writes, 1) << "the script should take more than one write";

  Tally tally;
  for (int nth = 1; nth <= static_cast<int>(kinds.size()); ++nth) {
    const SyscallKind kind = kinds[static_cast<std::size_t>(nth - 1)];
    for (FaultMode mode : {FaultMode::Transient, FaultMode::Persistent}) {
      const std::string what =
          std::string(mode == FaultMode::Transient ? "transient" : "persistent") +
          " fault at call " + std::to_string(nth) + " (" + host::syscallName(kind) + ")";
      runPoint(
          what,
          [&](support::FaultySyscalls& calls) { calls.failNthOfAny(nth, errorFor(kind), mode); },
          oldScript, tally);
    }
  }
  for (int nth = 1; nth <= writes; ++nth) {
    runPoint(
        "short write at write " + std::to_string(nth),
        [&](support::FaultySyscalls& calls) { calls.shortWrite(nth, 7); }, oldScript, tally);
  }

  std::printf("%d points x 3 modes: %d crashes, %d files changed, %d unreported\n",
              static_cast<int>(kinds.size()), tally.crashes, tally.filesChanged, tally.unreported);
  std::printf(
      "(%d runs, %d with the fault struck, %d finished the conversion, %d left a file open)\n",
      tally.points, tally.fired, tally.recovered, tally.leftOpen);
  EXPECT_GT(tally.fired, 0) << "no fault ever struck: the sweep checked nothing";
  EXPECT_EQ(
      tally.crashes + tally.filesChanged + tally.unreported + tally.leftOpen + tally.fragments, 0);
}

TEST(FaultSweep, EveryFileSystemCallFailingLeavesNothingBroken) {
  sweep(false);
}

TEST(FaultSweep, EveryFileSystemCallFailingWhileAScriptIsReplacedKeepsTheOldOne) {
  sweep(true);
}

}  // namespace
