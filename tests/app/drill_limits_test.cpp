// What the station's translation cannot honour: which lines declare it, and the exit status and
// hint of a whole run without "F-" on such a drill file.
#include "app/drill_limits.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"

namespace {

namespace fx = support::fixture;
using support::ProgramHarness;

TEST(DrillLimits, LinesThatDeclareWhatTheTranslationCannotHonour) {
  struct Row {
    const char* line;
    bool declares;
  };
  const Row rows[] = {
      {"METRIC", true},
      {"METRIC,TZ,000.000", true},
      {"M71", true},
      {"M71,TZ", true},
      {"M710", false},  // no code of its own
      {"INCH,LZ", true},
      {"INCH, LZ ,00.0000", true},
      {"LZ", true},
      {"INCH,TZ", false},
      {"M72", false},
      {"X1.5Y2", true},
      {"Y-0.25", true},
      {"X012345Y023456", false},
      {"X002500Y001500T02", false},
      {"G93X.5Y1", true},
      {"T01C0.0315", false},  // a diameter, not a coordinate
      {";FILE_FORMAT=2:4", true},
      {";  FILE_FORMAT=3:3", true},
      {"; drilled on the station X1.5", false},  // other comments say nothing
      {"X1000Y1000G85X2000Y1000", true},
      {"M15", true},
      {"M14", true},  // lowered for a depth-controlled contour
      {"M150", false},
      {"%", false},
      {"M48", false},
      {"", false},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(app::declaresUnhonoured(row.line), row.declares) << row.line;
  }
}

TEST(DrillLimits, TheHintNamesTheLineAndTheOption) {
  EXPECT_EQ(app::unhonouredHint("BOARD.DRL", {2, "METRIC,TZ"}),
            "traxomat: BOARD.DRL line 2 \"METRIC,TZ\" is not read as meant without F-; the "
            "script may be wrong: convert with F-AUTO");
  // Control bytes are not passed on, a long line is cut.
  const std::string hint = app::unhonouredHint("B.DRL", {7, "X1.5\tY2" + std::string(80, '0')});
  EXPECT_NE(hint.find("line 7 \"X1.5?Y2000"), std::string::npos) << hint;
  EXPECT_NE(hint.find("000...\" is not"), std::string::npos) << hint;
}

// Without the option such a file gets the same script and console as ever, but exit status 2
// and one line for after the end that names the first such line.
TEST(DrillLimits, DefaultPathFinishesWithStatusTwoAndAHint) {
  std::string longBoard = "M48\r\nINCH,TZ\r\n%\r\nT01\r\n";
  for (int i = 0; i < 3000; ++i) longBoard += "X012345Y023456\r\n";  // past the first block
  longBoard += "X1.5Y1.5\r\nM30\r\n";
  struct Row {
    std::string drill;
    int status;
    std::string notice;  // the line number and text it names, or "" for no notice
  };
  const Row rows[] = {
      {"M48\r\nMETRIC,TZ\r\n%\r\nT01\r\nX1000Y2000\r\nM30\r\n", 2, "line 2 \"METRIC,TZ\""},
      {"M48\r\nINCH,LZ\r\nT01C0.8\r\n%\r\nT01\r\nX1000Y2000\r\nM30\r\n", 2, "line 2 \"INCH,LZ\""},
      {"M48\nINCH\n;comment\nM71\n%\nT01\nX1000Y2000\nM30\n", 2, "line 4 \"M71\""},
      {";FILE_FORMAT=2:4\r\nM48\r\n%\r\nM30\r\n", 2, "line 1 \";FILE_FORMAT=2:4\""},
      {"%\r\nT01\r\nX1000Y1000\r\nX1000Y1000G85X2000Y1000\r\nM30\r\n", 2,
       "line 4 \"X1000Y1000G85X2000Y1000\""},
      {"%\r\nT01\r\nG00X1Y1\r\nM15\r\nM30\r\n", 2, "line 4 \"M15\""},
      {longBoard, 2, "line 3005 \"X1.5Y1.5\""},
      {"M48\r\nINCH,TZ\r\n%\r\nT01\r\nX1.5Y2\r\nM30\r\n", 2, "line 5 \"X1.5Y2\""},  // 2 reads
      {"M48\r\nINCH,TZ\r\n%\r\nT01\r\nX1000Y2000\r\nM30\r\nX1.5Y2\r\n", 0, ""},     // after M30
      {"%%3000\r\nT01\r\nX10.16Y10.16\r\nM30\r\n", 0, ""},  // SM3000 reads its points as meant
      {std::string(fx::Board), 0, ""},
  };
  for (const Row& row : rows) {
    ProgramHarness h;
    h.writeFile("RACK.DRL", fx::Rack);
    h.writeFile("BOARD.DRL", row.drill);
    const support::ProgramRun run = h.run({.commandLine = "r-rack.drl d-board.drl"});
    EXPECT_EQ(run.exitStatus, row.status) << row.drill << run.output;
    if (row.notice.empty()) {
      EXPECT_EQ(run.notice, "") << row.drill;
    } else {
      EXPECT_EQ(run.notice, "traxomat: BOARD.DRL " + row.notice +
                                " is not read as meant without F-; the script may be wrong: "
                                "convert with F-AUTO")
          << row.drill;
    }
    EXPECT_EQ(run.count("F-AUTO"), 0) << "the console stays as it was";
    EXPECT_TRUE(run.output.ends_with(fx::closingLines("BOARD.SCR"))) << run.output;
  }
}

// The script and the console of such a file, byte for byte as the translation always wrote them:
// «METRIC,TZ» is an M code 0 and a tool 0, the point ends a number.
TEST(DrillLimits, TheScriptStaysAsItWas) {
  const std::string drill = "M48\r\nMETRIC,TZ\r\n%\r\nT01\r\nX1000Y2000\r\nX1.5Y2\r\nM30\r\n";
  ProgramHarness h;
  h.writeFile("RACK.DRL", fx::Rack);
  h.writeFile("BOARD.DRL", drill);
  const support::ProgramRun run = h.run({.commandLine = "r-rack.drl d-board.drl"});
  EXPECT_EQ(run.output, fx::bannerLines("R-RACK.DRL D-BOARD.DRL") + "EXCELLON Format\r\n" +
                            fx::closingLines("BOARD.SCR"));
  EXPECT_EQ(h.readFile("BOARD.SCR"),
            "Text 'This Script file is converted with " + std::string(fx::Banner) +
                "\r\nText 'from BOARD.DRL\r\nChange Dril  0.0000;\r\nText 'EXCELLON format\r\n"
                "\r\nGrid inch;\r\nChange Dril  0.0315;\r\nHole (   1.0000    2.0000);\r\n"
                "Hole (   0.0015    0.0020);\r\n;\r\nSET UNDO_LOG ON;\r\nWINDOW FIT;\r\n");
}

// A marked file that fails the translation keeps its failure (its number, exit status 1), and
// the same hint follows it; a failure before any marker, or of a station file, has none.
TEST(DrillLimits, TheHintFollowsAFailure) {
  struct Row {
    const char* drill;
    const char* notice;
  };
  const Row rows[] = {
      {"M48\r\nMETRIC\r\n%\r\nX1000\r\n",  // an X line without Y: 5
       "traxomat: BOARD.DRL line 2 \"METRIC\" is not read as meant without F-; the script may "
       "be wrong: convert with F-AUTO"},
      {"M48\r\n%\r\nX1000\r\nMETRIC\r\n", ""},
      {"%%3000\r\nT01\r\nX1.5Y2.5\r\nX1.5\r\n", ""},
  };
  for (const Row& row : rows) {
    ProgramHarness h;
    h.writeFile("RACK.DRL", fx::Rack);
    h.writeFile("BOARD.DRL", row.drill);
    const support::ProgramRun run = h.run({.commandLine = "r-rack.drl d-board.drl"});
    EXPECT_EQ(run.exitStatus, 1) << run.output;
    EXPECT_NE(run.output.find(" 5 Illegal function call"), std::string::npos) << run.output;
    EXPECT_EQ(run.notice, row.notice) << row.drill;
  }
}

}  // namespace
