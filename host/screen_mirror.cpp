#include "host/screen_mirror.h"

#include <algorithm>
#include <charconv>

#include "host/cp437.h"

namespace host {
namespace {

// PC palette index 0-7 (black, blue, green, cyan, red, magenta, brown, grey) to the ANSI colour
// number (black, red, green, yellow, blue, magenta, cyan, white).
constexpr int AnsiColour[8] = {0, 4, 2, 6, 1, 5, 3, 7};

class SteadyTerminal final : public TerminalWatch {
 public:
  std::uint32_t resumeCount() override { return 0; }
  std::uint32_t resizeCount() override { return 0; }
  void size(int& rows, int& columns) override {
    (void)rows;
    (void)columns;
  }
};

}  // namespace

TerminalWatch& steadyTerminal() {
  static SteadyTerminal steady;
  return steady;
}

ScreenMirror::ScreenMirror(ByteStream& out, const MirrorOptions& options, TerminalWatch& terminal)
    : out_(out),
      options_(options),
      terminal_(terminal),
      resumeSeen_(terminal.resumeCount()),
      resizeSeen_(terminal.resizeCount()) {
  options_.rows = std::max(options_.rows, 1);
  options_.columns = std::max(options_.columns, 1);
  shadow_.resize(static_cast<std::size_t>(options_.rows) *
                 static_cast<std::size_t>(options_.columns));
}

void ScreenMirror::putCell(int row, int column, Cell cell) {
  prepare();
  hideCursor();
  if (Cell* kept = shadowCell(row, column)) *kept = cell;
  drawCell(row, column, cell);
  endRow_ = row;
  endColumn_ = std::min(column + 1, options_.columns);
}

void ScreenMirror::drawCell(int row, int column, Cell cell) {
  moveTo(row, column);
  useAttribute(cell.attribute);
  appendGlyph(cell.glyph);
  // The last column leaves the terminal's cursor there (or in its pending wrap); a wide glyph
  // may have moved it two cells: the next cell is positioned either way.
  const bool narrow =
      !options_.utf8 || cell.glyph == 0 || (cell.glyph >= 0x20 && cell.glyph < 0x7F);
  cursorColumn_ = (column < options_.columns && narrow) ? column + 1 : Unknown;
}

Cell* ScreenMirror::shadowCell(int row, int column) {
  if (row < 1 || row > options_.rows || column < 1 || column > options_.columns) return nullptr;
  return &shadow_[static_cast<std::size_t>(row - 1) * static_cast<std::size_t>(options_.columns) +
                  static_cast<std::size_t>(column - 1)];
}

// A line feed on the region's bottom row scrolls the region alone; with background colour
// erase the terminal fills the new row in the current colours.
void ScreenMirror::scrollUp(int top, int bottom, std::uint8_t attribute) {
  if (top >= bottom) {
    blankRows(top, bottom, attribute);
    return;
  }
  prepare();
  hideCursor();
  for (int row = std::max(top, 1); row <= std::min(bottom, options_.rows); ++row) {
    const Cell* below = row < bottom ? shadowCell(row + 1, 1) : nullptr;
    Cell* kept = shadowCell(row, 1);
    for (int column = 0; column < options_.columns; ++column) {
      kept[column] = below != nullptr ? below[column] : Cell{' ', attribute};
    }
  }
  useRegion(top, bottom);
  moveTo(bottom, 1);
  useAttribute(attribute);
  append("\n");
  cursorRow_ = bottom;
  cursorColumn_ = 1;
  endRow_ = bottom;
  endColumn_ = 1;
}

void ScreenMirror::blankRows(int top, int bottom, std::uint8_t attribute) {
  top = std::max(top, 1);
  bottom = std::min(bottom, options_.rows);
  if (top > bottom) return;
  prepare();
  hideCursor();
  std::fill(shadowCell(top, 1), shadowCell(bottom, options_.columns) + 1, Cell{' ', attribute});
  useAttribute(attribute);
  if (top == 1 && bottom == options_.rows) {
    moveTo(1, 1);
    append("\x1b[2J");
  } else if (bottom == options_.rows) {
    moveTo(top, 1);
    append("\x1b[J");
  } else {
    for (int row = top; row <= bottom; ++row) {
      moveTo(row, 1);
      append("\x1b[2K");
    }
  }
}

void ScreenMirror::setCursor(int row, int column, CursorShape shape) {
  wantedRow_ = std::clamp(row, 1, options_.rows);
  wantedColumn_ = std::clamp(column, 1, options_.columns);
  wantedShape_ = shape;
  endRow_ = wantedRow_;
  endColumn_ = wantedColumn_;
}

void ScreenMirror::bell() {
  append("\a");
}

void ScreenMirror::flush() {
  // A terminal this mirror has drawn on is repainted here when it was given away meanwhile.
  if (wantedShape_ != CursorShape::Hidden || setUpOnce_) prepare();
  if (wantedShape_ != CursorShape::Hidden) {
    showCursor();
  } else {
    hideCursor();
  }
  if (!pending_.empty()) {
    out_.write(pending_);
    pending_.clear();
  }
  out_.flush();
  if (listener_ != nullptr && setUpOnce_) listener_(restoreSequence());
}

bool ScreenMirror::newSize(int& rows, int& columns) {
  const std::uint32_t resizes = terminal_.resizeCount();
  if (resizes == resizeSeen_) return false;
  resizeSeen_ = resizes;
  int nowRows = options_.rows;
  int nowColumns = options_.columns;
  terminal_.size(nowRows, nowColumns);
  rows = std::clamp(nowRows, 2, MaxRows);
  columns = std::clamp(nowColumns, 1, MaxColumns);
  return rows != options_.rows || columns != options_.columns;
}

void ScreenMirror::resize(int rows, int columns, const Cell* cells) {
  options_.rows = std::max(rows, 1);
  options_.columns = std::max(columns, 1);
  shadow_.assign(cells, cells + static_cast<std::size_t>(options_.rows) *
                                    static_cast<std::size_t>(options_.columns));
  wantedRow_ = std::min(wantedRow_, options_.rows);
  wantedColumn_ = std::min(wantedColumn_, options_.columns);
  endRow_ = std::min(endRow_, options_.rows);
  endColumn_ = std::min(endColumn_, options_.columns);
  invalidate();
  if (setUpOnce_) prepare();
}

std::string ScreenMirror::restoreSequence() const {
  if (!setUpOnce_) return {};
  std::string bytes = "\x18\x1b[0m\x1b[r\x1b[";
  bytes += std::to_string(endRow_) + ';' + std::to_string(endColumn_) + 'H';
  if (options_.cursorShapes) bytes += "\x1b[0 q";
  bytes += "\x1b[?7h\x1b[?25h";
  return bytes;
}

void ScreenMirror::invalidate() {
  setUp_ = false;
  cursorRow_ = cursorColumn_ = Unknown;
  attribute_ = -1;
  regionTop_ = regionBottom_ = Unknown;
  shownShape_ = CursorShape::Hidden;
}

// Writes the set-up before the first output. After the process continued from a stop (the
// terminal was given back meanwhile, and the shell wrote on it) the set-up is written again and
// the screen painted again from the kept cells.
void ScreenMirror::prepare() {
  const std::uint32_t resumes = terminal_.resumeCount();
  if (resumes != resumeSeen_) {
    resumeSeen_ = resumes;
    invalidate();
  }
  if (setUp_) return;
  append("\x1b[?7l\x1b[?25l");
  cursorVisible_ = false;
  if (options_.rows >= 3) useRegion(1, options_.rows - 1);
  setUp_ = true;
  if (setUpOnce_) repaint();
  setUpOnce_ = true;
}

// Every cell row by row, each row from its first column.
void ScreenMirror::repaint() {
  for (int row = 1; row <= options_.rows; ++row) {
    for (int column = 1; column <= options_.columns; ++column) {
      drawCell(row, column, *shadowCell(row, column));
    }
  }
}

void ScreenMirror::hideCursor() {
  if (!cursorVisible_) return;
  append("\x1b[?25l");
  cursorVisible_ = false;
}

void ScreenMirror::moveTo(int row, int column) {
  if (row == cursorRow_ && column == cursorColumn_) return;
  append("\x1b[");
  if (row != cursorRow_) {
    appendNumber(row);
    append(";");
    appendNumber(column);
    append("H");
  } else {
    appendNumber(column);
    append("G");
  }
  cursorRow_ = row;
  cursorColumn_ = column;
}

// One SGR sets all three parts: foreground, background, blinking.
void ScreenMirror::useAttribute(std::uint8_t attribute) {
  if (attribute == attribute_) return;
  const int foreground = attribute & 15;
  const int background = (attribute >> 4) & 7;
  append("\x1b[0;");
  appendNumber((foreground < 8 ? 30 : 90) + AnsiColour[foreground & 7]);
  append(";");
  appendNumber(40 + AnsiColour[background]);
  if ((attribute & 128) != 0) append(";5");
  append("m");
  attribute_ = attribute;
}

// Setting a region puts the terminal's cursor home.
void ScreenMirror::useRegion(int top, int bottom) {
  if (top == regionTop_ && bottom == regionBottom_) return;
  append("\x1b[");
  appendNumber(top);
  append(";");
  appendNumber(bottom);
  append("r");
  regionTop_ = top;
  regionBottom_ = bottom;
  cursorRow_ = 1;
  cursorColumn_ = 1;
}

void ScreenMirror::showCursor() {
  moveTo(wantedRow_, wantedColumn_);
  if (options_.cursorShapes && shownShape_ != wantedShape_) {
    append(wantedShape_ == CursorShape::Block ? "\x1b[2 q" : "\x1b[4 q");
    shownShape_ = wantedShape_;
  }
  if (!cursorVisible_) {
    append("\x1b[?25h");
    cursorVisible_ = true;
  }
}

void ScreenMirror::appendGlyph(std::uint8_t glyph) {
  if (options_.utf8) {
    // Byte 127 stands for a character of an argument that code page 437 has no byte for.
    append(glyph == 0x7F ? "?" : cp437::utf8Of(glyph));
  } else if (glyph >= 0x20 && glyph < 0x7F) {
    pending_ += static_cast<char>(glyph);
  } else if (options_.latin1 && glyph >= 0x80 && cp437::unicodeOf(glyph) < 0x100) {
    pending_ += static_cast<char>(cp437::unicodeOf(glyph));
  } else {
    pending_ += glyph == 0 ? ' ' : '?';
  }
}

void ScreenMirror::appendNumber(int value) {
  char digits[12];
  const auto result = std::to_chars(digits, digits + sizeof digits, value);
  pending_.append(digits, result.ptr);
}

}  // namespace host
