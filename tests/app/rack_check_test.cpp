// Rack against file: a rack's diameter within a mapping to the nearest drill of the file's own
// is the rack's to choose; beyond it, the rack is probably another board's.
#include "app/excellon/rack_check.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"

namespace {

namespace fx = support::fixture;

TEST(RackAgainstFile, MappingOrAnotherBoard) {
  struct Row {
    double rack;
    double file;
    bool beyond;
  };
  const Row rows[] = {
      {0.45, 0.40, false},    // the nearest drill held
      {0.40, 0.45, false},    // either way
      {0.20, 0.15, false},    // a third more, but 0.05 mm: small drills step so
      {0.35, 0.25, false},    // 0.1 mm apart
      {1.00, 0.80, false},    // a quarter more
      {3.20, 3.00, false},    // large drills step by 0.2 mm and more
      {6.50, 6.00, false},    //
      {0.80, 0.40, true},     // twice the size: another board's rack
      {0.40, 0.80, true},     //
      {3.20, 1.00, true},     // a 1 mm slot milled 3.2 mm wide
      {0.80, 0.60, true},     // a third more and 0.2 mm apart
      {1.30, 1.00, true},     //
      {0.80, 0.0315, false},  // 25.4 apart: the unit check's
      {0.80, 0.08, false},    // ten times: the unit check's
      {0.80, 0.0, false},     // no diameter of the file's own
  };
  for (const Row& row : rows) {
    EXPECT_EQ(app::excellon::beyondMapping(row.rack, row.file), row.beyond)
        << row.rack << " " << row.file;
  }
}

// Through the whole program: the check's line names the tool and both sizes, the script keeps
// the rack's diameter, exit status 2; a rack that maps the file's sizes keeps 0.
TEST(RackAgainstFile, TheCheckLineAndTheExitStatus) {
  struct Row {
    const char* rack;
    int status;
    const char* check;
  };
  const std::string drill =
      "M48\r\nMETRIC,TZ\r\nT1C0.4\r\nT2C1.0\r\n%\r\nT1\r\nX10.0Y10.0\r\nX12.54Y10.0\r\nX15.08Y10.0"
      "\r\nT2\r\nX30.0Y10.0\r\nX30.0Y20.0\r\nM30\r\n";
  // Of several tools the first is named; their count follows where the line has room (the
  // table shows each tool's two sizes).
  const Row rows[] = {
      {"T01 0.45\r\nT02 1.00\r\n", 0, nullptr},
      {"T01 0.80\r\nT02 1.00\r\n", 2,
       "Check: T01 rack 0.8 mm, file 0.4 mm - is the rack meant for this board?\r\n"},
      {"T01 0.80\r\nT02 3.20\r\n", 2,
       "Check: T01 rack 0.8 mm, file 0.4 mm - is the rack meant for this board?\r\n"},
  };
  for (const Row& row : rows) {
    support::ProgramHarness h;
    h.writeFile("RACK.DRL", row.rack);
    h.writeFile("BOARD.DRL", drill);
    const support::ProgramRun run = h.run({.commandLine = "f-auto r-rack.drl d-board.drl"});
    EXPECT_EQ(run.exitStatus, row.status) << run.output;
    EXPECT_EQ(run.count("Check: "), row.check ? 1 : 0) << run.output;
    if (row.check) {
      EXPECT_NE(run.output.find(row.check), std::string::npos) << run.output;
      EXPECT_NE(h.readFile("BOARD.SCR").find("Change Dril  0.8000;"), std::string::npos);
    }
  }
}

}  // namespace
