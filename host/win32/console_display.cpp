/*
 * Keeps a converted copy of the model's screen and repaints the console from it. Cell, scroll and
 * blanking calls change only that copy and mark rows dirty, and setCursor() just stores a
 * position; all of these wait for flush(). flush() asks for the window afresh, clips to it and
 * clears the marks. newSize() only reports a size, and the copy keeps its old dimensions until
 * resize() is called.
 */
#include "host/win32/console_display.h"

#include <algorithm>

#include "host/cp437.h"

namespace host::win32 {

std::uint16_t consoleColours(std::uint8_t attribute) {
  return static_cast<std::uint16_t>(attribute & 0x7F);
}

namespace {

ScreenCell screenCellOf(Cell cell) {
  return {static_cast<char16_t>(cp437::unicodeOf(cell.glyph)), consoleColours(cell.attribute)};
}

}  // namespace

ConsoleDisplay::ConsoleDisplay(ConsoleScreen& screen, int rows, int columns)
    : screen_(screen),
      rows_(rows),
      columns_(columns),
      cells_(static_cast<std::size_t>(rows * columns)),
      dirty_(static_cast<std::size_t>(rows), false) {}

void ConsoleDisplay::heldSize(const WindowRect& window, int& rows, int& columns) {
  rows = std::clamp(window.rows(), 2, MaxRows);
  columns = std::clamp(window.columns(), 1, MaxColumns);
}

ScreenCell* ConsoleDisplay::at(int row, int column) {
  if (row < 1 || row > rows_ || column < 1 || column > columns_) return nullptr;
  // Row-major index from 1-based positions: with 80 columns, row 2, column 3 is cell 82.
  return &cells_[static_cast<std::size_t>((row - 1) * columns_ + column - 1)];
}

void ConsoleDisplay::markRows(int top, int bottom) {
  for (int row = std::max(top, 1); row <= std::min(bottom, rows_); ++row) {
    dirty_[static_cast<std::size_t>(row - 1)] = true;
  }
}

void ConsoleDisplay::putCell(int row, int column, Cell cell) {
  ScreenCell* target = at(row, column);
  if (target == nullptr) return;
  const ScreenCell shown = screenCellOf(cell);
  // Compared after conversion, so a cell that differs only in the blink bit (0x87 over 0x07)
  // causes no rewrite.
  if (*target == shown) return;
  *target = shown;
  markRows(row, row);
}

void ConsoleDisplay::blankRow(int row, std::uint8_t attribute) {
  ScreenCell* first = at(row, 1);
  if (first == nullptr) return;
  std::fill(first, first + columns_, ScreenCell{u' ', consoleColours(attribute)});
}

void ConsoleDisplay::scrollUp(int top, int bottom, std::uint8_t attribute) {
  top = std::max(top, 1);
  bottom = std::min(bottom, rows_);
  if (top > bottom) return;
  // Goes from the top down so that each row is read before it is overwritten: for rows 2 to 4, row
  // 3 goes to 2, row 4 to 3, and then row 4 is blanked.
  for (int row = top; row < bottom; ++row) {
    std::copy_n(at(row + 1, 1), columns_, at(row, 1));
  }
  blankRow(bottom, attribute);
  markRows(top, bottom);
}

void ConsoleDisplay::blankRows(int top, int bottom, std::uint8_t attribute) {
  for (int row = std::max(top, 1); row <= std::min(bottom, rows_); ++row) blankRow(row, attribute);
  markRows(top, bottom);
}

void ConsoleDisplay::setCursor(int row, int column, CursorShape shape) {
  cursorRow_ = row;
  cursorColumn_ = column;
  shape_ = shape;
}

// Rows go out where the window stands now; when it has moved (the user scrolled the buffer),
// every row is written again there.
void ConsoleDisplay::flush() {
  WindowRect window;
  if (!screen_.window(window)) return;
  if (!shownKnown_ || !(window == shown_)) {
    markRows(1, rows_);
    shown_ = window;
    shownKnown_ = true;
  }
  const int visibleRows = std::min(rows_, window.rows());
  const int visibleColumns = std::min(columns_, window.columns());
  for (int row = 1; row <= rows_; ++row) {
    if (!dirty_[static_cast<std::size_t>(row - 1)]) continue;
    // The mark is cleared even for a row below the window: a later window that shows the row
    // differs from shown_, which marks every row again.
    dirty_[static_cast<std::size_t>(row - 1)] = false;
    if (row > visibleRows) continue;
    screen_.writeCells(window.top + row - 1, window.left, at(row, 1), visibleColumns);
  }
  const int row = std::clamp(cursorRow_, 1, visibleRows);
  const int column = std::clamp(cursorColumn_, 1, visibleColumns);
  screen_.placeCursor(window.top + row - 1, window.left + column - 1, shape_);
}

bool ConsoleDisplay::newSize(int& rows, int& columns) {
  WindowRect window;
  if (!screen_.window(window)) return false;
  int heldRows = 0;
  int heldColumns = 0;
  heldSize(window, heldRows, heldColumns);
  // Compares the held size, so a 600-column window over a 500-column screen is not reported as a
  // change on every call.
  if (heldRows == rows_ && heldColumns == columns_) return false;
  rows = heldRows;
  columns = heldColumns;
  return true;
}

void ConsoleDisplay::resize(int rows, int columns, const Cell* cells) {
  rows_ = std::clamp(rows, 1, MaxRows);
  columns_ = std::clamp(columns, 1, MaxColumns);
  cells_.assign(static_cast<std::size_t>(rows_ * columns_), ScreenCell{});
  dirty_.assign(static_cast<std::size_t>(rows_), true);
  // Null leaves the blanks just assigned; otherwise `cells` must supply rows_ * columns_ cells,
  // row by row.
  for (std::size_t i = 0; i < cells_.size() && cells != nullptr; ++i) {
    cells_[i] = screenCellOf(cells[i]);
  }
  flush();
}

}  // namespace host::win32
