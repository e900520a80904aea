/*
 * Feeds scripted keys to the line editor and to inputText, then compares the text, the cursor, the
 * console's row model and the calls that reached a recording display. The first group of tests
 * hands keys straight to LineEditor::apply, so it can look at the editor between two keys. The
 * second group goes through inputText, which also prints the prompt, takes the answer out of the
 * finished line, asks again after a refused line and turns an interruption into an exception. The
 * last group repeats inputText on a console that writes to a byte stream, where editing steps must
 * leave no trace in the output. Rows, columns and start positions count from 1, while editing
 * positions count from 0.
 */
#include "textio/line_editor.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "tests/support/console_rig.h"
#include "tests/support/errors.h"
#include "tests/support/memory_sink.h"
#include "tests/support/scripted_keys.h"
#include "textio/error.h"
#include "textio/trap.h"

namespace {

using host::CursorShape;
using host::Key;
using host::KeyName;
using support::KeyScript;
using support::ScriptedKeys;
using textio::Console;
using textio::LineEditor;
using textio::Text;

// Fields not set here keep the defaults of ConsoleSetup. The cursor has to be in the setup because
// an editor takes its start position from the console at the moment it is constructed.
textio::ConsoleSetup cursorAt(int row, int column, int rows) {
  textio::ConsoleSetup setup;
  setup.rows = rows;
  setup.cursorRow = row;
  setup.cursorColumn = column;
  return setup;
}

// An 80-column screen of `rows` rows (the last one reserved) with the cursor at row, column.
struct Screen : support::ConsoleRig {
  // With the default of 25 rows, text can use rows 1 to 24.
  explicit Screen(int row = 1, int column = 1, int rows = 25)
      : ConsoleRig(cursorAt(row, column, rows)) {}

  // A row of the model without its trailing blanks.
  std::string row(int r) const {
    std::string text = console.rowText(r);
    // On a blank row find_last_not_of returns npos, and npos + 1 wraps to 0, so the whole string
    // is erased and the result is "". Callers that take substr(75) of a row rely on it having text
    // at least that far, since substr throws beyond the end.
    text.erase(text.find_last_not_of(' ') + 1);
    return text;
  }
  // How often the window scrolled: each scroll reaches the display as one scrollUp.
  std::uint64_t scrolls() const { return display.callsStartingWith("scrollUp").size(); }
};

// Applies keys that must leave the line unfinished: apply returns true once Enter (byte 13)
// completes it, so scripts passed here hold no Enter. A failed ASSERT returns from this helper but
// not from the calling test, which goes on with its own checks.
void play(LineEditor& editor, const std::vector<KeyScript>& script) {
  for (const KeyScript& piece : script) {
    for (const Key& key : piece.keys) ASSERT_FALSE(editor.apply(key));
  }
}

Text textOf(const std::string& bytes) {
  return Text(std::string_view(bytes));
}

// The byte at index i is the digit i % 10, so digits(12) is "012345678901". A row that is drawn
// one byte off therefore shows up in a comparison, which a run of equal characters would hide.
std::string digits(int count) {
  std::string text;
  for (int i = 0; i < count; ++i) text.push_back(static_cast<char>('0' + i % 10));
  return text;
}

// One row of the table: the keys, and the state expected after the last of them. A script mixes
// strings, which stand for one key per byte, with named keys. The text must stay shorter than a
// screen row, because the test checks it against row 1 alone.
struct EditCase {
  const char* name;
  std::vector<KeyScript> script;
  std::string text;
  int position;
  bool insert;
  int bells = 0;
};

const KeyName Home = KeyName::Home, Ins = KeyName::Ins, Left = KeyName::Left,
              Right = KeyName::Right, Bs = KeyName::Backspace;

// Each script starts on an empty line in overwrite mode. For the word moves, "ab  cd.ef" has words
// at 0, 4 and 7 because the dot separates them, so Ctrl+Left goes from 9 to 7 and then to 4. The
// literal with \x81 is split in front of "b" since a hex escape would otherwise take the b as
// another digit. The bell case counts eight named keys and four control bytes, which makes 12, and
// insert mode survives them all.
const std::vector<EditCase> editCases = {
    {"typing appends", {"ABC"}, "ABC", 3, false},
    {"overwrite replaces the byte at the position", {"ABC", Home, "x"}, "xBC", 1, false},
    {"insert mode inserts", {"ABC", Home, Ins, "xy"}, "xyABC", 2, true},
    {"Ins twice is overwrite again", {"ABC", Home, Ins, Ins, "x"}, "xBC", 1, false},
    {"Ctrl+R switches insert mode", {"AB", Home, "\x12", "x"}, "xAB", 1, true},
    {"backspace deletes left and blanks the freed cell", {"ABC", Left, Bs}, "AC", 1, false},
    {"backspace at the start deletes the first byte", {"ABC", Home, Bs}, "BC", 0, false},
    {"backspace on an empty line does nothing", {Bs}, "", 0, false},
    {"Ctrl+H is backspace", {"ABC", "\x08"}, "AB", 2, false},
    {"Del deletes at the position", {"ABC", Home, KeyName::Del}, "BC", 0, false},
    {"Del at the end does nothing", {"ABC", KeyName::Del}, "ABC", 3, false},
    {"Left stops at the start", {"AB", Left, Left, Left}, "AB", 0, false},
    {"Right moves inside the text", {"AB", Home, Right}, "AB", 1, false},
    {"Right at the end stores a blank", {"AB", Right, Right}, "AB  ", 4, false},
    {"Ctrl+] and Ctrl+\\ are Left and Right", {"AB", "\x1D\x1D\x1C"}, "AB", 1, false},
    {"Ctrl+\\ at the end stores a blank", {"AB", "\x1C"}, "AB ", 3, false},
    {"End after Home", {"ABC", Home, KeyName::End}, "ABC", 3, false},
    {"Ctrl+K is Home", {"ABC", "\x0B", "x"}, "xBC", 1, false},
    {"Ctrl+N is End", {"ABC", "\x0B\x0E"}, "ABC", 3, false},
    {"Ctrl+Left to the start of the last word",
     {"ab  cd.ef", KeyName::CtrlLeft},
     "ab  cd.ef",
     7,
     false},
    {"Ctrl+Left over a gap to the previous word",
     {"ab  cd.ef", KeyName::CtrlLeft, KeyName::CtrlLeft},
     "ab  cd.ef",
     4,
     false},
    {"Ctrl+Left stops at the start",
     {"ab  cd", KeyName::CtrlLeft, KeyName::CtrlLeft, KeyName::CtrlLeft},
     "ab  cd",
     0,
     false},
    {"Ctrl+Right to the start of the next word",
     {"ab  cd.ef", Home, KeyName::CtrlRight},
     "ab  cd.ef",
     4,
     false},
    {"Ctrl+Right after the last word goes to the end",
     {"ab  cd. ", Home, KeyName::CtrlRight, KeyName::CtrlRight},
     "ab  cd. ",
     8,
     false},
    {"an umlaut is no word byte",
     {"a\x81"
      "b",
      KeyName::CtrlLeft},
     "a\x81"
     "b",
     2,
     false},
    {"Ctrl+B and Ctrl+F are the word moves", {"ab cd", "\x02", "\x02", "\x06"}, "ab cd", 3, false},
    {"Ctrl+End deletes to the end",
     {"ABCDE", Home, Right, Right, KeyName::CtrlEnd},
     "AB",
     2,
     false},
    {"Ctrl+E is Ctrl+End", {"ABCDE", Home, Right, "\x05"}, "A", 1, false},
    {"Esc erases the line", {"ABC", Left, KeyName::Esc}, "", 0, false},
    {"Ctrl+U and byte 27 erase the line", {"ABC", "\x15", "DE", "\x1B"}, "", 0, false},
    {"Tab at the start stores 8 blanks", {"\t"}, "        ", 8, false},
    {"Tab goes to the next multiple of 8", {"AB\t"}, "AB      ", 8, false},
    {"Tab on a multiple of 8 stores 8 blanks", {"ABCDEFGH\t"}, "ABCDEFGH        ", 16, false},
    {"Tab overwrites like typed blanks", {"ABCDEFGHIJ", Home, "\t"}, "        IJ", 8, false},
    {"Tab inserts in insert mode", {"AB", Home, Ins, "\t"}, "        AB", 8, true},
    {"Left ends insert mode", {"AB", Ins, Left}, "AB", 1, false},
    {"Home ends insert mode", {"AB", Ins, Home, "x"}, "xB", 1, false},
    {"Ctrl+J is ignored and ends insert mode", {"AB", Ins, "\n"}, "AB", 2, false},
    {"Esc ends insert mode", {"AB", Ins, KeyName::Esc}, "", 0, false},
    {"Ctrl+End ends insert mode", {"AB", Ins, Left, Ins, KeyName::CtrlEnd}, "A", 1, false},
    {"Backspace keeps insert mode", {"AB", Ins, Bs}, "A", 1, true},
    {"Del keeps insert mode", {"AB", Ins, KeyName::Del}, "AB", 2, true},
    {"control letters are stored as glyphs",
     {"\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A"},
     "\x01\x04\x0F\x10\x11\x13\x16\x17\x18\x19\x1A",
     11,
     false},
    {"bytes from 127 up are stored", {"\x7F\x81\xFF"}, "\x7F\x81\xFF", 3, false},
    {"keys without a character do nothing",
     {"AB", KeyName::Function, KeyName::PgDn, Key{KeyName::Byte, 0}, "\x14"},
     "AB",
     2,
     false},
    {"the bell keys ring and change nothing",
     {"AB", Ins, KeyName::Up, KeyName::Down, KeyName::PgUp, KeyName::CtrlHome, KeyName::CtrlPgDn,
      KeyName::ShiftTab, support::key(KeyName::Alt, 'x'), KeyName::Unmappable, "\x07\x0C\x1E\x1F"},
     "AB",
     2,
     true,
     12},
};

// Every case gets a fresh screen and editor, so no mode, text or bell count carries over to the
// next one.
TEST(LineEditor, KeysChangeTextPositionModeAndScreen) {
  for (const EditCase& c : editCases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    LineEditor editor(screen.console);
    play(editor, c.script);
    EXPECT_EQ(editor.text(), c.text);
    EXPECT_EQ(editor.position(), c.position);
    EXPECT_EQ(editor.insertMode(), c.insert);
    EXPECT_EQ(screen.display.bells, c.bells);
    // The row shows exactly the text: freed cells are blank again.
    EXPECT_EQ(screen.console.rowText(1), c.text + std::string(80 - c.text.size(), ' '));
    // The console's model and the display are kept separately; comparing them shows that each
    // change was also sent out, not just recorded in the model.
    EXPECT_EQ(screen.display.rowText(1), screen.console.rowText(1));
    EXPECT_EQ(screen.display.cursorRow, 1);
    // The line starts at column 1 and no text in the table reaches column 80, so position 0 is
    // column 1 and no wrap has to be allowed for.
    EXPECT_EQ(screen.display.cursorColumn, c.position + 1);
    EXPECT_EQ(screen.display.cursorShape, c.insert ? CursorShape::Block : CursorShape::Underline);
  }
}

// Constructing the editor is enough to show the cursor at the console's position, before any key
// arrives. Ins changes its shape at once, and the Enter that completes the line hides it.
TEST(LineEditor, CursorIsShownOnlyWhileTheLineIsRead) {
  Screen screen(3, 5);
  LineEditor editor(screen.console);
  EXPECT_EQ(screen.display.callsStartingWith("setCursor").back(), "setCursor 3 5 Underline");
  editor.apply({KeyName::Ins});
  EXPECT_EQ(screen.display.cursorShape, CursorShape::Block);
  EXPECT_TRUE(editor.apply({KeyName::Byte, 13}));
  EXPECT_EQ(screen.display.cursorShape, CursorShape::Hidden);
}

// The limit is 255 bytes, and it concerns growth, not typing as such. With 255 bytes stored, an
// insertion at the start is refused although the position is 0, while Left followed by "X"
// replaces the byte at 254 and needs no room. Right at the end is refused too, because there it
// would store a blank.
TEST(LineEditor, The256thByteIsRefusedWithTheBell) {
  struct Case {
    const char* name;
    std::vector<KeyScript> script;  // after 250 typed bytes
    std::string tail;               // the text's last bytes
    int bells;
  };
  const std::vector<Case> cases = {
      {"typed at the end", {"abcdeX"}, "abcde", 1},
      {"inserted in the middle", {"abcde", Home, Ins, "X"}, "abcde", 1},
      {"overwriting in the middle is fine", {"abcde", KeyName::Left, "X"}, "abcdX", 0},
      {"Right at the end", {"abcde", Right}, "abcde", 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    LineEditor editor(screen.console);
    play(editor, {std::string(250, '-')});
    play(editor, c.script);
    // This must hold before the next line runs, since substr(250) needs at least 250 bytes.
    ASSERT_EQ(editor.text().size(), 255u);
    EXPECT_EQ(editor.text().substr(250), c.tail);
    EXPECT_EQ(screen.display.bells, c.bells);
  }
}

// A Tab whose blanks would pass 255 bytes is refused whole with the bell: the line stays as it
// was. Blanks that overwrite the text, or end at 255 exactly, are taken.
TEST(LineEditor, TabThatWouldPassTheLimitIsRefusedWhole) {
  struct Case {
    const char* name;
    int typed;
    std::vector<KeyScript> script;
    std::size_t length;
    int bells;
  };
  // The blanks run to the next multiple of 8. From 252 that is 256, one too many, and from 248 it
  // is 256 again, while 247 needs one blank and ends at 248. In insert mode at the start all 8
  // blanks add to the 250 bytes. In the last case the position is 250, so two of the six blanks
  // would overwrite and four would append, again reaching 256.
  const std::vector<Case> cases = {
      {"four blanks at 252", 252, {"\t"}, 252, 1},
      {"eight blanks at 248", 248, {"\t"}, 248, 1},
      {"one blank at 247", 247, {"\t"}, 248, 0},
      {"in insert mode at the start", 250, {Home, Ins, "\t"}, 250, 1},
      {"overwriting at the start", 252, {Home, "\t"}, 252, 0},
      {"overwriting past the end at 250", 252, {KeyName::Left, KeyName::Left, "\t"}, 252, 1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Screen screen;
    LineEditor editor(screen.console);
    const std::string typed(static_cast<std::size_t>(c.typed), '-');
    play(editor, {typed});
    play(editor, c.script);
    EXPECT_EQ(editor.text().size(), c.length);
    // A refused Tab must not leave some of its blanks behind, so the text is compared whole. Where
    // the Tab is taken, the length is what counts.
    if (c.bells == 1) {
      EXPECT_EQ(editor.text(), typed);
    }
    EXPECT_EQ(screen.display.bells, c.bells);
  }
}

// Starting at column 76 leaves five cells on row 1, so ten bytes split into two rows of five.
// Deleting the first byte pulls "F" up from row 2 and must blank the cell freed at that row's end.
// The remaining nine bytes put the end position at row 2, column 5.
TEST(LineEditor, LongLineWrapsAndRedrawsFromTheChange) {
  Screen screen(1, 76);
  LineEditor editor(screen.console);
  play(editor, {"ABCDEFGHIJ"});
  EXPECT_EQ(screen.row(1).substr(75), "ABCDE");
  EXPECT_EQ(screen.row(2), "FGHIJ");
  play(editor, {Home, KeyName::Del});
  EXPECT_EQ(screen.row(1).substr(75), "BCDEF");
  EXPECT_EQ(screen.row(2), "GHIJ");
  EXPECT_EQ(screen.display.cursorRow, 1);
  EXPECT_EQ(screen.display.cursorColumn, 76);
  play(editor, {KeyName::End});
  EXPECT_EQ(screen.display.cursorRow, 2);
  EXPECT_EQ(screen.display.cursorColumn, 5);
}

// A new size of the terminal while a line is edited: the line is drawn again in the new width,
// on the row that kept it in view, and editing goes on where it was.
TEST(LineEditor, ResizeDrawsTheLineAgainInTheNewWidth) {
  // Columns 70 to 80 hold 11 bytes. The other four need a further row below row 24, so the window
  // scrolls once and the line then begins on row 23.
  Screen screen(24, 70);
  LineEditor editor(screen.console);
  play(editor, {"ABCDEFGHIJKLMNO"});  // 11 bytes on the last row, which scrolls for the rest
  EXPECT_EQ(screen.row(23).substr(69), "ABCDEFGHIJK");
  EXPECT_EQ(screen.row(24), "LMNO");
  screen.display.reportSize(15, 100);
  // Resize is an editing key like others here: it does not finish the line. The screen has lost
  // ten rows, so the line's first row moves from 23 to 13. With 100 columns its 15 bytes fit in
  // columns 70 to 84, which leaves the cursor at 85.
  ASSERT_FALSE(editor.apply(Key{KeyName::Resize}));
  EXPECT_EQ(screen.console.rows(), 15);
  EXPECT_EQ(screen.row(13).substr(69), "ABCDEFGHIJKLMNO");
  EXPECT_EQ(screen.row(14), "");  // the old wrap is gone
  EXPECT_EQ(screen.display.cursorRow, 13);
  EXPECT_EQ(screen.display.cursorColumn, 85);
  // Left goes back from position 15 to 14, and "Z" overwrites the "O" there, which shows that
  // position and mode outlived the resize.
  play(editor, {KeyName::Left, "Z"});
  EXPECT_EQ(screen.row(13).substr(69), "ABCDEFGHIJKLMNZ");
  EXPECT_TRUE(editor.apply(Key{KeyName::Byte, 13}));
  EXPECT_EQ(editor.text(), "ABCDEFGHIJKLMNZ");
}

TEST(LineEditor, LongLineScrollsTheWindowAtTheBottom) {
  Screen screen(23, 1);
  screen.console.putText("above");
  screen.console.lineEnd();
  LineEditor editor(screen.console);
  const std::string text = digits(100);
  play(editor, {text});
  EXPECT_EQ(screen.scrolls(), 1u);
  // The editor began on row 24, below "above". The scroll moved its text up by one, and the start
  // row has to follow, or later redraws would land one row too low.
  EXPECT_EQ(editor.startRow(), 23);
  EXPECT_EQ(screen.row(22), "above");
  EXPECT_EQ(screen.row(23), text.substr(0, 80));
  EXPECT_EQ(screen.row(24), text.substr(80));
  EXPECT_EQ(screen.row(25), "");  // the reserved row never takes text

  // An insertion at the start redraws both rows without scrolling again.
  play(editor, {Home, Ins, "#"});
  // 101 bytes still take two rows, so a redraw has no reason to scroll; a second scroll would push
  // "above" further up.
  EXPECT_EQ(screen.scrolls(), 1u);
  EXPECT_EQ(screen.row(23), "#" + text.substr(0, 79));
  EXPECT_EQ(screen.row(24), text.substr(79));
  EXPECT_EQ(screen.display.cursorRow, 23);
  EXPECT_EQ(screen.display.cursorColumn, 2);

  play(editor, {KeyName::Esc});
  EXPECT_EQ(screen.row(23), "");
  EXPECT_EQ(screen.row(24), "");
  EXPECT_EQ(screen.display.cursorRow, 23);
}

TEST(LineEditor, LineLongerThanTheWindowKeepsItsTailInView) {
  Screen screen(1, 1, 3);  // a window of two rows
  LineEditor editor(screen.console);
  const std::string text = digits(255);
  play(editor, {text});
  // 255 bytes at 80 per row take four rows, and the fourth must sit on row 2, the last one of the
  // window. The first row is then 2 - 3 = -1, so a start row can be zero or negative while the
  // line's beginning is out of view.
  EXPECT_EQ(editor.startRow(), -1);
  EXPECT_EQ(screen.row(1), text.substr(160, 80));
  EXPECT_EQ(screen.row(2), text.substr(240));
  // This drops the first and the last byte, leaving 253. Row 1 shows the new text from 160 on,
  // which is 161 in the old one, and row 2 shows the 13 bytes from 240 on.
  play(editor, {Home, KeyName::Del, KeyName::End, Bs});
  EXPECT_EQ(editor.text(), text.substr(1, 253));
  EXPECT_EQ(screen.row(1), text.substr(161, 80));
  EXPECT_EQ(screen.row(2), text.substr(241, 13));
}

// --- inputText ------------------------------------------------------------------------------

Text ask(Screen& screen, ScriptedKeys& keys, const Text& prompt = "", bool noQuestionMark = true) {
  return textio::inputText(screen.console, keys, prompt, noQuestionMark);
}

// Blanks around an unquoted item are dropped, while quotes at the start protect blanks and commas
// inside them. A quote further in is an ordinary byte, a missing closing quote is accepted, and an
// empty line is a valid empty answer.
TEST(InputText, AnswerIsTheTextItemOfTheLine) {
  struct Case {
    const char* typed;
    const char* answer;
  };
  const Case cases[] = {
      {"  BOARD.DRL  \r", "BOARD.DRL"},
      {"\"  X  \"\r", "  X  "},
      {"\"A,B\"\r", "A,B"},
      {"AB\"Z\r", "AB\"Z"},
      {"\"X\"  \t\r", "X"},
      {"\"open\r", "open"},
      {"Board.drl\r", "Board.drl"},
      {"\r", ""},
      {"    \r", ""},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.typed);
    Screen screen;
    ScriptedKeys keys{c.typed};
    EXPECT_EQ(ask(screen, keys), Text(c.answer));
    // Nothing may be left over, the Enter included: the first line was accepted and ended the
    // input.
    EXPECT_EQ(keys.remaining(), 0u);
  }
}

// A comma outside quotes starts a second item, and so does text behind a closing quote. "Rack
// (.DRL" was put on the console beforehand and is no part of the prompt, so the repeated question
// on row 4 shows just ") =".
TEST(InputText, LineWithMoreThanOneItemIsAskedAgain) {
  for (const char* refused : {"A,B\r", "\"AB\"Z\r"}) {
    SCOPED_TRACE(refused);
    Screen screen;
    screen.console.putText("Rack (.DRL");
    ScriptedKeys keys{refused, "OK\r"};
    EXPECT_EQ(ask(screen, keys, ") ="), Text("OK"));
    // The constructor takes the first n bytes, here all but the final Enter, which never appears
    // on the row.
    const std::string typed(refused, std::string(refused).size() - 1);
    EXPECT_EQ(screen.row(1), "Rack (.DRL) =" + typed);
    EXPECT_EQ(screen.row(2), "");
    EXPECT_EQ(screen.row(3), "Korrigieren Sie die Eingabe");
    EXPECT_EQ(screen.row(4), ") =OK");
    EXPECT_EQ(screen.console.cursorRow(), 5);
    EXPECT_EQ(screen.console.cursorColumn(), 1);
  }
}

// Unless it is suppressed, "? " follows the prompt, even an empty one.
TEST(InputText, PromptAndQuestionMark) {
  struct Case {
    const char* prompt;
    bool noQuestionMark;
    const char* row;
  };
  const Case cases[] = {
      {"", false, "? X"},
      {") =", true, ") =X"},
      {"Name", false, "Name? X"},
      {"", true, "X"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.row);
    Screen screen;
    ScriptedKeys keys{"X\r"};
    ask(screen, keys, c.prompt, c.noQuestionMark);
    EXPECT_EQ(screen.row(1), c.row);
  }
}

TEST(InputText, PromptEndingAtTheLastColumnPutsTheTextOnTheNextRow) {
  Screen screen;
  ScriptedKeys keys{"X\r"};
  const Text prompt = textOf(std::string(78, '.'));
  ask(screen, keys, prompt, false);
  // The full row is compared because row() would cut off the blank in column 80, the very cell
  // that fills the row.
  EXPECT_EQ(screen.console.rowText(1), std::string(78, '.') + "? ");
  EXPECT_EQ(screen.row(2), "X");
  EXPECT_EQ(screen.console.cursorRow(), 3);

  // Before the first key, too, the cursor waits at column 1 of the next row.
  screen.console.putText(prompt);
  screen.console.putText("ab");
  LineEditor editor(screen.console);
  // 78 dots and "ab" fill row 3 exactly. The editor must resolve the pending wrap itself at
  // construction, otherwise its start would still lie on the full row.
  EXPECT_EQ(editor.startRow(), 4);
  EXPECT_EQ(editor.startColumn(), 1);
  EXPECT_EQ(screen.display.callsStartingWith("setCursor").back(), "setCursor 4 1 Underline");
}

// After 80 bytes the position already belongs to the next row, so the line end must not advance a
// second time: from row 5 the cursor ends on 6, not 7. On row 24 the wrap and the line end
// together cost one scroll, which moves the digits to row 23.
TEST(InputText, FullRowEndsWithoutAnEmptyRow) {
  struct Case {
    int startRow;
    int endRow;  // where the line end leaves the cursor
    std::uint64_t scrolls;
  };
  for (const Case& c : {Case{5, 6, 0}, Case{24, 24, 1}}) {
    SCOPED_TRACE(c.startRow);
    Screen screen(c.startRow, 1);
    ScriptedKeys keys{digits(80) + "\r"};
    ask(screen, keys);
    EXPECT_EQ(screen.scrolls(), c.scrolls);
    EXPECT_EQ(screen.row(c.endRow - 1), digits(80));
    EXPECT_EQ(screen.console.cursorRow(), c.endRow);
    EXPECT_EQ(screen.console.cursorColumn(), 1);
  }
}

// 100 bytes cover rows 5 and 6. After Home the position is on row 5, so Enter leaves the cursor on
// row 6, where the line's tail stands. The answer is still the whole text, not the part before the
// position.
TEST(InputText, LineEndStartsFromTheRowOfTheEditingPosition) {
  Screen screen(5, 1);
  ScriptedKeys keys{digits(100), Home, "\r"};
  EXPECT_EQ(ask(screen, keys), textOf(digits(100)));
  EXPECT_EQ(screen.console.cursorRow(), 6);
  EXPECT_EQ(screen.console.cursorColumn(), 1);
}

TEST(InputText, FlushesBeforeEveryKey) {
  struct CheckingKeys : ScriptedKeys {
    explicit CheckingKeys(support::RecordingDisplay& d) : ScriptedKeys{"AB\r"}, display(d) {}
    Key readKey() override {
      // The comparison is strict and starts from 0, so at least one flush is required before the
      // first key and between any two keys. Without it, a user could be asked for a key while the
      // prompt or the last echo is still buffered.
      EXPECT_GT(display.flushes, flushesAtLastKey);
      flushesAtLastKey = display.flushes;
      return ScriptedKeys::readKey();
    }
    support::RecordingDisplay& display;
    int flushesAtLastKey = 0;
  };
  Screen screen;
  CheckingKeys keys(screen.display);
  EXPECT_EQ(ask(screen, keys), Text("AB"));
  EXPECT_EQ(keys.reads(), 3);
}

// Home moves the position to the start before the stop key, yet the message must follow the text
// and not overwrite it. A try block is used instead of EXPECT_THROW because the exit status inside
// the signal is checked as well.
TEST(InputText, CtrlCAndBreakEndTheProgramAfterTheText) {
  for (const KeyScript& stop : {KeyScript("\x03"), KeyScript(KeyName::Break)}) {
    Screen screen;
    ScriptedKeys keys{"AB", Home, stop, "never read\r"};
    try {
      ask(screen, keys, "", false);
      ADD_FAILURE() << "no interruption";
    } catch (const textio::EndSignal& end) {
      EXPECT_EQ(end.exitStatus, textio::ExitInterrupted);
    }
    EXPECT_EQ(screen.row(1), "? AB*Unterbrochen*");
    EXPECT_EQ(screen.display.cursorShape, CursorShape::Hidden);
    // "never read" and its Enter make 11 keys, all still waiting: nothing is read after the stop
    // key.
    EXPECT_EQ(keys.remaining(), 11u);
  }
}

// The pending flag is looked at before a key is read, so the waiting "AB" is neither consumed nor
// shown.
TEST(InputText, PendingInterruptionActsAsBreak) {
  Screen screen;
  ScriptedKeys keys{"AB\r"};
  keys.setInterruptPending(true);
  EXPECT_THROW(ask(screen, keys, "", false), textio::EndSignal);
  EXPECT_EQ(screen.row(1), "? *Unterbrochen*");
  EXPECT_EQ(keys.reads(), 0);
}

// An unfinished line is not returned as an answer when the keys run out. The cursor must be hidden
// on this way out too, although the editor is left by an exception.
TEST(InputText, EndOfInputBeforeTheLineIsCompleteRaises62) {
  Screen screen;
  ScriptedKeys keys{"AB"};
  EXPECT_EQ(support::errorOf([&] { ask(screen, keys); }), textio::errors::InputPastEnd);
  EXPECT_EQ(screen.display.cursorShape, CursorShape::Hidden);
}

// --- output stream mode ---------------------------------------------------------------------

struct StreamScreen {
  // The console is built on out, so out has to be declared first: members are constructed in the
  // order of their declaration.
  StreamScreen() : console(support::streamConsole(out)) {}
  support::MemoryStream out;
  Console console;
};

// The "X" that was typed and deleted must not reach the stream, and the Tab inserted at the start
// appears as eight blanks in front of "AB". The answer lacks those blanks, since they surround an
// unquoted item.
TEST(InputTextStream, FinishedLineIsWrittenOnce) {
  StreamScreen stream;
  ScriptedKeys keys{"AX", Bs, "B", Home, Ins, "\t", "\r"};
  EXPECT_EQ(textio::inputText(stream.console, keys, "Name", false), Text("AB"));
  EXPECT_EQ(stream.out.bytes(), "Name? " + std::string(8, ' ') + "AB\r\n");
}

// Enter ends the first line at "\r", so its "\n" is the first key of the second question. The
// editor ignores that key, which lets input with CR LF line ends answer one question per line.
TEST(InputTextStream, BareLineFeedsBetweenAnswersAreIgnored) {
  StreamScreen stream;
  ScriptedKeys keys{"rack.drl\r\nboard.drl\r\n"};
  EXPECT_EQ(textio::inputText(stream.console, keys, ") =", true), Text("rack.drl"));
  EXPECT_EQ(textio::inputText(stream.console, keys, "", true), Text("board.drl"));
  EXPECT_EQ(stream.out.bytes(), support::crlfLines({") =rack.drl", "board.drl"}));
}

TEST(InputTextStream, RefusedAnswerAndInterruption) {
  StreamScreen stream;
  ScriptedKeys keys{"A,B\r", "C\x03"};
  EXPECT_THROW(textio::inputText(stream.console, keys, "", false), textio::EndSignal);
  // The refused line is written with its line end, followed by an empty line and the message, just
  // as on a screen. The interrupted line was never finished, yet its "C" is written in front of
  // the message, and no line end follows.
  EXPECT_EQ(stream.out.bytes(), "? A,B\r\n\r\nKorrigieren Sie die Eingabe\r\n? C*Unterbrochen*");
}

// The 256th byte and Up would both ring the bell on a screen; here neither may put a byte into the
// stream. The 255 stored bytes are not written either, because the line was never completed.
TEST(InputTextStream, NoBellBytesAndEndOfInputRaises62) {
  StreamScreen stream;
  ScriptedKeys keys{std::string(256, 'a'), KeyName::Up};
  EXPECT_EQ(support::errorOf([&] { textio::inputText(stream.console, keys, "", true); }),
            textio::errors::InputPastEnd);
  EXPECT_EQ(stream.out.bytes(), "");
}

}  // namespace
