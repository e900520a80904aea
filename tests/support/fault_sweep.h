// What a whole-program fault sweep checks after each run with a fault injected: whatever
// failed, the program must not crash, must report the failure with its number and message,
// must leave the rack and drill files as they were, must close every file, and must not report
// success unless the script is complete.
//
//   support::SweepTally tally;
//   support::checkSweepRun(what, [&](support::ProgramHarness& h, support::ProgramInput& input) {
//     input.files = &faults;  // the faults of this run
//     return h.run(input);
//   }, [&] { return faults.injectedCount() > 0; }, tally);
#pragma once

#include <gtest/gtest.h>

#include <cstdio>
#include <functional>
#include <regex>
#include <string>

#include "app/messages.h"
#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"
#include "textio/input_source.h"

namespace support {

// Enough holes that the script is written in more than one block: each hole line
// «Hole (  10.0000   23.4560);» takes 29 bytes.
inline std::string sweepDrill() {
  constexpr std::size_t holes = textio::FileBlockSize / 29 + 24;
  std::string drill = "M48\r\n%\r\nT01\r\n";
  for (std::size_t i = 0; i < holes; ++i) {
    drill += "X0" + std::to_string(10000 + i % 90000) + "Y023456\r\n";
  }
  return drill + "T02\r\nX001000Y002000\r\nM30\r\n";
}

// A failure report the user can read: " 53 File not found ..." with the message that belongs
// to the number, or the fatal report.
inline bool hasReport(const std::string& output) {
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

struct SweepTally {
  int points = 0;
  int fired = 0;
  int crashes = 0;
  int filesChanged = 0;
  int unreported = 0;
  int leftOpen = 0;
  int recovered = 0;  // the conversion finished after a reported failure, or took the fault

  int faults() const { return crashes + filesChanged + unreported + leftOpen; }
};

// The conversion of the sweep's files with the answers a user would type, run by `run` (which
// sets the faults of the point); `fired` tells afterwards whether a fault struck, `log` what
// the file system saw.
inline void checkSweepRun(const std::string& what,
                          const std::function<ProgramRun(ProgramHarness&, ProgramInput&)>& run,
                          const std::function<bool()>& fired,
                          const std::function<std::string()>& log, SweepTally& tally) {
  namespace fx = support::fixture;
  const std::string drill = sweepDrill();
  ProgramHarness h;
  h.writeFile("RACK.DRL", fx::Rack);
  h.writeFile("BOARD.DRL", drill);
  ProgramInput input{.commandLine = "r-rack.drl d-board.drl",
                     .answer = [](const std::string& output) -> std::optional<std::string> {
                       if (output.ends_with(fx::RackPrompt)) return "RACK.DRL\r";
                       if (output.ends_with(fx::DrillPrompt)) return "BOARD.DRL\r";
                       return std::nullopt;
                     }};
  ++tally.points;
  ProgramRun result;
  try {
    result = run(h, input);
  } catch (...) {
    ++tally.crashes;
    ADD_FAILURE() << what << ": an exception left the program";
    return;
  }
  const bool struck = fired();
  if (struck) ++tally.fired;
  if (result.exitStatus != 0 && result.exitStatus != 1) {
    ++tally.crashes;
    ADD_FAILURE() << what << ": exit status " << result.exitStatus;
  }
  if (h.readFile("RACK.DRL") != fx::Rack || h.readFile("BOARD.DRL") != drill) {
    ++tally.filesChanged;
    ADD_FAILURE() << what << ": an input file changed";
  }
  if (!result.openAtEnd.empty()) {
    ++tally.leftOpen;
    ADD_FAILURE() << what << ": still open at the end: " << result.openAtEnd.front();
  }
  const bool finished = result.output.ends_with(fx::closingLines("BOARD.SCR"));
  bool sound = true;
  if (result.exitStatus == 0) {
    sound =
        finished && h.readFile("BOARD.SCR").ends_with(";\r\nSET UNDO_LOG ON;\r\nWINDOW FIT;\r\n");
    if (sound) ++tally.recovered;
  } else if (struck) {
    sound = hasReport(result.output);
  }
  if (!sound) {
    ++tally.unreported;
    ADD_FAILURE() << what << ": status " << result.exitStatus << " without a sound report\n"
                  << result.output << "\n"
                  << log();
  }
}

// The sweep's summary, and its verdict.
inline void expectSoundSweep(int calls, const SweepTally& tally) {
  std::printf("%d points x 3 modes: %d crashes, %d files changed, %d unreported\n", calls,
              tally.crashes, tally.filesChanged, tally.unreported);
  std::printf(
      "(%d runs, %d with the fault struck, %d finished the conversion, %d left a file open)\n",
      tally.points, tally.fired, tally.recovered, tally.leftOpen);
  EXPECT_GT(tally.fired, 0) << "no fault ever struck: the sweep checked nothing";
  EXPECT_EQ(tally.faults(), 0);
}

}  // namespace support
