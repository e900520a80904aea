#include "textio/console.h"

#include <algorithm>
#include <limits>
#include <utility>

#include "textio/control_bytes.h"
#include "textio/error.h"

namespace textio {

namespace {

// The stand-ins for what the set-up leaves out: they take everything and do nothing.
class NoDisplay final : public host::Display {
 public:
  void putCell(int, int, host::Cell) override {}
  void scrollUp(int, int, std::uint8_t) override {}
  void blankRows(int, int, std::uint8_t) override {}
  void setCursor(int, int, host::CursorShape) override {}
  void bell() override {}
  void flush() override {}
};

class NoOutput final : public host::ByteStream {
 public:
  void write(std::string_view) override {}
  void flush() override {}
};

// Stands at the end of time, so that a tone has ended as soon as it has begun and nothing ever
// waits for one.
class NoClock final : public host::Clock {
 public:
  std::int64_t nowMicros() override { return std::numeric_limits<std::int64_t>::max(); }
  void sleepUntil(std::int64_t) override {}
};

class NoSpeaker final : public host::Speaker {
 public:
  void startTone(int) override {}
  void stopTone() override {}
};

constinit NoDisplay noDisplay;
constinit NoOutput noOutput;
constinit NoClock noClock;
constinit NoSpeaker noSpeaker;

template <typename Collaborator>
Collaborator& givenOr(Collaborator* given, Collaborator& standIn) {
  return given != nullptr ? *given : standIn;
}

// A tone without a clock has no time to sound in, so it does not reach the speaker either.
host::Speaker& speakerOf(const ConsoleSetup& setup) {
  return setup.clock != nullptr ? givenOr<host::Speaker>(setup.speaker, noSpeaker) : noSpeaker;
}

std::uint8_t attributeOf(int foreground, int background) {
  int attribute = (foreground & 15) | ((background & 7) << 4);
  if (foreground >= 16) attribute |= 128;
  return static_cast<std::uint8_t>(attribute);
}

}  // namespace

Console::Console(const ConsoleSetup& setup)
    : columns_(std::max(setup.columns, 1)),
      rows_(std::max(setup.rows, 2)),
      cursorRow_(std::clamp(setup.cursorRow, 1, rows_)),
      cursorColumn_(std::clamp(setup.cursorColumn, 1, columns_)),
      outputStream_(setup.outputStream),
      inputStream_(setup.inputStream),
      cells_(static_cast<std::size_t>(columns_ * rows_)),
      display_(givenOr<host::Display>(setup.display, noDisplay)),
      stream_(givenOr<host::ByteStream>(setup.output, noOutput)),
      tone_(givenOr<host::Clock>(setup.clock, noClock), speakerOf(setup)) {
  // The reserved row takes no output: the cursor moves up and the window scrolls once before
  // the first character, so what stood above the cursor stays visible.
  if (cursorRow_ == rows_) {
    cursorRow_ = windowRows();
    startScrollPending_ = !outputStream_;
  }
  mirrorCursor();
}

// --- character output ---------------------------------------------------------------------

void Console::putChar(std::uint8_t byte) {
  if (outputStream_) {
    stream_.putChar(byte);
    return;
  }
  putScreenChar(byte);
  if (cursorShape_ != host::CursorShape::Hidden) mirrorCursor();
}

void Console::putText(const Text& text) {
  putBytes(text.bytes());
}

void Console::putBytes(std::string_view bytes) {
  if (outputStream_) {
    stream_.putBytes(bytes);
    return;
  }
  for (char c : bytes) putScreenChar(static_cast<std::uint8_t>(c));
  if (cursorShape_ != host::CursorShape::Hidden) mirrorCursor();
}

void Console::lineEnd() {
  putChar(control::CarriageReturn);
}

void Console::putScreenChar(std::uint8_t byte) {
  if (startScrollPending_) {
    startScrollPending_ = false;
    scrollWindow();
  }
  const int lastRow = windowRows();
  const int column = std::min(cursorColumn_, columns_);  // a pending wrap shows on the last column
  switch (byte) {
    case control::Bell:
      waitForTone();
      display_.bell();
      return;
    case control::Tab:
      do {
        putPrintable(control::Blank);
      } while ((cursorColumn_ - 1) % 8 != 0);
      return;
    case control::LineFeed:
    case control::CarriageReturn:
      newLine();
      return;
    case control::Home:
      moveCursor(1, 1);
      return;
    case control::FormFeed:
      blankModelRows(1, lastRow);
      display_.blankRows(1, lastRow, attribute_);
      moveCursor(1, 1);
      return;
    case control::CursorRight:
      if (column < columns_) {
        moveCursor(cursorRow_, column + 1);
      } else if (cursorRow_ < lastRow) {
        moveCursor(cursorRow_ + 1, 1);
      } else {
        moveCursor(cursorRow_, columns_);
      }
      return;
    case control::CursorLeft:
      if (column > 1) {
        moveCursor(cursorRow_, column - 1);
      } else if (cursorRow_ > 1) {
        moveCursor(cursorRow_ - 1, columns_);
      }
      return;
    case control::CursorUp:
      moveCursor(std::max(cursorRow_ - 1, 1), cursorColumn_);
      return;
    case control::CursorDown:
      moveCursor(std::min(cursorRow_ + 1, lastRow), cursorColumn_);
      return;
    default:
      putPrintable(byte);
  }
}

// Writes one glyph at the cursor; a full row (column columns + 1) wraps first.
void Console::putPrintable(std::uint8_t byte) {
  if (cursorColumn_ > columns_) newLine();
  const host::Cell cell{byte, attribute_};
  at(cursorRow_, cursorColumn_) = cell;
  display_.putCell(cursorRow_, cursorColumn_, cell);
  ++cursorColumn_;
}

void Console::newLine() {
  cursorColumn_ = 1;
  if (cursorRow_ >= windowRows()) {
    scrollWindow();
  } else {
    ++cursorRow_;
  }
}

// Rows 2 to the window's last move up one; the reserved row stays where it is.
void Console::scrollWindow() {
  const int lastRow = windowRows();
  const auto rowCells = static_cast<std::ptrdiff_t>(columns_);
  std::move(cells_.begin() + rowCells, cells_.begin() + rowCells * lastRow, cells_.begin());
  blankModelRows(lastRow, lastRow);
  display_.scrollUp(1, lastRow, attribute_);
}

void Console::blankModelRows(int top, int bottom) {
  const host::Cell blank{control::Blank, attribute_};
  std::fill(cells_.begin() + static_cast<std::ptrdiff_t>((top - 1) * columns_),
            cells_.begin() + static_cast<std::ptrdiff_t>(bottom * columns_), blank);
}

void Console::moveCursor(int row, int column) {
  cursorRow_ = row;
  cursorColumn_ = column;
}

void Console::mirrorCursor() {
  display_.setCursor(cursorRow_, std::min(cursorColumn_, columns_), cursorShape_);
}

int Console::column() const {
  return (outputStream_ ? stream_.column() : cursorColumn_) - 1;
}

// --- screen control -----------------------------------------------------------------------

void Console::clearScreen() {
  startScrollPending_ = false;
  blankModelRows(1, rows_);
  display_.blankRows(1, rows_, attribute_);
  moveCursor(1, 1);
  if (cursorShape_ != host::CursorShape::Hidden) mirrorCursor();
}

void Console::setColours(std::optional<int> foreground, std::optional<int> background) {
  if (!foreground && !background) raiseError(errors::IllegalFunctionCall);
  if (foreground && (*foreground < 0 || *foreground > 31)) raiseError(errors::IllegalFunctionCall);
  if (background && (*background < 0 || *background > 15)) raiseError(errors::IllegalFunctionCall);
  if (foreground) foreground_ = *foreground;
  if (background) background_ = *background;
  attribute_ = attributeOf(foreground_, background_);
}

host::Cell Console::cell(int row, int column) const {
  return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
}

std::string Console::rowText(int row) const {
  std::string text;
  text.reserve(static_cast<std::size_t>(columns_));
  for (int column = 1; column <= columns_; ++column) {
    text.push_back(static_cast<char>(cell(row, column).glyph));
  }
  return text;
}

void Console::setCursorPosition(int row, int column) {
  moveCursor(std::clamp(row, 1, windowRows()), std::clamp(column, 1, columns_ + 1));
  if (cursorShape_ != host::CursorShape::Hidden) mirrorCursor();
}

void Console::setCursorShape(host::CursorShape shape) {
  cursorShape_ = shape;
  mirrorCursor();
}

// --- tone ---------------------------------------------------------------------------------

// The screen is written out before the program sleeps for a tone.
void Console::waitForTone() {
  tone_.waitForEnd([this] { flush(); });
}

void Console::tone(std::int16_t frequency, float duration) {
  tone_.start(frequency, duration, [this] { flush(); });
}

// --- resize ---------------------------------------------------------------------------------

std::optional<int> Console::followResize() {
  int rows = rows_;
  int columns = columns_;
  if (!display_.newSize(rows, columns)) return std::nullopt;
  return resize(rows, columns);
}

int Console::resize(int rows, int columns) {
  rows = std::max(rows, 2);
  columns = std::max(columns, 1);
  const int oldWindow = windowRows();
  const int newWindow = rows - 1;
  // Rows above the cursor's go first, and only as many as the cursor's row needs.
  const int dropped = std::clamp(cursorRow_ - newWindow, 0, oldWindow);
  std::vector<host::Cell> cells(static_cast<std::size_t>(rows * columns));
  const auto copyRow = [&](int from, int to) {
    for (int column = 1; column <= std::min(columns, columns_); ++column) {
      cells[static_cast<std::size_t>((to - 1) * columns + column - 1)] = at(from, column);
    }
  };
  for (int row = 1; row <= newWindow && row + dropped <= oldWindow; ++row) {
    copyRow(row + dropped, row);
  }
  copyRow(rows_, rows);
  cells_ = std::move(cells);
  rows_ = rows;
  columns_ = columns;
  cursorRow_ = std::clamp(cursorRow_ - dropped, 1, newWindow);
  cursorColumn_ = std::min(cursorColumn_, columns_ + 1);
  display_.resize(rows_, columns_, cells_.data());
  mirrorCursor();
  return dropped;
}

// --- host hand-over -----------------------------------------------------------------------

void Console::writeRaw(std::string_view bytes) {
  display_.flush();
  stream_.writeRaw(bytes);
}

void Console::flush() {
  mirrorCursor();
  display_.flush();
  stream_.flush();
}

// The cursor comes back with the underline shape the keyboard line input starts in; the host
// restores the terminal's own default shape when it gives the terminal back.
void Console::giveBack() {
  silence();
  cursorShape_ = host::CursorShape::Underline;
  flush();
}

}  // namespace textio
