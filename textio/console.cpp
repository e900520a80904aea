#include "textio/console.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "textio/error.h"

namespace textio {

namespace {

constexpr std::uint8_t Bell = 7;
constexpr std::uint8_t Tab = 9;
constexpr std::uint8_t LineFeed = 10;
constexpr std::uint8_t Home = 11;
constexpr std::uint8_t FormFeed = 12;
constexpr std::uint8_t CarriageReturn = 13;
constexpr std::uint8_t CursorRight = 28;
constexpr std::uint8_t CursorLeft = 29;
constexpr std::uint8_t CursorUp = 30;
constexpr std::uint8_t CursorDown = 31;

// A tone step is 1/32 of the clock tick of 54.925 ms.
constexpr std::int64_t toneMicros(std::int64_t steps) {
  return steps * 54925 / 32;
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
      commandLine_(setup.commandLine),
      cells_(static_cast<std::size_t>(columns_ * rows_)),
      display_(setup.display),
      output_(setup.output),
      clock_(setup.clock),
      speaker_(setup.speaker) {
  // The reserved row takes no output: the cursor moves up and the window scrolls once before
  // the first character, so what stood above the cursor stays visible.
  if (cursorRow_ == rows_) {
    cursorRow_ = windowRows();
    startScrollPending_ = !outputStream_;
  }
  if (display_ != nullptr) mirrorCursor();
}

// --- character output ---------------------------------------------------------------------

void Console::putChar(std::uint8_t byte) {
  if (outputStream_) {
    putStreamChar(byte);
    return;
  }
  putScreenChar(byte);
  if (cursorShape_ != host::CursorShape::Hidden) mirrorCursor();
}

void Console::putText(const Text& text) {
  putBytes(text.bytes());
}

void Console::putBytes(std::string_view bytes) {
  if (!outputStream_) {
    for (char c : bytes) putScreenChar(static_cast<std::uint8_t>(c));
    if (cursorShape_ != host::CursorShape::Hidden) mirrorCursor();
    return;
  }
  // The bytes between line ends go to the stream in one write.
  while (!bytes.empty()) {
    const std::size_t end = std::min(bytes.find('\n'), bytes.find('\r'));
    const std::string_view run = bytes.substr(0, end);
    if (!run.empty() && output_ != nullptr) output_->write(run);
    for (char c : run) advanceStreamColumn(static_cast<std::uint8_t>(c));
    if (end == std::string_view::npos) break;
    putStreamChar(static_cast<std::uint8_t>(bytes[end]));
    bytes.remove_prefix(end + 1);
  }
}

void Console::lineEnd() {
  putChar(CarriageReturn);
}

// Stream bytes carry no screen action; 10 and 13 each become CR LF.
void Console::putStreamChar(std::uint8_t byte) {
  if (byte == LineFeed || byte == CarriageReturn) {
    if (output_ != nullptr) output_->write("\r\n");
    streamColumn_ = 1;
    return;
  }
  if (output_ != nullptr) {
    const char c = static_cast<char>(byte);
    output_->write(std::string_view(&c, 1));
  }
  advanceStreamColumn(byte);
}

// The stream's column counter starts at 1 and returns to 1 after 10, 11, 12 and 13; a tab moves
// it to the next tab stop (1 more than a multiple of 8), where a terminal showing the stream
// puts the next character.
void Console::advanceStreamColumn(std::uint8_t byte) {
  switch (byte) {
    case LineFeed:
    case Home:
    case FormFeed:
    case CarriageReturn:
      streamColumn_ = 1;
      break;
    case Tab:
      streamColumn_ = ((streamColumn_ - 1) / 8 + 1) * 8 + 1;
      break;
    default:
      ++streamColumn_;
  }
}

void Console::putScreenChar(std::uint8_t byte) {
  if (startScrollPending_) {
    startScrollPending_ = false;
    scrollWindow();
  }
  const int lastRow = windowRows();
  const int column = std::min(cursorColumn_, columns_);  // a pending wrap shows on the last column
  switch (byte) {
    case Bell:
      waitForTone();
      if (display_ != nullptr) display_->bell();
      return;
    case Tab:
      do {
        putPrintable(' ');
      } while ((cursorColumn_ - 1) % 8 != 0);
      return;
    case LineFeed:
    case CarriageReturn:
      newLine();
      return;
    case Home:
      moveCursor(1, 1);
      return;
    case FormFeed:
      blankModelRows(1, lastRow);
      if (display_ != nullptr) display_->blankRows(1, lastRow, attribute_);
      moveCursor(1, 1);
      return;
    case CursorRight:
      if (column < columns_) {
        moveCursor(cursorRow_, column + 1);
      } else if (cursorRow_ < lastRow) {
        moveCursor(cursorRow_ + 1, 1);
      } else {
        moveCursor(cursorRow_, columns_);
      }
      return;
    case CursorLeft:
      if (column > 1) {
        moveCursor(cursorRow_, column - 1);
      } else if (cursorRow_ > 1) {
        moveCursor(cursorRow_ - 1, columns_);
      }
      return;
    case CursorUp:
      moveCursor(std::max(cursorRow_ - 1, 1), cursorColumn_);
      return;
    case CursorDown:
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
  if (display_ != nullptr) display_->putCell(cursorRow_, cursorColumn_, cell);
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
  if (display_ != nullptr) display_->scrollUp(1, lastRow, attribute_);
  ++scrollCount_;
}

void Console::blankModelRows(int top, int bottom) {
  const host::Cell blank{' ', attribute_};
  std::fill(cells_.begin() + static_cast<std::ptrdiff_t>((top - 1) * columns_),
            cells_.begin() + static_cast<std::ptrdiff_t>(bottom * columns_), blank);
}

void Console::moveCursor(int row, int column) {
  cursorRow_ = row;
  cursorColumn_ = column;
}

void Console::mirrorCursor() {
  if (display_ == nullptr) return;
  display_->setCursor(cursorRow_, std::min(cursorColumn_, columns_), cursorShape_);
}

int Console::column() const {
  return (outputStream_ ? streamColumn_ : cursorColumn_) - 1;
}

// --- screen control -----------------------------------------------------------------------

void Console::clearScreen() {
  startScrollPending_ = false;
  blankModelRows(1, rows_);
  if (display_ != nullptr) display_->blankRows(1, rows_, attribute_);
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

// The tone has no timer of its own: its end is noticed the next time anyone asks.
bool Console::toneSounding() {
  if (!toneRecorded_) return false;
  if (clock_ != nullptr && clock_->nowMicros() < toneDeadline_) return true;
  silence();
  return false;
}

void Console::waitForTone() {
  if (!toneSounding()) return;
  flush();
  clock_->sleepUntil(toneDeadline_);
  silence();
}

void Console::tone(std::int16_t frequency, float duration) {
  // !(duration >= 0) also refuses a duration that is not a number.
  if (!(duration >= 0.0f) || std::nearbyint(static_cast<double>(duration)) >= 65536.0) {
    raiseError(errors::IllegalFunctionCall);
  }
  if (duration == 0.0f) {
    silence();
    return;
  }
  const auto n = static_cast<std::int64_t>(
      std::min(std::nearbyint(static_cast<double>(duration) * 22.0), 65535.0));
  if (n == 0) return;
  waitForTone();
  if (frequency != 0 && frequency < 37) raiseError(errors::IllegalFunctionCall);
  const std::int64_t steps = std::min<std::int64_t>(3 * n / 2, 65535);
  if (clock_ == nullptr) return;  // no clock, no time to sound in
  toneDeadline_ = clock_->nowMicros() + toneMicros(steps);
  toneRecorded_ = true;
  if (frequency != 0 && speaker_ != nullptr) {
    speaker_->startTone(frequency);
    speakerOn_ = true;
  }
}

void Console::silence() {
  if (speakerOn_ && speaker_ != nullptr) speaker_->stopTone();
  speakerOn_ = false;
  toneRecorded_ = false;
}

// --- command tail -------------------------------------------------------------------------

// Leading blanks (byte 32 only) are skipped; the tail ends before the first CR or NUL; a to z
// become upper case; trailing blanks stay.
Text Console::commandTail() const {
  std::string_view line = commandLine_;
  const std::size_t first = line.find_first_not_of(' ');
  line.remove_prefix(first == std::string_view::npos ? line.size() : first);
  line = line.substr(0, std::min(line.find('\r'), line.find('\0')));
  std::string tail(line);
  for (char& c : tail) c = static_cast<char>(upperAscii(static_cast<std::uint8_t>(c)));
  return Text(std::move(tail));
}

// --- resize ---------------------------------------------------------------------------------

std::optional<int> Console::followResize() {
  int rows = rows_;
  int columns = columns_;
  if (display_ == nullptr || !display_->newSize(rows, columns)) return std::nullopt;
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
  if (display_ != nullptr) {
    display_->resize(rows_, columns_, cells_.data());
    mirrorCursor();
  }
  return dropped;
}

// --- host hand-over -----------------------------------------------------------------------

void Console::writeRaw(std::string_view bytes) {
  if (display_ != nullptr) display_->flush();
  if (output_ != nullptr) {
    output_->write(bytes);
    output_->flush();
  }
}

void Console::flush() {
  if (display_ != nullptr) {
    mirrorCursor();
    display_->flush();
  }
  if (output_ != nullptr) output_->flush();
}

// The cursor comes back with the underline shape the keyboard line input starts in; the host
// restores the terminal's own default shape when it gives the terminal back.
void Console::giveBack() {
  silence();
  cursorShape_ = host::CursorShape::Underline;
  flush();
}

}  // namespace textio
