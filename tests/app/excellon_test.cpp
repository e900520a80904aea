// The modern reading of Excellon files behind "F-", through the whole program: one small drill
// file per feature, the exact script body and console lines, and the exit status.
#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"
#include "textio/text.h"

namespace {

namespace fx = support::fixture;
using support::ProgramHarness;

using fx::crlf;

// Builds the whole expected script for one drill file. Only the body goes through crlf, since the
// fixed lines already carry their CR LF. The trailer's ";" follows the body directly, so a body
// has to end with "\n" or its last statement and the ";" would share a line.
std::string scriptOf(std::string_view drillName, std::string_view body) {
  return "Text 'This Script file is converted with " + std::string(fx::Banner) + "\r\n" +
         "Text 'from " + std::string(drillName) + "\r\n" + crlf(body) +
         ";\r\nSET UNDO_LOG ON;\r\nWINDOW FIT;\r\n";
}

// The grid's unit is also the unit of every number after it in the script. The rack keeps
// millimetres, so T01 of 0.8 mm appears under this grid as 0.8 / 25.4 = 0.0315 and T02 of 1.0 mm
// as 0.0394, while the console table still shows 0.8000 and 1.0000.
constexpr std::string_view InchStart = "Text 'EXCELLON format\n\nGrid inch;\n";
// Under this grid the rack's diameters appear unchanged. The grid follows the unit finally
// settled, not the first one in the file: "f-metric" over a header of "INCH,TZ" gives this start.
constexpr std::string_view MetricStart = "Text 'EXCELLON format\n\nGrid mm;\n";
// The head of the table of tools shown before the count line.
const std::string ToolHead = "Tool   diameter mm  from   file's own    holes   slots  plating\n";

// One drill file with all that the program must answer to it. The rows are filled by position, so
// a new field has to go behind the others, with a default, or the existing rows shift their
// values.
struct Row {
  const char* feature;
  // Put in front of the rack and drill names by runRow, so it also appears, in capitals, in the
  // expected echo of the command tail.
  const char* option;   // the F- word of the command line
  std::string drill;    // "\n" becomes CR LF unless `raw`
  std::string body;     // the script between its two header lines and its trailer
  // Compared whole and in order. Messages raised by header lines come before the format line and
  // those from the body after it; then follow the table of tools, the "Check:" lines and the
  // count. The "line N" values count the drill file's lines from 1, blank ones included, so adding
  // a line to a row's file moves them.
  std::string console;  // between the tail echo and the closing lines
  // In these tables 2 goes with a "Check:" line or a skipped line. Lines that are merely not
  // understood, shown without a number and left out of the count line, keep the status at 0.
  int exitStatus = 0;
  // Needed where the line ends themselves are under test, such as CR alone or byte 26 among mixed
  // line ends. Such a row has to spell out its CR LF, and also its exit status, because this field
  // comes behind it.
  bool raw = false;
};

// Runs one row through the whole program and compares exit status, console and script. Each row
// gets its own harness, so no script or drill file of an earlier row can satisfy a later one. The
// checks are EXPECT and carry the feature's name, so a failing row doesn't stop the rest of its
// table.
void runRow(const Row& row) {
  ProgramHarness h;
  // The same rack serves every row and knows only T01 and T02. A tool from T03 on therefore has to
  // take its diameter from the drill file, shown as "file" in the table, or has none.
  h.writeFile("RACK.DRL", fx::Rack);  // T01 0.8 mm, T02 1.0 mm
  h.writeFile("BOARD.DRL", row.raw ? row.drill : crlf(row.drill));
  const std::string commandLine = std::string(row.option) + " r-rack.drl d-board.drl";
  const support::ProgramRun run = h.run({.commandLine = commandLine});
  std::string tail;
  // The program echoes its command tail in capitals, so the expected banner needs the same
  // folding: "f-auto r-rack.drl d-board.drl" is echoed as "F-AUTO R-RACK.DRL D-BOARD.DRL". The
  // script's "from" line shows BOARD.DRL for the same reason.
  for (char c : commandLine) tail += static_cast<char>(textio::upperAscii(c));
  EXPECT_EQ(run.exitStatus, row.exitStatus) << row.feature << "\n" << run.output;
  // Equality over the whole output, not a search for parts of it: an extra warning, a repeated
  // message or an unexpected prompt fails the row just as a missing line does.
  EXPECT_EQ(run.output, fx::bannerLines(tail) + crlf(row.console) + fx::closingLines("BOARD.SCR"))
      << row.feature;
  // The script is checked even for rows that expect status 2, because the holes that could be read
  // are still written then.
  EXPECT_EQ(h.readFile("BOARD.SCR"), scriptOf("BOARD.DRL", row.body)) << row.feature;
}

// Gives a row's body its inch start, so the row spells out only what follows the grid line,
// beginning with the first tool change. The numbers passed in must be in inches, diameters
// included.
std::string inch(std::string_view rest) {
  return std::string(InchStart) + std::string(rest);
}
// The millimetre counterpart of inch(); it has to be chosen by the unit the reading settles on,
// which the option may have changed.
std::string metric(std::string_view rest) {
  return std::string(MetricStart) + std::string(rest);
}

// With LZ the digits count from the left: in 2.4 "0125" is 01.25 and "00005" is 00.005. With TZ
// they count from the right: "12500" is 1.2500 and "5" is 0.0005. The same digits thus give quite
// different places, which is why the console names the source of units, zeros and digits one by
// one.
TEST(ModernReading, UnitsZeroFormsAndDigits) {
  // The metric rows work alike: in 3.3 LZ "012345" is 12.345, and in 4.2 LZ a lone "1" fills the
  // first of four integer places and gives 1000. A comment that says leading zeros are suppressed
  // means TZ, and one that suppresses trailing zeros means LZ. A number with a decimal point
  // ignores the zero form. After M71, X25.4Y12.7 lands at 1.0 and 0.5 on the inch grid, which
  // itself doesn't change.
  const Row rows[] = {
      {"inch 2.4, leading zeros kept: digits from the left", "f-auto",
       "M48\nINCH,LZ\n%\nT01\nX0125Y01\nX-0125Y00005\nM30\n",
       inch("Change Dril  0.0315;\nHole (   1.2500    1.0000);\nHole (  -1.2500    0.0050);\n"),
       "EXCELLON INCH LZ 2.4 Format\nunits: line 2, zeros: line 2, digits: default\n" + ToolHead +
           "T01         0.8000  rack                     2       0\nCheck: digits not in the file "
           "nor clear from the board - use F-\n2 holes, 0 "
           "slots\n",
       2},
      {"inch 2.4, trailing zeros kept: digits from the right", "f-auto",
       "M48\nINCH,TZ\n%\nT02\nX12500Y-5000\nX5Y100000\nM30\n",
       inch("Change Dril  0.0394;\nHole (   1.2500   -0.5000);\nHole (   0.0005   10.0000);\n"),
       "EXCELLON INCH TZ 2.4 Format\nunits: line 2, zeros: line 2, digits: default\n" + ToolHead +
           "T02         1.0000  rack                     2       0\nCheck: digits not in the file "
           "nor clear from the board - use F-\n2 holes, 0 "
           "slots\n",
       2},
      {"inch 2.3 TZ named by the option over a silent file", "f-inch,tz,00.000",
       "M48\nINCH\n%\nT01\nX1250Y-500\nM30\n",
       inch("Change Dril  0.0315;\nHole (   1.2500   -0.5000);\n"),
       "EXCELLON INCH TZ 2.3 Format\nunits: F-, zeros: F-, digits: F-\n" + ToolHead +
           "T01         0.8000  rack                     1       0\n1 hole, 0 slots\n"},
      {"inch 2.3 LZ from ;FILE_FORMAT=", "f-auto",
       ";FILE_FORMAT=2:3\nM48\nINCH,LZ\n%\nT01\nX01250Y0005\nM30\n",
       inch("Change Dril  0.0315;\nHole (   1.2500    0.0500);\n"),
       "EXCELLON INCH LZ 2.3 Format\nunits: line 3, zeros: line 3, digits: line 1\n" + ToolHead +
           "T01         0.8000  rack                     1       0\n1 hole, 0 "
           "slots\n"},
      {"metric 3.3 LZ by default", "f-auto", "M48\nMETRIC,LZ\nT1C0.8\n%\nT01\nX012345Y0015\nM30\n",
       metric("Change Dril  0.8000;\nHole (  12.3450    1.5000);\n"),
       "EXCELLON METRIC LZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n" + ToolHead +
           "T01         0.8000  rack                     1       0\n1 hole, 0 "
           "slots\n"},
      {"metric 4.2 TZ from the digit pattern", "f-auto",
       "M48\nMETRIC,TZ,0000.00\n%\nT02\nX123456Y50\nM30\n",
       // The masks print the binary32 nearest to 1234.56, 1234.56005859375.
       metric("Change Dril  1.0000;\nHole (1234.5601    0.5000);\n"),
       "EXCELLON METRIC TZ 4.2 Format\nunits: line 2, zeros: line 2, digits: line 2\n" + ToolHead +
           "T02         1.0000  rack                     1       0\n1 hole, 0 "
           "slots\n"},
      {"the parts of a units line in another order", "f-auto",
       "M48\nMETRIC,0000.00,LZ\n%\nT01\nX0125Y1\nM30\n",
       metric("Change Dril  0.8000;\nHole ( 125.0000 1000.0000);\n"),
       "EXCELLON METRIC LZ 4.2 Format\nunits: line 2, zeros: line 2, digits: line 2\n" + ToolHead +
           "T01         0.8000  rack                     1       0\n1 hole, 0 "
           "slots\n"},
      {"metric 4.4 LZ named by the option", "f-metric,lz,0000.0000",
       "M48\nMETRIC\n%\nT01\nX00123456Y-0001\nM30\n",
       metric("Change Dril  0.8000;\nHole (  12.3456   -1.0000);\n"),
       "EXCELLON METRIC LZ 4.4 Format\nunits: F-, zeros: F-, digits: F-\n" + ToolHead +
           "T01         0.8000  rack                     1       0\n1 hole, 0 slots\n"},
      {"the option's units override the file's", "f-metric",
       "M48\nINCH,TZ\n%\nT01\nX12700Y-3175\nM30\n",
       metric("Change Dril  0.8000;\nHole (  12.7000   -3.1750);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: F-, zeros: line 2, digits: default\n" + ToolHead +
           "T01         0.8000  rack                     1       0\n1 hole, 0 "
           "slots\n"},
      {"decimal points are taken as written", "f-auto",
       ";FORMAT={-:-/ absolute / metric / decimal}\nM48\nMETRIC\nT3C0.6\n%\nT3\nX12.7Y-3.175\n"
       "X.5Y100.\nM30\n",
       metric("Change Dril  0.6000;\nHole (  12.7000   -3.1750);\nHole (   0.5000  100.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 3, zeros: default, digits: default\n" +
           ToolHead +
           "T03         0.6000  file                     2       0\n2 holes, 0 "
           "slots\n"},
      {"; Format  : comment", "f-auto",
       "; Format  : 2.5 / Absolute / Inch / Leading zeros suppressed\nM48\n%\nT01\nX125000Y50\n"
       "M30\n",
       inch("Change Dril  0.0315;\nHole (   1.2500    0.0005);\n"),
       "EXCELLON INCH TZ 2.5 Format\nunits: line 1, zeros: line 1, digits: line 1\n" + ToolHead +
           "T01         0.8000  rack                     1       0\n1 hole, 0 "
           "slots\n"},
      {";FORMAT={} with its zero form", "f-auto",
       ";FORMAT={3:3/ absolute / metric / suppress trailing zeros}\nM48\n%\nT01\nX0125Y1\nM30\n",
       metric("Change Dril  0.8000;\nHole (  12.5000  100.0000);\n"),
       "EXCELLON METRIC LZ 3.3 Format\nunits: line 1, zeros: line 1, digits: line 1\n" + ToolHead +
           "T01         0.8000  rack                     1       0\n1 hole, 0 "
           "slots\n"},
      {"M71 and M72 in the body convert to the grid's unit", "f-auto",
       "M48\nINCH,TZ\n%\nT01\nX10000Y10000\nM71\nX25.4Y12.7\nM72\nX5000Y5000\nM30\n",
       inch("Change Dril  0.0315;\nHole (   1.0000    1.0000);\nHole (   1.0000    0.5000);\n"
            "Hole (   0.5000    0.5000);\n"),
       "EXCELLON INCH TZ 2.4 Format\nunits: line 2, zeros: line 2, digits: default\n" + ToolHead +
           "T01         0.8000  rack                     3       0\nCheck: digits not in the file "
           "nor clear from the board - use F-\n3 holes, 0 "
           "slots\n",
       2},
  };
  // The digits check appears in these tables where the digits are only the default and two or more
  // holes have coordinates without a decimal point. Rows with a single hole, or with the digits
  // named by the file or the option, pass without it, so adding a second hole to a row can change
  // both its console and its status.
  for (const Row& row : rows) runRow(row);
}

// The header may end at "%" or M95, may follow a "%" of its own, or may be absent. Without one the
// reading falls back to inch 2.4, and "zeros: digits" says that the zero form came from the
// coordinates' own digits.
TEST(ModernReading, HeaderForms) {
  // A file's diameter is in the file's unit but the table is in millimetres: T3C0.0472 in an inch
  // file shows as 0.0472 x 25.4 = 1.1989. In the last row FOO stands both in the header and in the
  // body and is shown once, ahead of the format line; FMAT,2 in the body is accepted silently.
  // Behind M30 nothing is read, so the FOO there leaves no message.
  const Row rows[] = {
      {"M95 ends the header; a tool the file defines in inches", "f-auto",
       "M48\nINCH,TZ\nT3C0.0472\nM95\nT3\nX10000Y10000\nM30\n",
       inch("Change Dril  0.0472;\nHole (   1.0000    1.0000);\n"),
       "EXCELLON INCH TZ 2.4 Format\nunits: line 2, zeros: line 2, digits: default\n" + ToolHead +
           "T03         1.1989  file                     1       0\n1 hole, 0 "
           "slots\n"},
      {"% before and after M48", "f-auto", "%\nM48\nINCH,TZ\n%\nT01\nX10000Y20000\nM30\n",
       inch("Change Dril  0.0315;\nHole (   1.0000    2.0000);\n"),
       "EXCELLON INCH TZ 2.4 Format\nunits: line 3, zeros: line 3, digits: default\n" + ToolHead +
           "T01         0.8000  rack                     1       0\n1 hole, 0 "
           "slots\n"},
      {"no header at all: inch 2.4 and no M30", "f-auto", "T01\nX10000Y5000\n",
       inch("Change Dril  0.0315;\nHole (   1.0000    0.5000);\n"),
       "EXCELLON INCH TZ 2.4 Format\nunits: default, zeros: digits, digits: default\n" + ToolHead +
           "T01         0.8000  rack                     1       0\n1 hole, 0 "
           "slots\n"},
      {"blank lines and blanks between words", "f-auto",
       "M48\n\n  INCH , TZ \n\t\n%\n T01\nX 10000 Y 20000\n\n\nM30\n",
       inch("Change Dril  0.0315;\nHole (   1.0000    2.0000);\n"),
       "EXCELLON INCH TZ 2.4 Format\nunits: line 3, zeros: line 3, digits: default\n" + ToolHead +
           "T01         0.8000  rack                     1       0\n1 hole, 0 "
           "slots\n"},
      {"a byte order mark before M48", "f-auto",
       "\xEF\xBB\xBFM48\nMETRIC,TZ\nT1C0.75\n%\nT1\nX1000Y1000\n",
       metric("Change Dril  0.8000;\nHole (   1.0000    1.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n" + ToolHead +
           "T01         0.8000  rack       0.7500        1       0\n1 hole, 0 "
           "slots\n"},
      {"lines ended by CR alone", "f-auto", "M48\rMETRIC,TZ\r%\rT01\rX1000Y1000\rM30\r",
       metric("Change Dril  0.8000;\nHole (   1.0000    1.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n" + ToolHead +
           "T01         0.8000  rack                     1       0\n1 hole, 0 "
           "slots\n",
       0, true},
      {"M30 ends the reading", "f-auto",
       "M48\nMETRIC,TZ\n%\nT01\nX1000Y1000\nM30\nX2000Y2000\nFOO\n",
       metric("Change Dril  0.8000;\nHole (   1.0000    1.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n" + ToolHead +
           "T01         0.8000  rack                     1       0\n1 hole, 0 "
           "slots\n"},
      {"lines not understood are shown once each", "f-auto",
       "M48\nMETRIC,TZ\nFOO\n%\nT01\nX1000Y1000\nFOO\nBAR\nFMAT,2\nM30\n",
       metric("Change Dril  0.8000;\nHole (   1.0000    1.0000);\n"),
       ">FOO<?\nEXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: "
       "default\n>BAR<?\n" +
           ToolHead + "T01         0.8000  rack                     1       0\n1 hole, 0 slots\n"},
  };
  for (const Row& row : rows) runRow(row);
}

// Headers as common writers lay them out, each cut down to a few lines.
TEST(ModernReading, WholeHeadersOfCommonForms) {
  const Row rows[] = {
      {"decimal millimetres with a routed slot", "f-auto",
       "M48\n; DRILL file date 2026-01-01\n; FORMAT={-:-/ absolute / metric / decimal}\nFMAT,2\n"
       "METRIC\nT1C0.800\nT2C1.000\n%\nG90\nG05\nT1\nX124.46Y-76.2\nT2\nG00X146.05Y-91.44\n"
       "M15\nG01X146.05Y-93.98\nM16\nG05\nT0\nM30\n",
       metric("Change Dril  0.8000;\nHole ( 124.4600  -76.2000);\nChange Dril  1.0000;\n"
              "Layer 46;\nSET WIRE_BEND 2;\n"
              "Wire  1.0000 ( 146.0500  -91.4400) ( 146.0500  -93.9800);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 5, zeros: default, digits: default\n" +
           ToolHead +
           "T01         0.8000  rack                     1       0\nT02         1.0000  rack       "
           "              0       1\n1 hole, 1 "
           "slot\n"},
      {"inch 2:5 with leading zeros and tool feeds", "f-auto",
       "M48\n;Layer_Color=9474304\n;FILE_FORMAT=2:5\nINCH,LZ\n;TYPE=PLATED\nT1F00S00C0.02800\n"
       "T3F00S00C0.04000\n%\nT01\nX011250Y02675\nT03\nX-00125Y0\nM30\n",
       inch("Change Dril  0.0315;\nHole (   1.1250    2.6750);\nChange Dril  0.0400;\n"
            "Hole (  -0.1250    0.0000);\n"),
       "EXCELLON INCH LZ 2.5 Format\nunits: line 4, zeros: line 4, digits: line 3\n" + ToolHead +
           "T01         0.8000  rack       0.7112        1       0  plated\nT03         1.0160  "
           "file                     1       0  plated\n2 holes, 0 "
           "slots\n"},
      {"metric 3.3 trailing zeros, M71 after the header, a comment behind words", "f-auto",
       "M48\n;GenerationSoftware,Example,1.0*%\nFMAT,2\nICI,OFF\nMETRIC,TZ,000.000 ; units\n"
       "T1C0.800\n%\nG90\nM71\nT1 ; first tool\nX7620Y2540;hit\nX7620Y-2540G85X17620Y-2540\nM30\n",
       metric("Change Dril  0.8000;\nHole (   7.6200    2.5400);\nLayer 46;\nSET WIRE_BEND 2;\n"
              "Wire  0.8000 (   7.6200   -2.5400) (  17.6200   -2.5400);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 9, zeros: line 5, digits: line 5\n" + ToolHead +
           "T01         0.8000  rack                     1       1\n1 hole, 1 "
           "slot\n"},
  };
  for (const Row& row : rows) runRow(row);
}

// These rows follow the state carried from line to line: the last place, absolute or incremental
// mode, the offset, the last hit and the chosen tool. An axis that isn't given keeps its last
// value, so "Y4000" after "X3000" drills at 3.0, 4.0.
TEST(ModernReading, CoordinatesAndTools) {
  const std::string head = "M48\nMETRIC,TZ\n%\n";
  // After G91, X500 from 1.0 gives 1.5 and Y-250 gives 0.75, until G90 makes values absolute
  // again. R3X1000Y-500 adds three holes to the one at 1.0, 1.0, the last at 4.0, -0.5. The
  // overlap check compares hole distance with diameter: 0.25 mm apart with a 0.8 mm drill is
  // reported. The rows with a "board only" check have three or more holes; two holes 1 mm apart
  // don't draw it. Choosing T5 twice writes two tool changes but one message and one table line.
  const Row rows[] = {
      {"X alone and Y alone keep the other value", "f-auto",
       head + "T01\nX1000Y2000\nX3000\nY4000\nM30\n",
       metric("Change Dril  0.8000;\nHole (   1.0000    2.0000);\nHole (   3.0000    2.0000);\n"
              "Hole (   3.0000    4.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n" + ToolHead +
           "T01         0.8000  rack                     3       0\nCheck: digits not in the file "
           "nor clear from the board - use F-\nCheck: board only 2.00 mm "
           "across - is the scale right?\n3 holes, 0 "
           "slots\n",
       2},
      {"G91 incremental, G90 absolute again", "f-auto",
       head + "T01\nX1000Y1000\nG91\nX500\nY-250\nG90\nX0Y0\nM30\n",
       metric("Change Dril  0.8000;\nHole (   1.0000    1.0000);\nHole (   1.5000    1.0000);\n"
              "Hole (   1.5000    0.7500);\nHole (   0.0000    0.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n" + ToolHead +
           "T01         0.8000  rack                     4       0\nCheck: digits not in the file "
           "nor clear from the board - use F-\nCheck: holes overlap (T01 at "
           "1.5000 1.0000) - is the scale right?\nCheck: board only 1.50 mm across - is the scale "
           "right?\n4 holes, 0 "
           "slots\n",
       2},
      {"ICI,ON and ICI,OFF", "f-auto",
       "M48\nMETRIC,TZ\nICI,ON\n%\nT01\nX1000Y1000\nX1000Y1000\nICI,OFF\nX500Y500\nM30\n",
       metric("Change Dril  0.8000;\nHole (   1.0000    1.0000);\nHole (   2.0000    2.0000);\n"
              "Hole (   0.5000    0.5000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n" + ToolHead +
           "T01         0.8000  rack                     3       0\nCheck: digits not in the file "
           "nor clear from the board - use F-\nCheck: holes overlap (T01 at "
           "0.5000 0.5000) - is the scale right?\nCheck: board only 1.50 mm across - is the scale "
           "right?\n3 holes, 0 "
           "slots\n",
       2},
      {"G93 sets an offset added to what follows", "f-auto",
       head + "G93X10000Y20000\nT01\nX1000Y1000\nM30\n",
       metric("Change Dril  0.8000;\nHole (  11.0000   21.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n" + ToolHead +
           "T01         0.8000  rack                     1       0\n1 hole, 0 "
           "slots\n"},
      {"R repeats the last hit, moved by the step", "f-auto",
       head + "T01\nX1000Y1000\nR3X1000Y-500\nX0Y0\nM30\n",
       metric("Change Dril  0.8000;\nHole (   1.0000    1.0000);\nHole (   2.0000    0.5000);\n"
              "Hole (   3.0000    0.0000);\nHole (   4.0000   -0.5000);\n"
              "Hole (   0.0000    0.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n" + ToolHead +
           "T01         0.8000  rack                     5       0\nCheck: digits not in the file "
           "nor clear from the board - use F-\n5 holes, 0 "
           "slots\n",
       2},
      {"tools defined in the body", "f-metric,tz", "T3C0.5\nX1000Y1000\nT4C1.25\nX2000Y2000\nM30\n",
       metric("Change Dril  0.5000;\nHole (   1.0000    1.0000);\nChange Dril  1.2500;\n"
              "Hole (   2.0000    2.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: F-, zeros: F-, digits: default\n" + ToolHead +
           "T03         0.5000  file                     1       0\nT04         1.2500  file       "
           "              1       0\nCheck: digits not in the file nor clear from the board - use "
           "F-\n2 holes, 0 slots\n",
       2},
      {"the rack's diameter wins over the file's", "f-auto",
       "M48\nMETRIC,TZ\nT1C0.75\n%\nT1\nX1000Y1000\nM30\n",
       metric("Change Dril  0.8000;\nHole (   1.0000    1.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n" + ToolHead +
           "T01         0.8000  rack       0.7500        1       0\n1 hole, 0 "
           "slots\n"},
      {"a tool neither the rack nor the file knows", "f-auto",
       head + "T5\nX1000Y1000\nT5\nX2000Y2000\nM30\n",
       metric("Change Dril  0.0000;\nHole (   1.0000    1.0000);\nChange Dril  0.0000;\n"
              "Hole (   2.0000    2.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\nTool 5: no "
       "diameter\n" +
           ToolHead +
           "T05         0.0000  none                     2       0\nCheck: digits not in the file "
           "nor clear from the board - use F-\nCheck: T05 has no diameter in "
           "the rack or the file\n2 holes, 0 slots\n",
       2},
  };
  for (const Row& row : rows) runRow(row);
}

// A slot becomes a wire as wide as its tool and counts as a slot, not as a hole. The layer and
// wire bend lines come once, before the first wire, and a path with several G01 steps gives one
// wire for each, starting where the last one ended.
TEST(ModernReading, SlotsRoutesAndSkippedLines) {
  const std::string head = "M48\nMETRIC,TZ\n%\n";
  // In the arc row the chord from 1.0, 1.0 to 2.0, 2.0 is 1.414 mm, so half of it, 0.707, is more
  // than the radius of 0.5 and no such arc exists. The line is skipped whole and no layer line is
  // written either. In the row after it, a good line between two bad ones is still drilled.
  const Row rows[] = {
      {"G85 slot: a wire of the tool's width on the milling layer", "f-auto",
       head + "T02\nX1000Y1000G85X3000Y1000\nM30\n",
       metric("Change Dril  1.0000;\nLayer 46;\nSET WIRE_BEND 2;\n"
              "Wire  1.0000 (   1.0000    1.0000) (   3.0000    1.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n" + ToolHead +
           "T02         1.0000  rack                     0       1\n0 holes, 1 "
           "slot\n"},
      {"routed G00 M15 G01 M16 path, then G05 drills again", "f-auto",
       head + "T01\nG00X1000Y1000\nM15\nG01X2000Y1000\nX2000Y2000\nM16\nG05\nX5000Y5000\nM30\n",
       metric("Change Dril  0.8000;\nLayer 46;\nSET WIRE_BEND 2;\n"
              "Wire  0.8000 (   1.0000    1.0000) (   2.0000    1.0000);\n"
              "Wire  0.8000 (   2.0000    1.0000) (   2.0000    2.0000);\n"
              "Hole (   5.0000    5.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n" + ToolHead +
           "T01         0.8000  rack                     1       2\n1 hole, 2 "
           "slots\n"},
      {"an arc whose radius falls short of half its chord is skipped with its line number",
       "f-auto", head + "T01\nG00X1000Y1000\nM15\nG02X2000Y2000A500\nM16\nG05\nX3000Y3000\nM30\n",
       metric("Change Dril  0.8000;\nHole (   3.0000    3.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n>line 7: "
       "G02X2000Y2000A500<?\n"
       "" + ToolHead +
           "T01         0.8000  rack                     1       0\n1 hole, 0 slots, 1 line "
           "skipped\n",
       2},
      {"an unreadable coordinate is a skipped line", "f-auto",
       head + "T01\nX1.2.3Y4\nX1000Y1000\nX12Q4\nM30\n",
       metric("Change Dril  0.8000;\nHole (   1.0000    1.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n>line 5: "
       "X1.2.3Y4<?\n>line 7: X12Q4<?\n"
       "" + ToolHead +
           "T01         0.8000  rack                     1       0\n1 hole, 0 slots, 2 lines "
           "skipped\n",
       2},
  };
  for (const Row& row : rows) runRow(row);
}

// What the script's fields cannot show, a tool word that cannot be read and byte 26: lines
// skipped or not understood, never a broken line or a hole under the wrong tool.
TEST(ModernReading, EdgesOfValuesToolsAndTheFile) {
  // For rows whose line ends are expanded by runRow; T01 isn't part of it, so a row can set an
  // offset or choose another tool first.
  const std::string head = "M48\nMETRIC,TZ\n%\n";
  const std::string rawHead = "M48\r\nMETRIC,TZ\r\n%\r\nT01\r\n";
  // A coordinate has nine characters with four decimals, so 9999.9990 and -999.9990 fit while
  // 10000.0000 and -1000.0000 don't; the offset counts too, as 9000 + 1000 is refused. R3X5000
  // from 9990 would reach 10000 at its second hole, so none of the three is drilled. Diameters
  // have seven characters, too few for 150.0000. Byte 26 inside a line splits it, X1000 drilling
  // at 1.0, 0.0 and Y1000 at 1.0, 1.0, but doesn't advance the line number.
  const Row rows[] = {
      {"a coordinate beyond the hole line's field is a skipped line", "f-auto",
       head + "T01\nX10000000Y1000\nX-1000000Y0\nX-999999Y9999999\nM30\n",
       metric("Change Dril  0.8000;\nHole (-999.9990 9999.9990);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n>line 5: "
       "X10000000Y1000<?\n>line 6: X-1000000Y0<?\n" +
           ToolHead +
           "T01         0.8000  rack                     1       0\n"
           "1 hole, 0 slots, 2 lines skipped\n",
       2},
      {"an offset that carries a hole beyond the field", "f-auto",
       head + "G93X9000000Y0\nT01\nX1000000Y0\nX1Y0\nM30\n",
       metric("Change Dril  0.8000;\nHole (9000.0010    0.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n>line 6: "
       "X1000000Y0<?\n" +
           ToolHead +
           "T01         0.8000  rack                     1       0\n"
           "1 hole, 0 slots, 1 line skipped\n",
       2},
      // With the digits named: read at 3.4 the repeat's hits would be a board of a metre.
      {"a repeat that would leave the field drills none of its holes", "f-metric,tz,000.000",
       head + "T01\nX9990000Y0\nR3X5000\nX1000Y1000\nM30\n",
       metric("Change Dril  0.8000;\nHole (9990.0000    0.0000);\nHole (   1.0000    1.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: F-, zeros: F-, digits: F-\n>line 6: "
       "R3X5000<?\n" +
           ToolHead +
           "T01         0.8000  rack                     2       0\n"
           "Check: board 9989 mm "
           "across - is the scale right?\n2 holes, 0 slots, 1 line skipped\n",
       2},
      {"a slot beyond the field", "f-auto", head + "T02\nX1000Y1000G85X99999999Y1000\nM30\n",
       metric("Change Dril  1.0000;\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n>line 5: "
       "X1000Y1000G85X99999999Y1000<?\n" +
           ToolHead +
           "T02         1.0000  rack                     0       0\n"
           "0 holes, 0 slots, 1 line skipped\n",
       2},
      {"a diameter too large for its field: the selection and its holes are skipped", "f-auto",
       "M48\nMETRIC,TZ\nT3C150.0\n%\nT3\nX1000Y1000\nT01\nX2000Y2000\nM30\n",
       metric("Change Dril  0.8000;\nHole (   2.0000    2.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n>line 5: "
       "T3<?\n>line 6: X1000Y1000<?\n" +
           ToolHead +
           "T01         0.8000  rack                     1       0\n"
           "1 hole, 0 slots, 2 lines skipped\n",
       2},
      {"after a tool word that cannot be read, no hole until the next good one", "f-auto",
       head + "T01\nX1000Y1000\nT32768\nX2000Y2000\nR2X100\nT02\nX3000Y3000\nM30\n",
       metric("Change Dril  0.8000;\nHole (   1.0000    1.0000);\nChange Dril  1.0000;\n"
              "Hole (   3.0000    3.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n>line 6: "
       "T32768<?\n>line 7: X2000Y2000<?\n"
       ">line 8: R2X100<?\n" +
           ToolHead +
           "T01         0.8000  rack                     1       0\n"
           "T02         1.0000  rack                     1       0\n"
           "Check: digits not in the file nor clear from the board - use F-\n2 holes, 0 slots, 3 "
           "lines skipped\n",
       2},
      {"byte 26 ends the file where only line ends and bytes 26 follow", "f-auto",
       rawHead + "X1000Y1000\r\n\x1a\r\n\r\x1a\x1a\n",
       metric("Change Dril  0.8000;\nHole (   1.0000    1.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n" + ToolHead +
           "T01         0.8000  rack                     1       0\n"
           "1 hole, 0 slots\n",
       0, true},
      {"byte 26 right behind the last line", "f-auto", rawHead + "X1000Y1000\x1a",
       metric("Change Dril  0.8000;\nHole (   1.0000    1.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n" + ToolHead +
           "T01         0.8000  rack                     1       0\n"
           "1 hole, 0 slots\n",
       0, true},
      {"elsewhere byte 26 is a line not understood and the rest is read", "f-auto",
       rawHead + "X1000Y1000\r\n\x1a\r\nX2000Y2000\r\nG02X1Y1\r\nM30\r\n",
       metric("Change Dril  0.8000;\nHole (   1.0000    1.0000);\nHole (   2.0000    2.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: "
       "default\n>\x1a<?\n>line 8: G02X1Y1<?\n" +
           ToolHead +
           "T01         0.8000  rack                     2       0\n"
           "Check: digits not in the file nor clear from the board - use F-\n2 holes, 0 slots, 1 "
           "line skipped\n",
       2, true},
      {"byte 26 inside a line: the lines keep the numbers an editor shows", "f-auto",
       rawHead + "X1000\x1aY1000\r\n\r\nG02X1Y1\r\nM30\r\n",
       metric("Change Dril  0.8000;\nHole (   1.0000    0.0000);\nHole (   1.0000    1.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: "
       "default\n>\x1a<?\n>line 7: G02X1Y1<?\n" +
           ToolHead +
           "T01         0.8000  rack                     2       0\n"
           "Check: digits not in the file nor clear from the board - use F-\n2 holes, 0 slots, 1 "
           "line skipped\n",
       2, true},
      {"lines longer than the reader keeps: skipped, a comment not understood", "f-auto",
       head + "T01\nX1000Y1000\nX" + std::string(1100, '1') + "Y1\nM" + std::string(1100, '0') +
           "\n;" + std::string(1100, 'C') + "\nM30\n",
       metric("Change Dril  0.8000;\nHole (   1.0000    1.0000);\n"),
       "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n"
       "Lines longer than 1024 bytes are not read\n>line 6: X" +
           std::string(199, '1') + "<?\n>line 7: M" + std::string(199, '0') + "<?\n>;" +
           std::string(199, 'C') + "<?\n" + ToolHead +
           "T01         0.8000  rack                     1       0\n"
           "1 hole, 0 slots, 2 lines skipped\n",
       2},
      {"a station header behind more blank lines than the reader keeps", "f-auto",
       std::string(70000, '\n') + "%%1000\nT01\nX2540Y2540\n",
       inch("Change Dril  0.0315;\nHole (   0.2540    0.2540);\n"),
       "Station header after 65536 bytes: not read\n>line 70001: %%1000<?\n"
       "EXCELLON INCH TZ 2.4 Format\nunits: default, zeros: default, digits: default\n" +
           ToolHead +
           "T01         0.8000  rack                     1       0\n"
           "1 hole, 0 slots, 1 line skipped\n",
       2},
  };
  // The overlong lines in these rows are shown by their first 200 characters, a letter and 199
  // more. The one with coordinates and the M word count as skipped; the comment is only not
  // understood and has no number. In the last row the 70000 blank lines push %%1000 past the 65536
  // bytes searched for a station header, so it is skipped and 2540 is read in the default inch 2.4
  // as 0.2540.
  for (const Row& row : rows) runRow(row);
}

// Lines not understood are shown once each up to a bound; then one line says that no more are.
TEST(ModernReading, LinesNotUnderstoodShownUpToABound) {
  // One good hole comes before the unknown lines, so the format line is already out when the first
  // of them is shown; that is why the expected text places them after it.
  std::string drill = "M48\nMETRIC,TZ\n%\nT01\nX1000Y1000\n";
  std::string shown;
  // The 1200 lines hold 1100 different texts: from 1100 on, the remainder gives FOO0 to FOO99
  // again. These repeats must not be shown a second time, nor bring a second notice that the bound
  // is reached.
  for (int i = 0; i < 1200; ++i) {
    drill += "FOO" + std::to_string(i % 1100) + "\n";
    // Only the first 1000 different lines are expected. Below 1000 the remainder equals i, so the
    // text matches the line just added; FOO1000 to FOO1099 are new but lie beyond the bound and
    // lead to the single closing notice.
    if (i < 1000) shown += ">FOO" + std::to_string(i) + "<?\n";
  }
  drill += "M30\n";
  // The status stays at its default of 0: even 1200 lines not understood neither count as skipped
  // nor ask for a check, and the hole before them is kept.
  runRow({"1100 different lines, 1200 in all", "f-auto", drill,
          metric("Change Dril  0.8000;\nHole (   1.0000    1.0000);\n"),
          "EXCELLON METRIC TZ 3.3 Format\nunits: line 2, zeros: line 2, digits: default\n" + shown +
              "Further lines not understood are not shown\n" + ToolHead +
              "T01         0.8000  rack                     1       0\n"
              "1 hole, 0 slots\n"});
}

}  // namespace
