// The recovery from failures through the whole program: the report, which names are asked
// again, where the program goes on, and how it ends.

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"
#include "tests/support/tracking_files.h"

namespace {

namespace fx = support::fixture;
using support::ProgramHarness;

using support::withBoard;

TEST(Recovery, MissingRackGivenAsOptionAsksForBothNames) {
  ProgramHarness h;
  withBoard(h);
  const support::ProgramRun run =
      h.run({.commandLine = "r-nope.drl d-board.drl", .keys = {"rack.drl\rboard.drl\r"}});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, fx::bannerLines("R-NOPE.DRL D-BOARD.DRL") +
                            fx::fileFailure(" 53 File not found", "NOPE.DRL") +
                            std::string(fx::RackPrompt) + "rack.drl\r\n" +
                            std::string(fx::DrillPrompt) + "board.drl\r\n" + "EXCELLON Format\r\n" +
                            fx::closingLines("board.SCR"));
  ASSERT_EQ(run.speaker.size(), 2u);  // one tone, cut short at the end at the latest
  EXPECT_TRUE(run.speaker[0].starts_with("start 1000 ")) << run.speaker[0];
  EXPECT_EQ(h.readFile("BOARD.SCR"), fx::boardScript("board.drl"));
}

TEST(Recovery, MissingDrillTypedAsksOnlyForTheDrillAndReadsTheRackAgain) {
  ProgramHarness h;
  withBoard(h);
  support::TrackingFiles files;
  const support::ProgramRun run =
      h.run({.commandLine = "r-rack.drl ", .keys = {"nope.drl\rboard.drl\r"}, .files = &files});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, fx::bannerLines("R-RACK.DRL ") + std::string(fx::DrillPrompt) +
                            "nope.drl\r\n" + fx::fileFailure(" 53 File not found", "nope.drl") +
                            std::string(fx::DrillPrompt) + "board.drl\r\n" + "EXCELLON Format\r\n" +
                            fx::closingLines("board.SCR"));
  const auto rackOpens =
      std::count_if(files.opened().begin(), files.opened().end(),
                    [](const std::string& name) { return name.ends_with("\\RACK.DRL"); });
  EXPECT_EQ(rackOpens, 2);
  EXPECT_TRUE(run.openAtEnd.empty());
}

// Failures outside the file group end the program after the report.
TEST(Recovery, OtherFailuresEndWithProgammEnd) {
  struct Row {
    const char* edge;
    std::string_view rack;
    std::string_view drill;
    const char* report;
  };
  const Row rows[] = {
      {"an X line without Y", fx::Rack, "%\r\nT01\r\nX1,Y2\r\nM30\r\n",
       "\r\n 5 Illegal function call *** BOARD.SCR\r\nProgamm End\r\n"},
      {"an empty rack", "", fx::Board, "\r\n 62 Input past end RACK.DRL\r\nProgamm End\r\n"},
      {"a rack that ends inside an entry", "T01 0.8\r\nT1", fx::Board,
       "\r\n 62 Input past end RACK.DRL\r\nProgamm End\r\n"},
  };
  for (const Row& row : rows) {
    ProgramHarness h;
    h.writeFile("RACK.DRL", row.rack);
    h.writeFile("BOARD.DRL", row.drill);
    const support::ProgramRun run = h.run({.commandLine = "r-rack.drl d-board.drl"});
    EXPECT_EQ(run.exitStatus, 1) << row.edge;
    EXPECT_TRUE(run.output.ends_with(row.report)) << row.edge << ":\n" << run.output;
    EXPECT_EQ(run.count("TRAXOMAT:EXE"), 1) << row.edge;
    EXPECT_EQ(h.readFile("RACK.DRL"), row.rack) << row.edge;
    EXPECT_EQ(h.readFile("BOARD.DRL"), row.drill) << row.edge;
    EXPECT_TRUE(run.openAtEnd.empty()) << row.edge;
  }
}

// An empty answer cannot be opened: the program starts again from the banner, below what the
// screen already shows.
TEST(Recovery, EmptyAnswerStartsAgainFromTheBanner) {
  ProgramHarness h;
  withBoard(h);
  const support::ProgramRun run = h.run({.keys = {"\rrack.drl\rboard.drl\r"}});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, fx::bannerLines("") + std::string(fx::RackPrompt) + "\r\n" +
                            fx::fileFailure(" 52 Bad file number", "") + fx::bannerLines("") +
                            std::string(fx::RackPrompt) + "rack.drl\r\n" +
                            std::string(fx::DrillPrompt) + "board.drl\r\n" + "EXCELLON Format\r\n" +
                            fx::closingLines("board.SCR"));

  ProgramHarness screen;
  withBoard(screen);
  const support::ProgramRun shown =
      screen.run({.keys = {"\rrack.drl\rboard.drl\r"}, .screen = true, .rows = 60});
  const auto first = shown.find(fx::Banner);
  EXPECT_EQ(first.row, 3) << shown.screen();
  const auto report = shown.find(" 52 Bad file number ");
  ASSERT_NE(report.row, 0) << shown.screen();
  EXPECT_EQ(shown.attributeAt(report.row, 2), 12);  // light red
  EXPECT_EQ(shown.find(fx::Banner, first.row + 1).row, report.row + 4) << shown.screen();
}

// A drill file whose script name is its own name: only the drill name is asked again, and the
// drill file keeps its contents.
TEST(Recovery, DrillNamedLikeItsScriptAsksForTheDrillOnly) {
  ProgramHarness h;
  withBoard(h);
  h.writeFile("X.SCR", fx::Board);
  const support::ProgramRun run =
      h.run({.commandLine = "r-rack.drl ", .keys = {"X.SCR\rBOARD.DRL\r"}});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find(fx::fileFailure(" 55 File already open", "X.SCR") +
                            std::string(fx::DrillPrompt)),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.count(fx::RackPrompt), 0);
  EXPECT_EQ(h.readFile("X.SCR"), fx::Board);
  EXPECT_EQ(h.readFile("BOARD.SCR"), fx::boardScript("BOARD.DRL"));
}

// "BOARDS.DRILL" opens as BOARDS.DRI, but its script name has a base that is too long.
TEST(Recovery, ScriptNameRefusedAsksForBothNames) {
  ProgramHarness h;
  withBoard(h);
  h.writeFile("BOARDS.DRI", fx::Board);
  const support::ProgramRun run =
      h.run({.commandLine = "r-rack.drl ", .keys = {"BOARDS.DRILL\rRACK.DRL\rBOARD.DRL\r"}});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_NE(run.output.find(fx::fileFailure(" 64 Bad file name", "BOARDDRILL.SCR") +
                            std::string(fx::RackPrompt)),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.count(fx::DrillPrompt), 2);
  EXPECT_EQ(h.readFile("BOARD.SCR"), fx::boardScript("BOARD.DRL"));
}

// However often the program resumes, the conversion that finally runs is the same as a first
// one: nothing of the abandoned attempts is left behind.
TEST(Recovery, ResumingManyTimesLeavesNoStateBehind) {
  std::string typed;
  for (int i = 0; i < 40; ++i) typed += "NOPE" + std::to_string(i) + ".DRL\r";
  typed += "BOARD.DRL\r";
  ProgramHarness h;
  withBoard(h);
  const support::ProgramRun run = h.run({.commandLine = "r-rack.drl ", .keys = {typed}});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.count(" 53 File not found NOPE"), 40);
  EXPECT_EQ(run.count("\r\nEXCELLON Format\r\n"), 1);
  EXPECT_EQ(h.readFile("BOARD.SCR"), fx::boardScript("BOARD.DRL"));
  EXPECT_TRUE(run.openAtEnd.empty());
}

TEST(Recovery, ReportColoursOnTheScreen) {
  ProgramHarness h;
  withBoard(h);
  const support::ProgramRun run = h.run({.commandLine = "r-nope.drl d-board.drl",
                                         .keys = {"rack.drl\rboard.drl\r"},
                                         .screen = true,
                                         .rows = 60});
  const auto report = run.find(" 53 File not found NOPE.DRL");
  ASSERT_NE(report.row, 0) << run.screen();
  for (int column = 1; column <= 19; ++column) {
    EXPECT_EQ(run.attributeAt(report.row, column), 12) << column;  // " 53 File not found "
  }
  EXPECT_EQ(run.attributeAt(report.row, 20), 7);  // the file name
}

// On the host's own files, a script is whole or not there: a failed conversion leaves the old
// script byte for byte (or none) and no temporary beside it; a finished one replaces it.
TEST(Recovery, OnTheHostsFilesAScriptIsWholeOrNotThere) {
  struct Row {
    const char* edge;
    std::string drill;
    bool fullDisk;
    std::string shown;  // in the output
  };
  std::string longDrill = "%\r\nT01\r\n";
  for (int i = 0; i < 2000; ++i) longDrill += "X012345Y023456\r\n";
  longDrill += "M30\r\n";
  const Row rows[] = {
      {"a failure in the drill file", "%\r\nX1,Y2\r\n", false,
       " 5 Illegal function call *** BOARD.SCR"},
      {"a full disk", longDrill, true, " 61 Disk full BOARD.SCR"},
  };
  const std::string old = "Text 'an older script\r\n\x1A";
  for (const Row& row : rows) {
    for (const bool hadScript : {true, false}) {
      ProgramHarness h;
      withBoard(h, row.drill);
      if (hadScript) h.writeFile("BOARD.SCR", old);
      support::FaultyFiles files;
      if (row.fullDisk) {
        files.failNth({support::FileCall::Write}, 1, host::FileError::DiskFull,
                      support::FaultMode::Persistent);
      }
      const support::ProgramRun run =
          h.run({.commandLine = "r-rack.drl d-board.drl", .files = &files});
      EXPECT_EQ(run.exitStatus, 1) << row.edge << "\n" << run.output;
      EXPECT_NE(run.output.find(row.shown), std::string::npos) << row.edge << "\n" << run.output;
      std::vector<std::string> left{"BOARD.DRL", "RACK.DRL"};
      if (hadScript) {
        EXPECT_EQ(h.readFile("BOARD.SCR"), old) << row.edge;
        left.insert(left.begin() + 1, "BOARD.SCR");
      }
      EXPECT_EQ(h.files(), left) << row.edge << (hadScript ? "" : ", no script before");
    }
  }
  ProgramHarness h;
  withBoard(h);
  h.writeFile("BOARD.SCR", old);
  EXPECT_EQ(h.run({.commandLine = "r-rack.drl d-board.drl"}).exitStatus, 0);
  EXPECT_EQ(h.readFile("BOARD.SCR"), fx::boardScript("BOARD.DRL"));
  EXPECT_EQ(h.files(), (std::vector<std::string>{"BOARD.DRL", "BOARD.SCR", "RACK.DRL"}));
}

}  // namespace
