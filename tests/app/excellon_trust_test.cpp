// Trust in the modern reading, table by table: a line as a statement, the first lines of a file
// as the evidence's decision, hits as the survey's findings, and small realistic boards read
// through the whole program, each right at exit status 0 where the board decides, flagged with
// 2 where it cannot, never wrong behind 0.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "app/excellon/checks.h"
#include "app/excellon/evidence.h"
#include "app/excellon/statement.h"
#include "tests/support/program_harness.h"

namespace {

using app::DigitCounts;
using app::ExcellonFormat;
using app::ToolTable;
using app::Units;
using app::Zeros;
using app::excellon::Decision;
using app::excellon::Evidence;
using app::excellon::HoleSurvey;
using app::excellon::Origin;
using app::excellon::Statement;
using Kind = Statement::Kind;

// ---------------------------------------------------------------------------------------------
// A line as a statement

TEST(TrustStatements, EachLineIsSortedOnce) {
  // A row holds the raw line and the three results expected of it. An empty `format` means that
  // the line must yield no format at all, which is not the same as one whose fields are empty.
  struct Row {
    const char* line;
    Kind kind;
    const char* text;
    std::optional<ExcellonFormat> format;
  };
  const ExcellonFormat metricTz{Units::Metric, Zeros::Trailing, DigitCounts{3, 3}};
  const Row rows[] = {
      {"", Kind::Blank, "", {}},
      {"   \t ", Kind::Blank, "", {}},
      {"; a note", Kind::Comment, " a note", {}},
      {";FILE_FORMAT=2:4", Kind::Comment, "FILE_FORMAT=2:4",
       ExcellonFormat{{}, {}, DigitCounts{2, 4}}},
      {"M48", Kind::HeaderOpen, "M48", {}},
      {" m48 ", Kind::HeaderOpen, "M48", {}},
      {"%", Kind::HeaderClose, "%", {}},
      {"M95", Kind::HeaderClose, "M95", {}},
      {"METRIC,TZ,000.000", Kind::Units, "METRIC,TZ,000.000", metricTz},
      {"metric, tz, 3.3", Kind::Units, "METRIC,TZ,3.3", metricTz},
      {"M71,TZ", Kind::Units, "M71,TZ", ExcellonFormat{Units::Metric, Zeros::Trailing, {}}},
      {"ICI", Kind::IncrementalOn, "ICI", {}},
      {"ICI,ON", Kind::IncrementalOn, "ICI,ON", {}},
      {"ICI,OFF", Kind::IncrementalOff, "ICI,OFF", {}},
      {"FMAT,2", Kind::Quiet, "FMAT,2", {}},
      {"X1000Y2000 ; a hole", Kind::Body, "X1000Y2000", {}},
      {"T01C0.8", Kind::Body, "T01C0.8", {}},
  };
  // The same scratch string is handed to each call, so a statement's text is compared before the
  // next call gets the string again.
  std::string squeezed;
  for (const Row& row : rows) {
    // The expected texts show what sorting does to a line: outer blanks go, letters become
    // capitals, inner spaces vanish ("metric, tz, 3.3" gives "METRIC,TZ,3.3") and a trailing note
    // is cut off. A comment keeps its text after the semicolon as written.
    const Statement statement = app::excellon::classify(row.line, false, squeezed);
    EXPECT_EQ(statement.kind, row.kind) << row.line;
    EXPECT_EQ(statement.text, row.text) << row.line;
    EXPECT_EQ(statement.format, row.format) << row.line;
  }
  // The flag outranks the content: with false, a line of this shape is sorted as Body.
  EXPECT_EQ(app::excellon::classify("X1Y2", true, squeezed).kind, Kind::Overlong);
}

// ---------------------------------------------------------------------------------------------
// Small boards in millimetres, and their numbers as a form writes them

struct Hit {
  // Numbered from 1 and kept to one digit, since `body` writes "T0" before it and `survey` looks
  // up its diameter at tool - 1. Zero is left to mean that no tool is selected yet.
  int tool;
  double x;
  double y;
};

// A DIP-14 at 2.54 mm (rows 7.62 mm apart), a ten-pin header, four 3.2 mm mounting holes on a
// board of 60 x 50 mm, moved by (dx, dy).
std::vector<Hit> smallBoard(double dx = 0, double dy = 0) {
  // 7 + 7 + 10 + 4 = 28 hits, grouped by tool. The order is part of the result, because
  // `holesRight` compares the script's holes with this list one by one.
  std::vector<Hit> hits;
  for (int i = 0; i < 7; ++i) hits.push_back({1, 12.7 + 2.54 * i, 25.4});
  // The second row runs back from x = 27.94 to 12.7, as the pins of a DIP are numbered.
  for (int i = 6; i >= 0; --i) hits.push_back({1, 12.7 + 2.54 * i, 33.02});
  for (int i = 0; i < 10; ++i) hits.push_back({2, 15.24 + 2.54 * i, 10.16});
  // Only the first element names its type; the braced pairs after it are converted to the same
  // one.
  for (const auto& [x, y] : {std::pair{5.08, 5.08}, {55.88, 5.08}, {55.88, 45.72}, {5.08, 45.72}}) {
    hits.push_back({3, x, y});
  }
  // The shift comes last and is the same for all hits, so pitches and row distances stay as they
  // were and only the place of the board changes.
  for (Hit& hit : hits) hit.x += dx, hit.y += dy;
  return hits;
}

// How a drill file spells its coordinates. The hits themselves are always in millimetres, and
// `number` converts them.
struct Form {
  bool inch;
  char kept;  // 'L' leading zeros kept, 'T' trailing, 'B' both, 'P' decimal points
  // Counts of digits before and after the implied point. With 'P' only `decimal` is used, as the
  // places printed after the point.
  int integer;
  int decimal;
};

// Spells one coordinate in the given form. For example 5.08 mm in inch 2.4 is 0.2 in, or 2000
// steps, padded to 002000: 'B' writes 002000, 'L' writes 002 and 'T' writes 2000.
std::string number(double millimetres, const Form& form) {
  const double value = form.inch ? millimetres / 25.4 : millimetres;
  char text[48];
  if (form.kept == 'P') {
    std::snprintf(text, sizeof text, "%.*f", form.decimal, value);
    return text;
  }
  // The sign is set aside so that the padding counts digits alone. Rounding to the nearest step
  // matters because a product such as 2.54 * 1000 may fall just under the whole number, and
  // truncation would lose a step.
  const long long steps = std::llround(std::abs(value) * std::pow(10, form.decimal));
  std::string digits = std::to_string(steps);
  const std::size_t width = static_cast<std::size_t>(form.integer + form.decimal);
  // The test keeps the unsigned subtraction from wrapping when a value has outgrown the form. Such
  // a value is written whole: 205.88 mm in metric 2.3 becomes 205880, six digits for a width of
  // five.
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  // Zeros are dropped only after padding, since with 'L' the leading zeros are what fixes the
  // place value of the digits left. Both loops stop at one digit, so a zero coordinate is still
  // written as 0.
  if (form.kept == 'L') {
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  } else if (form.kept == 'T') {
    while (digits.size() > 1 && digits.front() == '0') digits.erase(0, 1);
  }
  return (value < 0 ? "-" : "") + digits;
}

// The body of a drill file: tool selections and hits.
std::string body(const Form& form, const std::vector<Hit>& hits) {
  std::string text;
  // No hit has tool 0, so the first hit always brings its own selection line.
  int tool = 0;
  for (const Hit& hit : hits) {
    // A selection is written at each change, not once per tool. Hits added behind the mounting
    // holes with tool 2 therefore get a second T02, and the file keeps the order of the list.
    if (hit.tool != tool) {
      tool = hit.tool;
      text += std::string("T0") + std::to_string(tool) + "\n";
    }
    text += std::string("X") + number(hit.x, form) + "Y" + number(hit.y, form) + "\n";
  }
  return text + "M30\n";
}

// A drill file: `header` (its lines ended by \n), tools T01 0.8, T02 1.0, T03 3.2 mm in the
// file's unit unless `tools` names others, then the body.
std::string drill(const Form& form, const std::string& header, const std::vector<Hit>& hits,
                  std::string tools = "") {
  // An empty `tools` asks for the default table, so it cannot be used to leave the table out;
  // tests that need a file without sizes build their text by hand. The inch sizes are the metric
  // ones rounded, as 0.0315 in is 0.8001 mm.
  if (tools.empty()) {
    tools = form.inch ? "T01C0.0315\nT02C0.0394\nT03C0.1260\n" : "T01C0.80\nT02C1.00\nT03C3.20\n";
  }
  // The format lines come ahead of the tool sizes, and the percent sign closes the header before
  // the first selection.
  return "M48\n" + header + tools + "%\n" + body(form, hits);
}

// The issue's file of repeats: INCH,TZ, three rows of ten hits 0.1 in apart written as one hit
// and «R9X1000», four corner holes; and its hits.
const std::string Repeats =
    "M48\nINCH,TZ\nT01C0.050\nT02C0.125\n%\nT01\nX10000Y10000\nR9X1000\nX10000Y13000\n"
    "R9X1000\nX10000Y16000\nR9X1000\nT02\nX5000Y5000\nX25000Y5000\nX25000Y25000\n"
    "X5000Y25000\nM30\n";
// The holes that `Repeats` stands for, in millimetres and in file order. At 2.4, X10000 is 1.0 in
// and R9X1000 adds nine more at steps of 0.1 in, so a row has ten holes and the whole file 3 * 10
// + 4 = 34.
std::vector<Hit> repeatsHits() {
  std::vector<Hit> hits;
  for (double y : {1.0, 1.3, 1.6}) {
    for (int k = 0; k < 10; ++k) hits.push_back({1, (1.0 + 0.1 * k) * 25.4, y * 25.4});
  }
  for (const auto& [x, y] : {std::pair{0.5, 0.5}, {2.5, 0.5}, {2.5, 2.5}, {0.5, 2.5}}) {
    hits.push_back({2, x * 25.4, y * 25.4});
  }
  return hits;
}

// Splits at each newline and drops it. A newline at the very end adds no empty last line, while an
// empty line inside the text is kept, so the position in the list matches the line number in the
// file.
std::vector<std::string> linesOf(const std::string& text) {
  std::vector<std::string> lines;
  std::size_t start = 0;
  while (start < text.size()) {
    const std::size_t end = text.find('\n', start);
    // On a last line without a newline `end` is npos; the length is then larger than what is left,
    // and substr stops at the end of the text.
    lines.push_back(text.substr(start, end - start));
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return lines;
}

// ---------------------------------------------------------------------------------------------
// The first lines of a file as the evidence's decision

Decision decideFrom(const std::string& text, const ExcellonFormat& option = {},
                    const ToolTable& rack = {}) {
  // Feeds the lines in order, numbered from 1, and stops as soon as the evidence says it has
  // enough, so a decision may rest on only the first part of a long text.
  Evidence evidence;
  std::uint64_t number = 0;
  for (const std::string& line : linesOf(text)) {
    if (evidence.enough()) break;
    evidence.line(line, ++number, false);
  }
  return evidence.decide(option, rack);
}

// The table is indexed by the tool number itself, so entry 0 stays unused here, and tools not
// named keep the zero they were initialised with.
ToolTable rackOf(std::initializer_list<std::pair<int, float>> tools) {
  ToolTable rack{};
  for (const auto& [n, diameter] : tools) rack[static_cast<std::size_t>(n)] = diameter;
  return rack;
}

// Each line opens with a semicolon, so it is sorted as a comment, and carries its own number, so
// no two are alike.
std::string comments(int count) {
  std::string lines;
  for (int i = 0; i < count; ++i)
    lines += std::string("; the writer's note ") + std::to_string(i) + "\n";
  return lines;
}

TEST(TrustDecisions, TheBoardDecidesWhatTheFileLeavesOpen) {
  // The sizes of `smallBoard`, given as the rack to all rows but the one about vias.
  const ToolTable board = rackOf({{1, 0.8f}, {2, 1.0f}, {3, 3.2f}});
  struct Row {
    // What a row leaves empty differs by field: empty `digits` demands that none were decided,
    // while empty `units` skips the check on units. Units that are given must also have come from
    // a comment.
    const char* name;
    std::string text;
    ToolTable rack;
    std::optional<DigitCounts> digits;  // decided, or none
    Origin::Kind digitsFrom;
    std::optional<Units> units;
    std::size_t doubts;
  };
  // The same 2.54 mm pitch gives a different step count in each form: 1000 in inch 2.4, 100 in
  // inch 2.3 and 2540 in metric 3.3. Those counts let the digits be told from the rows of holes.
  const Form inch24Both{true, 'B', 2, 4};
  const Form inch23Tz{true, 'T', 2, 3};
  const Form metric33Tz{false, 'T', 3, 3};
  const Form inch24Tz{true, 'T', 2, 4};
  std::string incremental = drill(metric33Tz, "METRIC,TZ\nICI,ON\nICI,OFF\n", smallBoard());
  // In the last three rows header and numbers disagree. Read as LZ 2.4, 50800 is 50.8 mm and not
  // 5.08; a pitch of 2540 under INCH 3.3 is 2.54 in, or 64.516 mm; and a pitch of 254 read at 3.3
  // is 0.254 mm. In these rows the decision names no digits and carries one doubt.
  const Row rows[] = {
      {"a bare INCH file of six-digit numbers, rows 100 mil apart: 2.4 by the pitch",
       drill(inch24Both, "INCH\n", smallBoard()),
       board,
       DigitCounts{2, 4},
       Origin::Kind::Geometry,
       {},
       0},
      {"ICI,ON then ICI,OFF in the header: the holes after it are the evidence",
       incremental,
       board,
       DigitCounts{3, 3},
       Origin::Kind::Geometry,
       {},
       0},
      {"repeated hits count: the rows of R9X1000 are 2.54 mm apart at 2.4",
       Repeats,
       board,
       DigitCounts{2, 4},
       Origin::Kind::Geometry,
       {},
       0},
      {"two thousand lines of notes before the header: the look-ahead looks on",
       drill(inch23Tz, comments(2000) + "INCH,TZ\n", smallBoard()),
       board,
       DigitCounts{2, 3},
       Origin::Kind::Geometry,
       {},
       0},
      {"sizes in a writer's MILS comments name the units",
       "M48\n;T01 Holesize 1. = 31.5 PLATED MILS Quantity = 14\n;T02 Holesize 2. = 39.4 "
       "PLATED MILS Quantity = 10\n;T03 Holesize 3. = 126.0 PLATED MILS Quantity = 4\n%\n" +
           body(inch24Tz, smallBoard()),
       board, DigitCounts{2, 4}, Origin::Kind::Geometry, Units::Inch, 0},
      {"a field of vias with another board's 3 mm rack: the rack alone decides nothing",
       "M48\nMETRIC,LZ\n%\n" + body({false, 'L', 3, 3},
                                    [] {
                                      // Forty holes folded by fmod into a field 40 by 30 mm with
                                      // its corner at (5, 5). The multipliers 7.31 and 3.77 keep
                                      // them off a 2.54 mm raster.
                                      std::vector<Hit> vias;
                                      for (int i = 0; i < 40; ++i) {
                                        vias.push_back({1, 5 + std::fmod(i * 7.31, 40.0),
                                                        5 + std::fmod(i * 3.77, 30.0)});
                                      }
                                      return vias;
                                    }()),
       rackOf({{1, 3.0f}}),
       {},
       Origin::Kind::Default,
       {},
       0},
      {"a file that says LZ over numbers that keep their trailing zeros",
       drill({false, 'T', 2, 4}, "METRIC,LZ,00.0000\n", smallBoard()),
       board,
       {},
       Origin::Kind::Default,
       {},
       1},
      {"a metric board of 2.54 mm rows labelled INCH,TZ,000.000",
       drill(metric33Tz, "INCH,TZ,000.000\n", smallBoard(), "T01C0.8\nT02C1.0\nT03C3.2\n"),
       board,
       {},
       Origin::Kind::Default,
       {},
       1},
      {"a digit pattern one off: 000.000 over numbers of two decimals",
       drill({false, 'T', 3, 2}, "METRIC,TZ,000.000\n", smallBoard()),
       board,
       {},
       Origin::Kind::Default,
       {},
       1},
  };
  for (const Row& row : rows) {
    // The format option stays empty, so only the text and the rack can settle anything.
    const Decision decision = decideFrom(row.text, {}, row.rack);
    EXPECT_EQ(decision.format.digits, row.digits) << row.name;
    EXPECT_EQ(decision.origins.digits.kind, row.digitsFrom) << row.name;
    if (row.units) {
      EXPECT_EQ(decision.format.units, row.units) << row.name;
      EXPECT_EQ(decision.origins.units.kind, Origin::Kind::Comment) << row.name;
    }
    EXPECT_EQ(decision.doubts.size(), row.doubts) << row.name;
    for (const std::string& doubt : decision.doubts) {
      EXPECT_TRUE(doubt.ends_with(" - is the header right?")) << row.name << ": " << doubt;
    }
  }
}

// Covers a file that mixes 12.54 with a bare 10. The bare number has to count as ten millimetres,
// not as a string of digits with an implied point.
TEST(TrustDecisions, WholeNumbersBesidePointsAreWholeUnits) {
  const Decision decision =
      decideFrom("M48\nMETRIC\nT01C0.8\n%\nT01\nX12.54Y10\nX15.08Y10\nX10Y10\nX17.62Y12.5\nM30\n");
  EXPECT_TRUE(decision.wholePlain);
  EXPECT_EQ(decision.firstWholeLine, 6u);
  EXPECT_FALSE(decision.format.zeros) << "never a zero form's evidence";
  // It stays 0 although 10 has two digits, so whole numbers are kept out of the lengths of plain
  // numbers.
  EXPECT_EQ(decision.shortestPlain, 0);
}

TEST(TrustDecisions, AlikeReadingsNameTheValuesThatFit) {
  // Three holes in a row 2.54 mm apart at 3.3, as pitched at 3.2 (25.4 mm) is not: only one
  // fits; a lone pair fits every scale.
  const Decision pair = decideFrom("M48\nMETRIC,TZ\n%\nT01\nX10000Y10000\nX20000Y20000\nM30\n");
  EXPECT_FALSE(pair.format.digits);
  // Stops the test here when too little fits, because the loop below would pass on an empty list
  // without checking anything.
  ASSERT_GE(pair.fitting.size(), 2u);
  for (const app::SettledFormat& format : pair.fitting) {
    EXPECT_TRUE(app::excellon::optionText(format).starts_with("METRIC,TZ,"));
  }
  EXPECT_TRUE(app::excellon::fittingOptionsText(pair).starts_with("F-METRIC,TZ,"));
  // The text joins its options with "or" and repeats the F- prefix, so finding this piece shows
  // that a second complete option is listed.
  EXPECT_NE(app::excellon::fittingOptionsText(pair).find(" or F-METRIC,TZ,"), std::string::npos);
}

// ---------------------------------------------------------------------------------------------
// Hits as the survey's findings

struct Findings {
  // Counts distinct holes: a hit found to be written twice goes into `twice` and not in here. 29
  // hits with one repeat give 28 and 1.
  std::uint32_t surveyed;
  std::uint32_t overlapping;
  std::uint32_t twice;
  // Not a tally of holes. It is 3 for the spread boards below, whether they have 28 holes or 31,
  // and 1 when all hits fall on one spot.
  int places;
};

// Plays the hits through a fresh survey in the order it is used here: the unit first, then a tool
// with its diameter ahead of the holes it drills. Hits are passed as floats, with a running number
// from 1.
Findings survey(const std::vector<Hit>& hits, const std::vector<double>& diameters) {
  HoleSurvey survey;
  survey.begin(Units::Metric);
  int tool = 0;
  std::uint64_t count = 0;
  for (const Hit& hit : hits) {
    if (hit.tool != tool) {
      tool = hit.tool;
      survey.tool(tool, diameters[static_cast<std::size_t>(tool - 1)]);
    }
    const float written[] = {static_cast<float>(hit.x), static_cast<float>(hit.y)};
    survey.hole(written, ++count);
  }
  return {survey.surveyed(), survey.overlapping(), survey.twice(), survey.places()};
}

TEST(TrustSurvey, OverlapsAndHitsWrittenTwiceAreCounted) {
  // Indexed by tool number less one. The fourth size serves only the board with the big hole.
  const std::vector<double> drills{0.8, 1.0, 3.2, 16.0};
  std::vector<Hit> keyboard = smallBoard();
  // Three more 1.0 mm holes, each 0.6 mm beside a pin of the header. The centres are closer than
  // two radii, so both partners count and 3 pairs give 6 overlapping holes; the next pin is 1.94
  // mm off and stays clear.
  for (int i = 0; i < 3; ++i) keyboard.push_back({2, 15.24 + 2.54 * i + 0.6, 10.16});
  std::vector<Hit> doubled = smallBoard();
  // The repeat of the very first hit comes last, after the other tools, so it has to be found
  // across tool changes and not just against the hit before it.
  doubled.push_back({1, 12.71, 25.4});
  std::vector<Hit> tenth;
  // Positions shrink but drills do not, so a pitch of 0.254 mm meets 0.8 mm holes. 27 of 28
  // overlap: the mounting hole at (5.588, 4.572) is about 3.07 mm from its nearest neighbour, more
  // than the 1.6 + 0.4 mm of the two radii.
  for (const Hit& hit : smallBoard()) tenth.push_back({hit.tool, hit.x / 10, hit.y / 10});
  std::vector<Hit> big = smallBoard();
  // The radius is 8 mm, and the nearest hole, at (27.94, 33.02), is about 13.9 mm away, so size
  // alone must not count as an overlap.
  big.push_back({4, 40, 40});
  const std::vector<Hit> collapsed(6, Hit{3, 0, 0});
  struct Row {
    const char* name;
    std::vector<Hit> hits;
    Findings expected;
  };
  const Row rows[] = {
      {"an honest board", smallBoard(), {28, 0, 0, 3}},
      {"alternative positions cutting into a header's pins", keyboard, {31, 6, 0, 3}},
      {"a hit written again 0.01 mm over", doubled, {28, 0, 1, 3}},
      {"the board read at a tenth of its scale", tenth, {28, 27, 0, 3}},
      {"one 16 mm hole clear of the rest", big, {29, 0, 0, 3}},
      {"six holes collapsed onto one place", collapsed, {1, 0, 5, 1}},
  };
  for (const Row& row : rows) {
    const Findings found = survey(row.hits, drills);
    EXPECT_EQ(found.surveyed, row.expected.surveyed) << row.name;
    EXPECT_EQ(found.overlapping, row.expected.overlapping) << row.name;
    EXPECT_EQ(found.twice, row.expected.twice) << row.name;
    EXPECT_EQ(found.places, row.expected.places) << row.name;
  }
}

// ---------------------------------------------------------------------------------------------
// Boards read through the whole program

struct Outcome {
  int exitStatus = -1;
  std::string console;
  std::string script;
};

// Runs the program once on a rack and a drill file and returns its exit status, console text and
// script. The default rack matches the tools of `smallBoard`, so a test about a foreign rack has
// to pass its own.
Outcome read(const std::string& drillText, const std::string& option = "f-auto",
             const std::string& rack = "T01 0.80\r\nT02 1.00\r\nT03 3.20\r\n") {
  // Each call has a harness of its own. Both input files are written before the run, and the
  // script is read after it under the drill file's base name.
  support::ProgramHarness h;
  h.writeFile("RACK.DRL", rack);
  h.writeFile("BOARD.DRL", drillText);
  const support::ProgramRun run = h.run({.commandLine = option + " r-rack.drl d-board.drl"});
  return {run.exitStatus, run.output, h.readFile("BOARD.SCR")};
}

// Whether every hole of the script is where `hits` put it (within the resolution of the form).
bool holesRight(const std::string& script, const std::vector<Hit>& hits, double tolerance) {
  // The script names its own unit, which may differ from the drill file's, so positions are
  // brought back to millimetres before they are compared.
  const bool inch = script.find("Grid inch;") != std::string::npos;
  std::size_t n = 0;
  for (std::size_t at = script.find("Hole ("); at != std::string::npos;
       at = script.find("Hole (", at + 1), ++n) {
    double x = 0, y = 0;
    // The bound is tested first, so a script with more holes than expected fails here and never
    // indexes past the list.
    if (n >= hits.size() || std::sscanf(script.c_str() + at, "Hole (%lf %lf);", &x, &y) != 2) {
      return false;
    }
    const double unit = inch ? 25.4 : 1.0;
    if (std::abs(x * unit - hits[n].x) > tolerance || std::abs(y * unit - hits[n].y) > tolerance) {
      return false;
    }
  }
  // Catches the opposite case, a script that stops early. An empty script is wrong too whenever
  // hits are expected.
  return n == hits.size();
}

enum class Expect { RightAtZero, Flagged };

// Every silent form, on the board placed at the origin's side, far from it and centred on it:
// right at 0 where the board decides, flagged where it cannot; a form the board does decide is
// named in `decided`.
TEST(TrustBoards, SilentFormsRightOrFlaggedNeverWrongAtZero) {
  // The centred board runs from x = -24.92 to 25.88, which brings in signed numbers; the far one
  // reaches 205.88 mm, where the metric 2.3 form needs more digits than its width.
  const std::vector<std::pair<const char*, std::vector<Hit>>> boards = {
      {"near the origin", smallBoard()},
      {"far from it", smallBoard(150, 120)},
      {"centred on it", smallBoard(-30, -25)},
  };
  const Form forms[] = {{true, 'T', 2, 4},  {true, 'L', 2, 4},  {true, 'B', 2, 4},
                        {true, 'T', 2, 3},  {true, 'T', 2, 5},  {true, 'L', 3, 5},
                        {true, 'P', 2, 4},  {false, 'T', 3, 3}, {false, 'L', 3, 3},
                        {false, 'B', 3, 3}, {false, 'T', 4, 4}, {false, 'L', 5, 5},
                        {false, 'T', 2, 3}, {false, 'P', 3, 3}};
  // What the header states: nothing, units alone, zeros alone, units and zeros.
  const auto header = [](const Form& form, int states) {
    std::string units = form.inch ? "INCH" : "METRIC";
    // Full-width numbers and numbers with a point are labelled TZ as well. Zeros are dropped from
    // neither, so the label does no harm to their value.
    const std::string zeros = form.kept == 'L' ? "LZ" : "TZ";
    switch (states) {
      case 1:
        return units + "\n";
      case 2:
        // Suppression is the reverse of keeping: a form that keeps its leading zeros is described
        // as suppressing the trailing ones.
        return ";FORMAT={-:-/ absolute / " +
               std::string(form.kept == 'L' ? "suppress trailing" : "suppress leading") +
               " zeros}\n";
      case 3:
        return units + "," + zeros + "\n";
      default:
        return std::string();
    }
  };
  int rightAtZero = 0;
  int flagged = 0;
  for (const auto& [where, hits] : boards) {
    for (const Form& form : forms) {
      for (int states = 0; states < 4; ++states) {
        // Even with nothing stated in the header, the file still lists its tool sizes in its own
        // unit, next to a rack in millimetres.
        const std::string text = drill(form, header(form, states), hits);
        const Outcome outcome = read(text);
        // The form's step and the script's four decimals.
        const double tolerance =
            std::pow(10, -form.decimal) * (form.inch ? 25.4 : 1.0) + (form.inch ? 0.00254 : 0.0001);
        // In inch 2.3 the tolerance is 0.0254 + 0.00254 = 0.02794 mm. The added 1e-6 keeps
        // rounding in the doubles from failing a hole that lies right on the limit.
        const bool right = holesRight(outcome.script, hits, tolerance + 1e-6);
        // A misplaced hole is accepted only together with status 2; any other status requires a
        // correct script.
        EXPECT_TRUE(right || outcome.exitStatus == 2)
            << where << ", form " << form.integer << "." << form.decimal << form.kept
            << (form.inch ? " inch" : " metric") << ", states " << states << ":\n"
            << outcome.console;
        // A correct script that was flagged counts as flagged, so the total below measures how
        // often the program is both right and sure.
        ++(right && outcome.exitStatus == 0 ? rightAtZero : flagged);
      }
    }
  }
  // Of the 168 readings most are decided by the board; a handful stay in doubt.
  EXPECT_GE(rightAtZero, 140) << flagged << " flagged";
}

TEST(TrustBoards, TheIssuesCausesLiesAndOddBoardsAsRows) {
  struct Row {
    // Fields from `line` on have defaults, so a row names only what differs from the plain board,
    // the usual rack and f-auto. An empty `line` is found in any console text and so checks
    // nothing.
    const char* name;
    std::string text;
    Expect expect;
    const char* line = "";  // a console line that must be shown
    std::string rack = "T01 0.80\r\nT02 1.00\r\nT03 3.20\r\n";
    std::string option = "f-auto";
    std::vector<Hit> hits = smallBoard();
  };
  // Cause 1: full-width numbers for 2,100 lines, then shorter ones that keep their leading
  // zeros (LZ), with the zero form open.
  std::string late = "M48\nMETRIC,000.000\nT01C0.8\n%\nT01\n";
  // Forty columns at 2.54 mm, with the integer division k / 40 giving the row. Both coordinates
  // stay between 100 and 233 mm, so all six digits are significant and these lines say nothing
  // about which zeros are kept.
  for (int k = 0; k < 2100; ++k) {
    late += std::string("X") + number(100 + (k % 40) * 2.54, {false, 'B', 3, 3}) + "Y" +
            number(100 + (k / 40) * 2.54, {false, 'B', 3, 3}) + "\n";
  }
  late += "X0501Y0502\nX0526Y0502\nM30\n";
  // Cause 2: vias with no pitch and no diameter of the file's own, another board's 3 mm rack.
  std::string vias = "M48\nMETRIC,LZ\n%\nT01\n";
  for (int i = 0; i < 40; ++i) {
    vias += std::string("X") + number(5 + std::fmod(i * 7.31, 40.0), {false, 'L', 3, 3}) + "Y" +
            number(5 + std::fmod(i * 3.77, 30.0), {false, 'L', 3, 3}) + "\n";
  }
  vias += "M30\n";
  // Cause 3: %g writes whole values without a point.
  std::string whole = "M48\nMETRIC\nT01C0.8\nT02C1.0\nT03C3.2\n%\n";
  int tool = 0;
  for (const Hit& hit : smallBoard(0.02, 0)) {
    // The assignment inside the call records the new tool while its selection line is written.
    if (hit.tool != tool) whole += std::string("T0") + std::to_string(tool = hit.tool) + "\n";
    char line[64];
    // No coordinate of the shifted board is a whole number, so %g prints a point in each of these
    // lines.
    std::snprintf(line, sizeof line, "X%gY%g\n", std::round(hit.x * 1000) / 1000, hit.y);
    whole += line;
  }
  // The last tool used was T03, so T01 is selected again for the one hole without points.
  // `wholeHits` gets it at the end as well, to keep the order of the file.
  whole += "T01\nX10Y10\nM30\n";
  std::vector<Hit> wholeHits = smallBoard(0.02, 0);
  wholeHits.push_back({1, 10, 10});
  // Cause 4: a pattern that puts a 30 mm board's holes all at 0.0000.
  const std::string collapsed =
      "M48\nMETRIC,TZ\nT01C3.2\n%\nT01\nX3000Y3000\nX27000Y3000\nX27000Y27000\nX3000Y27000\n"
      "X15000Y15000\nX15000Y3000\nM30\n";
  // Honest odd boards.
  std::vector<Hit> keyboard = smallBoard();
  // Two extra holes here, so 4 of 28 + 2 = 30 overlap, the figures the console has to show.
  for (int i = 0; i < 2; ++i) keyboard.push_back({2, 15.24 + 2.54 * i + 0.6, 10.16});
  std::vector<Hit> doubled = smallBoard();
  // Placed right behind the third hit, at 17.79 beside 17.78. The expected list has both, so the
  // script must keep the repeated hole even though the console reports it.
  doubled.insert(doubled.begin() + 3, {1, 12.7 + 2.54 * 2 + 0.01, 25.4});
  std::vector<Hit> bigHole = smallBoard();
  bigHole.push_back({4, 40, 40});
  std::vector<Hit> microvias = smallBoard();
  // Holes of 0.1 mm at 0.4 mm spacing do not touch, so no overlap arises.
  for (int i = 0; i < 5; ++i) microvias.push_back({4, 40 + 0.4 * i, 40});
  std::vector<Hit> panel;
  // Five boards 190 mm apart reach x = 815.88 mm, which still fits three integer digits. The tools
  // start again from T01 on each board.
  for (int j = 0; j < 5; ++j) {
    for (const Hit& hit : smallBoard(190.0 * j, 0)) panel.push_back(hit);
  }
  // No tool has two holes, so there is no row within a tool to measure a pitch from; its row
  // therefore states the digits in the header.
  std::vector<Hit> perTool{{1, 10, 10}, {2, 20, 15.08}, {3, 30, 10}, {4, 40, 15.08}};
  std::vector<Hit> nibbled = smallBoard();
  // Steps of 0.3 mm with the 1.0 mm drill make each of the six holes cut into its neighbour, hence
  // 6 of 28 + 6 = 34.
  for (int i = 0; i < 6; ++i) nibbled.push_back({2, 40 + 0.3 * i, 40});
  const Form metric{false, 'T', 3, 3};
  // Left open after T04C; each row that uses it adds the fourth size and the newline.
  const std::string four = "T01C0.80\nT02C1.00\nT03C3.20\nT04C";
  // The collapsed board passes a format with nine decimals: 27000 then means 0.000027 mm, which
  // four decimals print as 0.0000, so six separate holes land on one place.
  const Row rows[] = {
      {"the bare INCH file of six-digit numbers with 100 mil rows reads 2.4",
       drill({true, 'B', 2, 4}, "INCH\n", smallBoard()), Expect::RightAtZero, "digits: geometry"},
      {"INCH,TZ with repeats: the repeated hits are the board's evidence", Repeats,
       Expect::RightAtZero, "digits: geometry", "T01 1.27\r\nT02 3.20\r\n", "f-auto",
       repeatsHits()},
      {"cause 1: 2,000 lines of notes, then holes in 2.3",
       drill({true, 'T', 2, 3}, comments(2000) + "INCH,TZ\n", smallBoard()), Expect::RightAtZero},
      {"cause 1: shorter numbers only after line 2,000", late, Expect::Flagged,
       "Check: zeros taken as TZ, the file's numbers read as LZ - use F-"},
      {"cause 2: another board's rack decides nothing", vias, Expect::Flagged,
       "digits not in the file nor clear from the board", "T01 3.00\r\n"},
      {"cause 3: whole numbers beside decimals are whole millimetres", whole, Expect::RightAtZero,
       ": numbers without a point read as whole millimetres", "", "f-auto", wholeHits},
      {"cause 4: holes collapsed onto one place", collapsed, Expect::Flagged,
       "Check: 6 holes at 1 place - is the scale right?", "", "f-metric,tz,000.000000000"},
      {"lie: LZ over numbers that keep their trailing zeros",
       drill({false, 'T', 2, 4}, "METRIC,LZ,00.0000\n", smallBoard()), Expect::Flagged,
       "Check: the file says LZ, its numbers read as TZ - is the header right?"},
      {"lie: a metric board labelled INCH,TZ,000.000",
       drill(metric, "INCH,TZ,000.000\n", smallBoard(), "T01C0.8\nT02C1.0\nT03C3.2\n"),
       Expect::Flagged, "Check: the file says INCH, its board reads as METRIC"},
      {"lie: the digit pattern one off",
       drill({false, 'T', 3, 2}, "METRIC,TZ,000.000\n", smallBoard()), Expect::Flagged,
       "Check: the file says 3.3, its board reads as 3.2 - is the header right?"},
      {"a few holes of the design overlap", drill(metric, "METRIC,TZ\n", keyboard),
       Expect::RightAtZero, "4 of 30 holes overlap another", "", "f-auto", keyboard},
      {"a hit written twice 0.01 mm apart", drill(metric, "METRIC,TZ\n", doubled),
       Expect::RightAtZero, "1 hit is the same hole written twice", "", "f-auto", doubled},
      {"one 16 mm hole among ordinary drills",
       drill(metric, "METRIC,TZ\n", bigHole, four + "16.0\n"), Expect::RightAtZero,
       "T04        16.0000  file", "", "f-auto", bigHole},
      {"0.1 mm microvias", drill(metric, "METRIC,TZ\n", microvias, four + "0.10\n"),
       Expect::RightAtZero, "", "", "f-auto", microvias},
      {"a panel of a metre", drill(metric, "METRIC,TZ\n", panel), Expect::RightAtZero, "", "",
       "f-auto", panel},
      {"a single hole per tool, the format named",
       drill(metric, "METRIC,TZ,000.000\n", perTool, four + "2.00\n"), Expect::RightAtZero, "", "",
       "f-auto", perTool},
      {"a slot nibbled from hits", drill(metric, "METRIC,TZ\n", nibbled), Expect::RightAtZero,
       "6 of 34 holes overlap another", "", "f-auto", nibbled},
  };
  for (const Row& row : rows) {
    // An empty rack in a row stands for the board's own.
    const Outcome outcome = read(
        row.text, row.option, row.rack.empty() ? "T01 0.80\r\nT02 1.00\r\nT03 3.20\r\n" : row.rack);
    // The narrow 0.003 mm works even for the inch 2.3 file, as the plain board lies on whole
    // tenths of an inch and loses nothing in rounding. It is also below the 0.01 mm between the
    // doubled hits, so they cannot stand in for each other.
    const bool right = holesRight(outcome.script, row.hits, 0.003);
    if (row.expect == Expect::RightAtZero) {
      EXPECT_TRUE(right) << row.name << "\n" << outcome.console;
      EXPECT_EQ(outcome.exitStatus, 0) << row.name << "\n" << outcome.console;
    } else {
      // A flagged row asserts only the status and the console line; its script may be right or
      // wrong.
      EXPECT_EQ(outcome.exitStatus, 2) << row.name << "\n" << outcome.console;
    }
    EXPECT_NE(outcome.console.find(row.line), std::string::npos) << row.name << "\n"
                                                                 << outcome.console;
  }
}

}  // namespace
