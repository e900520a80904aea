// The modern reading through the built program: the exit status the shell sees, a host file
// with LF line ends and a long name.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/process_runner.h"

namespace e2e {
namespace {

TEST(ModernReadingProcess, ExitStatusTwoWhenLinesWereSkipped) {
  struct Row {
    const char* drill;
    const char* exit;
  };
  const Row rows[] = {
      {"M48\nMETRIC\nT1C0.8\n%\nT1\nX12.7Y-3.175\nM30\n", "exit 0"},
      {"M48\nMETRIC\n%\nT1\nG00X1Y1\nM15\nG03X1Y1A1\nM16\nG05\nX12.7Y-3.175\nM30\n", "exit 2"},
  };
  for (const Row& row : rows) {
    TempDir dir;
    writeFile(dir.path() / "RACK.DRL", "T01 0.80\r\n");
    writeFile(dir.path() / "board-PTH.drl", row.drill);
    const RunResult run = runTraxomat(dir.path(), {"f-auto", "r-rack.drl", "d-board-PTH.drl"});
    EXPECT_EQ(run.describe(), row.exit) << run.out;
    EXPECT_NE(readFile(dir.path() / "BOARD-PTH.SCR").find("Hole (  12.7000   -3.1750);\r\n"),
              std::string::npos);
    EXPECT_NE(run.out.find("1 hole, 0 slots"), std::string::npos) << run.out;
  }
}

// Without the option a drill file that asks for more than the translation honours finishes with
// exit status 2 and exactly one line on standard error, after the console; the station's own
// files keep 0 and an empty standard error.
TEST(DefaultPathProcess, StatusTwoAndOneLineOnStandardError) {
  TempDir dir;
  dir.copyExamples();
  writeFile(dir.path() / "MM.DRL", "M48\nMETRIC,TZ\n%\nT01\nX1000Y2000\nM30\n");
  const RunResult run = runTraxomatIn("C.UTF-8", dir.path(), {"r-rack.drl", "d-mm.drl"});
  EXPECT_EQ(run.describe(), "exit 2") << run.out;
  EXPECT_EQ(run.err,
            "traxomat: MM.DRL line 2 \"METRIC,TZ\" is not read as meant without F-; the "
            "script may be wrong: convert with F-AUTO\n");
  EXPECT_NE(readFile(dir.path() / "MM.SCR").find("Hole (   1.0000    2.0000);"), std::string::npos);
  for (const char* drill : {"d-board.drl", "d-sm1000.drl", "d-sm3000.drl"}) {
    const RunResult example = runTraxomat(dir.path(), {"r-rack.drl", drill});
    EXPECT_EQ(example.describe(), "exit 0") << drill;
    EXPECT_EQ(example.err, "") << drill;
  }
}

// A check that fails is seen by the shell as exit status 2, with its line on the console.
TEST(ModernReadingProcess, ExitStatusTwoWhenACheckFailed) {
  TempDir dir;
  writeFile(dir.path() / "RACK.DRL", "T01 0.80\r\n");
  writeFile(dir.path() / "board.drl",
            "M48\nMETRIC\n%\nT1\nX1.0Y1.0\nX1.254Y1.0\nX1.254Y1.254\nX30.0Y20.0\nM30\n");
  const RunResult run = runTraxomat(dir.path(), {"f-auto", "r-rack.drl", "d-board.drl"});
  EXPECT_EQ(run.describe(), "exit 2") << run.out;
  EXPECT_NE(run.out.find("Check: holes overlap (T01 at 1.2540 1.0000) - is the scale right?\r\n"
                         "4 holes, 0 slots"),
            std::string::npos)
      << run.out;
}

// The bundled board of today's form (holes, a slot, a rounded contour) converts with F-AUTO,
// with the station's rack or with none
// (an empty answer at the rack prompt): the same script, each tool's diameter said where it
// came from, exit status 0.
TEST(ModernReadingProcess, TheBundledModernBoard) {
  TempDir dir;
  dir.copyExamples();
  const RunResult withRack =
      runTraxomatIn("C.UTF-8", dir.path(), {"f-auto", "r-rack.drl", "d-newboard.drl"});
  EXPECT_EQ(withRack.describe(), "exit 0") << withRack.out;
  EXPECT_EQ(withRack.err, "");
  EXPECT_NE(withRack.out.find("EXCELLON METRIC TZ 3.3 Format\r\n"
                              "units: line 5, zeros: line 5, digits: line 3\r\n"),
            std::string::npos)
      << withRack.out;
  EXPECT_NE(withRack.out.find("T02         1.0000  rack                     4       1  plated\r\n"
                              "T03         3.2000  rack                     4       0  plated\r\n"
                              "T04         1.3000  rack                     0       8  plated\r\n"
                              "16 holes, 9 slots (4 arcs)\r\n"),
            std::string::npos)
      << withRack.out;
  const std::string script = readFile(dir.path() / "NEWBOARD.SCR");
  EXPECT_NE(script.find("Hole (  33.0200   12.7000);\r\n"), std::string::npos) << script;
  EXPECT_NE(script.find("Layer 46;\r\nSET WIRE_BEND 2;\r\n"
                        "Wire  1.0000 (  30.4800   20.0000) (  38.1000   20.0000);\r\n"),
            std::string::npos)
      << script;
  // The board's rounded contour: straight sides and curved corners, a closed chain.
  EXPECT_NE(
      script.find("Wire  1.3000 (   0.0000   28.0000) (   0.0000    2.0000);\r\n"
                  "Wire  1.3000 ROUND (   0.0000    2.0000) +90.0000 (   2.0000    0.0000);\r\n"
                  ";\r\n"),
      std::string::npos)
      << script;

  std::filesystem::remove(dir.path() / "NEWBOARD.SCR");
  const RunResult rackless =
      runTraxomatIn("C.UTF-8", dir.path(), {"f-auto", "d-newboard.drl"}, "\n");
  EXPECT_EQ(rackless.describe(), "exit 0") << rackless.out;
  EXPECT_NE(rackless.out.find("T03         3.2000  file                     4       0  plated\r\n"),
            std::string::npos)
      << rackless.out;
  EXPECT_EQ(readFile(dir.path() / "NEWBOARD.SCR"), script);
}

// The bundled board with its non-plated companion in one batch run without a rack: one script
// holding the single run's script of the first file, then the second file's lines.
TEST(ModernReadingProcess, TheBundledBoardWithItsNonPlatedHoles) {
  TempDir dir;
  dir.copyExamples();
  const RunResult alone = runTraxomatIn("C.UTF-8", dir.path(), {"f-auto", "r-", "d-newboard.drl"});
  ASSERT_EQ(alone.describe(), "exit 0") << alone.out;
  const std::string single = readFile(dir.path() / "NEWBOARD.SCR");
  const RunResult both =
      runTraxomatIn("C.UTF-8", dir.path(), {"f-auto", "r-", "d-newboard.drl", "d-newnpth.drl"});
  EXPECT_EQ(both.describe(), "exit 0") << both.out;
  EXPECT_NE(both.out.find("NEWNPTH.DRL  T01         2.2000  file                     2       0  "
                          "non-plated\r\n"
                          "NEWNPTH.DRL  T02         1.5000  file                     1       0  "
                          "non-plated\r\n"
                          "19 holes, 9 slots (4 arcs) in 2 files\r\n"),
            std::string::npos)
      << both.out;
  const std::string script = readFile(dir.path() / "NEWBOARD.SCR");
  const std::string closing = ";\r\nSET UNDO_LOG ON;\r\nWINDOW FIT;\r\n";
  const std::string body = single.substr(0, single.size() - closing.size());
  EXPECT_EQ(script.substr(0, body.size()), body);
  EXPECT_EQ(script.substr(body.size()),
            "Text 'from NEWNPTH.DRL\r\nText 'EXCELLON format\r\n\r\n"
            "Change Dril  2.2000;\r\nHole (  25.0000    5.0000);\r\nHole (  25.0000   25.0000);\r\n"
            "Change Dril  1.5000;\r\nHole (  40.0000   15.0000);\r\n" +
                closing);
}

}  // namespace
}  // namespace e2e
