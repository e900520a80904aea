// The console: the model of the text screen (cells, cursor, colours) that every character the
// program shows goes through. The model is the truth; a host::Display repeats it.
// Beside it: stream_output.h (the output stream mode, bytes and column counter), tone.h (the
// tone player behind tone() and the bell's wait), command_tail.h (the command tail, read by the
// start-up).
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/byte_stream.h"
#include "host/clock.h"
#include "host/display.h"
#include "host/speaker.h"
#include "textio/output_sink.h"
#include "textio/stream_output.h"
#include "textio/text.h"
#include "textio/tone.h"

namespace textio {

struct ConsoleSetup {
  int columns = 80;
  int rows = 25;      // the last row is the reserved row
  int cursorRow = 1;  // where the terminal's cursor stood at start-up
  int cursorColumn = 1;
  bool outputStream = false;  // standard output is not the screen
  bool inputStream = false;   // standard input is not the keyboard
  // The host's side. Where one is missing the console works on a stand-in that does nothing:
  // no display repeats the model (tests, stream mode), no output takes the bytes, and without a
  // clock a tone takes no time and the speaker stays silent.
  host::Display* display = nullptr;
  host::ByteStream* output = nullptr;
  host::Clock* clock = nullptr;
  host::Speaker* speaker = nullptr;
};

class Console : public OutputSink {
 public:
  explicit Console(const ConsoleSetup& setup);

  // Character output by the screen rules, or to the stream in output stream mode.
  void putChar(std::uint8_t byte);
  void putText(const Text& text);
  void putBytes(std::string_view bytes);
  void lineEnd() override;  // byte 13 through putChar

  // Positions used on the current row, from 0 (80 when the row is full, pending wrap); in output
  // stream mode the stream's own column counter - 1, which 10, 11, 12 and 13 reset and a tab
  // moves on to the next tab stop (columns 9, 17, ...).
  int column() const override;

  void clearScreen();
  // Raises 5 (and changes nothing) when neither is given or one is out of range.
  void setColours(std::optional<int> foreground, std::optional<int> background = std::nullopt);
  // Starts a tone and returns at once (Tone::start); raises 5 for the out-of-range arguments.
  // A later tone and byte 7 wait for it to end, the screen written out before the wait.
  void tone(std::int16_t frequency, float duration);
  // Cuts a sounding tone short (the end of the program).
  void silence() { tone_.silence(); }

  // The model, for the line editor and for tests.
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  int windowRows() const { return rows_ - 1; }
  host::Cell cell(int row, int column) const;
  int cursorRow() const { return cursorRow_; }
  int cursorColumn() const { return cursorColumn_; }  // 1 to columns + 1
  std::uint8_t attribute() const { return attribute_; }
  int foreground() const { return foreground_; }
  int background() const { return background_; }
  bool outputStreamMode() const { return outputStream_; }
  bool inputStreamMode() const { return inputStream_; }

  // Cursor control for the line editor: row 1 to windowRows, column 1 to columns + 1.
  void setCursorPosition(int row, int column);
  void setCursorShape(host::CursorShape shape);
  // A text window row, all columns, written as screen dump text (tests, debugging).
  std::string rowText(int row) const;

  // Follows a new size of the terminal when the display reports one: the model keeps its most
  // recent rows (the cursor's row stays in view, the oldest rows go first when the window
  // shrinks) and its left columns, the reserved row stays last, and the whole screen is painted
  // again. Returns how many rows moved up out of the window, or nothing when the size stayed.
  std::optional<int> followResize();
  // Takes the new size as followResize() does, whatever the display says.
  int resize(int rows, int columns);

  // Writes straight to standard output, outside the colour handling (the fatal report).
  void writeRaw(std::string_view bytes);
  // Writes out what the mirror buffers; called before the program waits for a key.
  void flush();
  // The end of the program: the tone stops at once, the cursor is shown where the output ended
  // (Underline; the host's restore then gives the terminal its own default shape), and the
  // mirror and the stream are flushed.
  void giveBack();

  // OutputSink
  void writeChar(std::uint8_t byte) override { putChar(byte); }
  void writeBytes(std::string_view bytes) override { putBytes(bytes); }
  int width() const override { return columns_; }

 private:
  int columns_;
  int rows_;
  int cursorRow_;
  int cursorColumn_;
  int foreground_ = 7;
  int background_ = 0;
  std::uint8_t attribute_ = 7;
  bool outputStream_;
  bool inputStream_;
  std::vector<host::Cell> cells_;
  host::Display& display_;  // never null: a stand-in when the set-up gave none
  StreamOutput stream_;     // standard output: the stream mode's bytes, the raw writes
  Tone tone_;
  host::CursorShape cursorShape_ = host::CursorShape::Hidden;
  bool startScrollPending_ = false;  // the start cursor stood on the reserved row

  void putScreenChar(std::uint8_t byte);
  void putPrintable(std::uint8_t byte);
  void newLine();
  void scrollWindow();
  void blankModelRows(int top, int bottom);
  void moveCursor(int row, int column);
  void mirrorCursor();
  void waitForTone();
  host::Cell& at(int row, int column) {
    return cells_[static_cast<std::size_t>((row - 1) * columns_ + (column - 1))];
  }
};

}  // namespace textio
