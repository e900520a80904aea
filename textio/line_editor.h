// Keyboard line input: a prompt, one edited line, the answer taken by the text item rule.
#pragma once

#include <cstdint>
#include <string>

#include "host/keys.h"
#include "textio/console.h"
#include "textio/text.h"

namespace textio {

// Shows `prompt` (and "? " unless noQuestionMark), reads one line and returns its item; asks
// again after "Korrigieren Sie die Eingabe" when the line holds more than one item. Ctrl+C ends
// the program with "*Unterbrochen*"; the end of an input stream raises 62.
Text inputText(Console& console, host::KeySource& keys, const Text& prompt, bool noQuestionMark);

// One keyboard line while it is read: the text typed so far (0 to 255 bytes), the editing
// position in it (0 to its length), the insert flag and the screen cell where the text begins.
// Keys come in one at a time through apply(); the screen follows every change: the text is
// drawn from the first changed byte to its end with the console's own wrap and scroll, freed
// cells are blanked, and the cursor (underline when overwriting, block when inserting) stands
// at the editing position. In output stream mode nothing is drawn while editing; the finished
// line is written once when Enter ends it, and a refused key rings no bell (no byte 7 goes into
// the stream).
//
// Control bytes 0-31 act as the keys they stand for: 13 Enter, 8 Backspace, 9 Tab, 11 Home,
// 14 End, 2 and 6 the word moves, 5 delete to the end, 21 and 27 erase the line, 18 insert on or
// off, 29 Left, 28 Right, 3 Ctrl+C; 30 and 31 (Up, Down), 7 and 12 ring the bell; 10 is ignored.
// 1, 4, 15, 16, 17, 19 and 22-26 are stored and shown by their glyph. 0 is a key that gives no
// character, and 20 (which would switch the function-key line, kept off here) does nothing.
class LineEditor {
 public:
  static constexpr int MaxLength = 255;

  // Begins at the console's cursor; on a full row (pending wrap) at column 1 of the next row.
  explicit LineEditor(Console& console);

  // Applies one key and returns true when it ended the line (Enter). Enter leaves the console
  // cursor, hidden, on the editing position's row, so that the line end after it starts there.
  // Ctrl+C and Ctrl+Break write "*Unterbrochen*" after the text and end the program as an
  // interruption; KeyName::EndOfInput raises 62. After either the cursor is hidden.
  // KeyName::Resize lets the console follow the terminal's new size and draws the text again
  // in the new width, where it stays editable.
  bool apply(host::Key key);

  const std::string& text() const { return text_; }
  int position() const { return position_; }
  bool insertMode() const { return insert_; }
  // Where the first byte of the text stands; the row falls below 1 when the window has
  // scrolled the beginning of a long line away.
  int startRow() const { return startRow_; }
  int startColumn() const { return startColumn_; }

 private:
  enum class Action {
    Store,
    Enter,
    Backspace,
    Del,
    Left,
    Right,
    Home,
    End,
    WordLeft,
    WordRight,
    DeleteToEnd,
    Erase,
    Tab,
    ToggleInsert,
    Interrupt,
    Bell,
    LineFeed,
    Nothing,
    EndOfInput,
    Resize
  };
  struct Spot {
    int row;
    int column;
  };

  static Action actionOf(host::Key key);
  static bool endsInsertMode(Action action);
  void perform(Action action, std::uint8_t byte);
  int length() const { return static_cast<int>(text_.size()); }
  std::uint8_t byteAt(int offset) const {
    return static_cast<std::uint8_t>(text_[static_cast<std::size_t>(offset)]);
  }
  // Stores one byte as a typed character does; false (after the bell) when the text is full.
  bool store(std::uint8_t byte);
  void tab();
  void erase(int from, int count);
  void markChanged(int offset);
  void moveWordLeft();
  void moveWordRight();
  void bell();
  void followResize();
  void blankRow(int row);
  void endLine();
  [[noreturn]] void interrupt(bool typed);

  bool drawing() const { return !console_.outputStreamMode(); }
  Spot cellOf(int offset) const;
  Spot endSpot() const;
  // Draws offsets from..max(length, oldLength)-1: text bytes, then blanks for freed cells.
  void redraw(int from, int oldLength);
  void placeCursor();

  Console& console_;
  std::string text_;
  int position_ = 0;
  bool insert_ = false;
  int startRow_ = 1;
  int startColumn_ = 1;
  int changedFrom_ = -1;  // the first offset the current key changed, -1 for none
};

// Reads one line with a LineEditor; the console is flushed before every wait for a key. An
// interruption that is pending when a key is awaited acts as Ctrl+Break.
Text readLine(Console& console, host::KeySource& keys);

}  // namespace textio
