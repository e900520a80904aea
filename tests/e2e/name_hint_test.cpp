// A name beyond 8.3 without "F-" through the built program: the failure on the console, and
// once the terminal is given back one line on standard error that names the option.
#include <gtest/gtest.h>

#include <string>

#include "tests/e2e/process_runner.h"

namespace e2e {
namespace {

TEST(NameHintProcess, ALongNameWithoutTheOptionPointsToIt) {
  TempDir dir;
  dir.copyExamples();
  writeFile(dir.path() / "kicad-PTH.drl", "M48\nMETRIC,TZ\n%\nT01\nX1.0Y2.0\nM30\n");
  const RunResult run = runTraxomatIn("C.UTF-8", dir.path(), {"r-rack.drl", "d-kicad-PTH.drl"});
  EXPECT_EQ(run.describe(), "exit 1") << run.out;
  EXPECT_NE(run.out.find(" 64 Bad file name KICAD-PTH.DRL"), std::string::npos) << run.out;
  EXPECT_EQ(run.err,
            "traxomat: KICAD-PTH.DRL is no 8.3 name; names beyond 8.3 are read with F-: "
            "convert with F-AUTO\n");
  const RunResult read = runTraxomat(dir.path(), {"f-auto", "r-rack.drl", "d-kicad-PTH.drl"});
  EXPECT_EQ(read.describe(), "exit 0") << read.out;
  EXPECT_EQ(read.err, "");
}

}  // namespace
}  // namespace e2e
