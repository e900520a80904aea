/*
 * Feeds drill text from memory through the station's translation and compares the bytes it leaves
 * in the script and on the console. Translation bundles what one run needs: the drill bytes go in
 * through run() or failure(), the script gathers in a memory sink, and consoleText() returns what
 * was printed. Most tests are tables whose rows each get a Translation of their own, because the
 * scale factors and the tool in use carry on from line to line within a file. Tests of trace mode
 * and of an interruption prepare the run state or the scripted keys first, since the translation
 * consults them while it runs.
 */
#include "app/drill.h"

#include <gtest/gtest.h>

#include <string>
#include <string_view>
#include <vector>

#include "tests/support/memory_sink.h"
#include "tests/support/readings.h"
#include "tests/support/scripted_keys.h"
#include "textio/error.h"
#include "textio/trap.h"

namespace {

using support::crlfLines;

// One translation: the drill bytes from memory, the script into a memory sink, the console as
// a byte stream.
struct Translation {
  // The order of these members matters: the console is built on consoleBytes and the printer on
  // the console, and members are initialised in the order they are declared. Moving consoleBytes
  // below the console would hand over a stream that does not exist yet.
  support::MemoryStream consoleBytes;
  textio::Console console{support::streamConsole(consoleBytes)};
  textio::Printer printer{console};
  support::MemorySink script;
  support::ScriptedKeys keys;
  app::RunState runState;
  app::ToolTable tools{};

  // Diameters are in millimetres. A script with a millimetre grid shows them unchanged, while
  // after "%" they are divided by 25.4: 0.8 gives 0.0315 and 1.0 gives 0.0394. The expected
  // "Change Dril" texts below rest on these two values.
  Translation() {
    tools[1] = 0.8f;
    tools[2] = 1.0f;
  }

  // The source and the reader live for one call, but the script, console, keys and run state
  // belong to the struct. A second call on the same object would therefore append to the output of
  // the first.
  void run(std::string_view drillBytes) {
    textio::MemorySource file(drillBytes);
    textio::InputSource drill(file);
    support::translateStation(drill, script, console, printer, keys, runState, tools);
  }
  // The error number the translation failed with, or 0.
  int failure(std::string_view drillBytes) {
    try {
      // The script sink lies outside this call, so what was written before the failure can still
      // be compared afterwards. Only RuntimeError is turned into a number; the test of an
      // interruption calls run() itself to catch its EndSignal.
      run(drillBytes);
    } catch (const textio::RuntimeError& error) {
      return error.code();
    }
    return 0;
  }
  std::string consoleText() {
    // Text the console still holds back reaches consoleBytes only with the flush; without it a
    // comparison could miss the end of the output.
    console.flush();
    return consoleBytes.bytes();
  }
};

// What a "%" line adds to the script. The empty text in the middle is a blank line that belongs to
// the expected bytes.
const std::string excellonHeader = crlfLines({"Text 'EXCELLON format", "", "Grid inch;"});
const std::string excellonConsole = crlfLines({"EXCELLON Format"});

TEST(TranslateDrill, TypicalExcellonFileLineByLine) {
  struct Line {
    std::string_view drill;
    std::string script;
    std::string console;
  };
  // Each row holds what its line adds to both outputs, given all rows before it. T01C0.0315 still
  // shows 0.0000 because it stands before the "%" that sets the factors; the same tool after it
  // shows 0.8 / 25.4 = 0.0315. In "INCH,TZ" the first letter is taken to choose the command, the
  // text up to the comma is echoed as not understood, and "TZ" is then read as a tool line.
  const std::vector<Line> lines = {
      {"M48", "", ""},
      // The "T" after the comma selects tool 0 while the factor is still 0.
      {"INCH,TZ", crlfLines({"Change Dril  0.0000;"}), crlfLines({">NCH<?"})},
      {"T01C0.0315", crlfLines({"Change Dril  0.0000;"}), ""},
      {"%", excellonHeader, crlfLines({"EXCELLON Format"})},
      {"T01", crlfLines({"Change Dril  0.0315;"}), ""},
      {"X012345Y023456", crlfLines({"Hole (  12.3450   23.4560);"}), ""},
      {"T02", crlfLines({"Change Dril  0.0394;"}), ""},
      {"X001000Y002000", crlfLines({"Hole (   1.0000    2.0000);"}), ""},
      {"M30", "", ""},
  };
  // The rows are joined into one file and translated in a single run, so that factors and tool
  // pass from line to line as in a real file.
  std::string drill, script, console;
  for (const Line& line : lines) {
    drill += std::string(line.drill) + "\r\n";
    script += line.script;
    console += line.console;
  }
  Translation t;
  t.run(drill);
  EXPECT_EQ(t.script.bytes(), script);
  EXPECT_EQ(t.consoleText(), console);
}

// The whole drill text and the complete script and console expected from it, not just the part the
// name speaks of.
struct Case {
  const char* name;
  std::string drill;
  std::string script;
  std::string console;
};

void expectTranslations(const std::vector<Case>& cases) {
  for (const Case& c : cases) {
    // Adds the case's name to any mismatch reported in this pass, since the expectations below are
    // the same lines for every case.
    SCOPED_TRACE(c.name);
    Translation t;
    t.tools[0] = 2.54f;  // 0.1 inch: shows when tool 0 is selected
    t.run(c.drill);
    EXPECT_EQ(t.script.bytes(), c.script);
    EXPECT_EQ(t.consoleText(), c.console);
  }
}

TEST(TranslateDrill, HeaderKindsAndTheirFactors) {
  // The same digits go under different headers, so a difference in the hole comes from the factor
  // alone. X12345 becomes 12.3450 after "%" (divided by 1000) and 123.4500 after "%%1000" (divided
  // by 100); before any header it is multiplied by 0. "%%3000" takes coordinates as they stand,
  // hence its shorter numbers.
  const std::string toolAndHole = "T01\r\nX12345Y67890\r\n";
  expectTranslations({
      {"before any header both factors are 0", "T01\r\nX012345Y023456\r\nX1Y2T2\r\n",
       crlfLines({"Change Dril  0.0000;", "Hole (   0.0000    0.0000);", "CHANGE DRIL   0.0000;",
                  "Hole (   0.0000    0.0000);"}),
       ""},
      {"% alone selects Excellon", "%\r\n" + toolAndHole,
       excellonHeader + crlfLines({"Change Dril  0.0315;", "Hole (  12.3450   67.8900);"}),
       crlfLines({"EXCELLON Format"})},
      {"%%1000 selects SM1000", "%%1000\r\n" + toolAndHole,
       crlfLines({"Text 'SM1000 format", "", "Grid mm;", "Change Dril  0.8000;",
                  "Hole ( 123.4500  678.9000);"}),
       crlfLines({"SM1000 Format"})},
      {"%%3000 selects SM3000", "%%3000\r\nT01\r\nX12Y34\r\n",
       crlfLines({"Text 'SM3000 format", "", "Grid mm;", "Change Dril  0.8000;",
                  "Hole (  12.0000   34.0000);"}),
       crlfLines({"SM3000 Format"})},
      {"%FOO selects nothing", "%FOO\r\n" + toolAndHole,
       crlfLines({"Change Dril  0.0000;", "Hole (   0.0000    0.0000);"}), ""},
      {"a header that matches nothing keeps the factors", "%%1000\r\n%FOO\r\n" + toolAndHole,
       crlfLines({"Text 'SM1000 format", "", "Grid mm;", "Change Dril  0.8000;",
                  "Hole ( 123.4500  678.9000);"}),
       crlfLines({"SM1000 Format"})},
      {"a later header replaces the factors", "%%1000\r\n%\r\n" + toolAndHole,
       crlfLines({"Text 'SM1000 format", "", "Grid mm;"}) + excellonHeader +
           crlfLines({"Change Dril  0.0315;", "Hole (  12.3450   67.8900);"}),
       crlfLines({"SM1000 Format", "EXCELLON Format"})},
      // A byte order mark before the first line is passed over before the header test; only
      // at the very start, and only a whole one.
      {"%%1000 behind a byte order mark", "\xEF\xBB\xBF%%1000\r\n" + toolAndHole,
       crlfLines({"Text 'SM1000 format", "", "Grid mm;", "Change Dril  0.8000;",
                  "Hole ( 123.4500  678.9000);"}),
       crlfLines({"SM1000 Format"})},
      {"%%3000 behind a byte order mark", "\xEF\xBB\xBF%%3000\r\nT01\r\nX12.5Y34\r\n",
       crlfLines({"Text 'SM3000 format", "", "Grid mm;", "Change Dril  0.8000;",
                  "Hole (  12.5000   34.0000);"}),
       crlfLines({"SM3000 Format"})},
      {"a mark on a later line is the line's", "%%1000\r\n\xEF\xBB\xBF%\r\n",
       crlfLines({"Text 'SM1000 format", "", "Grid mm;"}),
       crlfLines({"SM1000 Format", ">\xBB\xBF%<?"})},
      {"a mark's first bytes alone are the line's", "\xEF\xBB%%1000\r\n", "",
       crlfLines({">\xBB%%1000<?"})},
  });
}

TEST(TranslateDrill, CoordinateLines) {
  // A tool change is written before the hole wherever the T stands in the line, and in capitals,
  // unlike the one from a T line. A number with more than four digits before the point overflows
  // its field and is marked with "%". The scaled value is a single too: near 16777 singles lie
  // about 0.002 apart, so 16777.216 prints as 16777.2168. In the quoted line the Y part is "2,5",
  // whose leading number is 2, giving 0.0020.
  expectTranslations({
      {"a T on the line changes the tool before the hole", "%\r\nX001000Y002000T02\r\n",
       excellonHeader + crlfLines({"CHANGE DRIL   0.0394;", "Hole (   1.0000    2.0000);"}),
       excellonConsole},
      {"a T between X and Y", "%\r\nX1000T2Y3000\r\n",
       excellonHeader + crlfLines({"CHANGE DRIL   0.0394;", "Hole (   1.0000    3.0000);"}),
       excellonConsole},
      {"negative coordinates", "%\r\nX-1000Y-22500\r\n",
       excellonHeader + crlfLines({"Hole (  -1.0000  -22.5000);"}), excellonConsole},
      {"coordinates too wide for the field", "%%3000\r\nX12345Y-123456789\r\n",
       crlfLines({"Text 'SM3000 format", "", "Grid mm;", "Hole (%12345.0000 %-123.4568E+06);"}),
       crlfLines({"SM3000 Format"})},
      {"a hole ends the file without a line end", "%\r\nX1000Y2000",
       excellonHeader + crlfLines({"Hole (   1.0000    2.0000);"}), excellonConsole},
      {"nothing between X and Y", "%\r\nXY2000\r\n",
       excellonHeader + crlfLines({"Hole (   0.0000    2.0000);"}), excellonConsole},
      {"nothing after the Y", "%\r\nX1000Y\r\n",
       excellonHeader + crlfLines({"Hole (   1.0000    0.0000);"}), excellonConsole},
      {"nothing after the T selects tool 0", "%\r\nX1000Y2000T\r\n",
       excellonHeader + crlfLines({"CHANGE DRIL   0.1000;", "Hole (   1.0000    2.0000);"}),
       excellonConsole},
      {"the first Y and the first T count", "%\r\nX1000Y2000Y3000T1T2\r\n",
       excellonHeader + crlfLines({"CHANGE DRIL   0.0315;", "Hole (   1.0000    2.0000);"}),
       excellonConsole},
      {"blanks inside the numbers", "%\r\nX1 000Y 2 000\r\n",
       excellonHeader + crlfLines({"Hole (   1.0000    2.0000);"}), excellonConsole},
      // 16777217 has no binary32: it is stored as 16777216 before it is scaled.
      {"coordinates are stored as singles before they are scaled", "%\r\nX16777217Y-16777217\r\n",
       excellonHeader + crlfLines({"Hole (%16777.2168 %-16777.2168);"}), excellonConsole},
      {"a quoted line keeps its comma", "%\r\nX\"1000Y2,5\"\r\n",
       excellonHeader + crlfLines({"Hole (   1.0000    0.0020);"}), excellonConsole},
  });
}

// The numbers of an "X" line follow the leading-number rules whole: blanks, tabs and joined
// lines inside a number, exponent letters that always belong to it, radix numbers, type
// suffixes, and a "T" or a second "Y" ending it. SM3000 writes the values as they are read.
TEST(TranslateDrill, CoordinatesAreLeadingNumbersOfTheirParts) {
  // SM3000 is used because its factor is 1: the hole shows the number just as it was parsed. These
  // lines come from the "%%3000" put before every row, so the rows list only what follows them.
  const std::string sm3000 = crlfLines({"Text 'SM3000 format", "", "Grid mm;"});
  const std::string sm3000Console = crlfLines({"SM3000 Format"});
  struct Row {
    const char* line;
    std::string script;  // after the grid line
    std::string console = "";
  };
  // Some results need their arithmetic. &HFFFF is a signed 16-bit value and gives -1, while the
  // suffix in &HFFFF& makes it a wider integer, 65535, which then overflows the field. A tool
  // number with a fraction is rounded half to even, so T1.5 and T2.5 both select tool 2 with its
  // 1.0000. A number ends at the first character that cannot continue it: "1.2.3" is 1.2, and
  // "--5" has no number at all and counts as 0.
  const std::vector<Row> rows = {
      {"X12 34Y5", crlfLines({"Hole (1234.0000    5.0000);"})},
      {"X1 2\t3Y4", crlfLines({"Hole ( 123.0000    4.0000);"})},
      // An LF (and a CR right after it) joins the next line; a CR alone ends the X line.
      {"X12\n34Y5", crlfLines({"Hole (1234.0000    5.0000);"})},
      {"X12\n\r34Y5", crlfLines({"Hole (1234.0000    5.0000);"})},
      {"X1E3Y2", crlfLines({"Hole (1000.0000    2.0000);"})},
      {"X1 e 2Y2d1", crlfLines({"Hole ( 100.0000   20.0000);"})},
      {"X1EY2", crlfLines({"Hole (   1.0000    2.0000);"})},
      {"X2.5E-1Y.5", crlfLines({"Hole (   0.2500    0.5000);"})},
      {"X&H10Y&o17", crlfLines({"Hole (  16.0000   15.0000);"})},
      {"X&HFFFFY&HFFFF&", crlfLines({"Hole (  -1.0000 %65535.0000);"})},
      {"X1%Y2%", crlfLines({"Hole (   1.0000    2.0000);"})},
      {"X5&Y3#", crlfLines({"Hole (   5.0000    3.0000);"})},
      {"X-0Y-0", crlfLines({"Hole (   0.0000    0.0000);"})},
      {"X- 5Y+ 6", crlfLines({"Hole (  -5.0000    6.0000);"})},
      {"X1.2.3Y--5", crlfLines({"Hole (   1.2000    0.0000);"})},
      {"X12T1Y5", crlfLines({"CHANGE DRIL   0.8000;", "Hole (  12.0000    5.0000);"})},
      // "D" is an exponent letter without digits here, so the "T" still ends the number.
      {"X1Y2DT1", crlfLines({"CHANGE DRIL   0.8000;", "Hole (   1.0000    2.0000);"})},
      {"X1Y2E1T2", crlfLines({"CHANGE DRIL   1.0000;", "Hole (   1.0000   20.0000);"})},
      {"X1Y2T1.5", crlfLines({"CHANGE DRIL   1.0000;", "Hole (   1.0000    2.0000);"})},
      {"X1Y2T2.5", crlfLines({"CHANGE DRIL   1.0000;", "Hole (   1.0000    2.0000);"})},
      {"X1Y2T 0 1", crlfLines({"CHANGE DRIL   0.8000;", "Hole (   1.0000    2.0000);"})},
      {"X1Y2T&H1", crlfLines({"CHANGE DRIL   0.8000;", "Hole (   1.0000    2.0000);"})},
      {"X7Y8Y9", crlfLines({"Hole (   7.0000    8.0000);"})},
      {"XY", crlfLines({"Hole (   0.0000    0.0000);"})},
      {"X\"1,5Y2\"", crlfLines({"Hole (   1.0000    2.0000);"})},
      // After the closing quote the rest of the line starts the next read: "3" is taken as a
      // character, and the text after it is empty.
      {"X\"1Y2\" 3", crlfLines({"Hole (   1.0000    2.0000);"}), crlfLines({"><?"})},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.line);
    Translation t;
    t.tools[0] = 2.54f;
    t.run("%%3000\r\n" + std::string(row.line) + "\r\n");
    EXPECT_EQ(t.script.bytes(), sm3000 + row.script);
    EXPECT_EQ(t.consoleText(), sm3000Console + row.console);
  }
}

TEST(TranslateDrill, StopCodesAndLinesNotUnderstood) {
  // The first character of a line chooses the command and is gone from the echo, which is why
  // "0123" shows as ">123<?". After an empty line the line end itself is taken as that character,
  // so the next line becomes the rest to be echoed and its hole is lost. A small "m30" is no stop
  // code: the T02 after it is still translated. "METRIC" counts as an M code that is neither
  // ignored text nor a stop, and "TZ" selects tool 0: 2.54 / 25.4 = 0.1000.
  expectTranslations({
      {"M48 is ignored", "%\r\nM48\r\nT01\r\n",
       excellonHeader + crlfLines({"Change Dril  0.0315;"}), crlfLines({"EXCELLON Format"})},
      // What follows the stop code would fail if it were read.
      {"M30 ends with data after it", "%\r\nT01\r\nM30\r\nT02\r\nX1,Y2\r\n",
       excellonHeader + crlfLines({"Change Dril  0.0315;"}), crlfLines({"EXCELLON Format"})},
      {"M50 ends with data after it", "%\r\nM50\r\nX1000Y2000\r\nX1\r\n", excellonHeader,
       crlfLines({"EXCELLON Format"})},
      {"a Y line drops only the Y", "Y123\r\nX1Y2\r\n", crlfLines({"Hole (   0.0000    0.0000);"}),
       crlfLines({">23<?"})},
      {"lower-case letters are echoed", "x1000y2000\r\nt01\r\nm30\r\nT02\r\n",
       crlfLines({"Change Dril  0.0000;"}), crlfLines({">1000y2000<?", ">01<?", ">30<?"})},
      {"an empty line swallows the next one", "%\r\n\r\nX012345Y023456\r\nX001000Y002000\r\n",
       excellonHeader + crlfLines({"Hole (   1.0000    2.0000);"}),
       crlfLines({"EXCELLON Format", ">X012345Y023456<?"})},
      {"a leading blank", "%\r\n X1000Y2000\r\n", excellonHeader,
       crlfLines({"EXCELLON Format", ">X1000Y2000<?"})},
      {"METRIC,TZ selects tool 0", "%\r\nMETRIC,TZ\r\n",
       excellonHeader + crlfLines({"Change Dril  0.1000;"}), crlfLines({"EXCELLON Format"})},
      {"a digit starts an echo", "%\r\n0123\r\n", excellonHeader,
       crlfLines({"EXCELLON Format", ">123<?"})},
      {"an empty file writes nothing", "", "", ""},
      {"the text ends at Ctrl+Z", "%\r\n\x1AT01\r\n", excellonHeader,
       crlfLines({"EXCELLON Format"})},
  });
}

TEST(TranslateDrill, FailuresLeaveWhatWasWritten) {
  struct Failure {
    const char* name;
    std::string drill;
    int error;
    std::string script;  // written before the failure
  };
  // The rows fix which failure wins as well as its number. Error 9 is a tool outside the table, 6
  // a value too large for its type, 13 a fraction with an integer suffix, 5 an X line whose text
  // holds no Y, and 62 a file that ends where more must be read. In "X1.5%Y2T2001" both the x
  // value and the tool are bad, and 13 instead of 9 shows that x is evaluated first.
  const std::vector<Failure> failures = {
      {"a comma ends the X line's text before its Y", "%\r\nX1,Y2\r\n", 5, excellonHeader},
      {"an X line without Y", "T01\r\nX1000\r\n", 5, crlfLines({"Change Dril  0.0000;"})},
      {"tool 2001 on a T line", "T01\r\nT2001\r\n", 9, crlfLines({"Change Dril  0.0000;"})},
      {"a negative tool on a T line", "T-1\r\n", 9, ""},
      {"tool 2001 on an X line writes no hole", "X1Y2T2001\r\n", 9, ""},
      {"a negative tool on an X line", "X1Y2T-3\r\n", 9, ""},
      {"a tool number beyond 16 bits", "T40000\r\n", 6, ""},
      {"a coordinate beyond the single range", "X1E39Y0\r\n", 6, ""},
      {"a coordinate beyond the binary64 range", "X1Y1E400\r\n", 6, ""},
      {"a fraction with an integer suffix before the Y", "X1.5%Y2\r\n", 13, ""},
      {"a fraction with an integer suffix after the Y", "X1Y1.5%\r\n", 13, ""},
      {"a fraction with an integer suffix after the T", "X1Y2T1.5%\r\n", 13, ""},
      {"a tool number beyond 16 bits on an X line", "X1Y2T40000\r\n", 6, ""},
      // The x value fails first, then the tool, then the y value, which comes after the tool
      // change was written.
      {"x fails before the tool", "X1.5%Y2T2001\r\n", 13, ""},
      {"the tool change is written before y fails", "X1Y1.5%T1\r\n", 13,
       crlfLines({"CHANGE DRIL   0.0000;"})},
      {"a Y after the closing quote is no part of the X line", "X\"1\"Y2\r\n", 5, ""},
      {"a CR ends the X line before its Y", "X12\r34Y5\r\n", 5, ""},
      {"an X at the very end", "%\r\nX", 62, excellonHeader},
      {"an M at the very end", "M", 62, ""},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    Translation t;
    // The translation happens inside this call, so the script may only be compared after it.
    EXPECT_EQ(t.failure(f.drill), f.error);
    EXPECT_EQ(t.script.bytes(), f.script);
  }
}

TEST(TranslateDrill, LongEchoLinesWrapOnTheConsoleOnly) {
  // The echo is one text item: it is written whole, without a line end of its own.
  const std::string longLine(100, 'A');
  Translation t;
  // The "#" is consumed as the command character, leaving exactly the 100 letters to echo: 103
  // characters with the marks around them.
  t.run("#" + longLine + "\r\n");
  EXPECT_EQ(t.consoleText(), crlfLines({">" + longLine + "<?"}));
}

TEST(TranslateDrill, TraceModeShowsWhatIsReadAndPausesAfterEveryHole) {
  Translation t;
  t.runState.traceMode = 1;
  // One answer for each of the two holes: "abc" with its Enter for the first pause, a bare Enter
  // for the second. They must be queued before the run, and none may be left over, which would
  // mean a pause was skipped.
  t.keys.add("abc\r\r");
  t.run("%FOO\r\n%\r\nT01\r\nX012345Y023456\r\nX001000Y002000T02\r\nM30\r\n");
  EXPECT_EQ(t.keys.remaining(), 0u);
  EXPECT_EQ(t.script.bytes(),
            excellonHeader + crlfLines({"Change Dril  0.0315;", "Hole (  12.3450   23.4560);",
                                        "CHANGE DRIL   0.0394;", "Hole (   1.0000    2.0000);"}));
  // In trace mode a header line shows its rest and then the format in force. A tool from a T line
  // is reported as "Drill T", one from an X line as "Tool =" followed by the change, which appears
  // here as well as in the script.
  EXPECT_EQ(t.consoleText(), crlfLines({
                                 ">FOO<rest",
                                 "",  // no format recognised yet
                                 "><rest",
                                 "EXCELLON Format",
                                 "EXCELLON",
                                 "Drill T 1= 0.0315",
                                 "? abc",  // the typed answer is discarded
                                 "Tool =  2",
                                 "CHANGE DRIL   0.0394;",
                                 "? ",
                             }));
}

TEST(TranslateDrill, TracePauseReadsOneLinePerHole) {
  Translation t;
  t.runState.traceMode = 1;
  t.keys.add("\r");
  // The second hole finds no line left to read.
  EXPECT_EQ(t.failure("X1Y2\r\nX3Y4\r\n"), 62);
  // Both holes are present although the second pause failed, because a hole is written before its
  // pause. The coordinates are 0 since no header has set a factor.
  EXPECT_EQ(t.script.bytes(),
            crlfLines({"Hole (   0.0000    0.0000);", "Hole (   0.0000    0.0000);"}));
}

TEST(TranslateDrill, AnInterruptionEndsALongTranslation) {
  std::string drill = "%\r\n";
  // The file is long so that the translation still has plenty left to do when it notices the
  // pending interruption.
  for (int i = 0; i < 5000; ++i) drill += "X1000Y2000\r\n";
  Translation t;
  t.keys.setInterruptPending(true);
  try {
    t.run(drill);
    FAIL() << "the translation ran to its end";
  } catch (const textio::EndSignal& end) {
    EXPECT_EQ(end.exitStatus, textio::ExitInterrupted);
  }
  // A full run would write 29 bytes for every 12-byte hole line, far more than the drill text
  // itself. A script shorter than the drill text therefore proves that fewer than half of the 5000
  // holes were written.
  EXPECT_LT(t.script.bytes().size(), drill.size());
}

}  // namespace
