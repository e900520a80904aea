// The "F-" option around the modern reading, through the whole program: where the option is
// found and what it refuses, long file names, the station's own formats, trace mode, and the
// failures that keep their numbers.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"

namespace {

namespace fx = support::fixture;
using support::ProgramHarness;

constexpr std::string_view MetricBoard = "M48\r\nMETRIC,TZ\r\n%\r\nT01\r\nX1000Y2000\r\nM30\r\n";

std::string metricBoardScript(std::string_view drillName) {
  return "Text 'This Script file is converted with " + std::string(fx::Banner) + "\r\n" +
         "Text 'from " + std::string(drillName) +
         "\r\n"
         "Text 'EXCELLON format\r\n\r\nGrid mm;\r\n"
         "Change Dril  0.8000;\r\n"
         "Hole (   1.0000    2.0000);\r\n"
         ";\r\nSET UNDO_LOG ON;\r\nWINDOW FIT;\r\n";
}

// The console of MetricBoard, with the plating the drill file's name gives ("" or "  plated").
std::string metricBoardConsole(std::string_view plating = "") {
  return "EXCELLON METRIC TZ 3.3 Format\r\n"
         "units: line 2, zeros: line 2, digits: default\r\n"
         "Tool   diameter mm  from   file's own    holes   slots  plating\r\n"
         "T01         0.8000  rack                     1       0" +
         std::string(plating) + "\r\n1 hole, 0 slots\r\n";
}

// Where "F-" counts and what it refuses; the names around it are cut as without it.
TEST(FormatOption, FoundOnlyAtTheStartOfAWord) {
  struct Row {
    const char* edge;
    const char* commandLine;
    bool modern;  // the modern reading converted BOARD.DRL
  };
  const Row rows[] = {
      {"first in the tail", "f-auto r-rack.drl d-board.drl", true},
      {"between the names", "r-rack.drl f-auto d-board.drl", true},
      {"last, with the drill value ended by its blank", "r-rack.drl d-board.drl f-auto", true},
      {"inside a word it is no option", "r-rack.drl d-board.drl xf-auto", false},
      {"named formats", "f-metric,tz,000.000 r-rack.drl d-board.drl", true},
  };
  for (const Row& row : rows) {
    ProgramHarness h;
    h.writeFile("RACK.DRL", fx::Rack);
    h.writeFile("BOARD.DRL", MetricBoard);
    const support::ProgramRun run = h.run({.commandLine = row.commandLine});
    // Read without the option, the millimetre file finishes with the status that asks for a look.
    EXPECT_EQ(run.exitStatus, row.modern ? 0 : 2) << row.edge << "\n" << run.output;
    EXPECT_EQ(run.count("EXCELLON METRIC TZ 3.3 Format"), row.modern ? 1 : 0) << row.edge;
    EXPECT_EQ(run.count("1 hole, 0 slots"), row.modern ? 1 : 0) << row.edge;
    if (row.modern) {
      EXPECT_EQ(h.readFile("BOARD.SCR"), metricBoardScript("BOARD.DRL")) << row.edge;
    }
  }
}

TEST(FormatOption, UnknownValuesAreInvalidParameters) {
  for (const char* commandLine :
       {"f-bogus r-rack.drl d-board.drl", "f- r-rack.drl d-board.drl", "r-rack.drl d-board.drl f-",
        "f-inch,xz r-rack.drl d-board.drl", "f-metric,000.000,lz r-rack.drl d-board.drl",
        "f-auto,lz r-rack.drl d-board.drl", "f-inch,00.00.00 r-rack.drl d-board.drl"}) {
    ProgramHarness h;
    h.writeFile("RACK.DRL", fx::Rack);
    h.writeFile("BOARD.DRL", MetricBoard);
    const support::ProgramRun run = h.run({.commandLine = commandLine});
    EXPECT_EQ(run.exitStatus, 1) << commandLine;
    EXPECT_TRUE(run.output.ends_with("Ung\x81ltige Parameter\r\n")) << commandLine << run.output;
    EXPECT_FALSE(h.exists("BOARD.SCR")) << commandLine;
  }
}

// With F- the rack is a word of the tail like every other: its value runs to the next blank or to
// the end of the tail (without F- an "R-" at the end stays invalid, as it always was).
TEST(FormatOption, RackWordLastInTheTailIsTheRack) {
  ProgramHarness h;
  h.writeFile("RACK.DRL", fx::Rack);
  h.writeFile("BOARD.DRL", MetricBoard);
  const support::ProgramRun run = h.run({.commandLine = "f-auto d-board.drl r-rack.drl"});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_TRUE(h.exists("BOARD.SCR"));
  EXPECT_EQ(run.count(fx::RackPrompt), 0);
}

// A drill file named «REF-1.DRL» holds no option: the station's translation reads it as before.
TEST(FormatOption, NameWithFDashKeepsTheTranslation) {
  ProgramHarness h;
  h.writeFile("RACK.DRL", fx::Rack);
  h.writeFile("REF-1.DRL", fx::Board);
  const support::ProgramRun run = h.run({.commandLine = "r-rack.drl d-ref-1.drl"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, fx::bannerLines("R-RACK.DRL D-REF-1.DRL") + "EXCELLON Format\r\n" +
                            fx::closingLines("REF-1.SCR"));
  EXPECT_EQ(h.readFile("REF-1.SCR"), fx::boardScript("REF-1.DRL"));
}

// The trace line keeps showing r, b and d; every hole and slot is shown and waits for Enter.
TEST(FormatOption, TraceModeShowsEveryHitAndWaits) {
  ProgramHarness h;
  h.writeFile("RACK.DRL", fx::Rack);
  h.writeFile("BOARD.DRL",
              "M48\r\nMETRIC,TZ\r\n%\r\nT01\r\nX1000Y1000\r\nX1000Y1000G85X2000Y1000\r\nM30\r\n");
  const support::ProgramRun run =
      h.run({.commandLine = "t-# f-auto r-rack.drl d-board.drl", .keys = {"\r\r"}});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(run.keysLeft, 0);
  EXPECT_EQ(run.output, fx::bannerLines("T-# F-AUTO R-RACK.DRL D-BOARD.DRL") +
                            " 12            4             23 \r\n"
                            "T=01 = .8 \r\n"
                            "T=02 = 1 \r\n"
                            "EXCELLON METRIC TZ 3.3 Format\r\n"
                            "units: line 2, zeros: line 2, digits: default\r\n"
                            "Drill T 1= 0.8000\r\n"
                            "Hole (   1.0000    1.0000);\r\n"
                            "? \r\n"
                            "Wire  0.8000 (   1.0000    1.0000) (   2.0000    1.0000);\r\n"
                            "? \r\n"
                            "Tool   diameter mm  from   file's own    holes   slots  plating\r\n"
                            "T01         0.8000  rack                     1       1\r\n"
                            "1 hole, 1 slot\r\n" +
                            fx::closingLines("BOARD.SCR"));
}

// SM1000 and SM3000 files convert with the option exactly as without it.
TEST(FormatOption, StationFormatsConvertAsWithoutTheOption) {
  for (const char* name : {"SM1000.DRL", "SM3000.DRL"}) {
    std::string scripts[2];
    std::string consoles[2];
    for (int modern = 0; modern < 2; ++modern) {
      ProgramHarness h;
      h.writeFile("RACK.DRL", fx::Rack);
      const std::string drill = "\r\n  \r\n" + (std::string(name) == "SM1000.DRL"
                                                    ? std::string("%%1000\r\nT01\r\nX2540Y2540\r\n"
                                                                  "X2794Y2540T02\r\nM30\r\n")
                                                    : std::string("% %3000\r\nT02\r\nX10.16Y"
                                                                  "10.16\r\nFOO\r\n"));
      h.writeFile(name, drill);
      const std::string tail = std::string(modern ? "f-auto " : "") + "r-rack.drl d-" + name;
      const support::ProgramRun run = h.run({.commandLine = tail});
      EXPECT_EQ(run.exitStatus, 0) << name << run.output;
      // With the option the script keeps the whole base name.
      const std::string scriptName =
          std::string(name).substr(0, modern ? 6 : 5) + (modern ? ".SCR" : "DRL.SCR");
      scripts[modern] = h.readFile(scriptName);
      const std::size_t echo = run.output.find(std::string("D-") + name);
      const std::size_t closing = run.output.find("\r\nStarten Sie EAGLE");
      consoles[modern] = run.output.substr(echo, closing - echo);
      EXPECT_EQ(run.output.substr(closing), fx::closingLines(scriptName)) << name;
    }
    EXPECT_EQ(scripts[1], scripts[0]) << name;
    EXPECT_EQ(consoles[1], consoles[0]) << name;
    EXPECT_NE(scripts[0].find("Hole ("), std::string::npos) << name;
  }
}

// A station file behind a byte order mark is still a station file with the option, and its
// translation still ends at byte 26: the script and console of the translation without the mark.
TEST(FormatOption, StationFilesBehindAByteOrderMarkAndByte26) {
  struct Row {
    const char* edge;
    std::string withOption;  // the drill file converted with "f-auto"
    std::string without;     // the same file as the translation reads it
  };
  const std::string sm1000 = "%%1000\r\nT01\r\nX2540Y2540\r\n";
  const Row rows[] = {
      {"a byte order mark", "\xEF\xBB\xBF" + sm1000, sm1000},
      {"a byte order mark and blank lines", "\xEF\xBB\xBF\r\n  \r\n" + sm1000,
       "\r\n  \r\n" + sm1000},
      {"byte 26 within the file", sm1000 + "\x1aX2794Y2540\r\n", sm1000 + "\x1aX2794Y2540\r\n"},
  };
  for (const Row& row : rows) {
    std::string scripts[2];
    std::string consoles[2];
    for (int modern = 0; modern < 2; ++modern) {
      ProgramHarness h;
      h.writeFile("RACK.DRL", fx::Rack);
      h.writeFile("SM1000.DRL", modern ? row.withOption : row.without);
      const support::ProgramRun run =
          h.run({.commandLine = std::string(modern ? "f-auto " : "") + "r-rack.drl d-sm1000.drl"});
      EXPECT_EQ(run.exitStatus, 0) << row.edge << run.output;
      // With the option the script keeps the whole base name.
      const std::string scriptName = modern ? "SM1000.SCR" : "SM100DRL.SCR";
      scripts[modern] = h.readFile(scriptName);
      const std::size_t echo = run.output.find("D-SM1000.DRL");
      const std::size_t closing = run.output.find("\r\nStarten Sie EAGLE");
      consoles[modern] = run.output.substr(echo, closing - echo);
      EXPECT_EQ(run.output.substr(closing), fx::closingLines(scriptName)) << row.edge;
    }
    EXPECT_EQ(scripts[1], scripts[0]) << row.edge;
    EXPECT_EQ(consoles[1], consoles[0]) << row.edge;
    // One hole: none after byte 26.
    const std::size_t hole = scripts[0].find("Hole (");
    EXPECT_NE(hole, std::string::npos) << row.edge;
    EXPECT_EQ(scripts[0].find("Hole (", hole + 1), std::string::npos) << row.edge;
  }
}

// With the option a name that does not fit 8.3 is the host name it is, and the script takes
// the whole base name; without it the 8.3 rules refuse such a name.
TEST(FormatOption, LongNamesWithTheOption) {
  ProgramHarness h;
  h.writeFile("RACK.DRL", fx::Rack);
  h.writeFile("board-PTH.drl", MetricBoard);
  const support::ProgramRun run = h.run({.commandLine = "f-auto r-rack.drl d-board-pth.drl"});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(run.output, fx::bannerLines("F-AUTO R-RACK.DRL D-BOARD-PTH.DRL") +
                            metricBoardConsole("  plated") + fx::closingLines("BOARD-PTH.SCR"));
  EXPECT_EQ(h.readFile("BOARD-PTH.SCR"), metricBoardScript("BOARD-PTH.DRL"));

  ProgramHarness old;
  old.writeFile("RACK.DRL", fx::Rack);
  old.writeFile("board-PTH.drl", MetricBoard);
  const support::ProgramRun refused = old.run({.commandLine = "r-rack.drl d-board-pth.drl"});
  EXPECT_EQ(refused.count(fx::fileFailure(" 64 Bad file name", "BOARD-PTH.DRL")), 1)
      << refused.output;
  EXPECT_EQ(old.files(), (std::vector<std::string>{"RACK.DRL", "board-PTH.drl"}));
}

TEST(FormatOption, LongNamesInDirectoriesAndWithDots) {
  ProgramHarness h;
  h.writeFile("RACK.DRL", fx::Rack);
  std::filesystem::create_directory(h.directory() / "gerber-out");
  h.writeFile("gerber-out/main.top.drl", MetricBoard);
  const support::ProgramRun run =
      h.run({.commandLine = "f-auto r-rack.drl d-gerber-out/main.top.drl"});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(h.readFile("gerber-out/MAIN.TOP.SCR"), metricBoardScript("GERBER-OUT/MAIN.TOP.DRL"));
}

// With the option every script is the drill file's whole base name with ".SCR", short names
// too; without it the 8.3 script rule stays.
TEST(FormatOption, EveryScriptKeepsTheWholeBaseName) {
  struct Row {
    const char* file;
    const char* tail;
    const char* script;
  };
  const Row rows[] = {
      {"PANEL1.DRL", "f-auto r-rack.drl d-panel1.drl", "PANEL1.SCR"},
      {"MAINBOARD.DRL", "f-auto r-rack.drl d-mainboard.drl", "MAINBOARD.SCR"},
      {"BOARD.DRL", "f-auto r-rack.drl d-board.drl", "BOARD.SCR"},
      {"BOARD", "f-auto r-rack.drl d-board", "BOARD.SCR"},
      {"PANEL1.DRL", "r-rack.drl d-panel1.drl", "PANELDRL.SCR"},
      {"BOARDS.DRL", "r-rack.drl d-boards.drl", "BOARDDRL.SCR"},
  };
  for (const Row& row : rows) {
    ProgramHarness h;
    h.writeFile("RACK.DRL", fx::Rack);
    h.writeFile(row.file, fx::Board);
    const support::ProgramRun run = h.run({.commandLine = row.tail});
    std::vector<std::string> expected{row.file, "RACK.DRL", row.script};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(h.files(), expected) << row.tail << run.output;
    EXPECT_EQ(run.count(row.script), 1) << row.tail << run.output;
  }
}

// With the option "R-", "D-" and "T-#" count only at the start of a word, as "F-" does; without
// it they count anywhere, as they always have.
TEST(FormatOption, OptionsCountAtTheStartOfAWord) {
  struct Row {
    const char* edge;
    const char* commandLine;
    const char* rack;    // the rack file's name on disk
    const char* drill;   // the drill name as the tail gives it, or "" when none is converted
    const char* script;  // the script written
  };
  const Row rows[] = {
      {"a D- inside the rack name", "f-auto r-old-rack.txt d-board.drl", "old-rack.txt",
       "BOARD.DRL", "BOARD.SCR"},
      {"an R- inside the drill name", "f-auto d-motor-PTH.drl r-rack.drl ", "RACK.DRL",
       "MOTOR-PTH.DRL", "MOTOR-PTH.SCR"},
      {"a T-# inside the drill name keeps trace mode off", "f-auto r-rack.drl d-part-#1.drl",
       "RACK.DRL", "PART-#1.DRL", "PART-#1.SCR"},
      // The first «D-» is the one in «OLD-RACK.TXT»: the drill name is «RACK.TXT».
      {"without the option the first D- counts", "r-old-rack.txt d-board.drl", "old-rack.txt", "",
       ""},
  };
  for (const Row& row : rows) {
    ProgramHarness h;
    h.writeFile(row.rack, fx::Rack);
    for (const char* drill : {"BOARD.DRL", "motor-PTH.drl", "part-#1.drl"}) {
      h.writeFile(drill, MetricBoard);
    }
    const support::ProgramRun run = h.run({.commandLine = row.commandLine});
    if (*row.drill != 0) {
      EXPECT_EQ(run.exitStatus, 0) << row.edge << "\n" << run.output;
      EXPECT_EQ(h.readFile(row.script), metricBoardScript(row.drill)) << row.edge;
      EXPECT_EQ(run.count("Drill T"), 0) << row.edge;
    } else {
      EXPECT_EQ(run.count(fx::fileFailure(" 53 File not found", "RACK.TXT")), 1) << row.edge << "\n"
                                                                                 << run.output;
    }
  }
}

// With the option an empty answer at the rack prompt means no rack: every tool takes the drill
// file's own diameter, and a failure of the drill file asks for the drill name alone.
TEST(FormatOption, NoRackTakesTheFilesDiameters) {
  const std::string drill =
      "M48\r\nMETRIC,TZ,000.000\r\nT01C0.80\r\nT02C1.20\r\n%\r\nT01\r\nX1000Y2000\r\nT02\r\n"
      "X3000Y2000\r\nM30\r\n";
  ProgramHarness h;
  h.writeFile("BOARD.DRL", drill);
  const support::ProgramRun run =
      h.run({.commandLine = "f-auto d-none.drl", .keys = {"\r", "board.drl\r"}});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(run.count(fx::RackPrompt), 1) << run.output;
  EXPECT_EQ(run.count(fx::fileFailure(" 53 File not found", "NONE.DRL")), 1) << run.output;
  EXPECT_EQ(run.count(fx::DrillPrompt), 1) << run.output;
  EXPECT_EQ(h.readFile("BOARD.SCR"),
            "Text 'This Script file is converted with " + std::string(fx::Banner) +
                "\r\nText 'from board.drl\r\nText 'EXCELLON format\r\n\r\nGrid mm;\r\n"
                "Change Dril  0.8000;\r\nHole (   1.0000    2.0000);\r\n"
                "Change Dril  1.2000;\r\nHole (   3.0000    2.0000);\r\n"
                ";\r\nSET UNDO_LOG ON;\r\nWINDOW FIT;\r\n");
}

// Without the option an empty rack name is a missing name, as it always was.
TEST(FormatOption, NoRackNeedsTheOption) {
  ProgramHarness h;
  h.writeFile("BOARD.DRL", fx::Board);
  const support::ProgramRun run = h.run({.commandLine = "d-board.drl", .keys = {"\r"}});
  EXPECT_EQ(run.exitStatus, 1) << run.output;
  EXPECT_FALSE(h.exists("BOARD.SCR"));
}

// Failures keep their numbers and lead where they lead without the option.
TEST(FormatOption, FailuresKeepTheirNumbers) {
  {
    ProgramHarness h;
    h.writeFile("RACK.DRL", fx::Rack);
    h.writeFile("BOARD.DRL", MetricBoard);
    const support::ProgramRun run =
        h.run({.commandLine = "f-auto r-rack.drl d-none.drl", .keys = {"board.drl\r"}});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(run.output, fx::bannerLines("F-AUTO R-RACK.DRL D-NONE.DRL") +
                              fx::fileFailure(" 53 File not found", "NONE.DRL") +
                              std::string(fx::DrillPrompt) + "board.drl\r\n" +
                              metricBoardConsole() + fx::closingLines("board.SCR"));
  }
  {
    ProgramHarness h;
    h.writeFile("RACK.DRL", fx::Rack);
    const support::ProgramRun run =
        h.run({.commandLine = "f-auto r-rack.drl d-a*b.drl", .keys = {""}});
    EXPECT_EQ(run.count(fx::fileFailure(" 64 Bad file name", "A*B.DRL")), 1) << run.output;
  }
  {
    ProgramHarness h;
    h.writeFile("RACK.DRL", "");
    h.writeFile("BOARD.DRL", MetricBoard);
    const support::ProgramRun run = h.run({.commandLine = "f-auto r-rack.drl d-board.drl"});
    EXPECT_EQ(run.exitStatus, 1);
    EXPECT_TRUE(run.output.ends_with("\r\n 62 Input past end RACK.DRL\r\nProgamm End\r\n"))
        << run.output;
  }
}

// An empty drill file writes no body and counts nothing; the finish is a plain one.
TEST(FormatOption, EmptyDrillFile) {
  ProgramHarness h;
  h.writeFile("RACK.DRL", fx::Rack);
  h.writeFile("BOARD.DRL", "");
  const support::ProgramRun run = h.run({.commandLine = "f-auto r-rack.drl d-board.drl"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, fx::bannerLines("F-AUTO R-RACK.DRL D-BOARD.DRL") + "0 holes, 0 slots\r\n" +
                            fx::closingLines("BOARD.SCR"));
  EXPECT_EQ(h.readFile("BOARD.SCR"),
            "Text 'This Script file is converted with " + std::string(fx::Banner) +
                "\r\nText 'from BOARD.DRL\r\n;\r\nSET UNDO_LOG ON;\r\nWINDOW FIT;\r\n");
}

}  // namespace
