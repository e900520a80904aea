// The values of "F-", the formats they settle to, and the script names of long drill names.
#include "app/excellon/format.h"

#include <gtest/gtest.h>

#include "app/convert.h"

namespace {

using app::DigitCounts;
using app::ExcellonFormat;
using app::Units;
using app::Zeros;

TEST(FormatOptionValue, ParseTable) {
  struct Row {
    const char* value;
    std::optional<ExcellonFormat> format;
  };
  const Row rows[] = {
      {"AUTO", ExcellonFormat{}},
      {"INCH", ExcellonFormat{Units::Inch, {}, {}}},
      {"METRIC,LZ", ExcellonFormat{Units::Metric, Zeros::Leading, {}}},
      {"INCH,TZ,00.0000", ExcellonFormat{Units::Inch, Zeros::Trailing, DigitCounts{2, 4}}},
      {"METRIC,000.000", ExcellonFormat{Units::Metric, {}, DigitCounts{3, 3}}},
      {"METRIC,LZ,0000.0000", ExcellonFormat{Units::Metric, Zeros::Leading, DigitCounts{4, 4}}},
      {"", std::nullopt},
      {"AUTOMATIC", std::nullopt},
      {"MM", std::nullopt},
      {"INCH,", std::nullopt},
      {"INCH,LZ,TZ", std::nullopt},
      {"INCH,00.0000,LZ", std::nullopt},  // the order is units, zeros, digits
      // The counts as the format line prints them, besides the pattern.
      {"INCH,2.4", ExcellonFormat{Units::Inch, {}, DigitCounts{2, 4}}},
      {"METRIC,TZ,3.3", ExcellonFormat{Units::Metric, Zeros::Trailing, DigitCounts{3, 3}}},
      {"INCH,LZ,2.5", ExcellonFormat{Units::Inch, Zeros::Leading, DigitCounts{2, 5}}},
      {"INCH,2:4", std::nullopt},
      {"INCH,0.4", std::nullopt},
      {"INCH,2.0", std::nullopt},
      {"INCH,24", std::nullopt},
      {"INCH,12.4", std::nullopt},
      {"INCH,2.4,LZ", std::nullopt},
      {"INCH,.0000", std::nullopt},
      {"INCH,00.", std::nullopt},
      {"INCH,0000000000.0", std::nullopt},  // at most 9 digits on a side
      {"inch", std::nullopt},               // the tail is upper case when it is read
  };
  for (const Row& row : rows) {
    EXPECT_EQ(app::parseFormatOption(row.value), row.format) << row.value;
  }
}

TEST(FormatOptionValue, SettledDefaultsAndOverrides) {
  const app::SettledFormat silent = app::settle({}, {});
  EXPECT_EQ(silent.units, Units::Inch);
  EXPECT_EQ(silent.zeros, Zeros::Trailing);
  EXPECT_EQ(silent.digits, (DigitCounts{2, 4}));
  const app::SettledFormat metric = app::settle({}, {Units::Metric, Zeros::Leading, {}});
  EXPECT_EQ(metric.digits, (DigitCounts{3, 3}));
  EXPECT_EQ(app::formatLine(metric), "EXCELLON METRIC LZ 3.3 Format");
  // The option's parts win; the file fills in what it leaves out.
  const app::SettledFormat mixed =
      app::settle({Units::Inch, {}, {}}, {Units::Metric, Zeros::Leading, DigitCounts{4, 4}});
  EXPECT_EQ(app::formatLine(mixed), "EXCELLON INCH LZ 4.4 Format");
}

// A file's unit line: the unit words with their zero form and digits, in any order, after
// «INCH», «METRIC», «M71» or «M72».
TEST(FileUnitLine, PartsTable) {
  struct Row {
    const char* words;
    ExcellonFormat format;
    bool allKnown;
  };
  const Row rows[] = {
      {"INCH", {Units::Inch, {}, {}}, true},
      {"METRIC,LZ,000.000", {Units::Metric, Zeros::Leading, DigitCounts{3, 3}}, true},
      {"M71,TZ", {Units::Metric, Zeros::Trailing, {}}, true},
      {"M72,LZ,00.0000", {Units::Inch, Zeros::Leading, DigitCounts{2, 4}}, true},
      {"INCH,TZ,2.4", {Units::Inch, Zeros::Trailing, DigitCounts{2, 4}}, true},
      {"METRIC,3:3,LZ", {Units::Metric, Zeros::Leading, DigitCounts{3, 3}}, true},
      {"INCH,TZ,24", {Units::Inch, Zeros::Trailing, {}}, false},
      {"METRIC,0.3", {Units::Metric, {}, {}}, false},  // no count form without integer digits
      {"M71,FOO", {Units::Metric, {}, {}}, false},
  };
  for (const Row& row : rows) {
    EXPECT_TRUE(app::excellon::isUnitLine(row.words)) << row.words;
    bool allKnown = false;
    EXPECT_EQ(app::excellon::unitLine(row.words, allKnown), row.format) << row.words;
    EXPECT_EQ(allKnown, row.allKnown) << row.words;
  }
  EXPECT_FALSE(app::excellon::isUnitLine("M71"));  // M71 alone is a body word
}

TEST(FormatOrigins, OneLineForTheThreeParts) {
  using app::excellon::Origin;
  using Kind = Origin::Kind;
  EXPECT_EQ(app::excellon::originsLine({{Kind::Line, 3}, {Kind::Digits, 0}, {Kind::Geometry, 0}}),
            "units: line 3, zeros: digits, digits: geometry");
  EXPECT_EQ(app::excellon::originsLine({{Kind::Option, 0}, {}, {Kind::Line, 12}}),
            "units: F-, zeros: default, digits: line 12");
}

// What the evidence decided sits between the file and the defaults.
TEST(FormatOptionValue, EvidenceBetweenTheFileAndTheDefaults) {
  const ExcellonFormat evidence{Units::Metric, Zeros::Leading, DigitCounts{3, 5}};
  EXPECT_EQ(app::formatLine(app::settle({}, {}, evidence)), "EXCELLON METRIC LZ 3.5 Format");
  EXPECT_EQ(app::formatLine(app::settle({}, {Units::Inch, {}, {}}, evidence)),
            "EXCELLON INCH LZ 3.5 Format");
  EXPECT_EQ(app::formatLine(app::settle({{}, Zeros::Trailing, {}}, {}, evidence)),
            "EXCELLON METRIC TZ 3.5 Format");
}

TEST(FormatOptionValue, MarkerOnlyAtTheStartOfAWord) {
  struct Row {
    const char* tail;
    int position;
  };
  const Row rows[] = {
      {"F-AUTO", 1},
      {"R-A.DRL F-AUTO", 9},
      {"D-REF-1.DRL", 0},
      {"D-REF-1.DRL F-AUTO", 13},
      {"R-XF-A F-B F-C", 8},  // the first marker at a word's start counts
      {"", 0},
      {"F", 0},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(app::findFormatOption(row.tail), row.position) << row.tail;
  }
}

TEST(LongScriptName, NamingTable) {
  struct Row {
    const char* drill;
    bool fits;
    const char* longScript;
  };
  const Row rows[] = {
      {"BOARD.DRL", true, "BOARD.SCR"},
      {"MAINBOAR.DRL", true, "MAINBOAR.SCR"},
      {"BOARD-PTH.DRL", false, "BOARD-PTH.SCR"},
      {"BOARD.DRILL", false, "BOARD.SCR"},
      {"MAIN.TOP.DRL", false, "MAIN.TOP.SCR"},
      {"C:\\PCB.V2\\BOARD-NPTH.DRL", false, "C:\\PCB.V2\\BOARD-NPTH.SCR"},
      {"C:BOARD-PTH.DRL", false, "C:BOARD-PTH.SCR"},
      {"out/MAINBOARDS", false, "out/MAINBOARDS.SCR"},
      {"LONG-DIRECTORY\\BOARD.DRL", true, "LONG-DIRECTORY\\BOARD.SCR"},
      {".DRL", false, ".SCR"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(app::fitsShortName(row.drill), row.fits) << row.drill;
    EXPECT_EQ(app::deriveLongScriptName(row.drill).str(), row.longScript) << row.drill;
  }
}

}  // namespace
