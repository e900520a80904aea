/*
 * Checks how numbers turn into text and how a printer lays items out on a console or a channel.
 * The two formatters are called directly through freeText, while the layout tests drive a Printer
 * over a ConsoleRig and then read back the screen, the cursor or the raw bytes. Output goes to the
 * console until select names a sink, and returns there once a LineEnd, endStatement or a failure
 * ends the statement. Cursor rows and columns count from 1, so a cursor at column 81 stands just
 * past a full line of 80.
 */
#include "textio/print.h"

#include <gtest/gtest.h>

#include <cfloat>
#include <cmath>
#include <string>

#include "tests/support/console_rig.h"
#include "tests/support/errors.h"
#include "tests/support/memory_sink.h"
#include "textio/console.h"
#include "textio/error.h"

namespace textio {
namespace {

using support::ConsoleRig;

// Refuses every write, as a full disk does.
class RefusingSink : public support::MemorySink {
 public:
  // AFailureEndsTheStatement expects this same 61 back from printInteger, so the two numbers must
  // change together.
  void writeChar(std::uint8_t) override { raiseError(61); }
};

// The formatter's result marks where its text ends, so the string takes just what was written and
// needs no terminating zero.
std::string freeText(float value) {
  char text[32];
  return std::string(text, freeFormatSingle(value, text));
}

// The argument's type picks the formatter. A plain int would be ambiguous between the two
// overloads, which is why the case tables store their values as float or std::int16_t.
std::string freeText(std::int16_t value) {
  char text[32];
  return std::string(text, freeFormatInteger(value, text));
}

TEST(FreeFormat, Singles) {
  struct Case {
    float value;
    const char* text;
  };
  // At most seven significant digits appear, and the plain form lasts only while seven places hold
  // the value. 0.0000001 needs seven decimals and stays plain; 0.00012345 would need eight and
  // becomes 1.2345E-04. Likewise 9999999 stays plain and 10000000 turns into 1E+07. Negative zero
  // prints with a blank in the sign's place, like zero.
  const Case cases[] = {
      {0.0f, " 0 "},
      {-0.0f, " 0 "},
      {53.0f, " 53 "},
      {-7.0f, "-7 "},
      {0.8f, " .8 "},
      {1.5f, " 1.5 "},
      {-0.5f, "-.5 "},
      {25.4f, " 25.4 "},
      {2.0f / 3.0f, " .6666667 "},
      {100000.0f, " 100000 "},
      {1234567.0f, " 1234567 "},
      {12345678.0f, " 1.234568E+07 "},
      {10000005.0f, " 1.000001E+07 "},  // the tie at the 8th digit rounds up
      {0.0001f, " .0001 "},
      {-0.000015f, "-.000015 "},
      {0.0000001f, " .0000001 "},
      {0.00000001f, " 1E-08 "},
      {0.00012345f, " 1.2345E-04 "},
      {0.03937008f, " 3.937008E-02 "},
      {9999999.0f, " 9999999 "},
      {8388607.5f, " 8388608 "},        // a tie at the 8th digit rounds up
      {99999995.0f, " 9.999999E+07 "},  // stored 99999992
      {10000000.0f, " 1E+07 "},
      {0.1f, " .1 "},
      {-1234.5f, "-1234.5 "},
      {FLT_MAX, " 3.402823E+38 "},
      {FLT_TRUE_MIN, " 1.401298E-45 "},
      {INFINITY, " INF "},
      {-INFINITY, "-INF "},
      {NAN, " NAN "},
  };
  for (const auto& c : cases) EXPECT_EQ(freeText(c.value), c.text) << c.value;
}

TEST(FreeFormat, Integers) {
  struct Case {
    std::int16_t value;
    const char* text;
  };
  // -32768 has no positive counterpart in 16 bits, so a magnitude kept in the same type would fail
  // on this row.
  const Case cases[] = {{0, " 0 "},          {53, " 53 "},       {-7, "-7 "},
                        {-32768, "-32768 "}, {32767, " 32767 "}, {100, " 100 "}};
  for (const auto& c : cases) EXPECT_EQ(freeText(c.value), c.text) << c.value;
}

TEST(PrintWidth, AnItemThatDoesNotFitTheConsoleLineStartsANewOne) {
  struct Case {
    int column;  // where the item starts
    const char* text;
    int row, endColumn;  // where the cursor stands after it
  };
  // An item fits if its start plus its length is at most 80: 71 + 9 = 80 stays on row 1, while 72
  // + 9 = 81 moves to row 2 and ends at column 10.
  const Case cases[] = {
      {71, "123456789", 1, 81},  // fills the line exactly
      {72, "123456789", 2, 10},  // one too long: new line first
      {0, "", 1, 1},
      {80, "", 1, 81},  // an empty text always fits
      {80, "x", 2, 2},
  };
  for (const auto& c : cases) {
    ConsoleRig rig;
    Printer printer(rig.console);
    // The dots go straight to the console, not through the printer, so the printer has to take its
    // position from the console.
    rig.console.putText(Text(std::string(static_cast<std::size_t>(c.column), '.')));
    printer.printText(c.text, ItemSeparator::Adjacent);
    EXPECT_EQ(rig.console.cursorRow(), c.row) << c.column << " " << c.text;
    EXPECT_EQ(rig.console.cursorColumn(), c.endColumn) << c.column << " " << c.text;
  }
}

TEST(PrintWidth, ALongTextIsNotSplitButWrapsOnTheConsole) {
  ConsoleRig rig;
  Printer printer(rig.console);
  printer.printText("ab", ItemSeparator::Adjacent);
  printer.printText(Text(std::string(90, 'z')), ItemSeparator::LineEnd);
  // The first line end comes from the printer, as 2 + 90 exceeds 80; the second is the console's
  // own wrap after 80 characters. The closing LineEnd then leaves the cursor on row 4.
  EXPECT_EQ(rig.screen(), "ab\n" + std::string(80, 'z') + "\n" + std::string(10, 'z'));
  EXPECT_EQ(rig.console.cursorRow(), 4);

  // At the start of a line no line end comes first, however long the text.
  printer.printText(Text(std::string(81, 'y')), ItemSeparator::Adjacent);
  EXPECT_EQ(rig.console.rowText(4), std::string(80, 'y'));
  EXPECT_EQ(rig.console.cursorRow(), 5);
  EXPECT_EQ(rig.console.cursorColumn(), 2);
}

TEST(PrintWidth, NumbersCountTheirTrailingBlank) {
  ConsoleRig rig;
  Printer printer(rig.console);
  rig.console.putText(Text(std::string(76, '.')));
  printer.printInteger(53, ItemSeparator::Adjacent);  // " 53 " needs 4: fits exactly
  EXPECT_EQ(rig.console.cursorRow(), 1);
  printer.printSingle(1.5f, ItemSeparator::Adjacent);  // the line is full: next row
  // The screen text shows no trailing blanks, though both numbers were printed with one.
  EXPECT_EQ(rig.screen(), std::string(76, '.') + " 53\n 1.5");
}

TEST(PrintWidth, AChannelLineGrowsWithoutLimit) {
  ConsoleRig rig;
  Printer printer(rig.console);
  support::MemorySink channel;
  printer.select(channel);
  for (int i = 0; i < 30; ++i) printer.printSingle(12345.5f, ItemSeparator::Adjacent);
  printer.endStatement();
  EXPECT_EQ(channel.bytes().find('\r'), std::string::npos);
  // " 12345.5 " is 9 characters, so 270 bytes in all mean that nothing was inserted where a
  // console line would have ended.
  EXPECT_EQ(channel.bytes().size(), 30u * 9u);
}

TEST(PrintSeparators, ZonesOfFourteenColumns) {
  ConsoleRig rig;
  Printer printer(rig.console);
  printer.printInteger(5, ItemSeparator::NextZone);
  printer.printInteger(0, ItemSeparator::NextZone);
  printer.printInteger(20, ItemSeparator::LineEnd);
  EXPECT_EQ(rig.console.rowText(1).substr(0, 32), " 5             0             20 ");
  EXPECT_EQ(rig.console.cursorRow(), 2);
  EXPECT_EQ(rig.console.cursorColumn(), 1);
}

TEST(PrintSeparators, NextZoneFromEachColumnOfTheConsole) {
  struct Case {
    int column;
    int row, endColumn;  // 1-based cursor after the separator
  };
  // The separator moves to the next multiple of 14, but only if a whole zone still fits there.
  // From 55 it goes to 56, since 56 + 14 = 70; from 56 the next zone would end at 84, past 80, so
  // a new line starts instead.
  const Case cases[] = {
      {0, 1, 15},  {1, 1, 15}, {13, 1, 15}, {14, 1, 29}, {42, 1, 57}, {50, 1, 57},
      {55, 1, 57}, {56, 2, 1}, {60, 2, 1},  {79, 2, 1},  {80, 2, 1},
  };
  for (const auto& c : cases) {
    ConsoleRig rig;
    Printer printer(rig.console);
    rig.console.putText(Text(std::string(static_cast<std::size_t>(c.column), '.')));
    printer.printText("", ItemSeparator::NextZone);
    EXPECT_EQ(rig.console.cursorRow(), c.row) << "from column " << c.column;
    EXPECT_EQ(rig.console.cursorColumn(), c.endColumn) << "from column " << c.column;
    // Whatever was skipped must read as blanks, and the dots must still be there.
    EXPECT_EQ(rig.console.rowText(1).substr(0, 80).find_first_not_of(". "), std::string::npos);
  }
}

// A terminal narrower than two zones: a NextZone at the start of a line writes neither blanks
// nor a line end, so no empty row appears.
TEST(PrintSeparators, NextZoneOnANarrowConsole) {
  struct Case {
    int columns;
    int column;          // where the separator comes
    int row, endColumn;  // 1-based cursor after it
  };
  // Two zones need 28 columns: at 28 the second one just fits, at 27 it does not.
  const Case cases[] = {
      {20, 0, 1, 1}, {20, 3, 2, 1}, {27, 0, 1, 1}, {28, 0, 1, 15}, {30, 1, 1, 15}, {30, 14, 2, 1},
  };
  for (const auto& c : cases) {
    ConsoleRig rig({.columns = c.columns});
    Printer printer(rig.console);
    rig.console.putText(Text(std::string(static_cast<std::size_t>(c.column), '.')));
    printer.printText("", ItemSeparator::NextZone);
    EXPECT_EQ(rig.console.cursorRow(), c.row) << c.columns << " columns, from " << c.column;
    EXPECT_EQ(rig.console.cursorColumn(), c.endColumn)
        << c.columns << " columns, from " << c.column;
  }
}

TEST(PrintSeparators, NextZoneOnAChannelAlwaysWritesBlanks) {
  ConsoleRig rig;
  Printer printer(rig.console);
  support::MemorySink channel;
  printer.select(channel);
  printer.printText(Text(std::string(60, 'c')), ItemSeparator::NextZone);  // 60 -> 70
  printer.printText("", ItemSeparator::NextZone);                          // 70 -> 84
  printer.printText("", ItemSeparator::LineEnd);
  // Column 70 already begins a zone, so the second separator writes a full 14 blanks after the
  // first one's 10.
  EXPECT_EQ(channel.bytes(), std::string(60, 'c') + std::string(24, ' ') + "\r\n");
}

TEST(PrintStatement, AStatementEndsAtLineEndOrEndStatement) {
  ConsoleRig rig;
  Printer printer(rig.console);
  support::MemorySink channel;
  printer.select(channel);
  printer.printText("", ItemSeparator::LineEnd);  // an empty line: 13 10 alone
  printer.printText("console", ItemSeparator::Adjacent);
  printer.select(channel);
  printer.printInteger(7, ItemSeparator::Adjacent);
  printer.endStatement();
  printer.printInteger(8, ItemSeparator::Adjacent);
  EXPECT_EQ(channel.bytes(), "\r\n 7 ");
  // "console" and 8 reach the screen without a new select, because the LineEnd and the
  // endStatement before them had each ended the channel's statement.
  EXPECT_EQ(rig.screen(), "console 8");
}

TEST(PrintStatement, AnOpenLineIsContinuedByTheNextStatement) {
  ConsoleRig rig;
  Printer printer(rig.console);
  printer.setNumberMask("Drill T##");
  printer.printInteger(5, ItemSeparator::Adjacent);
  printer.endStatement();
  printer.printText("=", ItemSeparator::Adjacent);
  printer.setNumberMask("##.####");
  printer.printSingle(0.8f * 0.03937008f, ItemSeparator::LineEnd);
  printer.printSingle(0.5f, ItemSeparator::LineEnd);  // the mask was forgotten
  // 0.8 * 0.03937008 is about 0.031496, which four decimals round to 0.0315. Masked numbers get no
  // trailing blank, so "=" follows the 5 directly.
  EXPECT_EQ(rig.screen(), "Drill T 5= 0.0315\n .5");
}

TEST(PrintStatement, AFailureEndsTheStatement) {
  ConsoleRig rig;
  Printer printer(rig.console);
  RefusingSink full;
  printer.select(full);
  EXPECT_EQ(support::errorOf([&] { printer.printInteger(1, ItemSeparator::LineEnd); }), 61);
  // No endStatement comes before this call: the failure alone must have dropped the refusing sink,
  // or this would raise 61 again.
  printer.printInteger(2, ItemSeparator::Adjacent);  // back on the console
  EXPECT_EQ(rig.screen(), " 2");
}

TEST(PrintStatement, StreamConsoleKeepsZonesAndLineEnds) {
  ConsoleRig rig({.outputStream = true});
  Printer printer(rig.console);
  printer.printInteger(5, ItemSeparator::NextZone);
  printer.printInteger(4, ItemSeparator::NextZone);
  printer.printInteger(13, ItemSeparator::LineEnd);
  // Zones arrive as real blanks in the stream, and the blank after 13 is kept before the line end.
  EXPECT_EQ(rig.output.bytes, " 5             4             13 \r\n");
}

}  // namespace
}  // namespace textio
