// A name beyond 8.3 without "F-": " 64 Bad file name" on the console as ever, and once the
// program has ended one line for standard error that names the option.
#include "app/name_hint.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"

namespace {

namespace fx = support::fixture;
using support::ProgramHarness;

TEST(NameHint, NamesThatOnlyTheShortRuleRefuses) {
  struct Row {
    const char* name;
    bool beyond;
  };
  const Row rows[] = {
      {"KICAD-PTH.DRL", true},
      {"MAINBOARD.DRL", true},
      {"MAINBOARD", true},
      {"BOARD.DRILL", true},
      {"OUT\\MAIN.TOP.DRL", true},
      {"C:\\PROJECTS1\\BOARD.DRL", true},  // a directory beyond 8.3
      {"C:../LONGBOARD.DRL", true},
      {"BOARD.DRL", false},
      {"C:\\PCB\\BOARD.DRL", false},
      {"../BOARD.DRL", false},
      {"A,B.DRL", false},          // a comma is in no name
      {"LONGBOARD;1.DRL", false},  // nor a semicolon
      {"LONGBOARD*.DRL", false},   // nor a wildcard
      {"LONG\x1b"
       "BOARD.DRL",
       false},  // nor a control byte
      {"", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(app::beyondShortNames(row.name), row.beyond) << row.name;
  }
  EXPECT_TRUE(app::beyondShortNames(std::string(130, 'A').c_str()));
  EXPECT_EQ(app::beyondShortNamesHint("KICAD-PTH.DRL"),
            "traxomat: KICAD-PTH.DRL is no 8.3 name; names beyond 8.3 are read with F-: "
            "convert with F-AUTO");
}

// The run: the console as ever; the hint only where F- would have read the name and the
// program ends without a finish.
TEST(NameHint, ARunThatEndsAfterALongNameNamesTheOption) {
  struct Row {
    const char* commandLine;
    std::vector<support::KeyScript> keys;
    int status;
    const char* notice;
  };
  const std::string hint =
      " is no 8.3 name; names beyond 8.3 are read with F-: convert with F-AUTO";
  const Row rows[] = {
      {"r-rack.drl d-kicad-PTH.drl", {}, 1, "KICAD-PTH.DRL"},
      {"r-kicad-rack.txt d-board.drl", {}, 1, "KICAD-RACK.TXT"},
      {"r-rack.drl ", {"mainboard.drl\r"}, 1, "mainboard.drl"},  // as typed
      // A good name typed after the failure finishes: no hint.
      {"r-rack.drl d-kicad-PTH.drl", {"board.drl\r"}, 0, nullptr},
      {"r-rack.drl d-a,b.drl", {}, 1, nullptr},               // the tail: a comma ends the value
      {"r-rack.drl d-missing.drl", {}, 1, nullptr},           // 53, not 64
      {"f-auto r-rack.drl d-kicad-PTH.drl", {}, 1, nullptr},  // read with F-: 53
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.commandLine);
    ProgramHarness h;
    h.writeFile("RACK.DRL", fx::Rack);
    h.writeFile("BOARD.DRL", fx::Board);
    const support::ProgramRun run = h.run({.commandLine = row.commandLine, .keys = row.keys});
    EXPECT_EQ(run.exitStatus, row.status) << run.output;
    if (row.notice == nullptr) {
      EXPECT_EQ(run.notice, "") << run.output;
    } else {
      EXPECT_NE(run.output.find(" 64 Bad file name"), std::string::npos) << run.output;
      EXPECT_EQ(run.notice, "traxomat: " + std::string(row.notice) + hint);
      EXPECT_EQ(run.count("F-"), 0) << "the console stays as it was";
    }
  }
}

}  // namespace
