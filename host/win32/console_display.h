// The console window as a mirror of the console model. Cells are kept in a copy of the screen;
// flush() writes the rows that changed, each as one run of cells, relative to the visible
// window (its top left corner is row 1, column 1), and sets the cursor. The console's own
// scrolling is never used: a scroll rewrites the rows it moved.
#pragma once

#include <cstdint>
#include <vector>

#include "host/display.h"

namespace host::win32 {

// A cell as the console holds it: a UTF-16 glyph and the console's colour bits.
struct ScreenCell {
  char16_t glyph = u' ';
  std::uint16_t colours = 7;
  friend bool operator==(const ScreenCell&, const ScreenCell&) = default;
};

// The visible window in the console's buffer, 0-based and inclusive, as srWindow.
struct WindowRect {
  int left = 0;
  int top = 0;
  int right = 79;
  int bottom = 24;
  int rows() const { return bottom - top + 1; }
  int columns() const { return right - left + 1; }
  friend bool operator==(const WindowRect&, const WindowRect&) = default;
};

// What the display asks of the console: the console calls, one each, so that tests can record
// them.
class ConsoleScreen {
 public:
  virtual ~ConsoleScreen() = default;
  virtual bool window(WindowRect& window) = 0;
  // `count` cells at a buffer position, on one row.
  virtual void writeCells(int bufferRow, int bufferColumn, const ScreenCell* cells, int count) = 0;
  virtual void placeCursor(int bufferRow, int bufferColumn, CursorShape shape) = 0;
  virtual void ring() = 0;
};

// The console's colour bits of an attribute: the PC's colour numbers are the console's, the
// blink bit (128) is not the background's intensity and is dropped.
std::uint16_t consoleColours(std::uint8_t attribute);

class ConsoleDisplay final : public Display {
 public:
  static constexpr int MaxRows = 500;
  static constexpr int MaxColumns = 500;

  // The screen of `rows` x `columns` cells, blank, as the console model starts it.
  ConsoleDisplay(ConsoleScreen& screen, int rows, int columns);

  void putCell(int row, int column, Cell cell) override;
  void scrollUp(int top, int bottom, std::uint8_t attribute) override;
  void blankRows(int top, int bottom, std::uint8_t attribute) override;
  void setCursor(int row, int column, CursorShape shape) override;
  void bell() override { screen_.ring(); }
  void flush() override;
  bool newSize(int& rows, int& columns) override;
  void resize(int rows, int columns, const Cell* cells) override;

  // The window's size held to 2..MaxRows rows and 1..MaxColumns columns.
  static void heldSize(const WindowRect& window, int& rows, int& columns);

 private:
  ScreenCell* at(int row, int column);
  void markRows(int top, int bottom);
  void blankRow(int row, std::uint8_t attribute);

  ConsoleScreen& screen_;
  int rows_;
  int columns_;
  std::vector<ScreenCell> cells_;
  std::vector<bool> dirty_;  // per row: written since the last flush
  WindowRect shown_;         // where the last flush wrote
  bool shownKnown_ = false;
  int cursorRow_ = 1;
  int cursorColumn_ = 1;
  CursorShape shape_ = CursorShape::Hidden;
};

}  // namespace host::win32
