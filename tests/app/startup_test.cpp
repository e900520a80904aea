// Start-up: the banner section and the names and trace switch cut out of the command tail,
// seen through the whole program in output stream mode.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"

namespace {

namespace fx = support::fixture;
using support::ProgramHarness;

TEST(StartUp, TraceModeShowsTailAndPositionsInTheirZones) {
  ProgramHarness h;
  const support::ProgramRun run = h.run({.commandLine = "t-# r-a.drl d-b.drl"});
  // Positions of "R-", the first blank and "D-", each at the start of a 14-column zone.
  const std::string expected =
      fx::bannerLines("T-# R-A.DRL D-B.DRL") + " 5             4             13 \r\n";
  EXPECT_EQ(run.output.substr(0, expected.size()), expected);
}

// What the tail gives: the names seen through the prompts shown and the first file that is
// missing.
TEST(StartUp, NamesCutOutOfTheTail) {
  struct Row {
    const char* edge;
    const char* commandLine;
    const char* tail;
    const char* rackFile;  // the rack file present in the directory
    bool rackAsked;        // the rack prompt follows the tail echo (answered "RACK.DRL")
    std::string later;     // what follows somewhere after it
  };
  const std::string drillAsked(fx::DrillPrompt);
  const Row rows[] = {
      {"empty tail: both names asked", "", "", "RACK.DRL", true, drillAsked},
      {"blanks only", "   ", "", "RACK.DRL", true, drillAsked},
      {"D- last runs to the end of the tail", "r-rack.drl d-b.drl", "R-RACK.DRL D-B.DRL",
       "RACK.DRL", false, fx::fileFailure(" 53 File not found", "B.DRL")},
      {"R- value ended by a trailing blank", "d-b.drl r-rack.drl ", "D-B.DRL R-RACK.DRL ",
       "RACK.DRL", false, fx::fileFailure(" 53 File not found", "B.DRL")},
      {"marker with a blank after it: empty value, asked", "r- d-b.drl", "R- D-B.DRL", "RACK.DRL",
       true, fx::fileFailure(" 53 File not found", "B.DRL")},
      {"D- as the last bytes: empty value, asked", "r-rack.drl d-", "R-RACK.DRL D-", "RACK.DRL",
       false, drillAsked},
      {"first occurrence counts, also inside a value", "r-a-d-1.drl d-b.drl", "R-A-D-1.DRL D-B.DRL",
       "A-D-1.DRL", false, fx::fileFailure(" 53 File not found", "1.DRL")},
  };
  for (const Row& row : rows) {
    ProgramHarness h;
    h.writeFile(row.rackFile, fx::Rack);
    const support::ProgramRun run =
        h.run({.commandLine = row.commandLine, .keys = {row.rackAsked ? "RACK.DRL\r" : ""}});
    const std::string start = fx::bannerLines(row.tail);
    ASSERT_EQ(run.output.substr(0, start.size()), start) << row.edge;
    const std::string rest = run.output.substr(start.size());
    EXPECT_FALSE(rest.starts_with(" ")) << row.edge << ": no trace line without T-#";
    EXPECT_EQ(rest.starts_with(fx::RackPrompt), row.rackAsked) << row.edge << ":\n" << rest;
    EXPECT_EQ(run.count(fx::RackPrompt), row.rackAsked ? 1 : 0) << row.edge;
    EXPECT_NE(rest.find(row.later), std::string::npos) << row.edge << ":\n" << rest;
  }
}

TEST(StartUp, TraceSwitchAloneShowsZeroPositions) {
  ProgramHarness h;
  const support::ProgramRun run = h.run({.commandLine = "t-#"});
  const std::string expected = fx::bannerLines("T-#") + " 0             0             0 \r\n";
  EXPECT_EQ(run.output.substr(0, expected.size()), expected);
}

// The banner section reads the tail again each time the recovery resumes there: an empty drill
// answer starts again from the banner, which echoes the same tail and keeps the rack name.
TEST(StartUp, TheTailIsReadAgainWhenTheBannerSectionResumes) {
  ProgramHarness h;
  h.writeFile("RACK.DRL", fx::Rack);
  h.writeFile("BOARD.DRL", fx::Board);
  const support::ProgramRun run = h.run({.commandLine = "r-rack.drl ", .keys = {"\rboard.drl\r"}});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(run.count(fx::bannerLines("R-RACK.DRL ")), 2) << run.output;
  EXPECT_EQ(run.count(fx::RackPrompt), 0) << run.output;
  EXPECT_EQ(run.count(fx::DrillPrompt), 2) << run.output;
}

// A rack value with no blank after it cannot be cut out: the program ends at once.
TEST(StartUp, RackOptionLastWithoutBlankEndsWithInvalidParameters) {
  for (const char* commandLine : {"d-board.drl r-rack.drl", "R-", "t-# d-x r-rack.drl"}) {
    ProgramHarness h;
    h.writeFile("RACK.DRL", fx::Rack);
    h.writeFile("BOARD.DRL", fx::Board);
    const support::ProgramRun run = h.run({.commandLine = commandLine});
    EXPECT_EQ(run.exitStatus, 1) << commandLine;
    EXPECT_TRUE(run.output.ends_with("\r\nUng\x81ltige Parameter\r\n")) << run.output;
    EXPECT_EQ(run.output.find("Progamm End"), std::string::npos) << commandLine;
    ASSERT_FALSE(run.speaker.empty()) << commandLine;
    EXPECT_TRUE(run.speaker.front().starts_with("start 1000")) << commandLine;
    EXPECT_EQ(h.files(), (std::vector<std::string>{"BOARD.DRL", "RACK.DRL"})) << commandLine;
  }
}

}  // namespace
