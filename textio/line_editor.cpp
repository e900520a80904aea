#include "textio/line_editor.h"

#include <algorithm>
#include <array>
#include <optional>
#include <string_view>

#include "textio/control_bytes.h"
#include "textio/error.h"
#include "textio/fields.h"
#include "textio/trap.h"

namespace textio {

namespace {

using host::CursorShape;
using host::KeyName;

using control::Blank;
constexpr int TabStep = 8;
constexpr std::string_view RetryText = "Korrigieren Sie die Eingabe";

bool isWordByte(std::uint8_t byte) {
  return (byte >= 'A' && byte <= 'Z') || (byte >= 'a' && byte <= 'z') ||
         (byte >= '0' && byte <= '9');
}

}  // namespace

// What each control byte 0-31 stands for; every other byte is a character to store.
LineEditor::Action LineEditor::actionOf(host::Key key) {
  using A = Action;
  static constexpr std::array<A, 32> controlBytes = {
      A::Nothing,   A::Store,       A::WordLeft,     A::Interrupt,  // 0 @, A, B, C
      A::Store,     A::DeleteToEnd, A::WordRight,    A::Bell,       // 4 D, E, F, G
      A::Backspace, A::Tab,         A::LineFeed,     A::Home,       // 8 H, I, J, K
      A::Bell,      A::Enter,       A::End,          A::Store,      // 12 L, M, N, O
      A::Store,     A::Store,       A::ToggleInsert, A::Store,      // 16 P, Q, R, S
      A::Nothing,   A::Erase,       A::Store,        A::Store,      // 20 T, U, V, W
      A::Store,     A::Store,       A::Store,        A::Erase,      // 24 X, Y, Z, Esc
      A::Right,     A::Left,        A::Bell,         A::Bell,       // 28 \, ], ^, _
  };
  switch (key.name) {
    case KeyName::Byte:
      return key.byte < controlBytes.size() ? controlBytes[key.byte] : A::Store;
    case KeyName::Backspace:
      return A::Backspace;
    case KeyName::Del:
      return A::Del;
    case KeyName::Ins:
      return A::ToggleInsert;
    case KeyName::Left:
      return A::Left;
    case KeyName::Right:
      return A::Right;
    case KeyName::Home:
      return A::Home;
    case KeyName::End:
      return A::End;
    case KeyName::CtrlLeft:
      return A::WordLeft;
    case KeyName::CtrlRight:
      return A::WordRight;
    case KeyName::CtrlEnd:
      return A::DeleteToEnd;
    case KeyName::Esc:
      return A::Erase;
    case KeyName::Up:
    case KeyName::Down:
    case KeyName::PgUp:
    case KeyName::CtrlHome:
    case KeyName::CtrlPgDn:
    case KeyName::ShiftTab:
    case KeyName::Alt:
    case KeyName::Unmappable:
      return A::Bell;
    case KeyName::Break:
      return A::Interrupt;
    case KeyName::EndOfInput:
      return A::EndOfInput;
    case KeyName::Resize:
      return A::Resize;
    case KeyName::PgDn:
    case KeyName::Function:
      return A::Nothing;
  }
  return A::Nothing;
}

LineEditor::LineEditor(Console& console) : console_(console) {
  if (!drawing()) return;
  if (console_.cursorColumn() > console_.columns()) console_.lineEnd();
  startRow_ = console_.cursorRow();
  startColumn_ = console_.cursorColumn();
  placeCursor();
}

// The moving keys, Ctrl+End, Esc, Enter and Ctrl+J end insert mode; the other keys keep it.
bool LineEditor::endsInsertMode(Action action) {
  switch (action) {
    case Action::Enter:
    case Action::Left:
    case Action::Right:
    case Action::Home:
    case Action::End:
    case Action::WordLeft:
    case Action::WordRight:
    case Action::DeleteToEnd:
    case Action::Erase:
    case Action::LineFeed:
      return true;
    default:
      return false;
  }
}

bool LineEditor::apply(host::Key key) {
  const Action action = actionOf(key);
  const int oldLength = length();
  changedFrom_ = -1;
  if (endsInsertMode(action)) insert_ = false;
  if (action == Action::Enter) {
    endLine();
    return true;
  }
  perform(action, key.byte);
  if (drawing()) {
    if (changedFrom_ >= 0) redraw(changedFrom_, oldLength);
    placeCursor();
  }
  return false;
}

void LineEditor::perform(Action action, std::uint8_t byte) {
  switch (action) {
    case Action::Store:
      store(byte);
      break;
    case Action::Backspace:
      if (position_ > 0) {
        --position_;
        erase(position_, 1);
      } else {
        erase(0, std::min(length(), 1));  // at the start the first byte goes
      }
      break;
    case Action::Del:
      erase(position_, std::min(length() - position_, 1));
      break;
    case Action::Left:
      position_ = std::max(position_ - 1, 0);
      break;
    case Action::Right:
      if (position_ < length()) {
        ++position_;
      } else {
        store(Blank);  // moving right beyond the end types a blank
      }
      break;
    case Action::Home:
      position_ = 0;
      break;
    case Action::End:
      position_ = length();
      break;
    case Action::WordLeft:
      moveWordLeft();
      break;
    case Action::WordRight:
      moveWordRight();
      break;
    case Action::DeleteToEnd:
      erase(position_, length() - position_);
      break;
    case Action::Erase:
      position_ = 0;
      erase(0, length());
      break;
    case Action::Tab:
      tab();
      break;
    case Action::ToggleInsert:
      insert_ = !insert_;
      break;
    case Action::Interrupt:
      interrupt(byte == control::CtrlC);
    case Action::Bell:
      bell();
      break;
    case Action::EndOfInput:
      if (drawing()) console_.setCursorShape(CursorShape::Hidden);
      raiseError(errors::InputPastEnd);
    case Action::Resize:
      followResize();
      break;
    case Action::Enter:
    case Action::LineFeed:
    case Action::Nothing:
      break;
  }
}

// Blanks up to the next multiple of 8, counted from the start of the text. A Tab that would
// make the text longer than the limit is refused whole: the line stays as it was.
void LineEditor::tab() {
  const int blanks = TabStep - position_ % TabStep;
  const int grown = insert_ ? length() + blanks : std::max(length(), position_ + blanks);
  if (grown > MaxLength) {
    bell();
    return;
  }
  for (int i = 0; i < blanks; ++i) store(Blank);
}

bool LineEditor::store(std::uint8_t byte) {
  const bool extends = insert_ || position_ == length();
  if (extends && length() >= MaxLength) {
    bell();
    return false;
  }
  const auto at = static_cast<std::size_t>(position_);
  if (extends) {
    text_.insert(at, 1, static_cast<char>(byte));
  } else {
    text_[at] = static_cast<char>(byte);
  }
  markChanged(position_);
  ++position_;
  return true;
}

void LineEditor::erase(int from, int count) {
  if (count <= 0) return;
  text_.erase(static_cast<std::size_t>(from), static_cast<std::size_t>(count));
  markChanged(from);
}

void LineEditor::markChanged(int offset) {
  if (changedFrom_ < 0 || offset < changedFrom_) changedFrom_ = offset;
}

// To the start of the word before the position: over the gap, then over the word.
void LineEditor::moveWordLeft() {
  while (position_ > 0 && !isWordByte(byteAt(position_ - 1))) --position_;
  while (position_ > 0 && isWordByte(byteAt(position_ - 1))) --position_;
}

// To the start of the next word: over the rest of this word, then over the gap; the end of the
// text when no word follows.
void LineEditor::moveWordRight() {
  while (position_ < length() && isWordByte(byteAt(position_))) ++position_;
  while (position_ < length() && !isWordByte(byteAt(position_))) ++position_;
}

// The bell belongs to the screen; a redirected output stream gets no BEL bytes.
void LineEditor::bell() {
  if (drawing()) console_.putChar(control::Bell);
}

// The rows below the first that the text filled in the old width are blanked, and the whole
// text is drawn again from where it begins, in the new width.
void LineEditor::followResize() {
  const int oldColumns = console_.columns();
  int oldLastRow = startRow_ + (startColumn_ - 1 + std::max(length() - 1, 0)) / oldColumns;
  const std::optional<int> dropped = console_.followResize();
  if (!dropped || !drawing()) return;
  startRow_ -= *dropped;
  oldLastRow -= *dropped;
  startColumn_ = std::min(startColumn_, console_.columns());
  for (int row = std::max(startRow_ + 1, 1); row <= std::min(oldLastRow, console_.windowRows());
       ++row) {
    blankRow(row);
  }
  markChanged(0);
}

// Blanks in the current attribute, leaving the cursor in the row's pending wrap (no scroll).
void LineEditor::blankRow(int row) {
  console_.setCursorPosition(row, 1);
  for (int column = 1; column <= console_.columns(); ++column) console_.putChar(Blank);
}

void LineEditor::endLine() {
  if (!drawing()) {
    console_.putBytes(text_);
    return;
  }
  placeCursor();
  console_.setCursorShape(CursorShape::Hidden);
}

// Byte 3 is a Ctrl+C typed at the keyboard; Break stands for an interruption waiting, which
// the ending asks the keyboard about.
void LineEditor::interrupt(bool typed) {
  if (drawing()) {
    Spot end = endSpot();
    if (end.row < 1) end = {1, 1};
    console_.setCursorPosition(end.row, end.column);
    console_.putBytes(InterruptedText);
    console_.setCursorShape(CursorShape::Hidden);
  } else {
    console_.putBytes(text_);
    console_.putBytes(InterruptedText);
  }
  interruptProgram(true, typed);
}

LineEditor::Spot LineEditor::cellOf(int offset) const {
  const int columns = console_.columns();
  const int fromRowStart = startColumn_ - 1 + offset;
  return {startRow_ + fromRowStart / columns, fromRowStart % columns + 1};
}

// After a text that fills its last row the cursor waits on that row with the wrap pending, as
// after printed output, so that the line end that follows does not leave an empty row.
LineEditor::Spot LineEditor::endSpot() const {
  if (length() > 0 && (startColumn_ - 1 + length()) % console_.columns() == 0) {
    return {cellOf(length() - 1).row, console_.columns() + 1};
  }
  return cellOf(length());
}

void LineEditor::redraw(int from, int oldLength) {
  const int columns = console_.columns();
  // Offsets whose row has scrolled away above row 1 are not drawn.
  const int firstVisible = startRow_ >= 1 ? 0 : (1 - startRow_) * columns - (startColumn_ - 1);
  const int first = std::max(from, firstVisible);
  const int last = std::max(length(), oldLength);
  if (first >= last) return;
  const Spot spot = cellOf(first);
  if (spot.row > console_.windowRows()) {
    // The first new cell lies below the window: wrap from the full last row, which scrolls.
    console_.setCursorPosition(console_.windowRows(), columns + 1);
  } else {
    console_.setCursorPosition(spot.row, spot.column);
  }
  for (int i = first; i < last; ++i) {
    console_.putChar(i < length() ? byteAt(i) : Blank);
  }
  // The cursor now stands right after the last cell drawn, on that cell's row: where the
  // window scrolled, the beginning of the text has moved up with it.
  startRow_ = console_.cursorRow() - (startColumn_ - 1 + last - 1) / columns;
}

void LineEditor::placeCursor() {
  Spot spot = position_ == length() ? endSpot() : cellOf(position_);
  if (spot.row < 1) spot = {1, 1};
  console_.setCursorPosition(spot.row, spot.column);
  console_.setCursorShape(insert_ ? CursorShape::Block : CursorShape::Underline);
}

Text readLine(Console& console, host::KeySource& keys) {
  LineEditor editor(console);
  for (;;) {
    host::Key key{KeyName::Break};
    if (!keys.interruptPending()) {
      console.flush();
      key = keys.readKey();
    }
    if (editor.apply(key)) return Text(editor.text());
  }
}

Text inputText(Console& console, host::KeySource& keys, const Text& prompt, bool noQuestionMark) {
  for (;;) {
    console.putText(prompt);
    if (!noQuestionMark) console.putBytes("? ");
    const Text line = readLine(console, keys);
    console.lineEnd();
    TextItem answer = parseTextItem(line);
    if (answer.atEnd) return answer.item;
    console.lineEnd();
    console.putBytes(RetryText);
    console.lineEnd();
  }
}

}  // namespace textio
