// What the console model needs of the terminal it runs on. The model (textio/console.h) is the
// truth; a Display only repeats its changes. Rows and columns are 1-based.
#pragma once

#include <cstdint>

namespace host {

struct Cell {
  std::uint8_t glyph = ' ';    // a code page 437 byte
  std::uint8_t attribute = 7;  // foreground | background << 4 | 128 for blinking
  friend bool operator==(const Cell&, const Cell&) = default;
};

enum class CursorShape { Hidden, Underline, Block };

class Display {
 public:
  virtual ~Display() = default;
  virtual void putCell(int row, int column, Cell cell) = 0;
  // Rows top..bottom move up by one; the bottom row becomes blanks in `attribute`.
  virtual void scrollUp(int top, int bottom, std::uint8_t attribute) = 0;
  // Rows top..bottom, all columns, become blanks in `attribute`.
  virtual void blankRows(int top, int bottom, std::uint8_t attribute) = 0;
  // Where the visible cursor stands and how it looks (Hidden while the program prints).
  virtual void setCursor(int row, int column, CursorShape shape) = 0;
  virtual void bell() = 0;
  // Writes out what is buffered; called before the program waits, sleeps or ends.
  virtual void flush() = 0;

  // The terminal's size when it has changed since the display last took a size; false when it
  // has not (or the display cannot tell).
  virtual bool newSize(int& rows, int& columns) {
    (void)rows;
    (void)columns;
    return false;
  }
  // Takes a new size with the whole screen, `cells` row by row (rows x columns of them), and
  // paints it again.
  virtual void resize(int rows, int columns, const Cell* cells) {
    (void)rows;
    (void)columns;
    (void)cells;
  }
};

}  // namespace host
