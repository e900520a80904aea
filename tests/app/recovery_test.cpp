// The recovery from failures through the whole program: the report, which names are asked
// again, where the program goes on, and how it ends.
#include <errno.h>
#include <fcntl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"

namespace {

namespace fx = support::fixture;
using support::ProgramHarness;

ProgramHarness& withBoard(ProgramHarness& h, std::string_view drill = fx::Board) {
  h.writeFile("RACK.DRL", fx::Rack);
  h.writeFile("BOARD.DRL", drill);
  return h;
}

// A script, or the temporary it is written under (".BOARD.SCR.<pid>.<n>.tmp").
bool endsWithScr(std::string_view path) {
  if (path.ends_with(".tmp")) path = path.substr(0, path.rfind(".SCR.") + 4);
  return path.ends_with(".SCR");
}

// Fails calls on the script file: opening it for writing, or writing to it (the first
// `writeFailures` writes, or all of them when negative).
class ScriptFaults : public support::TrackingSyscalls {
 public:
  int openErrno = 0;
  int writeErrno = 0;
  int writeFailures = -1;

  int openPath(const char* path, int flags, mode_t mode) override {
    const bool writing = (flags & (O_WRONLY | O_RDWR | O_CREAT)) != 0;
    if (openErrno != 0 && writing && endsWithScr(path)) {
      errno = openErrno;
      return -1;
    }
    return TrackingSyscalls::openPath(path, flags, mode);
  }
  ssize_t write(int fd, const void* buffer, std::size_t size) override {
    if (writeErrno != 0 && writeFailures != 0 && endsWithScr(pathOf(fd))) {
      if (writeFailures > 0) --writeFailures;
      errno = writeErrno;
      return -1;
    }
    return TrackingSyscalls::write(fd, buffer, size);
  }
};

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
  support::TrackingSyscalls calls;
  const support::ProgramRun run =
      h.run({.commandLine = "r-rack.drl ", .keys = {"nope.drl\rboard.drl\r"}, .syscalls = &calls});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(run.output, fx::bannerLines("R-RACK.DRL ") + std::string(fx::DrillPrompt) +
                            "nope.drl\r\n" + fx::fileFailure(" 53 File not found", "nope.drl") +
                            std::string(fx::DrillPrompt) + "board.drl\r\n" + "EXCELLON Format\r\n" +
                            fx::closingLines("board.SCR"));
  const auto rackOpens =
      std::count_if(calls.opened().begin(), calls.opened().end(),
                    [](const std::string& p) { return p.ends_with("/RACK.DRL"); });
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

// The script cannot be flushed when "Progamm End" closes it: the failure inside the handler
// gives the fatal report, every channel is closed, the status is a failure's.
TEST(Recovery, FailureInsideTheHandlerGivesTheFatalReport) {
  ProgramHarness h;
  withBoard(h, "%\r\nX1,Y2\r\n");
  ScriptFaults calls;
  calls.writeErrno = EACCES;
  const support::ProgramRun run =
      h.run({.commandLine = "r-rack.drl d-board.drl", .syscalls = &calls});
  EXPECT_EQ(run.exitStatus, 1);
  const std::string fatal =
      "Progamm End\r\n\r\nPfad-/Datei-Zugriffsfehler in Zeile Keine "
      "Zeilennummer in Modul TRAXOMAT an Adresse ";
  const std::size_t at = run.output.find(fatal);
  ASSERT_NE(at, std::string::npos) << run.output;
  const std::string address = run.output.substr(at + fatal.size());
  ASSERT_EQ(address.size(), 11u) << address;
  for (std::size_t i : {0u, 1u, 2u, 3u, 5u, 6u, 7u, 8u}) {
    EXPECT_TRUE(std::isxdigit(static_cast<unsigned char>(address[i])) &&
                !std::islower(static_cast<unsigned char>(address[i])))
        << address;
  }
  EXPECT_EQ(address.substr(4, 1), ":");
  EXPECT_EQ(address.substr(9), "\r\n");
  EXPECT_TRUE(run.openAtEnd.empty());
  EXPECT_EQ(h.readFile("BOARD.DRL"), "%\r\nX1,Y2\r\n");
}

// A locked script is tried again from the banner once; locked again without the user typing
// anything, it counts as a file failure and both names are asked for. A user who types names
// gets one more try; nothing repeats on its own. The names typed in another case than the
// options' (the banner brings the options' names back) still name the same locked file.
TEST(Recovery, LockedFileIsRetriedOnceThenAsked) {
  for (const char* typed : {"RACK.DRL\rBOARD.DRL\r", "rack.drl\rboard.drl\r"}) {
    ProgramHarness h;
    withBoard(h);
    ScriptFaults calls;
    calls.openErrno = EROFS;
    const support::ProgramRun run =
        h.run({.commandLine = "r-rack.drl d-board.drl", .keys = {typed}, .syscalls = &calls});
    EXPECT_EQ(run.exitStatus, 1) << typed;
    const std::string locked = "\r\n 70 Disk write protected BOARD.SCR\r\n";
    const std::string retry = locked + " or file already open\r\n BOARD.SCR\r\n";
    const std::string asked = locked + " \r\n";
    EXPECT_EQ(run.output.substr(0, run.output.find(fx::RackPrompt)),
              fx::bannerLines("R-RACK.DRL D-BOARD.DRL") + retry +
                  fx::bannerLines("R-RACK.DRL D-BOARD.DRL") + asked)
        << run.output;
    EXPECT_EQ(run.count(" or file already open"), 2) << typed << "\n" << run.output;
    EXPECT_EQ(run.count(fx::RackPrompt), 2) << typed;
    EXPECT_TRUE(run.output.ends_with("Progamm End\r\n")) << run.output;
    EXPECT_EQ(h.files(), (std::vector<std::string>{"BOARD.DRL", "RACK.DRL"})) << typed;
  }
}

// A write that fails while the script is open leaves the script channel open; it is released
// on the way back, to the prompts or to the banner, so the next attempt can write the script
// again.
TEST(Recovery, ScriptLeftOpenByAFailedWriteIsReleased) {
  struct Row {
    int writeErrno;
    std::string report;  // what the failed write shows before the program goes on
  };
  const Row rows[] = {
      {EACCES, fx::fileFailure(" 75 Path/file access error", "BOARD.SCR")},
      {EBUSY, "\r\n 70 Disk write protected BOARD.SCR\r\n or file already open\r\n BOARD.SCR\r\n"},
  };
  std::string drill = "%\r\nT01\r\n";
  for (int i = 0; i < 40; ++i) drill += "X012345Y023456\r\n";
  drill += "M30\r\n";
  for (const Row& row : rows) {
    ProgramHarness h;
    withBoard(h, drill);
    ScriptFaults calls;
    calls.writeErrno = row.writeErrno;
    calls.writeFailures = 1;
    const support::ProgramRun run = h.run({.commandLine = "r-rack.drl d-board.drl",
                                           .keys = {"RACK.DRL\rBOARD.DRL\r"},
                                           .syscalls = &calls});
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_NE(run.output.find(row.report), std::string::npos) << run.output;
    EXPECT_EQ(run.output.find(" 55 "), std::string::npos) << run.output;
    const std::string script = h.readFile("BOARD.SCR");
    EXPECT_TRUE(script.starts_with("Text 'This Script file is converted with ")) << script;
    EXPECT_EQ(std::count(script.begin(), script.end(), '\n'), 2 + 3 + 1 + 40 + 3);
    EXPECT_TRUE(run.openAtEnd.empty());
  }
}

// A translation abandoned halfway (its header line had set the scale factors) leaves nothing
// to the next one: a drill without a header line writes zeros again.
TEST(Recovery, AbandonedTranslationLeavesNothingBehind) {
  std::string drill = "%\r\nT01\r\n";
  for (int i = 0; i < 40; ++i) drill += "X012345Y023456\r\n";
  ProgramHarness h;
  withBoard(h, drill + "M30\r\n");
  h.writeFile("PLAIN.DRL", "T01\r\nX012345Y023456\r\nM30\r\n");
  ScriptFaults calls;
  calls.writeErrno = EACCES;
  calls.writeFailures = 1;
  const support::ProgramRun run = h.run({.commandLine = "r-rack.drl d-board.drl",
                                         .keys = {"RACK.DRL\rPLAIN.DRL\r"},
                                         .syscalls = &calls});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(h.readFile("PLAIN.SCR"), "Text 'This Script file is converted with " +
                                         std::string(fx::Banner) +
                                         "\r\n"
                                         "Text 'from PLAIN.DRL\r\n"
                                         "Change Dril  0.0000;\r\n"
                                         "Hole (   0.0000    0.0000);\r\n"
                                         ";\r\nSET UNDO_LOG ON;\r\nWINDOW FIT;\r\n");
}

// Whichever way a failed conversion is left, the script it was writing never replaces the old
// one, and no temporary stays beside it: the end after a failure, a full disk, the resume at
// the names (ended here by the end of the input), the fatal report from the handler's close.
TEST(Recovery, EveryWayOutOfAFailedConversionKeepsTheOldScript) {
  struct Row {
    const char* edge;
    std::string drill;
    int writeErrno;
    int writeFailures;
    std::string shown;  // in the output
  };
  std::string longDrill = "%\r\nT01\r\n";
  for (int i = 0; i < 2000; ++i) longDrill += "X012345Y023456\r\n";
  longDrill += "M30\r\n";
  const Row rows[] = {
      {"Progamm End", "%\r\nX1,Y2\r\n", 0, 0, " 5 Illegal function call *** BOARD.SCR"},
      {"a full disk", longDrill, ENOSPC, -1, " 61 Disk full BOARD.SCR"},
      {"the resume at the names", longDrill, EACCES, 1, " 75 Path/file access error BOARD.SCR"},
      {"the fatal report", "%\r\nX1,Y2\r\n", EACCES, -1, "Pfad-/Datei-Zugriffsfehler in Zeile"},
  };
  const std::string old = "Text 'an older script\r\n";
  for (const Row& row : rows) {
    ProgramHarness h;
    withBoard(h, row.drill);
    h.writeFile("BOARD.SCR", old);
    ScriptFaults calls;
    calls.writeErrno = row.writeErrno;
    calls.writeFailures = row.writeFailures;
    const support::ProgramRun run =
        h.run({.commandLine = "r-rack.drl d-board.drl", .syscalls = &calls});
    EXPECT_EQ(run.exitStatus, 1) << row.edge << "\n" << run.output;
    EXPECT_NE(run.output.find(row.shown), std::string::npos) << row.edge << "\n" << run.output;
    EXPECT_EQ(h.readFile("BOARD.SCR"), old) << row.edge;
    EXPECT_EQ(h.files(), (std::vector<std::string>{"BOARD.DRL", "BOARD.SCR", "RACK.DRL"}))
        << row.edge;
    EXPECT_TRUE(run.openAtEnd.empty()) << row.edge;
  }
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

}  // namespace
