/*
 * Applies each drawing call to a grid of its own and appends a text line for it, so a log and a
 * picture can be checked together. Cells are stored row after row, and rows and columns count from
 * 1. A new size takes two steps: newSize() hands it out once, and the grid changes when resize()
 * brings the cells.
 */
#include "tests/support/recording_display.h"

#include <algorithm>

namespace support {

std::string screenText(const std::vector<std::string>& rows) {
  std::string text;
  std::size_t keep = 0;
  for (std::size_t row = 0; row < rows.size(); ++row) {
    std::string_view line = rows[row];
    // A blank or empty row gives npos, and npos + 1 wraps to 0, so the whole row is removed.
    line.remove_suffix(line.size() - (line.find_last_not_of(' ') + 1));
    if (row > 0) text += '\n';
    text += line;
    // The length up to the last row with text: {"AB  ", "    ", "C ", "  "} grows to "AB\n\nC\n"
    // and is cut back to 5 characters, keeping the blank row in the middle.
    if (!line.empty()) keep = text.size();
  }
  text.resize(keep);
  return text;
}

std::string shapeName(host::CursorShape shape) {
  switch (shape) {
    case host::CursorShape::Hidden:
      return "Hidden";
    case host::CursorShape::Underline:
      return "Underline";
    case host::CursorShape::Block:
      return "Block";
  }
  return "?";
}

RecordingDisplay::RecordingDisplay(int columns, int rows)
    : columns_(columns), rows_(rows), cells_(static_cast<std::size_t>(columns * rows)) {}

std::vector<std::string> RecordingDisplay::callsStartingWith(std::string_view prefix) const {
  std::vector<std::string> found;
  for (const auto& call : calls) {
    if (call.starts_with(prefix)) found.push_back(call);
  }
  return found;
}

// Row 3, column 1 on 80 columns is index 160. The bounds check sees just this index, so the column
// must lie in 1..columns_ or a neighbouring row is hit.
host::Cell& RecordingDisplay::at(int row, int column) {
  return cells_.at(static_cast<std::size_t>((row - 1) * columns_ + (column - 1)));
}

host::Cell RecordingDisplay::cell(int row, int column) const {
  return cells_.at(static_cast<std::size_t>((row - 1) * columns_ + (column - 1)));
}

std::string RecordingDisplay::rowText(int row) const {
  std::string text;
  for (int column = 1; column <= columns_; ++column) {
    text.push_back(static_cast<char>(cell(row, column).glyph));
  }
  return text;
}

void RecordingDisplay::putCell(int row, int column, host::Cell cell) {
  // Bytes outside printable ASCII are logged in decimal, 13 as '\13', so the log stays readable.
  std::string glyph = cell.glyph >= 32 && cell.glyph < 127
                          ? std::string(1, static_cast<char>(cell.glyph))
                          : std::string("\\").append(std::to_string(cell.glyph));
  calls.push_back("putCell " + std::to_string(row) + " " + std::to_string(column) + " '" + glyph +
                  "' " + std::to_string(cell.attribute));
  at(row, column) = cell;
}

void RecordingDisplay::scrollUp(int top, int bottom, std::uint8_t attribute) {
  calls.push_back("scrollUp " + std::to_string(top) + " " + std::to_string(bottom) + " " +
                  std::to_string(attribute));
  // Top to bottom, so each row is read before it is overwritten; with top equal to bottom nothing
  // moves and the row is just blanked.
  for (int row = top; row < bottom; ++row) {
    for (int column = 1; column <= columns_; ++column) at(row, column) = at(row + 1, column);
  }
  for (int column = 1; column <= columns_; ++column) at(bottom, column) = {' ', attribute};
}

void RecordingDisplay::blankRows(int top, int bottom, std::uint8_t attribute) {
  calls.push_back("blankRows " + std::to_string(top) + " " + std::to_string(bottom) + " " +
                  std::to_string(attribute));
  for (int row = top; row <= bottom; ++row) {
    for (int column = 1; column <= columns_; ++column) at(row, column) = {' ', attribute};
  }
}

void RecordingDisplay::setCursor(int row, int column, host::CursorShape shape) {
  calls.push_back("setCursor " + std::to_string(row) + " " + std::to_string(column) + " " +
                  shapeName(shape));
  cursorRow = row;
  cursorColumn = column;
  cursorShape = shape;
}

void RecordingDisplay::bell() {
  calls.push_back("bell");
  ++bells;
}

void RecordingDisplay::flush() {
  calls.push_back("flush");
  ++flushes;
}

void FakeClock::sleepUntil(std::int64_t micros) {
  sleeps.push_back(micros);
  // A target already past is logged yet leaves the time where it is.
  now = std::max(now, micros);
}

void RecordingSpeaker::startTone(int frequency) {
  events.push_back("start " + std::to_string(frequency) + " @" +
                   std::to_string(clock_.nowMicros()));
}

void RecordingSpeaker::stopTone() {
  events.push_back("stop @" + std::to_string(clock_.nowMicros()));
}

// Both arguments stay untouched when no size is waiting; rows_ and columns_ change in resize(),
// not here.
bool RecordingDisplay::newSize(int& rows, int& columns) {
  if (!reported_) return false;
  rows = reported_->first;
  columns = reported_->second;
  reported_.reset();
  return true;
}

// `cells` must hold rows * columns cells in row order and must not point into this grid, which
// assign() overwrites.
void RecordingDisplay::resize(int rows, int columns, const host::Cell* cells) {
  rows_ = rows;
  columns_ = columns;
  cells_.assign(cells, cells + static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns));
  calls.push_back("resize " + std::to_string(rows) + " " + std::to_string(columns));
}

}  // namespace support
