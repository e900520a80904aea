// The conversion run through the whole program: names from the options or the prompts, the
// script beside the drill file, the console transcript and the exit status.
#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"

namespace {

namespace fx = support::fixture;
using support::ProgramHarness;

using support::withBoard;

TEST(ConversionRun, NamesFromTheOptionsNeedNoPrompt) {
  ProgramHarness h;
  withBoard(h);
  const support::ProgramRun run = h.run({.commandLine = "r-rack.drl d-board.drl"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, fx::bannerLines("R-RACK.DRL D-BOARD.DRL") + "EXCELLON Format\r\n" +
                            fx::closingLines("BOARD.SCR"));
  EXPECT_EQ(h.readFile("BOARD.SCR"), fx::boardScript("BOARD.DRL"));
  EXPECT_EQ(h.readFile("RACK.DRL"), fx::Rack);
  EXPECT_EQ(h.readFile("BOARD.DRL"), fx::Board);
}

// Only the names that the options did not give are asked for.
TEST(ConversionRun, OnlyMissingNamesAreAsked) {
  struct Row {
    const char* commandLine;
    const char* typed;
    bool rackAsked;
    bool drillAsked;
    const char* headerName;  // the drill name as given, in the script's second line
    const char* scriptName;
  };
  const Row rows[] = {
      {"", "rack.drl\rboard.drl\r", true, true, "board.drl", "board.SCR"},
      {"r-rack.drl ", "  board.drl  \r", false, true, "board.drl", "board.SCR"},
      {"d-board.drl", "RACK.DRL\r", true, false, "BOARD.DRL", "BOARD.SCR"},
  };
  for (const Row& row : rows) {
    ProgramHarness h;
    withBoard(h);
    const support::ProgramRun run = h.run({.commandLine = row.commandLine, .keys = {row.typed}});
    EXPECT_EQ(run.exitStatus, 0) << row.commandLine << "\n" << run.output;
    EXPECT_EQ(run.count(fx::RackPrompt), row.rackAsked ? 1 : 0) << row.commandLine;
    EXPECT_EQ(run.count(fx::DrillPrompt), row.drillAsked ? 1 : 0) << row.commandLine;
    EXPECT_TRUE(run.output.ends_with(fx::closingLines(row.scriptName))) << run.output;
    EXPECT_EQ(h.readFile("BOARD.SCR"), fx::boardScript(row.headerName)) << row.commandLine;
    EXPECT_EQ(run.keysLeft, 0) << row.commandLine;
  }
}

TEST(ConversionRun, PromptsAndAnswersInTheTranscript) {
  ProgramHarness h;
  withBoard(h);
  const support::ProgramRun run = h.run({.keys = {"rack.drl\rboard.drl\r"}});
  EXPECT_EQ(run.output, fx::bannerLines("") + std::string(fx::RackPrompt) + "rack.drl\r\n" +
                            std::string(fx::DrillPrompt) + "board.drl\r\n" + "EXCELLON Format\r\n" +
                            fx::closingLines("board.SCR"));
}

// A drill file in a directory gets its script in the same directory, whichever separator
// the name uses.
TEST(ConversionRun, ScriptLandsBesideTheDrillFile) {
  for (const char* drill : {"pcb/board.drl", "PCB\\BOARD.DRL"}) {
    ProgramHarness h;
    h.writeFile("RACK.DRL", fx::Rack);
    std::filesystem::create_directory(h.directory() / "PCB");
    h.writeFile("PCB/BOARD.DRL", fx::Board);
    const support::ProgramRun run =
        h.run({.commandLine = "r-rack.drl ", .keys = {std::string(drill) + "\r"}});
    EXPECT_EQ(run.exitStatus, 0) << drill << "\n" << run.output;
    EXPECT_EQ(h.readFile("PCB/BOARD.SCR"), fx::boardScript(drill)) << drill;
    EXPECT_EQ(h.files(), (std::vector<std::string>{"PCB", "RACK.DRL"})) << drill;
  }
}

// An existing script is replaced, not appended to.
TEST(ConversionRun, ExistingScriptIsReplaced) {
  ProgramHarness h;
  withBoard(h);
  h.writeFile("BOARD.SCR", std::string(3000, 'x'));
  const support::ProgramRun run = h.run({.commandLine = "r-rack.drl d-board.drl"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(h.readFile("BOARD.SCR"), fx::boardScript("BOARD.DRL"));
}

// A refused answer is asked again by the line input itself; the conversion goes on.
TEST(ConversionRun, AnswerWithCommaIsAskedAgain) {
  ProgramHarness h;
  withBoard(h);
  const support::ProgramRun run =
      h.run({.commandLine = "d-board.drl", .keys = {"a,b\rrack.drl\r"}});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(run.count("Korrigieren Sie die Eingabe"), 1);
  EXPECT_EQ(h.readFile("BOARD.SCR"), fx::boardScript("BOARD.DRL"));
}

// On the screen: the hint in bright white, ".DRL" and the drill prompt in reverse video, the
// script name in light cyan, and the rest light grey.
TEST(ConversionRun, ScreenColours) {
  ProgramHarness h;
  withBoard(h);
  const support::ProgramRun run =
      h.run({.keys = {"rack.drl\rboard.drl\r"}, .screen = true, .rows = 60});
  ASSERT_EQ(run.exitStatus, 0) << run.screen();
  EXPECT_EQ(run.output, "");  // nothing but the screen

  const auto hint = run.find("Lesen Sie bitte TRAXHELP.TXT");
  ASSERT_NE(hint.row, 0) << run.screen();
  EXPECT_EQ(hint.row, 8);  // the screen was cleared first
  EXPECT_EQ(run.attributeAt(hint.row, 1), 15);
  EXPECT_EQ(run.attributeAt(run.find("Drillstation").row, 1), 7);

  const auto rack = run.find("Path\\Name Rack-Datei   / rack file  (.DRL) =rack.drl");
  ASSERT_NE(rack.row, 0) << run.screen();
  EXPECT_EQ(run.attributeAt(rack.row, rack.column + 36), 7);  // "("
  for (int i = 37; i < 41; ++i) {
    EXPECT_EQ(run.attributeAt(rack.row, rack.column + i), 0x70);  // ".DRL"
  }
  EXPECT_EQ(run.attributeAt(rack.row, rack.column + 41), 7);  // ")"

  const auto drill = run.find("Path\\Name     Drill-Datei   /   drill file =board.drl");
  ASSERT_NE(drill.row, 0) << run.screen();
  EXPECT_EQ(run.attributeAt(drill.row, drill.column), 0x70);
  EXPECT_EQ(run.attributeAt(drill.row, drill.column + 43), 0x70);  // "="
  EXPECT_EQ(run.attributeAt(drill.row, drill.column + 44), 7);     // the answer

  const auto script = run.find("board.SCR");
  ASSERT_NE(script.row, 0) << run.screen();
  EXPECT_EQ(script.column, 1);
  EXPECT_EQ(run.attributeAt(script.row, script.column), 11);
  EXPECT_EQ(run.attributeAt(script.row, script.column + 8), 11);
  EXPECT_EQ(run.attributeAt(script.row, script.column + 9), 7);  // the blank after it
}

TEST(ConversionRun, InterruptionAtThePromptEndsWith130) {
  struct Row {
    const char* edge;
    bool screen;
    bool keyPrompt;
  };
  const Row rows[] = {{"streams", false, false}, {"console", true, true}};
  for (const Row& row : rows) {
    ProgramHarness h;
    withBoard(h);
    const support::ProgramRun run =
        h.run({.commandLine = "r-rack.drl ", .keys = {"boa\x03"}, .screen = row.screen});
    EXPECT_EQ(run.exitStatus, 130) << row.edge;
    const std::string shown = row.screen ? run.screen() : run.output;
    const bool prompted = shown.find(
                              "Beliebige Taste zum Fortsetzen dr\x81"
                              "cken") != std::string::npos;
    EXPECT_EQ(prompted, row.keyPrompt) << row.edge << ": " << shown;
    EXPECT_NE(shown.find("boa*Unterbrochen*"), std::string::npos) << row.edge << ": " << shown;
    EXPECT_EQ(h.files(), (std::vector<std::string>{"BOARD.DRL", "RACK.DRL"})) << row.edge;
  }
}

TEST(ConversionRun, InterruptionFromOutsideEndsAtASafePoint) {
  ProgramHarness h;
  withBoard(h);
  const support::ProgramRun run =
      h.run({.commandLine = "r-rack.drl d-board.drl", .interruptPending = true});
  EXPECT_EQ(run.exitStatus, 130);
  EXPECT_NE(run.output.find("*Unterbrochen*\r\n"), std::string::npos);
  EXPECT_FALSE(h.exists("BOARD.SCR"));
}

}  // namespace
