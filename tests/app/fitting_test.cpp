// The F- values that fit a board whose format stays open: named on standard error, so that a
// batch run knows what to type.
#include "app/excellon/fitting.h"

#include <gtest/gtest.h>

#include <string>

#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"

namespace {

using app::DigitCounts;
using app::SettledFormat;
using app::Units;
using app::Zeros;

TEST(FittingValues, NamedWhereTwoOrThreeFit) {
  const SettledFormat inch24{Units::Inch, Zeros::Trailing, DigitCounts{2, 4}};
  const SettledFormat inch33{Units::Inch, Zeros::Trailing, DigitCounts{3, 3}};
  const SettledFormat metric{Units::Metric, Zeros::Leading, DigitCounts{3, 3}};
  EXPECT_EQ(app::excellon::fittingValues({}), "");
  EXPECT_EQ(app::excellon::fittingValues({inch24}), "");
  EXPECT_EQ(app::excellon::fittingValues({inch24, inch33}), "F-INCH,TZ,2.4 or F-INCH,TZ,3.3");
  EXPECT_EQ(app::excellon::fittingValues({inch24, inch33, metric}),
            "F-INCH,TZ,2.4, F-INCH,TZ,3.3 or F-METRIC,LZ,3.3");
  EXPECT_EQ(app::excellon::fittingValues({inch24, inch33, metric, inch24}), "");
  EXPECT_EQ(app::excellon::namingFitting("Check: digits", {inch24, inch33}),
            "Check: digits not in the file nor clear from the board - use F-INCH,TZ,2.4 or "
            "F-INCH,TZ,3.3");
}

// Three holes of a bare INCH file fit three scales: the console keeps its line within 80
// columns, standard error names the values, and each of them is taken by F- as written there.
TEST(FittingValues, ThroughTheWholeProgram) {
  const std::string drill =
      "M48\r\nINCH\r\n%\r\nT01\r\nX010000Y010000\r\nX020000Y010000\r\nX030000Y020000\r\nM30\r\n";
  support::ProgramHarness h;
  h.writeFile("RACK.DRL", support::fixture::Rack);
  h.writeFile("BOARD.DRL", drill);
  const support::ProgramRun run = h.run({.commandLine = "f-auto r-rack.drl d-board.drl"});
  EXPECT_EQ(run.exitStatus, 2);
  EXPECT_NE(run.output.find("Check: digits not in the file nor clear from the board - use F-\r\n"),
            std::string::npos)
      << run.output;
  EXPECT_EQ(run.notice,
            "traxomat: BOARD.DRL: Check: digits not in the file nor clear from the board - use "
            "F-INCH,TZ,3.3, F-INCH,TZ,2.4 or F-INCH,TZ,2.5");
  for (const char* value : {"f-inch,tz,3.3", "f-inch,tz,2.4", "f-inch,tz,2.5"}) {
    support::ProgramHarness again;
    again.writeFile("RACK.DRL", support::fixture::Rack);
    again.writeFile("BOARD.DRL", drill);
    const support::ProgramRun named =
        again.run({.commandLine = std::string(value) + " r-rack.drl d-board.drl"});
    EXPECT_EQ(named.exitStatus, 0) << value << named.output;
    EXPECT_EQ(named.notice, "") << value;
  }
}

}  // namespace
