// What the modern reading looks at before its count line, through the whole program: the
// table of the tools used, and the checks of what was read. A failed check gives one line and
// exit status 2; odd boards that are honest stay at 0 without a line.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/excellon/tool_table.h"
#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"
#include "textio/text.h"

namespace {

namespace fx = support::fixture;
using support::ProgramHarness;

using fx::crlf;

struct Reading {
  int exitStatus = -1;
  std::string console;  // between the echo of the command tail and the closing lines, LF ended
  std::string script;
};

// Runs the program on `drill` (LF lines) with the fixture rack (T01 0.8 mm, T02 1.0 mm).
Reading readDrill(std::string_view drill, std::string_view name = "board.drl",
                  std::string_view option = "f-auto") {
  ProgramHarness h;
  h.writeFile("RACK.DRL", fx::Rack);
  h.writeFile(name, crlf(drill));
  const std::string commandLine = std::string(option) + " r-rack.drl d-" + std::string(name);
  const support::ProgramRun run = h.run({.commandLine = commandLine});
  // The program echoes its command tail in capitals, so the banner to strip is built from the same
  // upper-case text. If it does not match, the console stays whole and the failing test shows it.
  std::string tail;
  for (char c : commandLine) tail += static_cast<char>(textio::upperAscii(c));
  std::string console = run.output;
  const std::string banner = fx::bannerLines(tail);
  if (console.starts_with(banner)) console.erase(0, banner.size());
  // The cut falls on the line break just before the closing lines, so the count line keeps its
  // own; without a match the whole console is kept.
  console = console.substr(0, console.find("\r\nStarten Sie EAGLE"));
  std::string lines;
  for (char c : console) {
    if (c != '\r') lines += c;
  }
  std::string scriptName(name.substr(0, name.rfind('.')));
  for (char& c : scriptName) c = static_cast<char>(textio::upperAscii(c));
  return {run.exitStatus, lines, h.readFile(scriptName + ".SCR")};
}

// The lines of a console that report a check.
std::vector<std::string> checkLines(const std::string& console) {
  // Keeps four kinds of line. Check lines and differing quantities go with exit status 2; the
  // notices of overlapping or repeated holes do not, and expectChecks relies on that difference.
  std::vector<std::string> found;
  std::size_t start = 0;
  while (start < console.size()) {
    const std::size_t end = console.find('\n', start);
    const std::string line = console.substr(start, end - start);
    if (line.starts_with("Check:") ||
        line.find("hits in the file's comment") != std::string::npos ||
        line.find(" overlap another") != std::string::npos ||
        line.find(" written twice") != std::string::npos) {
      found.push_back(line);
    }
    if (end == std::string::npos) break;
    start = end + 1;
  }
  return found;
}

constexpr std::string_view Metric = "M48\nMETRIC\n%\n";

// The rest of a board: two rows of fifteen pins at 2.54 mm, with T01.
std::string pinRows() {
  // Thirty pins 2.54 mm apart, clear of one another at 0.8 mm. They make the nibbled holes a small
  // part of the board: 6 of 36 is reported as a notice, not as a failed check.
  std::string rows = "T01\n";
  for (int r = 0; r < 2; ++r) {
    for (int i = 0; i < 15; ++i) {
      char line[40];
      std::snprintf(line, sizeof line, "X%.2fY%.2f\n", 50.0 + 2.54 * i, 50.0 + 7.62 * r);
      rows += line;
    }
  }
  return rows;
}

struct CheckCase {
  const char* board;
  std::string drill;
  std::vector<std::string> lines;  // the check lines shown; none for an honest board
  const char* option = "f-auto";
};

void expectChecks(const CheckCase& c) {
  const Reading reading = readDrill(c.drill, "board.drl", c.option);
  EXPECT_EQ(checkLines(reading.console), c.lines) << c.board << "\n" << reading.console;
  // The wanted exit status is derived from the expected lines, not from the console, so a case
  // does not have to state it. A Check line or a differing quantity asks for 2; a board with just
  // notices of overlap or repetition stays at 0.
  const bool looked = std::any_of(c.lines.begin(), c.lines.end(), [](const std::string& line) {
    return line.starts_with("Check:") || line.find("hits in the file's") != std::string::npos;
  });
  EXPECT_EQ(reading.exitStatus, looked ? 2 : 0) << c.board << "\n" << reading.console;
  for (const std::string& line : checkLines(reading.console)) {
    EXPECT_LE(line.size(), 80u) << line;
  }
  EXPECT_TRUE(reading.console.ends_with(" slots\n") || reading.console.ends_with(" slot\n"))
      << c.board << ": the checks stand before the count line\n"
      << reading.console;
}

// Rack and file differ by a factor of about 25.4 in one case, 0.8 against 0.0315, and of 10 in
// another, 0.8 against 0.08; both are asked about as a wrong unit. Where two tools fail in the
// same way, one line names the first and counts them. The last case expects two lines in a fixed
// order, overlap before size.
TEST(ReadingChecks, BoardsThatNeedALook) {
  const std::string m(Metric);
  // A header step of 2.54 mm read at a tenth is 0.254 mm, less than the 0.8 mm drill. For two
  // tools the radii are added: 0.4 + 0.5 = 0.9 mm against centres 0.6 mm apart. A diameter of 31.5
  // inches is 800.1 mm. The size reported is the longer side and not the diagonal, as 0.50 for the
  // square of half a millimetre shows.
  const CheckCase cases[] = {
      {"a 2 x 3 header read at a tenth: the rows overlap (a row alone could be a drilled slot)",
       m + "T01\nX10.0Y10.0\nX10.254Y10.0\nX10.508Y10.0\nX10.508Y10.254\nX10.254Y10.254\nX10.0Y10."
           "254\n"
           "T02\nX40.0Y30.0\nM30\n",
       {"Check: holes overlap (T01 at 10.2540 10.0000) - is the scale right?"}},
      {"holes of two tools that cut into each other",
       m + "T01\nX10.0Y10.0\nX30.0Y10.0\nT02\nX10.6Y10.0\nM30\n",
       {"Check: holes overlap (T02 at 10.6000 10.0000) - is the scale right?"}},
      {"a board half a millimetre across",
       "M48\nMETRIC\nT3C0.1\n%\nT3\nX0.0Y0.0\nX0.5Y0.0\nX0.0Y0.5\nX0.5Y0.5\nM30\n",
       {"Check: board only 0.50 mm across - is the scale right?"}},
      {"a board of two and a half metres",
       m + "T01\nX0.0Y0.0\nX2540.0Y0.0\nX0.0Y1270.0\nM30\n",
       {"Check: board 2540 mm across - is the scale right?"}},
      {"a file diameter in inches in a metric file, 25.4 from the rack's",
       "M48\nMETRIC\nT1C0.0315\n%\nT1\nX10.0Y10.0\nX20.0Y10.0\nM30\n",
       {"Check: T01 rack 0.8000 mm, file 0.0315 mm - is the unit right?"}},
      {"a file diameter a tenth of the rack's, for two tools",
       "M48\nMETRIC\nT1C0.08\nT2C0.1\n%\nT1\nX10.0Y10.0\nT2\nX20.0Y10.0\nM30\n",
       {"Check: T01 rack 0.8000 mm, file 0.0800 mm (2 tools) - is the unit right?"}},
      {"mils written as inches",
       "M48\nINCH\nT3C31.5\n%\nT3\nX1.0Y1.0\nX2.0Y1.0\nM30\n",
       {"Check: T03 is 800.1000 mm, outside 0.1..10 mm - is the unit right?"}},
      {"inches written as millimetres",
       "M48\nMETRIC\nT4C0.0315\n%\nT4\nX10.0Y10.0\nX20.0Y10.0\nM30\n",
       {"Check: T04 is 0.0315 mm, outside 0.1..10 mm - is the unit right?"}},
      {"a tool without a diameter anywhere",
       m + "T01\nX10.0Y10.0\nT7\nX20.0Y10.0\nM30\n",
       {"Check: T07 has no diameter in the rack or the file"}},
      {"a writer's comment counts hits of a tool that drilled none",
       "M48\n;Holesize 2 = 1.0 METRIC Quantity = 4\nMETRIC\n%\nT01\nX10.0Y10.0\nX20.0Y10.0\nM30\n",
       {"T02: 4 hits in the file's comment, 0 read"}},
      {"a writer's comment counts other hits than were read",
       "M48\n;Holesize 1 = 0.8 METRIC Quantity = 3\nMETRIC\n%\nT01\nX10.0Y10.0\nX20.0Y10.0\nM30\n",
       {"T01: 3 hits in the file's comment, 2 read"}},
      {"the station's own board read with four decimals of an inch: at a tenth of its size",
       "%\nT01\nX012345Y023456\nX012445Y023456\nX012545Y023456\nX012345Y023556\nT02\n"
       "X001000Y002000\nM30\n",
       {"Check: holes overlap (T01 at 1.2445 2.3456) - is the scale right?"},
       "f-inch,tz,00.0000"},
      {"a wrong scale fails more than one check",
       m + "T01\nX1.0Y1.0\nX1.254Y1.0\nX1.254Y1.254\nM30\n",
       {"Check: holes overlap (T01 at 1.2540 1.0000) - is the scale right?",
        "Check: board only 0.25 mm across - is the scale right?"}},
  };
  for (const CheckCase& c : cases) expectChecks(c);
}

TEST(ReadingChecks, OddButHonestBoardsStayAtZero) {
  const std::string m(Metric);
  // Six hits at steps of 0.1 mm count as six overlapping holes, but the one named is the second,
  // at 10.1, since it is the first to meet an earlier hole. Three T01 hits at (10, 10) are two
  // repeats of one hole, while T02 on the centre of a T01 hole is no repeat. The 0.5 mm breakaway
  // holes stand 0.75 mm apart, which leaves 0.25 mm of board between them.
  const CheckCase cases[] = {
      {"a slot nibbled from hits of one tool at a small step, beside a connector",
       m + "T02\nX10.0Y10.0\nX10.1Y10.0\nX10.2Y10.0\nX10.3Y10.0\nX10.4Y10.0\nX10.5Y10.0\n" +
           pinRows() + "M30\n",
       {"6 of 36 holes overlap another, the first T02 at 10.1000 10.0000"}},
      {"nibbled slots on a slant and going back the other way, beside a connector",
       m +
           "T01\nX10.0Y10.0\nX10.2Y10.2\nX10.4Y10.4\nX10.6Y10.6\nX20.0Y20.0\nX19.8Y20.0\nX19.6Y20."
           "0\n" +
           pinRows() + "M30\n",
       {"7 of 37 holes overlap another, the first T01 at 10.2000 10.2000"}},
      {"a single hole", m + "T01\nX10.0Y10.0\nM30\n", {}},
      {"two holes of a connector 2.54 mm apart", m + "T02\nX10.0Y10.0\nX12.54Y10.0\nM30\n", {}},
      {"three pins at 1.27 mm",
       "M48\nMETRIC\nT3C0.6\n%\nT3\nX10.0Y10.0\nX11.27Y10.0\nX12.54Y10.0\nM30\n",
       {}},
      {"the same hole drilled twice, and a larger drill on the same centre",
       m + "T01\nX10.0Y10.0\nX10.0Y10.0\nX20.0Y10.0\nX10.0Y10.0\nT02\nX20.0Y10.0\nM30\n",
       {"2 hits are the same hole written twice, the first T01 at 10.0000 10.0000"}},
      {"a panel of four boards, 300 mm across",
       m + "T01\nX10.0Y10.0\nX12.54Y10.0\nX110.0Y10.0\nX112.54Y10.0\nX10.0Y310.0\nX12.54Y310."
           "0\nX110.0Y310.0\n"
           "X112.54Y310.0\nM30\n",
       {}},
      {"mounting holes 900 mm apart",
       "M48\nMETRIC\nT3C3.2\n%\nT3\nX0.0Y0.0\nX900.0Y0.0\nX0.0Y600.0\nX900.0Y600.0\nM30\n",
       {}},
      {"a row of small breakaway holes",
       "M48\nMETRIC\nT3C0.5\n%\nT3\nX10.0Y10.0\nX10.75Y10.0\nX11.5Y10.0\n"
       "X12.25Y10.0\nT01\nX40.0Y20.0\nM30\n",
       {}},
      {"a rack and a file that agree on a tool in inches",
       "M48\nINCH\nT1C0.0315\n%\nT1\nX1.0Y1.0\nX1.1Y1.0\nM30\n",
       {}},
  };
  for (const CheckCase& c : cases) expectChecks(c);
}

// The console from the head of the table of tools on: the table, the lines after it, the count.
std::string toolLines(const std::string& console) {
  // Without a table the console comes back whole, so a failed comparison shows what was printed
  // instead.
  const std::size_t head = console.find("Tool   diameter mm");
  return head == std::string::npos ? console : console.substr(head);
}

const std::string ToolHead = "Tool   diameter mm  from   file's own    holes   slots  plating\n";

// A diameter in the rack wins over the file's, which is shown beside it when it differs: T01 stays
// at 0.8 with 0.7500 noted, T02 agrees and leaves the column empty. T03 is missing from the rack
// and takes 3.2 from the file. A TYPE comment holds for the tools defined after it, until the next
// one.
TEST(ToolTable, DiametersSourcesAndPlatingComments) {
  const Reading reading = readDrill(
      "M48\nMETRIC\n;TYPE=PLATED\nT1C0.75\nT2C1.0\n;TYPE=NON_PLATED\nT3C3.2\n%\nT1\nX10.0Y10."
      "0\nT2\n"
      "X20.0Y10.0\nX20.0Y15.0G85X25.0Y15.0\nT3\nX0.0Y0.0\nX50.0Y0.0\nM30\n");
  EXPECT_EQ(reading.exitStatus, 0);
  EXPECT_EQ(toolLines(reading.console),
            ToolHead +
                "T01         0.8000  rack       0.7500        1       0  plated\n"
                "T02         1.0000  rack                     1       1  plated\n"
                "T03         3.2000  file                     2       0  "
                "non-plated\n"
                "4 holes, 1 slot\n");
}

// An attribute given for tools outranks the one for the whole file: T1 is defined under the plated
// attribute, while T2, which the file does not define, falls back to the file's non-plated one.
TEST(ToolTable, PlatingFromAttributesAndFromTheName) {
  const Reading attributes = readDrill(
      "M48\n; #@! TF.FileFunction,NonPlated,1,2,NPTH\nMETRIC\n"
      ";#@! "
      "TA.AperFunction,Plated,PTH,ComponentDrill\nT1C0.8\n%\nT1\nX10.0Y10.0\nT2\nX20.0Y10."
      "0\nM30\n");
  EXPECT_EQ(toolLines(attributes.console),
            ToolHead +
                "T01         0.8000  rack                     1       0  "
                "plated\n"
                "T02         1.0000  rack                     1       0  "
                "non-plated\n"
                "2 holes, 0 slots\n");
  // This drill text says nothing about plating, so the file's name decides; NPTH must be read as
  // non-plated and not as the PTH inside it.
  const Reading named =
      readDrill(std::string(Metric) + "T2\nX10.0Y10.0\nX20.0Y10.0\nM30\n", "board-NPTH.drl");
  EXPECT_EQ(toolLines(named.console), ToolHead +
                                          "T02         1.0000  rack                     2       0  "
                                          "non-plated\n"
                                          "2 holes, 0 slots\n");
}

// Diameters that only a writer's comments give are the file's own: they are drilled where the
// rack has no such tool, and a quantity that differs from the hits read is said.
TEST(ToolTable, WritersCommentsAndTheirQuantities) {
  // A mil is 0.0254 mm, so 8 mils are 0.2032 mm and 47.244 mils are 1.2 mm. T01 is off from the
  // rack by a factor of about 4, and the question is about the rack instead of the unit. T03's
  // quantity agrees with its two hits and gives no line.
  const Reading reading = readDrill(
      ";HEADER:\n"
      ";T01 Holesize 1. = 8.000000 Tolerance = +0.000000/-0.000000 PLATED MILS Quantity = 12\n"
      ";T03 Holesize 3. = 47.244 Tolerance = +0.000000/-0.000000 NON_PLATED MILS Quantity = 2\n"
      "M48\nINCH\n%\nT01\nX1.0Y1.0\nX1.1Y1.0\nX1.2Y1.0\nT03\nX2.0Y1.0\nX2.5Y1.0\nM30\n");
  EXPECT_EQ(reading.exitStatus, 2);
  EXPECT_EQ(toolLines(reading.console),
            ToolHead +
                "T01         0.8000  rack       0.2032        3       0  plated\n"
                "T03         1.2000  file                     2       0  "
                "non-plated\n"
                "T01: 12 hits in the file's comment, 3 read\n"
                "Check: T01 rack 0.8 mm, file 0.2032 mm - is the rack meant for this board?\n"
                "5 holes, 0 slots\n");
  // The file is in inches, so the script gives the 1.2 mm of T03 as 1.2 / 25.4 = 0.0472.
  EXPECT_NE(reading.script.find("Change Dril  0.0472;"), std::string::npos) << reading.script;
}

TEST(ToolTable, HitsBeforeAnyToolAndATableWithinEightyColumns) {
  // The hit before the first tool change is listed as T00, and no check line is expected for it,
  // unlike T1999, which also has no diameter. Rows come in order of tool number, not of use.
  const Reading reading = readDrill(
      "M48\nMETRIC\nT2000C0.5\n%\nX10.0Y10.0\nT2000\nX20.0Y10.0\nT1999\nX30.0Y10.0\n"
      "X40.0Y10.0\nM30\n");
  // This line stands ahead of the table, so it is looked for in the whole console; toolLines would
  // cut it off.
  EXPECT_NE(reading.console.find("\nTool 1999: no diameter\n"), std::string::npos);
  EXPECT_EQ(toolLines(reading.console),
            ToolHead +
                "T00         0.0000  none                     1       0\n"
                "T1999       0.0000  none                     2       0\n"
                "T2000       0.5000  file                     1       0\n"
                "Check: T1999 has no diameter in the rack or the file\n"
                "4 holes, 0 slots\n");
}

// The table is bounded by the rack's range of tools: the hits of any further tool are summed up.
TEST(ToolTable, AtMostTheRacksRangeOfToolsIsListed) {
  std::string drill(Metric);
  // Two tools more than the table lists: T2002 and T2003 drill one hole apiece, and the slot added
  // after the loop belongs to T2003, which gives the 2 holes and 1 slot of the summed line.
  for (int n = 1; n <= 2003; ++n) {
    char lines[40];
    std::snprintf(lines, sizeof lines, "T%d\nX%d.0Y0.0\n", n, n);
    drill += lines;
  }
  drill += "T2003\nX0.0Y5.0G85X1.0Y5.0\nM30\n";
  const Reading reading = readDrill(drill);
  const std::string table = toolLines(reading.console);
  std::size_t rows = 0;
  // Counts the lines that start with T. The heading does too, but it opens the text with no line
  // break ahead of it, and the check lines start with Check, so neither is counted as a row.
  for (std::size_t at = table.find("\nT"); at != std::string::npos;
       at = table.find("\nT", at + 1)) {
    ++rows;
  }
  EXPECT_EQ(rows, 2001u);
  EXPECT_NE(table.find("\nT2001 "), std::string::npos);
  EXPECT_EQ(table.find("\nT2002 "), std::string::npos);
  EXPECT_NE(table.find("\nother tools: 2 holes, 1 slot\n"), std::string::npos);
}

TEST(ToolTable, WritersCommentsRead) {
  struct Case {
    const char* comment;
    int tool;
    std::optional<double> millimetres;
    std::optional<std::uint64_t> quantity;
    app::excellon::Plating plating;
  };
  using app::excellon::Plating;
  // The second comment has no T number, so its tool comes from the number after Holesize. In the
  // last one the tool is known but the unit is not, and the diameter is left out rather than
  // assumed.
  const Case cases[] = {
      {"T01 Holesize 1. = 8.000000 Tolerance = +0.000000/-0.000000 PLATED MILS Quantity = 12", 1,
       8 * 0.0254, 12, Plating::Plated},
      {"Holesize 1 = 0.30480 METRIC", 1, 0.3048, std::nullopt, Plating::Unknown},
      {"T12 Holesize 12. = 0.125 NON_PLATED INCH Quantity = 4", 12, 0.125 * 25.4, 4,
       Plating::NonPlated},
      {"holesize 2 = 0.5", 2, std::nullopt, std::nullopt, Plating::Unknown},  // no unit word
  };
  for (const Case& c : cases) {
    const std::optional<app::excellon::HolesizeNote> note =
        app::excellon::holesizeComment(c.comment);
    ASSERT_TRUE(note) << c.comment;
    EXPECT_EQ(note->tool, c.tool) << c.comment;
    EXPECT_EQ(note->millimetres.has_value(), c.millimetres.has_value()) << c.comment;
    if (c.millimetres) {
      EXPECT_NEAR(*note->millimetres, *c.millimetres, 1e-9) << c.comment;
    }
    EXPECT_EQ(note->quantity, c.quantity) << c.comment;
    EXPECT_EQ(note->plating, c.plating) << c.comment;
  }
  EXPECT_FALSE(app::excellon::holesizeComment("DRILL file date 2026-01-01"));
  // Without a number between Holesize and the equals sign there is no tool to give the diameter
  // to, so the comment yields no note.
  EXPECT_FALSE(app::excellon::holesizeComment("Holesize = 3"));
}

TEST(ToolTable, PlatingOfTheFileName) {
  using app::excellon::Plating;
  // The word has to stand between separators: board-PTHX and boardPTH do not count, while upper or
  // lower case makes no difference. A directory called my-PTH says nothing about the file in it.
  const std::pair<const char*, Plating> names[] = {
      {"board-PTH.drl", Plating::Plated},       {"out/board-npth.drl", Plating::NonPlated},
      {"BOARD-NPTH-1.DRL", Plating::NonPlated}, {"board-PTHX.drl", Plating::Unknown},
      {"board.drl", Plating::Unknown},          {"my-PTH/board.drl", Plating::Unknown},
      {"boardPTH.drl", Plating::Unknown},
  };
  for (const auto& [name, plating] : names) {
    EXPECT_EQ(app::excellon::platingOfName(name), plating) << name;
  }
}

}  // namespace
