// Test stand-ins for what the console needs of its host.
//
// RecordingDisplay: a host::Display that logs every call as one line of text and keeps its own
// grid built only from those calls, so a test can check that the mirror shows what the console
// model holds. FakeClock: time that moves only when a test or a sleep moves it. RecordingSpeaker
// and RecordingStream log what the speaker and the standard output were given.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "host/byte_stream.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/speaker.h"

namespace support {

class RecordingDisplay : public host::Display {
 public:
  explicit RecordingDisplay(int columns = 80, int rows = 25);

  // Each call as a line: "putCell 3 1 'A' 7", "scrollUp 1 24 7", "blankRows 1 25 7",
  // "setCursor 3 1 Hidden", "bell", "flush".
  std::vector<std::string> calls;
  // The calls whose line starts with `prefix` (e.g. "scrollUp").
  std::vector<std::string> callsStartingWith(std::string_view prefix) const;
  void clearCalls() { calls.clear(); }

  // The grid as the calls left it (blanks in attribute 7 at the start).
  host::Cell cell(int row, int column) const;
  std::string rowText(int row) const;  // the glyphs of one row, all columns
  int cursorRow = 0;
  int cursorColumn = 0;
  host::CursorShape cursorShape = host::CursorShape::Underline;
  int bells = 0;
  int flushes = 0;

  void putCell(int row, int column, host::Cell cell) override;
  void scrollUp(int top, int bottom, std::uint8_t attribute) override;
  void blankRows(int top, int bottom, std::uint8_t attribute) override;
  void setCursor(int row, int column, host::CursorShape shape) override;
  void bell() override;
  void flush() override;
  // A size to report once through newSize(), as a terminal that was resized.
  void reportSize(int rows, int columns) { reported_ = {rows, columns}; }
  bool newSize(int& rows, int& columns) override;
  // Takes the size and the cells, records "resize rows columns".
  void resize(int rows, int columns, const host::Cell* cells) override;

 private:
  host::Cell& at(int row, int column);
  int columns_;
  int rows_;
  std::vector<host::Cell> cells_;
  std::optional<std::pair<int, int>> reported_;
};

// Starts at 1 000 000 µs. sleepUntil jumps to the target (never backwards) and logs it.
class FakeClock : public host::Clock {
 public:
  std::int64_t now = 1'000'000;
  std::vector<std::int64_t> sleeps;  // the targets of sleepUntil, in order
  void advance(std::int64_t micros) { now += micros; }
  std::int64_t nowMicros() override { return now; }
  void sleepUntil(std::int64_t micros) override;
};

// Logs "start 1000 @1000000" and "stop @1056641" with the clock's time.
class RecordingSpeaker : public host::Speaker {
 public:
  explicit RecordingSpeaker(host::Clock& clock) : clock_(clock) {}
  std::vector<std::string> events;
  void startTone(int frequency) override;
  void stopTone() override;

 private:
  host::Clock& clock_;
};

// Every byte written, in order; flushes counted.
class RecordingStream : public host::ByteStream {
 public:
  std::string bytes;
  int flushes = 0;
  void write(std::string_view data) override { bytes.append(data); }
  void flush() override { ++flushes; }
};

std::string shapeName(host::CursorShape shape);

// Screen rows as one comparable text: the rows joined by '\n', each without its trailing blanks,
// and no blank rows at the end.
std::string screenText(const std::vector<std::string>& rows);

}  // namespace support
