// The terminal as a mirror of the console model: each change of a cell, each scroll and blanking
// becomes escape sequences in one buffer, written out at flush() only.
//
// What the terminal is given:
// - at the first output: auto-wrap off (CSI ?7l), cursor hidden (CSI ?25l), and a scroll region
//   over the text window (rows 1 to rows - 1), so that scrolling never moves the reserved row;
// - cells at absolute positions (CSI row;col H, or CSI col G on the same row), in the colours of
//   their attribute (one SGR when the attribute changes), as UTF-8 glyphs of code page 437 or,
//   when the terminal is not UTF-8, as printable ASCII and "?" for the rest;
// - the cursor hidden while the program prints; shown at flush() where setCursor() last put it,
//   as an underline (CSI 4 SP q) or a block (CSI 2 SP q), while a line is read.
// The terminal's own wrap is never used: auto-wrap is off, and after a glyph in the last column
// the next cell is positioned explicitly, so a terminal that ignores CSI ?7l does not wrap
// either. After a non-ASCII glyph the next cell on the row is positioned too, in case the
// terminal draws the glyph wider than one cell.
// The mirror remembers the terminal's cursor and colours, so consecutive cells cost only their
// glyphs. It also keeps a copy of the cells it was given: when the terminal was used by someone
// else meanwhile (the shell while the process was stopped), the whole screen is painted again
// from that copy before the next output.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "host/byte_stream.h"
#include "host/display.h"

namespace host {

// What the mirror asks of the terminal it draws on. The counts only grow; the mirror compares
// them with the ones it saw last.
class TerminalWatch {
 public:
  virtual ~TerminalWatch() = default;
  // The times the terminal was taken back after someone else used it (the process continued
  // after a stop): what it shows is then out of date.
  virtual std::uint32_t resumeCount() = 0;
  // The times the terminal changed its size.
  virtual std::uint32_t resizeCount() = 0;
  // The terminal's size now.
  virtual void size(int& rows, int& columns) = 0;
};

// A terminal that nobody else uses and that keeps its size.
TerminalWatch& steadyTerminal();

struct MirrorOptions {
  int rows = 25;
  int columns = 80;
  bool utf8 = true;          // the terminal takes UTF-8
  bool cursorShapes = true;  // the terminal knows CSI n SP q (the Linux console does not)
  bool latin1 = false;       // without utf8: the terminal takes ISO 8859-1
};

class ScreenMirror : public Display {
 public:
  ScreenMirror(ByteStream& out, const MirrorOptions& options,
               TerminalWatch& terminal = steadyTerminal());

  void putCell(int row, int column, Cell cell) override;
  void scrollUp(int top, int bottom, std::uint8_t attribute) override;
  void blankRows(int top, int bottom, std::uint8_t attribute) override;
  void setCursor(int row, int column, CursorShape shape) override;
  void bell() override;
  void flush() override;
  // The terminal's size, asked again after each resize the watch counts; held to 2..MaxRows
  // rows and 1..MaxColumns columns.
  bool newSize(int& rows, int& columns) override;
  // The set-up is written again (the scroll region of the new window), then every cell.
  void resize(int rows, int columns, const Cell* cells) override;

  static constexpr int MaxRows = 500;
  static constexpr int MaxColumns = 500;

  // The bytes that give the terminal back as it is after the last flush: a cancel of any
  // sequence cut short, SGR 0, the scroll region reset, the cursor where the output ended,
  // the cursor shape reset (CSI 0 SP q), auto-wrap on, the cursor shown. Empty while nothing
  // was flushed: the terminal was not touched.
  std::string restoreSequence() const;

  // Called after every flush with restoreSequence() (the terminal session keeps it for the
  // signal paths).
  using FlushListener = void (*)(std::string_view restoreSequence);
  void setFlushListener(FlushListener listener) { listener_ = listener; }

  // Forgets what the terminal shows: the set-up is written again and every cell painted again
  // before the next output, or at the next flush(). Happens by itself when the watch counts a
  // resume.
  void invalidate();

 private:
  static constexpr int Unknown = 0;

  void prepare();
  void repaint();
  void drawCell(int row, int column, Cell cell);
  Cell* shadowCell(int row, int column);
  void hideCursor();
  void moveTo(int row, int column);
  void useAttribute(std::uint8_t attribute);
  void useRegion(int top, int bottom);
  void showCursor();
  void appendGlyph(std::uint8_t glyph);
  void append(std::string_view bytes) { pending_.append(bytes); }
  void appendNumber(int value);

  ByteStream& out_;
  MirrorOptions options_;
  TerminalWatch& terminal_;
  std::vector<Cell> shadow_;  // the cells as the console gave them, row by row
  std::string pending_;
  FlushListener listener_ = nullptr;
  bool setUp_ = false;      // the set-up sequence was written
  bool setUpOnce_ = false;  // the terminal has been touched
  std::uint32_t resumeSeen_ = 0;
  std::uint32_t resizeSeen_ = 0;

  // What the terminal is known to show; Unknown (0) when it is not known.
  int cursorRow_ = Unknown;
  int cursorColumn_ = Unknown;
  int attribute_ = -1;  // -1: unknown
  int regionTop_ = Unknown;
  int regionBottom_ = Unknown;
  bool cursorVisible_ = false;
  CursorShape shownShape_ = CursorShape::Hidden;  // Hidden: not set by this program yet

  // Where the console wants its cursor, and where the output ended.
  int wantedRow_ = 1;
  int wantedColumn_ = 1;
  CursorShape wantedShape_ = CursorShape::Hidden;
  int endRow_ = 1;
  int endColumn_ = 1;
};

}  // namespace host
