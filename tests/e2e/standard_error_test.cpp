// What a batch run sees on standard error through the built program: the board's verdict and the
// hint after a failure without F-, the check lines of a modern reading, the digit counts of F-,
// and a station file behind a byte order mark.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/process_runner.h"

namespace e2e {
namespace {

// Two rows of ten pins 100 mil apart and three mounting holes, inch 2.4 with trailing zeros.
std::string inchBoard(const std::string& header) {
  std::string text = header;
  for (int row = 0; row < 2; ++row) {
    for (int pin = 0; pin < 10; ++pin) {
      text += "X0" + std::to_string(10000 + pin * 1000) + "Y0" +
              std::to_string(10000 + row * 3000) + "\n";
    }
  }
  text += "T02\nX003333Y003333\nX021333Y003333\nX003333Y015333\nM30\n";
  return text;
}

TEST(StandardErrorProcess, TheBoardsVerdictWithoutTheOption) {
  TempDir dir;
  writeFile(dir.path() / "RACK.DRL", "T01 0.80\r\nT02 3.20\r\n");
  writeFile(dir.path() / "INCH24.DRL", inchBoard("M48\nINCH,TZ\nT01C0.0315\nT02C0.1260\n%\nT01\n"));
  const RunResult run = runTraxomat(dir.path(), {"r-rack.drl", "d-inch24.drl"});
  EXPECT_EQ(run.describe(), "exit 2") << run.out;
  EXPECT_EQ(run.err,
            "traxomat: INCH24.DRL is not read as meant without F-: as read, a board of 457 mm "
            "with no pin pitch; as INCH,TZ,2.4, 46 mm with rows on 2.54 mm; the script may be "
            "wrong: convert with F-AUTO\n");
  // The script as the station always wrote it: ten times too large.
  EXPECT_NE(readFile(dir.path() / "INCH2DRL.SCR").find("Hole (  10.0000   10.0000);"),
            std::string::npos);
  const RunResult meant = runTraxomat(dir.path(), {"f-auto", "r-rack.drl", "d-inch24.drl"});
  EXPECT_EQ(meant.describe(), "exit 0") << meant.out;
  EXPECT_EQ(meant.err, "");
  EXPECT_NE(readFile(dir.path() / "INCH24.SCR").find("Hole (   1.0000    1.0000);"),
            std::string::npos);
}

TEST(StandardErrorProcess, TheHintFollowsAFailedTranslation) {
  TempDir dir;
  dir.copyExamples();
  const RunResult run = runTraxomat(dir.path(), {"r-rack.drl", "d-newboard.drl"});
  EXPECT_EQ(run.describe(), "exit 1") << run.out;
  EXPECT_NE(run.out.find(" 5 Illegal function call"), std::string::npos) << run.out;
  EXPECT_EQ(run.err,
            "traxomat: NEWBOARD.DRL line 3 \";FILE_FORMAT=3:3\" is not read as meant without F-; "
            "the script may be wrong: convert with F-AUTO\n");
}

TEST(StandardErrorProcess, CheckLinesAfterTheDrillName) {
  TempDir dir;
  writeFile(dir.path() / "RACK.DRL", "T01 0.80\r\nT02 1.00\r\n");
  writeFile(dir.path() / "board-PTH.drl",
            "M48\nMETRIC,TZ\nT1C0.4\n%\nT1\nX10.0Y10.0\nX12.54Y10.0\nX15.08Y10.0\nT2\nX0.5Y0.5\n"
            "M30\n");
  const RunResult run = runTraxomat(dir.path(), {"f-auto", "r-rack.drl", "d-board-PTH.drl"});
  EXPECT_EQ(run.describe(), "exit 2") << run.out;
  const std::string check =
      "Check: T01 rack 0.8 mm, file 0.4 mm - is the rack meant for this board?";
  EXPECT_NE(run.out.find(check + "\r\n"), std::string::npos) << run.out;
  EXPECT_EQ(run.err, "traxomat: BOARD-PTH.DRL: " + check + "\n");  // the tail is upper case
}

TEST(StandardErrorProcess, DigitCountsAsTheFormatLinePrintsThem) {
  TempDir dir;
  dir.copyExamples();
  for (const char* option : {"f-metric,tz,3.3", "f-metric,tz,000.000"}) {
    const RunResult run = runTraxomat(dir.path(), {option, "r-rack.drl", "d-newboard.drl"});
    EXPECT_EQ(run.describe(), "exit 0") << option << run.out;
    EXPECT_NE(run.out.find("EXCELLON METRIC TZ 3.3 Format\r\nunits: F-, zeros: F-, digits: F-"),
              std::string::npos)
        << option << run.out;
  }
  const RunResult wrong =
      runTraxomat(dir.path(), {"f-metric,tz,3", "r-rack.drl", "d-newboard.drl"});
  EXPECT_EQ(wrong.describe(), "exit 1");
  EXPECT_NE(wrong.out.find("Ung"), std::string::npos) << wrong.out;
}

TEST(StandardErrorProcess, AStationFileBehindAByteOrderMark) {
  TempDir dir;
  dir.copyExamples();
  writeFile(dir.path() / "MARKED.DRL", "\xEF\xBB\xBF%%1000\r\nT01\r\nX2540Y2540\r\nM30\r\n");
  const RunResult run = runTraxomat(dir.path(), {"r-rack.drl", "d-marked.drl"});
  EXPECT_EQ(run.describe(), "exit 0") << run.out;
  EXPECT_EQ(run.err, "");
  EXPECT_NE(run.out.find("SM1000 Format"), std::string::npos) << run.out;
  EXPECT_NE(readFile(dir.path() / "MARKEDRL.SCR").find("Hole (  25.4000   25.4000);"),
            std::string::npos);
}

}  // namespace
}  // namespace e2e
