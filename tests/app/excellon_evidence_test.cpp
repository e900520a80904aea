// What a drill file leaves open, decided from its own evidence before the first hole is written,
// and the line under the format line that says where each part came from: small boards (a DIP-8,
// a five-pin header, two mounting holes) written in each form, read through the whole program.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <fstream>
#include <iterator>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"

namespace {

namespace fx = support::fixture;
using support::ProgramHarness;

struct Hit {
  int tool;
  double x;  // millimetres
  double y;
};

// A DIP-8 at 2.54 mm with rows 7.62 mm apart, a five-pin header, two 3.2 mm mounting holes; the
// first hole at 12.7 mm, 25.4 mm (0.5 in, 1 in).
std::vector<Hit> smallBoard() {
  std::vector<Hit> hits;
  for (int i = 0; i < 4; ++i) hits.push_back({1, 12.7 + 2.54 * i, 25.4});
  for (int i = 3; i >= 0; --i) hits.push_back({1, 12.7 + 2.54 * i, 25.4 + 7.62});
  for (int i = 0; i < 5; ++i) hits.push_back({2, 30.48, 20.32 + 2.54 * i});
  hits.push_back({3, 5.08, 5.08});
  hits.push_back({3, 45.72, 5.08});
  return hits;
}

struct Form {
  bool inch;
  bool leading;  // leading zeros kept (digits aligned from the left)
  int integer;
  int decimal;
};

// A coordinate without a point as the form writes it.
std::string number(double millimetres, const Form& form) {
  const double value = form.inch ? millimetres / 25.4 : millimetres;
  const long long scaled = std::llround(std::abs(value) * std::pow(10, form.decimal));
  std::string digits = std::to_string(scaled);
  const std::size_t width = static_cast<std::size_t>(form.integer + form.decimal);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  if (form.leading) {
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  } else {
    while (digits.size() > 1 && digits.front() == '0') digits.erase(0, 1);
  }
  return (value < 0 ? "-" : "") + digits;
}

// The board as a drill file: `header` lines, the tools' diameters in the file's unit (T03 is
// not in the rack), then the hits.
std::string drillFile(const Form& form, std::string_view header, const std::vector<Hit>& hits) {
  std::string file = "M48\r\n" + std::string(header);
  file += form.inch ? "T01C0.0315\r\nT02C0.0394\r\nT03C0.1260\r\n"
                    : "T01C0.80\r\nT02C1.00\r\nT03C3.20\r\n";
  file += "%\r\n";
  int tool = 0;
  for (const Hit& hit : hits) {
    if (hit.tool != tool) {
      tool = hit.tool;
      file += "T0";
      file += std::to_string(tool);
      file += "\r\n";
    }
    file += 'X';
    file += number(hit.x, form);
    file += 'Y';
    file += number(hit.y, form);
    file += "\r\n";
  }
  return file + "M30\r\n";
}

struct Reading {
  int exitStatus;
  std::string formatLine;
  std::string originsLine;
  std::string firstHole;
};

Reading read(std::string_view option, const std::string& drill) {
  ProgramHarness h;
  h.writeFile("RACK.DRL", fx::Rack);  // T01 0.8 mm, T02 1.0 mm
  h.writeFile("BOARD.DRL", drill);
  const support::ProgramRun run =
      h.run({.commandLine = std::string(option) + " r-rack.drl d-board.drl"});
  Reading reading{run.exitStatus, {}, {}, {}};
  const std::size_t format = run.output.find("EXCELLON ");
  if (format != std::string::npos) {
    const std::size_t end = run.output.find("\r\n", format);
    reading.formatLine = run.output.substr(format, end - format);
    const std::size_t next = run.output.find("\r\n", end + 2);
    reading.originsLine = run.output.substr(end + 2, next - end - 2);
  }
  const std::string script = h.readFile("BOARD.SCR");
  const std::size_t hole = script.find("Hole (");
  if (hole != std::string::npos) {
    reading.firstHole = script.substr(hole, script.find("\r\n", hole) - hole);
  }
  return reading;
}

constexpr const char* InchHole = "Hole (   0.5000    1.0000);";
constexpr const char* MetricHole = "Hole (  12.7000   25.4000);";

struct Row {
  const char* name;
  Form form;
  const char* header;  // what the file states of its format
  const char* option;
  const char* formatLine;
  const char* originsLine;
  const char* firstHole;
};

void check(const Row& row, const std::vector<Hit>& hits) {
  const Reading reading = read(row.option, drillFile(row.form, row.header, hits));
  EXPECT_EQ(reading.formatLine, row.formatLine) << row.name;
  EXPECT_EQ(reading.originsLine, row.originsLine) << row.name;
  EXPECT_EQ(reading.firstHole, row.firstHole) << row.name;
}

TEST(ReadingEvidence, SilentFormsReadRight) {
  const Row rows[] = {
      {"inch 2.4 TZ, nothing stated",
       {true, false, 2, 4},
       "",
       "f-auto",
       "EXCELLON INCH TZ 2.4 Format",
       "units: geometry, zeros: digits, digits: geometry",
       InchHole},
      {"inch 2.4 LZ, nothing stated",
       {true, true, 2, 4},
       "",
       "f-auto",
       "EXCELLON INCH LZ 2.4 Format",
       "units: geometry, zeros: digits, digits: geometry",
       InchHole},
      // Of the digits kept from the left only the integer ones matter; the decimals shown are
      // the unit's usual ones where the numbers show fewer.
      {"inch 2.5 LZ, nothing stated",
       {true, true, 2, 5},
       "",
       "f-auto",
       "EXCELLON INCH LZ 2.4 Format",
       "units: geometry, zeros: digits, digits: geometry",
       InchHole},
      {"inch 3.3 TZ, only the units stated",
       {true, false, 3, 3},
       "INCH\r\n",
       "f-auto",
       "EXCELLON INCH TZ 2.3 Format",
       "units: line 2, zeros: digits, digits: geometry",
       InchHole},
      {"inch 2.5 TZ, nothing stated",
       {true, false, 2, 5},
       "",
       "f-auto",
       "EXCELLON INCH TZ 2.5 Format",
       "units: geometry, zeros: digits, digits: geometry",
       InchHole},
      {"inch 2.4 TZ, only the units left open",
       {true, false, 2, 4},
       ";FORMAT={2:4/ absolute / suppress leading zeros}\r\n",
       "f-auto",
       "EXCELLON INCH TZ 2.4 Format",
       "units: geometry, zeros: line 2, digits: line 2",
       InchHole},
      {"metric 3.5 LZ, nothing stated",
       {false, true, 3, 5},
       "",
       "f-auto",
       "EXCELLON METRIC LZ 3.3 Format",
       "units: geometry, zeros: digits, digits: geometry",
       MetricHole},
      {"metric 3.3 LZ, only the zero form left open",
       {false, true, 3, 3},
       "METRIC,000.000\r\n",
       "f-auto",
       "EXCELLON METRIC LZ 3.3 Format",
       "units: line 2, zeros: digits, digits: line 2",
       MetricHole},
      {"metric 3.3 TZ, nothing stated",
       {false, false, 3, 3},
       "",
       "f-auto",
       "EXCELLON METRIC TZ 3.3 Format",
       "units: geometry, zeros: digits, digits: geometry",
       MetricHole},
      {"metric 3.3 LZ, nothing stated",
       {false, true, 3, 3},
       "",
       "f-auto",
       "EXCELLON METRIC LZ 3.3 Format",
       "units: geometry, zeros: digits, digits: geometry",
       MetricHole},
      {"metric 3.5 TZ, units and zeros stated",
       {false, false, 3, 5},
       "METRIC,TZ\r\n",
       "f-auto",
       "EXCELLON METRIC TZ 3.5 Format",
       "units: line 2, zeros: line 2, digits: geometry",
       MetricHole},
      {"metric 4.4 LZ, units stated",
       {false, true, 4, 4},
       "METRIC\r\n",
       "f-auto",
       "EXCELLON METRIC LZ 4.3 Format",
       "units: line 2, zeros: digits, digits: geometry",
       MetricHole},
      {"metric 4.4 TZ, zeros stated",
       {false, false, 4, 4},
       "METRIC,TZ\r\n",
       "f-auto",
       "EXCELLON METRIC TZ 3.4 Format",
       "units: line 2, zeros: line 2, digits: geometry",
       MetricHole},
      {"metric 3.3 LZ, only the digits stated",
       {false, true, 3, 3},
       ";FILE_FORMAT=3:3\r\n",
       "f-auto",
       "EXCELLON METRIC LZ 3.3 Format",
       "units: geometry, zeros: digits, digits: line 2",
       MetricHole},
  };
  for (const Row& row : rows) check(row, smallBoard());
}

TEST(ReadingEvidence, PrecedenceOverTheEvidence) {
  const Row rows[] = {
      {"the option beats the file",
       {true, false, 2, 4},
       "METRIC,LZ,000.000\r\n",
       "f-inch,tz,00.0000",
       "EXCELLON INCH TZ 2.4 Format",
       "units: F-, zeros: F-, digits: F-",
       InchHole},
      {"a stated pattern beats the geometry",
       {true, false, 2, 4},
       "INCH,TZ,00.000\r\n",
       "f-auto",
       "EXCELLON INCH TZ 2.3 Format",
       "units: line 2, zeros: line 2, digits: line 2",
       "Hole (   5.0000   10.0000);"},
      // The file's statement stands; its check says the numbers read as LZ.
      {"a stated zero form beats the digits",
       {true, true, 2, 4},
       "INCH,TZ\r\n",
       "f-auto",
       "EXCELLON INCH TZ 2.2 Format",
       "units: line 2, zeros: line 2, digits: geometry",
       "Hole (   0.0500    0.0100);"},
      {"M71,TZ is a metric unit line",
       {false, false, 3, 3},
       "M71,TZ\r\n",
       "f-auto",
       "EXCELLON METRIC TZ 3.3 Format",
       "units: line 2, zeros: line 2, digits: geometry",
       MetricHole},
      {"the count form",
       {true, false, 2, 4},
       "INCH,TZ,2.4\r\n",
       "f-auto",
       "EXCELLON INCH TZ 2.4 Format",
       "units: line 2, zeros: line 2, digits: line 2",
       InchHole},
  };
  for (const Row& row : rows) check(row, smallBoard());
}

// Coordinates with a point carry their own digits and the tools' diameters tell their unit;
// increments show their zero form but no board; a single hole or none leaves the rest to the
// defaults.
TEST(ReadingEvidence, WrittenPointsIncrementsAndLoneHoles) {
  struct RawRow {
    const char* name;
    const char* drill;
    const char* formatLine;
    const char* originsLine;
    const char* firstHole;
  };
  const RawRow rows[] = {
      {"millimetre diameters",
       "M48\r\nT01C0.8\r\nT02C1.0\r\n%\r\nT01\r\nX12.7Y25.4\r\nT02\r\nX15.24Y25.4\r\n",
       "EXCELLON METRIC TZ 3.3 Format", "units: geometry, zeros: default, digits: default",
       MetricHole},
      {"inch diameters", "M48\r\nT01C0.0315\r\n%\r\nT01\r\nX0.5Y1.0\r\nX0.6Y1.0\r\n",
       "EXCELLON INCH TZ 2.4 Format", "units: geometry, zeros: default, digits: default", InchHole},
      {"increments with leading zeros kept",
       "M48\r\nINCH\r\nT01C0.0315\r\n%\r\nG91\r\nT01\r\nX005Y01\r\nX001\r\nX001\r\nM30\r\n",
       "EXCELLON INCH LZ 2.4 Format", "units: line 2, zeros: digits, digits: default", InchHole},
      // No short number keeps a zero on either side: only the board tells the zero form.
      {"zero form from the geometry",
       "M48\r\nT01C0.0315\r\n%"
       "\r\nT01\r\nX5123Y10123\r\nX6123Y10123\r\nX7123Y10123\r\nX8123Y10123\r\nX9123Y10123\r\nX1012"
       "3Y10123\r\nX11123Y10123\r\nX12123Y10123\r\n",
       "EXCELLON INCH TZ 2.4 Format", "units: geometry, zeros: geometry, digits: geometry",
       "Hole (   0.5123    1.0123);"},
      {"a single hole, no diameter", "M48\r\n%\r\nT01\r\nX5000Y10000\r\n",
       "EXCELLON INCH TZ 2.4 Format", "units: default, zeros: digits, digits: default", InchHole},
      {"no hole at all", "M48\r\nT01C0.8\r\n%\r\nM30\r\n", "EXCELLON METRIC TZ 3.3 Format",
       "units: geometry, zeros: default, digits: default", ""},
  };
  for (const RawRow& row : rows) {
    const Reading reading = read("f-auto", row.drill);
    EXPECT_EQ(reading.formatLine, row.formatLine) << row.name;
    EXPECT_EQ(reading.originsLine, row.originsLine) << row.name;
    EXPECT_EQ(reading.firstHole, row.firstHole) << row.name;
  }
}

// Boards that look odd and are honest, read at their scale: a slot drilled as hits 0.1 mm
// apart beside a header (its steps are neither crowding nor a pitch); rows from 20 mm whose
// numbers change length along the row (only the true zero form keeps them even); vias of
// 0.3 mm at 0.65 mm pitch with a rack kept for another board (0.8 mm for their tool).
TEST(ReadingEvidence, OddHonestBoardsAtTheirScale) {
  std::vector<Hit> slot;
  for (int i = 0; i < 8; ++i) slot.push_back({1, 12.7 + 2.54 * i, 25.4});
  for (int i = 0; i <= 30; ++i) slot.push_back({2, 12.7 + 0.1 * i, 50.8});
  std::vector<Hit> rows;
  for (int r = 0; r < 2; ++r) {
    for (int i = 0; i < 20; ++i) rows.push_back({1, 19.9898 + 2.54 * i, 19.9898 + 2.54 * r});
  }
  for (int i = 0; i < 3; ++i) rows.push_back({3, 5.0 + 100.0 * i, 5.0});
  std::vector<Hit> vias;
  for (int r = 0; r < 4; ++r) {
    for (int i = 0; i < 6; ++i) vias.push_back({3, 12.7 + 0.65 * i, 25.4 + 0.65 * r});
  }
  const Row slotRow{"a drilled slot",
                    {false, false, 3, 3},
                    "METRIC,TZ\r\n",
                    "f-auto",
                    "EXCELLON METRIC TZ 3.3 Format",
                    "units: line 2, zeros: line 2, digits: geometry",
                    MetricHole};
  const Row rowsRow{"rows from 20 mm",
                    {true, false, 3, 3},
                    "INCH\r\n",
                    "f-auto",
                    "EXCELLON INCH TZ 2.3 Format",
                    "units: line 2, zeros: geometry, digits: geometry",
                    "Hole (   0.7870    0.7870);"};
  check(slotRow, slot);
  check(rowsRow, rows);
  // T03 is 3.2 mm in the file's own header; the rack of another board names it 0.8 mm.
  const Form metric{false, false, 3, 3};
  std::string drill = drillFile(metric, "METRIC,TZ\r\n", vias);
  drill.replace(drill.find("T03C3.20"), 8, "T03C0.30");
  ProgramHarness h;
  h.writeFile("RACK.DRL", "T03 0.80\r\n");
  h.writeFile("BOARD.DRL", drill);
  const support::ProgramRun run = h.run({.commandLine = "f-auto r-rack.drl d-board.drl"});
  EXPECT_NE(run.output.find("units: line 2, zeros: line 2, digits: geometry\r\n"),
            std::string::npos)
      << run.output;
  EXPECT_NE(h.readFile("BOARD.SCR").find("Hole (  12.7000   25.4000);\r\nHole (  13.3500"),
            std::string::npos);
}

// Two holes far apart say nothing of the scale: the defaults serve, and the line says so.
TEST(ReadingEvidence, TooLittleEvidenceLeavesTheDefaults) {
  const std::vector<Hit> two = {{1, 12.7, 25.4}, {1, 38.1, 50.8}};
  const Row rows[] = {
      {"inch 2.4 TZ",
       {true, false, 2, 4},
       "",
       "f-auto",
       "EXCELLON INCH TZ 2.4 Format",
       "units: geometry, zeros: digits, digits: default",
       InchHole},
      {"metric 3.3 TZ, units stated",
       {false, false, 3, 3},
       "METRIC\r\n",
       "f-auto",
       "EXCELLON METRIC TZ 3.3 Format",
       "units: line 2, zeros: default, digits: default",
       MetricHole},
  };
  for (const Row& row : rows) check(row, two);
}

// A diameter padded with leading zeros shows the digit counts; a diameter written before the
// unit line is in the unit the file declares first.
TEST(ReadingEvidence, DiametersShowDigitsAndTakeTheFirstUnit) {
  ProgramHarness h;
  h.writeFile("RACK.DRL", fx::Rack);
  h.writeFile(
      "BOARD.DRL",
      "M48\r\nT03C000.80000\r\nMETRIC\r\n%\r\nT03\r\nX1270000Y2540000\r\nX1524000Y2540000\r\n"
      "M30\r\n");
  const support::ProgramRun run = h.run({.commandLine = "f-auto r-rack.drl d-board.drl"});
  EXPECT_NE(run.output.find("EXCELLON METRIC TZ 3.5 Format\r\n"
                            "units: line 3, zeros: default, digits: line 2\r\n"),
            std::string::npos)
      << run.output;
  const std::string script = h.readFile("BOARD.SCR");
  EXPECT_NE(script.find("Change Dril  0.8000;\r\nHole (  12.7000   25.4000);\r\n"),
            std::string::npos)
      << script;
}

}  // namespace

namespace {

std::string sourceFile(std::string_view name) {
  std::ifstream in(std::string(TRAX_SOURCE_DIR) + "/" + std::string(name), std::ios::binary);
  return {std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
}

std::string holeLines(const std::string& script) {
  std::string holes;
  for (std::size_t at = script.find("Hole ("); at != std::string::npos;
       at = script.find("Hole (", at + 1)) {
    holes += script.substr(at, script.find("\r\n", at) + 2 - at);
  }
  return holes;
}

// The station's example states «INCH,TZ» but no digits: its 0.1 in pin spacing read with the
// default 2.4 would put 0.8 mm holes 0.254 mm apart; its geometry gives three decimals, and
// every hole lands where the station's own translation puts it.
TEST(ReadingEvidence, StationExampleAtItsPlace) {
  ProgramHarness h;
  h.writeFile("RACK.DRL", sourceFile("examples/RACK.DRL"));
  h.writeFile("BOARD.DRL", sourceFile("examples/BOARD.DRL"));
  const support::ProgramRun run = h.run({.commandLine = "f-auto r-rack.drl d-board.drl"});
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_NE(run.output.find("EXCELLON INCH TZ 3.3 Format\r\n"
                            "units: line 2, zeros: line 2, digits: geometry\r\n"),
            std::string::npos)
      << run.output;
  const std::string golden = sourceFile("tests/golden/BOARD.SCR");
  ASSERT_FALSE(holeLines(golden).empty());
  EXPECT_EQ(holeLines(h.readFile("BOARD.SCR")), holeLines(golden));
}

// Beyond the lines looked at the reading goes on as ever: every hole written, and skipped lines
// counted by their own numbers inside and after the look-ahead.
TEST(ReadingEvidence, LongFileReadOnWholeAfterTheLookAhead) {
  const Form form{true, false, 2, 4};
  std::vector<Hit> hits;
  for (int i = 0; i < 3000; ++i) hits.push_back({1, 2.54 * (i % 100), 2.54 * (i / 100)});
  std::string drill = drillFile(form, "", hits);
  // Lines 1 to 5 are the header, 6 selects the tool; hole n is on line 6 + n.
  const auto lineStart = [&](int number) {
    std::size_t at = 0;
    for (int i = 1; i < number; ++i) at = drill.find("\r\n", at) + 2;
    return at;
  };
  drill.insert(lineStart(2507),
               "X1Y1Q5\r\n");  // after the look-ahead, line 2508 once the next is in
  drill.insert(lineStart(100), "X1Y1Q5\r\n");  // inside it
  ProgramHarness h;
  h.writeFile("RACK.DRL", fx::Rack);
  h.writeFile("BOARD.DRL", drill);
  const support::ProgramRun run = h.run({.commandLine = "f-auto r-rack.drl d-board.drl"});
  EXPECT_NE(run.output.find("EXCELLON INCH TZ 2.4 Format\r\n"
                            "units: geometry, zeros: digits, digits: geometry\r\n"
                            ">line 100: X1Y1Q5<?\r\n"
                            ">line 2508: X1Y1Q5<?\r\n"
                            "Tool   diameter mm  from   file's own    holes   slots  plating\r\n"
                            "T01         0.8000  rack                  3000       0\r\n"
                            "3000 holes, 0 slots, 2 lines skipped\r\n"),
            std::string::npos)
      << run.output;
  const std::string holes = holeLines(h.readFile("BOARD.SCR"));
  EXPECT_EQ(std::count(holes.begin(), holes.end(), '\n'), 3000);
  EXPECT_NE(holes.find("Hole (   9.9000    2.9000);\r\n"), std::string::npos);
}

}  // namespace
