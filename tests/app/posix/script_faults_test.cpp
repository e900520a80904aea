// The recovery from failures of the script file on the POSIX host, as the system calls give
// them: the report of each errno, the retries, and that every file is closed again.
#include <errno.h>
#include <fcntl.h>

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <string>

#include "tests/support/host_files_posix.h"
#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"

namespace {

namespace fx = support::fixture;
using support::ProgramHarness;

using support::withBoard;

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

// The script cannot be flushed when "Progamm End" closes it: the failure inside the handler
// gives the fatal report, every channel is closed, the status is a failure's.
TEST(Recovery, FailureInsideTheHandlerGivesTheFatalReport) {
  ProgramHarness h;
  withBoard(h, "%\r\nX1,Y2\r\n");
  ScriptFaults calls;
  calls.writeErrno = EACCES;
  const support::ProgramRun run =
      h.run({.commandLine = "r-rack.drl d-board.drl", .hostFiles = support::posixFilesOn(calls)});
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
    const support::ProgramRun run = h.run({.commandLine = "r-rack.drl d-board.drl",
                                           .keys = {typed},
                                           .hostFiles = support::posixFilesOn(calls)});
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
                                           .hostFiles = support::posixFilesOn(calls)});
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
                                         .hostFiles = support::posixFilesOn(calls)});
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
        h.run({.commandLine = "r-rack.drl d-board.drl", .hostFiles = support::posixFilesOn(calls)});
    EXPECT_EQ(run.exitStatus, 1) << row.edge << "\n" << run.output;
    EXPECT_NE(run.output.find(row.shown), std::string::npos) << row.edge << "\n" << run.output;
    EXPECT_EQ(h.readFile("BOARD.SCR"), old) << row.edge;
    EXPECT_EQ(h.files(), (std::vector<std::string>{"BOARD.DRL", "BOARD.SCR", "RACK.DRL"}))
        << row.edge;
    EXPECT_TRUE(run.openAtEnd.empty()) << row.edge;
  }
}

}  // namespace
