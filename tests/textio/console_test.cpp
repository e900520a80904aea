/*
 * Drives a console against a fake display, clock, speaker and output stream, and checks both its
 * own cells, cursor and colours and the calls that reach those fakes. In screen mode, output
 * passes through wrapping, scrolling and control codes into cells, which the display's mirror has
 * to match. In stream mode the same calls yield bytes and a column count, and the screen stays
 * untouched. Tones run on the fake clock, which records each wait as the time waited for.
 */
#include "textio/console.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "tests/support/console_rig.h"
#include "tests/support/errors.h"

namespace textio {
namespace {

using support::ConsoleRig;
using support::errorOf;
using Strings = std::vector<std::string>;

// How often the window scrolled: each scroll reaches the display as one scrollUp.
std::size_t scrolls(const ConsoleRig& rig) {
  return rig.display.callsStartingWith("scrollUp").size();
}

void putRepeated(Console& console, char c, int count) {
  for (int i = 0; i < count; ++i) console.putChar(static_cast<std::uint8_t>(c));
}

// The mirror must show exactly what the model holds, reserved row included.
void expectMirrorMatchesModel(const ConsoleRig& rig) {
  for (int row = 1; row <= rig.console.rows(); ++row) {
    for (int column = 1; column <= rig.console.columns(); ++column) {
      // A fatal assertion leaves only this helper: it stops at the first differing cell, the test
      // counts as failed, and the caller's remaining checks still run.
      ASSERT_EQ(rig.display.cell(row, column), rig.console.cell(row, column))
          << "row " << row << " column " << column;
    }
  }
}

// Column 81 is a pending wrap: the row is full, but the cursor has not left it. A line end then
// uses up that wrap instead of adding to it, so a text of exactly 80 characters leaves no blank
// row behind.
TEST(ConsoleWrap, AFullRowWrapsOnlyWhenTheNextCharacterComes) {
  ConsoleRig rig;
  putRepeated(rig.console, 'x', 80);
  EXPECT_EQ(rig.console.cursorRow(), 1);
  EXPECT_EQ(rig.console.cursorColumn(), 81);  // pending wrap
  EXPECT_EQ(rig.console.column(), 80);
  rig.console.lineEnd();
  EXPECT_EQ(rig.console.cursorRow(), 2);  // one row on, not two
  EXPECT_EQ(rig.console.cursorColumn(), 1);
  EXPECT_EQ(rig.console.column(), 0);

  putRepeated(rig.console, 'y', 81);
  EXPECT_EQ(rig.console.cursorRow(), 3);
  EXPECT_EQ(rig.console.cursorColumn(), 2);
  EXPECT_EQ(rig.screen(), std::string(80, 'x') + "\n" + std::string(80, 'y') + "\ny");
  expectMirrorMatchesModel(rig);
}

TEST(ConsoleScroll, TheWindowScrollsAndTheReservedRowNeverMoves) {
  ConsoleRig rig;
  rig.console.setColours(0, 7);
  rig.console.clearScreen();  // the reserved row now holds blanks in attribute 112
  // The current attribute now differs from the 112 in the cells, so the checks below can tell a
  // row scrolled in (7) from the untouched reserved row (112).
  rig.console.setColours(7, 0);
  for (int line = 1; line <= 30; ++line) {
    rig.console.putText(Text("line " + std::to_string(line)));
    rig.console.lineEnd();
  }
  EXPECT_EQ(scrolls(rig), 7u);  // 30 line ends from row 1, 23 of them move down
  EXPECT_EQ(rig.console.cursorRow(), 24);
  EXPECT_EQ(rig.console.rowText(1).substr(0, 7), "line 8 ");
  EXPECT_EQ(rig.console.rowText(23).substr(0, 8), "line 30 ");
  EXPECT_EQ(rig.console.rowText(24), std::string(80, ' '));
  EXPECT_EQ(rig.console.rowText(25), std::string(80, ' '));
  EXPECT_EQ(rig.console.cell(25, 1).attribute, 112);
  EXPECT_EQ(rig.console.cell(24, 1).attribute, 7);  // scrolled in with the current attribute
  EXPECT_EQ(rig.display.callsStartingWith("scrollUp"), Strings(7, "scrollUp 1 24 7"));
  for (const auto& call : rig.display.callsStartingWith("putCell")) {
    EXPECT_FALSE(call.starts_with("putCell 25 ")) << call;
  }
  expectMirrorMatchesModel(rig);
}

TEST(ConsoleScroll, AStartCursorOnTheReservedRowMovesUpAndScrollsAtTheFirstOutput) {
  // The cursor is moved from row 25 to row 24 at once, but the scroll this calls for is put off
  // until something is printed, and clearing the screen first cancels it.
  ConsoleRig rig({.cursorRow = 25, .cursorColumn = 1});
  EXPECT_EQ(rig.console.cursorRow(), 24);
  EXPECT_EQ(scrolls(rig), 0u);
  // Only the calls of the one putChar are compared below. The scroll has to come before the cell,
  // or the new character would move up with the old rows.
  rig.display.clearCalls();
  rig.console.putChar('A');
  EXPECT_EQ(scrolls(rig), 1u);
  EXPECT_EQ(rig.display.calls, (Strings{"scrollUp 1 24 7", "putCell 24 1 'A' 7"}));

  ConsoleRig cleared({.cursorRow = 25, .cursorColumn = 1});
  cleared.console.clearScreen();  // the clearing puts the cursor at the top: nothing to scroll
  cleared.console.putChar('A');
  EXPECT_EQ(scrolls(cleared), 0u);
  EXPECT_EQ(cleared.console.cell(1, 1).glyph, 'A');
}

TEST(ConsoleControlCodes, CursorMovesOfEveryCode) {
  struct Case {
    std::uint8_t code;
    int row, column;  // before
    int toRow, toColumn;
  };
  // Tab stops stand at columns 1, 9, 17 and so on: from 8 the cursor goes to 9, from 9 to 17, and
  // from 80 to 81, the pending wrap. From 81 a tab wraps first, then runs to column 9 of the next
  // row. Codes 28 to 31 move right, left, up and down and stop at the window's limits without
  // scrolling. Code 29 treats 81 as standing on 80, so it goes to 79.
  const Case cases[] = {
      {9, 3, 1, 3, 9},    {9, 3, 8, 3, 9},      {9, 3, 9, 3, 17},     {9, 3, 80, 3, 81},
      {9, 3, 81, 4, 9},   {10, 3, 40, 4, 1},    {13, 3, 40, 4, 1},    {13, 3, 81, 4, 1},
      {11, 9, 40, 1, 1},  {12, 9, 40, 1, 1},    {28, 3, 40, 3, 41},   {28, 3, 80, 4, 1},
      {28, 3, 81, 4, 1},  {28, 24, 80, 24, 80}, {28, 24, 81, 24, 80}, {29, 3, 40, 3, 39},
      {29, 3, 1, 2, 80},  {29, 1, 1, 1, 1},     {29, 3, 81, 3, 79},   {30, 3, 40, 2, 40},
      {30, 1, 40, 1, 40}, {31, 3, 40, 4, 40},   {31, 24, 40, 24, 40}, {7, 3, 40, 3, 40},
  };
  for (const auto& c : cases) {
    ConsoleRig rig;
    rig.console.setCursorPosition(c.row, c.column);
    rig.console.putChar(c.code);
    EXPECT_EQ(rig.console.cursorRow(), c.toRow)
        << "code " << int(c.code) << " at " << c.row << "," << c.column;
    EXPECT_EQ(rig.console.cursorColumn(), c.toColumn)
        << "code " << int(c.code) << " at " << c.row << "," << c.column;
    EXPECT_EQ(scrolls(rig), 0u) << "code " << int(c.code);
  }
}

TEST(ConsoleControlCodes, LineEndsOnTheLastWindowRowScroll) {
  for (std::uint8_t code : {10, 13}) {
    ConsoleRig rig;
    rig.console.setCursorPosition(24, 5);
    rig.console.putChar(code);
    EXPECT_EQ(scrolls(rig), 1u);
    EXPECT_EQ(rig.console.cursorRow(), 24);
    EXPECT_EQ(rig.console.cursorColumn(), 1);
  }
}

TEST(ConsoleControlCodes, TabWritesBlanksAndFormFeedBlanksOnlyTheWindow) {
  ConsoleRig rig;
  rig.console.setColours(0, 7);
  rig.console.clearScreen();
  rig.console.putText("ab\tc");
  EXPECT_EQ(rig.console.rowText(1).substr(0, 10), "ab      c ");
  EXPECT_EQ(rig.console.cell(1, 5).attribute, 112);  // a tab's blanks are written cells
  rig.console.setColours(7, 0);
  rig.console.putChar(12);
  EXPECT_EQ(rig.console.rowText(1), std::string(80, ' '));
  EXPECT_EQ(rig.console.cell(24, 80).attribute, 7);
  EXPECT_EQ(rig.console.cell(25, 80).attribute, 112);  // the reserved row keeps its cells
  EXPECT_EQ(rig.display.calls.back(), "blankRows 1 24 7");
  expectMirrorMatchesModel(rig);
}

TEST(ConsoleControlCodes, OtherLowAndHighBytesShowTheirGlyphs) {
  ConsoleRig rig;
  // The braces build the string from a list of characters, so the leading NUL counts and the size
  // is 9; construction from a plain literal would stop at it.
  const std::string glyphs{'\0', 1, 6, 8, 14, 27, 127, '\x81', '\xFF'};
  rig.console.putBytes(glyphs);
  EXPECT_EQ(rig.console.rowText(1).substr(0, glyphs.size()), glyphs);
  EXPECT_EQ(rig.console.cursorColumn(), 1 + static_cast<int>(glyphs.size()));
  EXPECT_EQ(rig.display.bells, 0);
}

// The attribute is the foreground's low four bits, plus 16 times the background's low three bits,
// plus 128 when the foreground is 16 or more. So 20 on 3 gives 4 + 48 + 128 = 180, and 7 on 9
// gives 7 + 16 = 23. An omitted colour keeps its last value.
TEST(ConsoleColours, TheAttributeRule) {
  struct Case {
    std::optional<int> foreground, background;
    int attribute;
  };
  // Each row applies to the colours the row before left.
  const Case cases[] = {
      {15, {}, 15}, {7, {}, 7},   {0, 7, 112},   {15, {}, 127}, {7, 0, 7},     {11, 0, 11},
      {12, 0, 12},  {20, 3, 180}, {31, {}, 191}, {7, 9, 23},    {{}, 15, 119}, {16, 0, 128},
  };
  ConsoleRig rig;
  EXPECT_EQ(rig.console.attribute(), 7);
  for (const auto& c : cases) {
    rig.console.setColours(c.foreground, c.background);
    EXPECT_EQ(rig.console.attribute(), c.attribute)
        << c.foreground.value_or(-99) << "," << c.background.value_or(-99);
  }
}

TEST(ConsoleColours, RefusedColoursChangeNothing) {
  struct Case {
    std::optional<int> foreground, background;
  };
  // Foregrounds run from 0 to 31, backgrounds from 0 to 15, and at least one has to be given. Both
  // are checked before either is stored: 3 on 16 must not leave foreground 3 behind.
  const Case cases[] = {{32, {}}, {0, 16}, {-1, {}}, {{}, -1}, {{}, {}}, {3, 16}, {32, 3}};
  for (const auto& c : cases) {
    ConsoleRig rig;
    rig.console.setColours(12, 1);
    EXPECT_EQ(errorOf([&] { rig.console.setColours(c.foreground, c.background); }), 5);
    EXPECT_EQ(rig.console.foreground(), 12);
    EXPECT_EQ(rig.console.background(), 1);
    EXPECT_EQ(rig.console.attribute(), 28);
  }
}

TEST(ConsoleColours, CellsKeepTheColoursTheyWereWrittenIn) {
  ConsoleRig rig;
  rig.console.putChar('A');
  rig.console.setColours(11, 0);
  rig.console.putChar('B');
  EXPECT_EQ(rig.console.cell(1, 1), (host::Cell{'A', 7}));
  EXPECT_EQ(rig.console.cell(1, 2), (host::Cell{'B', 11}));
}

// Unlike a form feed, which blanks rows 1 to 24, a clear covers the reserved row too. It reaches
// the display as one call for all 25 rows, not cell by cell.
TEST(ConsoleClear, BlanksEveryRowInTheCurrentAttribute) {
  ConsoleRig rig;
  rig.console.putText("text");
  rig.console.setColours(0, 7);
  rig.console.clearScreen();
  for (int row : {1, 24, 25}) {
    EXPECT_EQ(rig.console.rowText(row), std::string(80, ' '));
    EXPECT_EQ(rig.console.cell(row, 80).attribute, 112);
  }
  EXPECT_EQ(rig.console.cursorRow(), 1);
  EXPECT_EQ(rig.console.cursorColumn(), 1);
  EXPECT_EQ(rig.display.callsStartingWith("blankRows"), Strings{"blankRows 1 25 112"});
  expectMirrorMatchesModel(rig);
}

TEST(ConsoleMirror, EachPrintedCharacterCostsOneCellAndTheCursorStaysHidden) {
  ConsoleRig rig;
  rig.console.clearScreen();
  rig.display.clearCalls();
  for (int line = 0; line < 40; ++line) {
    rig.console.putText(
        Text(std::string(static_cast<std::size_t>(line * 3 % 97), 'a' + line % 26)));
    rig.console.lineEnd();
  }
  std::size_t printed = 0;
  for (int line = 0; line < 40; ++line) printed += static_cast<std::size_t>(line * 3 % 97);
  EXPECT_EQ(rig.display.callsStartingWith("putCell").size(), printed);
  EXPECT_TRUE(rig.display.callsStartingWith("blankRows").empty());  // no redraw
  EXPECT_TRUE(rig.display.callsStartingWith("setCursor").empty());  // hidden while printing
  expectMirrorMatchesModel(rig);

  rig.console.flush();  // a flush shows where the cursor stands, still hidden
  EXPECT_EQ(rig.display.cursorRow, rig.console.cursorRow());
  EXPECT_EQ(rig.display.cursorShape, host::CursorShape::Hidden);
  EXPECT_EQ(rig.display.calls.back(), "flush");
}

TEST(ConsoleMirror, AVisibleCursorFollowsTheOutput) {
  ConsoleRig rig;
  rig.console.setCursorShape(host::CursorShape::Block);
  putRepeated(rig.console, 'z', 80);
  EXPECT_EQ(rig.display.calls.back(), "setCursor 1 80 Block");  // a full row shows column 80
  rig.console.setCursorPosition(5, 7);
  EXPECT_EQ(rig.display.calls.back(), "setCursor 5 7 Block");
}

TEST(ConsoleStream, BytesColumnsAndLineEnds) {
  struct Case {
    std::string bytes;
    std::string written;
    int column;
  };
  // CR and LF each become CR LF, so the pair gives two line ends. The column returns to 0 at a
  // line end and at codes 11 and 12, while the bell and codes 28 to 31 count one each. A tab goes
  // out as a single byte but moves the count to the next multiple of 8: 3 goes to 8, and 8 to 16.
  const Case cases[] = {
      {"AB", "AB", 2},
      {"AB\rC", "AB\r\nC", 1},
      {"AB\nC", "AB\r\nC", 1},
      {"\r\n", "\r\n\r\n", 0},
      {"x\x0By", "x\x0By", 1},
      {"xyz\x0C", "xyz\x0C", 0},
      {"\a\x1C\x1D\x1E\x1F", "\a\x1C\x1D\x1E\x1F", 5},
      {"\t", "\t", 8},
      {"ABC\t", "ABC\t", 8},
      {"12345678\t", "12345678\t", 16},
      {"1234567\tx", "1234567\tx", 9},
      {std::string(100, 'w'), std::string(100, 'w'), 100},  // no wrap at 80
  };
  for (const auto& c : cases) {
    // The same bytes go in one at a time and as one run; both must give the same output and
    // column, so the two entry points cannot drift apart.
    ConsoleRig byChar({.outputStream = true});
    for (char b : c.bytes) byChar.console.putChar(static_cast<std::uint8_t>(b));
    ConsoleRig byRun({.outputStream = true});
    byRun.console.putBytes(c.bytes);
    for (ConsoleRig* rig : {&byChar, &byRun}) {
      EXPECT_EQ(rig->output.bytes, c.written) << c.bytes;
      EXPECT_EQ(rig->console.column(), c.column) << c.bytes;
      EXPECT_EQ(rig->console.rowText(1), std::string(80, ' '));  // the screen is not touched
      EXPECT_EQ(rig->display.bells, 0);
    }
  }
}

TEST(ConsoleStream, LineEndAndScreenControlLeaveTheStreamAlone) {
  ConsoleRig rig({.outputStream = true});
  rig.console.putText("Hi");
  rig.console.lineEnd();
  rig.console.clearScreen();
  rig.console.setColours(15);
  rig.console.putText("x");
  EXPECT_EQ(rig.output.bytes, "Hi\r\nx");
  EXPECT_EQ(rig.console.column(), 1);
  EXPECT_EQ(rig.console.width(), 80);
}

TEST(ConsoleTone, StartsAtOnceAndTheBellWaitsForItsEnd) {
  ConsoleRig rig;
  // A step is 54925/32 µs, so 33 steps come to 56641 µs, rounded down. The clock starts at
  // 1000000, which puts the end at 1056641, the time the bell waits for however much of the tone
  // has already passed.
  rig.console.tone(1000, 1.0f);  // 22 units, 33 steps of 1.7164 ms
  EXPECT_TRUE(rig.clock.sleeps.empty());
  EXPECT_EQ(rig.speaker.events, Strings{"start 1000 @1000000"});
  rig.clock.advance(20'000);
  rig.console.putChar(7);
  EXPECT_EQ(rig.clock.sleeps, std::vector<std::int64_t>{1'056'641});
  EXPECT_EQ(rig.speaker.events, (Strings{"start 1000 @1000000", "stop @1056641"}));
  ASSERT_GE(rig.display.calls.size(), 2u);
  EXPECT_EQ(rig.display.calls.back(), "bell");
  EXPECT_EQ(rig.display.calls[rig.display.calls.size() - 2], "flush");  // shown before sleeping

  rig.console.putChar(7);  // no tone left: rings at once
  EXPECT_EQ(rig.clock.sleeps.size(), 1u);
  EXPECT_EQ(rig.display.bells, 2);
}

TEST(ConsoleTone, ASecondToneWaitsAndALateOneDoesNot) {
  ConsoleRig rig;
  rig.console.tone(1000, 1.0f);
  // The first tone is still sounding, so this call sleeps until its end, stops it and only then
  // starts the next one.
  rig.console.tone(500, 0.25f);  // 5.5 units go to 6 (the even neighbour): 9 steps
  EXPECT_EQ(rig.clock.sleeps, std::vector<std::int64_t>{1'056'641});
  EXPECT_EQ(rig.speaker.events,
            (Strings{"start 1000 @1000000", "stop @1056641", "start 500 @1056641"}));
  rig.clock.advance(15'448);     // 9 steps are 15447.66 µs: over
  // The tone before is over, so no second sleep is recorded. The 24 steps count from the current
  // time, 1072089, and last 41193 µs, so the bell below waits until 1113282.
  rig.console.tone(700, 0.75f);  // 16.5 units go to 16: 24 steps
  EXPECT_EQ(rig.clock.sleeps.size(), 1u);
  rig.console.putChar(7);
  EXPECT_EQ(rig.clock.sleeps.back(), rig.clock.now);
  EXPECT_EQ(rig.clock.sleeps.back(), 1'056'641 + 15'448 + 24 * 54925 / 32);
}

TEST(ConsoleTone, SilentCases) {
  ConsoleRig tiny;
  tiny.console.tone(1000, 0.02f);  // rounds to 0 units: nothing sounds
  tiny.console.putChar(7);
  EXPECT_TRUE(tiny.speaker.events.empty());
  EXPECT_TRUE(tiny.clock.sleeps.empty());

  ConsoleRig mute;
  mute.console.tone(0, 1.0f);  // frequency 0 is inaudible but still takes its time
  EXPECT_TRUE(mute.speaker.events.empty());
  mute.console.putChar(7);
  EXPECT_EQ(mute.clock.sleeps, std::vector<std::int64_t>{1'056'641});

  ConsoleRig stopped;
  stopped.console.tone(1000, 1.0f);
  stopped.clock.advance(100);
  stopped.console.tone(1000, 0.0f);  // a zero duration silences at once
  stopped.console.putChar(7);
  EXPECT_EQ(stopped.speaker.events, (Strings{"start 1000 @1000000", "stop @1000100"}));
  EXPECT_TRUE(stopped.clock.sleeps.empty());
}

TEST(ConsoleTone, RefusedArguments) {
  struct Case {
    std::int16_t frequency;
    float duration;
    int error;
  };
  // A duration has to stay below 65535.5, and NAN and infinity fail too. Frequency 36 is refused
  // and 37 passes, while 0 is allowed as silence. The frequency is refused only when the tone has
  // a length: 36 passes with 0.02, which at 22 units for 1.0 rounds to 0 units.
  const Case cases[] = {
      {1000, -1.0f, 5},    {1000, -0.0001f, 5}, {1000, 65535.5f, 5}, {1000, 70000.0f, 5},
      {1000, NAN, 5},      {1000, INFINITY, 5}, {36, 1.0f, 5},       {-5, 1.0f, 5},
      {1, 1.0f, 5},        {37, 1.0f, 0},       {32767, 1.0f, 0},    {0, 1.0f, 0},
      {1000, 65535.4f, 0}, {36, 0.0f, 0},       {36, 0.02f, 0},
  };
  for (const auto& c : cases) {
    ConsoleRig rig;
    EXPECT_EQ(errorOf([&] { rig.console.tone(c.frequency, c.duration); }), c.error)
        << c.frequency << " Hz, " << c.duration;
    if (c.error != 0) {
      EXPECT_TRUE(rig.speaker.events.empty());
    }
  }
}

TEST(ConsoleTone, TheLongestToneIsCappedAt65535Steps) {
  ConsoleRig rig;
  rig.console.tone(1000, 65535.4f);
  rig.console.putChar(7);
  // Uncapped, this duration would take over two million steps; 65535 steps last about 112 seconds.
  // The LL matters: 65535 * 54925 is 3599509875, too large for a 32-bit int.
  EXPECT_EQ(rig.clock.sleeps, std::vector<std::int64_t>{1'000'000 + 65535LL * 54925 / 32});
}

// A set-up that leaves the host's side out still gives a working model: every call reaches a
// stand-in that does nothing.
TEST(ConsoleStandIns, WithNothingGivenTheModelStillWorks) {
  Console screen(ConsoleSetup{.columns = 10, .rows = 4});
  screen.putText("Hi\a");
  screen.tone(1000, 1.0f);
  screen.putChar(7);
  EXPECT_EQ(screen.followResize(), std::nullopt);
  // Three rows leave a window of two besides the reserved row. The cursor on row 1 stays in view,
  // so no row is lost and the result is 0.
  EXPECT_EQ(screen.resize(3, 5), 0);
  screen.setCursorShape(host::CursorShape::Block);
  screen.writeRaw("raw");
  screen.giveBack();
  EXPECT_EQ(screen.rowText(1), "Hi   ");
  EXPECT_EQ(screen.cursorColumn(), 3);

  Console stream(ConsoleSetup{.outputStream = true});
  stream.putBytes("ab\tc");
  stream.putChar('d');
  EXPECT_EQ(stream.column(), 10);
}

// Without a clock a tone has no time to sound in: it reaches no speaker, the bell does not wait
// for it (no flush before the bell), and its arguments are still checked.
TEST(ConsoleStandIns, WithoutAClockAToneTakesNoTime) {
  support::FakeClock stamps;  // for the speaker's time stamps only
  support::RecordingDisplay display;
  support::RecordingSpeaker speaker(stamps);
  Console console(ConsoleSetup{.display = &display, .speaker = &speaker});
  console.tone(1000, 1.0f);
  // Forgets the earlier calls, so that a flush made ahead of the bell would show up in the list.
  display.clearCalls();
  console.putChar(7);
  EXPECT_EQ(display.calls, Strings{"bell"});
  EXPECT_EQ(errorOf([&] { console.tone(36, 1.0f); }), 5);
  EXPECT_EQ(errorOf([&] { console.tone(1000, -1.0f); }), 5);
  console.giveBack();
  EXPECT_TRUE(speaker.events.empty());
}

TEST(ConsoleGiveBack, SilencesAndShowsTheCursorWhereTheOutputEnded) {
  ConsoleRig rig;
  rig.console.tone(1000, 1.0f);
  rig.console.putText("bye");
  rig.clock.advance(5);
  // The end has to undo the hidden cursor of printing: it is placed after the three letters, at
  // column 4, and shown as an underline before the last flush.
  rig.console.giveBack();
  EXPECT_EQ(rig.speaker.events, (Strings{"start 1000 @1000000", "stop @1000005"}));
  EXPECT_TRUE(rig.clock.sleeps.empty());  // the end never waits for the tone
  const auto& calls = rig.display.calls;
  ASSERT_GE(calls.size(), 2u);
  EXPECT_EQ(calls[calls.size() - 2], "setCursor 1 4 Underline");
  EXPECT_EQ(calls.back(), "flush");
}

}  // namespace
}  // namespace textio

namespace textio {
namespace {

// Lines "row 1" to "row <count>", the cursor after the last one on its row.
void printRows(Console& console, int count) {
  for (int i = 1; i <= count; ++i) {
    // The line end comes before each row but the first, so 24 rows exactly fill the window without
    // a scroll.
    if (i > 1) console.lineEnd();
    console.putBytes("row " + std::to_string(i));
  }
}

// A smaller window loses its oldest rows first, as many as keep the cursor's row in view; a
// larger one adds blank rows below and blank columns on the right; narrower keeps the left
// columns. The reserved row stays the last row, and the display is painted from the model.
TEST(ConsoleResize, KeepsTheMostRecentRowsAndTheLeftColumns) {
  ConsoleRig rig;
  printRows(rig.console, 24);
  // 15 rows leave a window of 14. The cursor stands on row 24, so 24 - 14 = 10 rows go from the
  // top, and that count is the result.
  EXPECT_EQ(rig.console.resize(15, 80), 10);
  EXPECT_EQ(rig.console.rowText(1).substr(0, 7), "row 11 ");
  EXPECT_EQ(rig.console.rowText(14).substr(0, 7), "row 24 ");
  EXPECT_EQ(rig.console.windowRows(), 14);
  EXPECT_EQ(rig.console.cursorRow(), 14);
  EXPECT_EQ(rig.console.cursorColumn(), 7);
  expectMirrorMatchesModel(rig);

  // Rows dropped earlier do not come back when the window grows: the text stays on rows 1 to 14.
  EXPECT_EQ(rig.console.resize(30, 100), 0);
  EXPECT_EQ(rig.console.rowText(14), "row 24" + std::string(94, ' '));
  EXPECT_EQ(rig.console.rowText(15), std::string(100, ' '));
  EXPECT_EQ(rig.console.cursorRow(), 14);
  expectMirrorMatchesModel(rig);

  // The window shrinks to 9 rows with the cursor on row 14, so 14 - 9 = 5 rows go. Column 7 lies
  // outside four columns and is held to 5, one past the last.
  EXPECT_EQ(rig.console.resize(10, 4), 5);
  EXPECT_EQ(rig.console.rowText(9), "row ");
  EXPECT_EQ(rig.console.cursorColumn(), 5);  // the full row waits to wrap
  expectMirrorMatchesModel(rig);
  // On the last window row this line end scrolls once; the four letters then fill the row without
  // wrapping yet, and the reserved row 10 stays blank.
  rig.console.lineEnd();
  rig.console.putBytes("next");
  EXPECT_EQ(rig.console.rowText(9), "next");  // printing goes on in the new window
  EXPECT_EQ(rig.console.rowText(10), "    ");
  expectMirrorMatchesModel(rig);
}

TEST(ConsoleResize, FollowsOnlyASizeTheDisplayReports) {
  ConsoleRig rig;
  printRows(rig.console, 20);
  // An empty result means that no new size was reported, unlike 0, which stands for a resize that
  // cost no row.
  EXPECT_EQ(rig.console.followResize(), std::nullopt);
  rig.display.reportSize(15, 80);
  // The cursor is on row 20 and the new window has 14 rows, so 20 - 14 = 6 rows are lost.
  EXPECT_EQ(rig.console.followResize(), 6);
  EXPECT_EQ(rig.display.callsStartingWith("resize"), std::vector<std::string>{"resize 15 80"});
  EXPECT_EQ(rig.console.rows(), 15);
  expectMirrorMatchesModel(rig);
}

}  // namespace
}  // namespace textio
