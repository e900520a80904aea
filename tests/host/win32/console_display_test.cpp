/*
 * Drives a ConsoleDisplay against a console kept in memory and checks what arrives in its buffer.
 * Cells and cursor positions go in counted from 1 and relative to the window; RecordingScreen
 * keeps them counted from 0 at their place in the buffer, so the checks cover that shift too. Cell
 * changes are looked at after a flush, while resize and bell must show their effect without one.
 * Changing `where` between calls plays a user who scrolls or resizes the window.
 */
#include "host/win32/console_display.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host::win32 {
namespace {

// A console that keeps what it was given, and where the window stands.
class RecordingScreen : public ConsoleScreen {
 public:
  // The buffer has 50 rows of 100 columns, stored row by row, so a cell is at row * 100 + column.
  // Windows set by a test must fit inside it, as nothing here checks the index.
  RecordingScreen() : cells(50 * 100) {}

  bool window(WindowRect& shown) override {
    shown = where;
    return true;
  }
  void writeCells(int row, int column, const ScreenCell* given, int count) override {
    // One entry per call, with the buffer row, lets a test count the writes as well as see which
    // rows they hit.
    writes.push_back(row);
    for (int i = 0; i < count; ++i)
      cells[static_cast<std::size_t>(row * 100 + column + i)] = given[i];
  }
  void placeCursor(int row, int column, CursorShape shape) override {
    cursorRow = row;
    cursorColumn = column;
    cursorShape = shape;
  }
  void ring() override { ++rings; }

  // The glyphs of a buffer row from `column`, as ASCII ("?" beyond it).
  std::string text(int row, int column, int count) const {
    std::string out;
    for (int i = 0; i < count; ++i) {
      const char16_t glyph = cells[static_cast<std::size_t>(row * 100 + column + i)].glyph;
      out.push_back(glyph < 0x80 ? static_cast<char>(glyph) : '?');
    }
    return out;
  }
  const ScreenCell& cell(int row, int column) const {
    return cells[static_cast<std::size_t>(row * 100 + column)];
  }

  // Left, top, right, bottom, with both ends included: 0 to 79 is 80 columns and 0 to 24 is 25
  // rows.
  WindowRect where{0, 0, 79, 24};
  std::vector<ScreenCell> cells;
  std::vector<int> writes;
  int cursorRow = -1;
  int cursorColumn = -1;
  CursorShape cursorShape = CursorShape::Hidden;
  int rings = 0;
};

void put(ConsoleDisplay& display, int row, int column, const std::string& text,
         std::uint8_t attribute = 7) {
  for (std::size_t i = 0; i < text.size(); ++i) {
    display.putCell(row, column + static_cast<int>(i),
                    Cell{static_cast<std::uint8_t>(text[i]), attribute});
  }
}

TEST(Win32ConsoleDisplay, WritesCellsRelativeToTheVisibleWindow) {
  RecordingScreen screen;
  screen.where = {3, 10, 82, 34};  // the user's buffer scrolled down and right
  ConsoleDisplay display(screen, 25, 80);
  put(display, 1, 1, "AB");
  display.setCursor(2, 5, CursorShape::Underline);
  display.flush();
  EXPECT_EQ(screen.text(10, 3, 2), "AB");
  // The window begins at buffer row 10, column 3, so cursor row 2 lands on 10 + 1 = 11 and column
  // 5 on 3 + 4 = 7.
  EXPECT_EQ(screen.cursorRow, 11);
  EXPECT_EQ(screen.cursorColumn, 7);
  EXPECT_EQ(screen.cursorShape, CursorShape::Underline);
}

TEST(Win32ConsoleDisplay, GlyphsOfCodePage437AndTheBlinkBitMasked) {
  RecordingScreen screen;
  ConsoleDisplay display(screen, 25, 80);
  display.putCell(1, 1, Cell{0x81, 0x1C});  // u-umlaut, light red on blue
  display.putCell(1, 2, Cell{0x01, 0x8F});  // a smiley, white, blinking
  display.putCell(1, 3, Cell{0xDB, 0xF0});  // a block, black on grey, blinking
  display.putCell(1, 4, Cell{0x00, 0x07});  // byte 0 shows as a blank
  display.flush();
  EXPECT_EQ(screen.cell(0, 0), (ScreenCell{u'\u00FC', 0x1C}));
  // Bit 7 of the attribute is dropped and the rest kept: 0x8F becomes 0x0F, and 0xF0 below becomes
  // 0x70.
  EXPECT_EQ(screen.cell(0, 1), (ScreenCell{u'\u263A', 0x0F}));
  EXPECT_EQ(screen.cell(0, 2), (ScreenCell{u'\u2588', 0x70}));
  EXPECT_EQ(screen.cell(0, 3), (ScreenCell{u' ', 0x07}));
}

TEST(Win32ConsoleDisplay, WritesOnlyTheRowsThatChangedSinceTheLastFlush) {
  RecordingScreen screen;
  ConsoleDisplay display(screen, 25, 80);
  display.flush();  // the first flush paints every row where the window is
  screen.writes.clear();
  put(display, 3, 1, "X");
  put(display, 3, 5, "Y");
  display.flush();
  // Row 3 is buffer row 2. It appears once although two separate cells changed, so a row's changes
  // go out in a single write.
  EXPECT_EQ(screen.writes, std::vector<int>{2});
  screen.writes.clear();
  put(display, 3, 1, "X");  // the same cell again
  display.flush();
  EXPECT_TRUE(screen.writes.empty());
}

TEST(Win32ConsoleDisplay, AScrollRewritesTheRowsItMovedAndKeepsTheReservedRow) {
  RecordingScreen screen;
  ConsoleDisplay display(screen, 25, 80);
  put(display, 1, 1, "ONE");
  put(display, 2, 1, "TWO");
  put(display, 25, 1, "RESERVED");
  display.flush();
  display.scrollUp(1, 24, 0x17);
  display.flush();
  EXPECT_EQ(screen.text(0, 0, 3), "TWO");
  EXPECT_EQ(screen.text(1, 0, 3), "   ");
  // Row 24, the last one scrolled, is filled with blanks in the attribute given to scrollUp; row
  // 25 lies outside the range and stays.
  EXPECT_EQ(screen.cell(23, 0), (ScreenCell{u' ', 0x17}));
  EXPECT_EQ(screen.text(24, 0, 8), "RESERVED");
}

TEST(Win32ConsoleDisplay, AWindowThatMovedIsPaintedAgainWhereItIsNow) {
  RecordingScreen screen;
  ConsoleDisplay display(screen, 25, 80);
  put(display, 1, 1, "TOP");
  display.flush();
  screen.where = {0, 5, 79, 29};
  // No cell changed since the last flush, so only the comparison of window positions can cause
  // this repaint.
  display.flush();
  EXPECT_EQ(screen.text(5, 0, 3), "TOP");
}

TEST(Win32ConsoleDisplay, FollowsTheWindowsSize) {
  RecordingScreen screen;
  ConsoleDisplay display(screen, 25, 80);
  int rows = 0;
  int columns = 0;
  EXPECT_FALSE(display.newSize(rows, columns));
  screen.where = {0, 0, 59, 39};
  ASSERT_TRUE(display.newSize(rows, columns));
  EXPECT_EQ(rows, 40);
  EXPECT_EQ(columns, 60);
  std::vector<Cell> cells(40 * 60);
  cells[60] = Cell{'Z', 7};  // row 2, column 1
  display.resize(rows, columns, cells.data());
  // No flush comes before this check: resize itself has to paint the given cells.
  EXPECT_EQ(screen.text(1, 0, 1), "Z");
  EXPECT_FALSE(display.newSize(rows, columns));
  screen.where = {0, 0, 0, 0};  // held to two rows
  ASSERT_TRUE(display.newSize(rows, columns));
  EXPECT_EQ(rows, 2);
  EXPECT_EQ(columns, 1);
}

TEST(Win32ConsoleDisplay, CursorShapesAndTheBell) {
  RecordingScreen screen;
  ConsoleDisplay display(screen, 25, 80);
  display.setCursor(25, 80, CursorShape::Block);
  display.flush();
  EXPECT_EQ(screen.cursorShape, CursorShape::Block);
  EXPECT_EQ(screen.cursorRow, 24);
  EXPECT_EQ(screen.cursorColumn, 79);
  display.setCursor(1, 81, CursorShape::Hidden);  // a pending wrap stays in the last column
  display.flush();
  EXPECT_EQ(screen.cursorShape, CursorShape::Hidden);
  EXPECT_EQ(screen.cursorColumn, 79);
  display.bell();
  // The bell rings at once, without waiting for a flush.
  EXPECT_EQ(screen.rings, 1);
}

}  // namespace
}  // namespace host::win32
