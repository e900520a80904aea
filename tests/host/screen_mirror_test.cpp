#include "host/screen_mirror.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "tests/support/recording_display.h"

namespace host {
namespace {

// Auto-wrap off, cursor hidden, the scroll region over rows 1-24 (which puts the cursor home).
const std::string Prelude = "\x1b[?7l\x1b[?25l\x1b[1;24r";
const std::string Grey = "\x1b[0;37;40m";

struct MirrorRig {
  explicit MirrorRig(MirrorOptions options = {}) : mirror(stream, options) {}
  // What the terminal was given since the last call.
  std::string flushed() {
    mirror.flush();
    std::string bytes = stream.bytes.substr(seen);
    seen = stream.bytes.size();
    return bytes;
  }
  void put(int row, int column, char glyph, std::uint8_t attribute = 7) {
    mirror.putCell(row, column, Cell{static_cast<std::uint8_t>(glyph), attribute});
  }
  support::RecordingStream stream;
  ScreenMirror mirror;
  std::size_t seen = 0;
};

TEST(ScreenMirror, WritesNothingBeforeFlushAndSetsTheTerminalUpFirst) {
  MirrorRig rig;
  rig.put(1, 1, 'A');
  EXPECT_EQ(rig.stream.bytes, "");
  EXPECT_EQ(rig.flushed(), Prelude + Grey + "A");
  EXPECT_EQ(rig.stream.flushes, 1);
}

// A print statement costs the cells it changes: one position, one colour, the glyphs.
TEST(ScreenMirror, ConsecutiveCellsCostOnlyTheirGlyphs) {
  MirrorRig rig;
  for (int column = 5; column <= 9; ++column) rig.put(3, column, "Hallo"[column - 5]);
  rig.put(3, 10, '!', 15);
  EXPECT_EQ(rig.flushed(), Prelude + "\x1b[3;5H" + Grey + "Hallo\x1b[0;97;40m!");
  rig.put(3, 11, '?', 15);
  EXPECT_EQ(rig.flushed(), "?");
}

TEST(ScreenMirror, MovesOnTheSameRowWithTheColumnAlone) {
  MirrorRig rig;
  rig.put(3, 5, 'a');
  rig.put(3, 20, 'b');
  rig.put(4, 20, 'c');
  EXPECT_EQ(rig.flushed(), Prelude + "\x1b[3;5H" + Grey + "a\x1b[20Gb\x1b[4;20Hc");
}

TEST(ScreenMirror, AttributeBecomesTheSgrOfThePalette) {
  const std::vector<std::pair<std::uint8_t, std::string>> cases = {
      {0x07, "0;37;40"},    // light grey on black
      {0x0F, "0;97;40"},    // bright white
      {0x70, "0;30;47"},    // black on light grey
      {0x0B, "0;96;40"},    // light cyan
      {0x0C, "0;91;40"},    // light red
      {0x01, "0;34;40"},    // blue
      {0x06, "0;33;40"},    // brown
      {0x08, "0;90;40"},    // dark grey
      {0x4E, "0;93;41"},    // yellow on red
      {0x9E, "0;93;44;5"},  // blinking yellow on blue
      {0x87, "0;37;40;5"},  // blinking light grey
  };
  for (const auto& [attribute, sgr] : cases) {
    SCOPED_TRACE(int(attribute));
    MirrorRig rig;
    rig.put(1, 1, 'x', attribute);
    EXPECT_EQ(rig.flushed(), Prelude + "\x1b[" + sgr + "mx");
  }
}

// The terminal's wrap is never used: the cell after the last column is positioned.
TEST(ScreenMirror, CellAfterTheLastColumnIsPositioned) {
  MirrorRig rig;
  rig.put(2, 80, 'X');
  rig.put(3, 1, 'Y');
  rig.put(3, 80, 'Z');
  rig.put(3, 1, 'W');
  EXPECT_EQ(rig.flushed(), Prelude + "\x1b[2;80H" + Grey + "X\x1b[3;1HY\x1b[80GZ\x1b[1GW");
}

TEST(ScreenMirror, GlyphsAsUtf8OrAsciiWithQuestionMarks) {
  const std::uint8_t glyphs[] = {0x81, 0x01, 0x00, 'A', 0x7F, '~'};
  MirrorRig utf8;
  MirrorRig ascii(MirrorOptions{25, 80, false, true});
  for (int column = 1; column <= 6; ++column) {
    utf8.mirror.putCell(1, column, Cell{glyphs[column - 1], 7});
    ascii.mirror.putCell(1, column, Cell{glyphs[column - 1], 7});
  }
  // After a non-ASCII glyph the column is set again, whatever width the terminal gave it.
  EXPECT_EQ(utf8.flushed(), Prelude + Grey + "\xc3\xbc\x1b[2G\xe2\x98\xba\x1b[3G A?\x1b[6G~");
  EXPECT_EQ(ascii.flushed(), Prelude + Grey + "?? A?~");
  // A Latin-1 terminal gets the glyphs it has.
  MirrorRig latin1(MirrorOptions{25, 80, false, true, true});
  const std::uint8_t more[] = {0x81, 0x8e, 0xc4, 0xe1};  // ü Ä ─ ß
  for (int column = 1; column <= 4; ++column) {
    latin1.mirror.putCell(1, column, Cell{more[column - 1], 7});
  }
  EXPECT_EQ(latin1.flushed(), Prelude + Grey + "\xfc\xc4?\xdf");
}

TEST(ScreenMirror, ScrollsTheTextWindowWithALineFeedOnItsLastRow) {
  MirrorRig rig;
  rig.mirror.scrollUp(1, 24, 7);
  rig.mirror.scrollUp(1, 24, 0x70);
  EXPECT_EQ(rig.flushed(), Prelude + "\x1b[24;1H" + Grey + "\n\x1b[0;30;47m\n");
}

TEST(ScreenMirror, ScrollOfOtherRowsSetsTheirRegion) {
  MirrorRig rig;
  rig.mirror.scrollUp(5, 10, 7);
  rig.mirror.scrollUp(1, 24, 7);
  EXPECT_EQ(rig.flushed(), Prelude + "\x1b[5;10r\x1b[10;1H" + Grey + "\n\x1b[1;24r\x1b[24;1H\n");
  rig.mirror.scrollUp(3, 3, 7);  // one row scrolled is one row blanked
  EXPECT_EQ(rig.flushed(), "\x1b[3;1H\x1b[2K");
}

TEST(ScreenMirror, BlanksTheScreenTheBottomRowsOrSingleRows) {
  MirrorRig rig;
  rig.mirror.blankRows(1, 25, 7);
  EXPECT_EQ(rig.flushed(), Prelude + Grey + "\x1b[2J");
  rig.mirror.blankRows(24, 25, 0x70);
  EXPECT_EQ(rig.flushed(), "\x1b[0;30;47m\x1b[24;1H\x1b[J");
  rig.mirror.blankRows(2, 3, 0x70);
  EXPECT_EQ(rig.flushed(), "\x1b[2;1H\x1b[2K\x1b[3;1H\x1b[2K");
}

TEST(ScreenMirror, CursorShownOnlyWhileALineIsReadInItsShape) {
  MirrorRig rig;
  rig.mirror.setCursor(5, 10, CursorShape::Underline);
  EXPECT_EQ(rig.flushed(), Prelude + "\x1b[5;10H\x1b[4 q\x1b[?25h");
  // Output while the cursor shows hides it first.
  rig.put(5, 10, 'a');
  rig.mirror.setCursor(5, 11, CursorShape::Block);
  EXPECT_EQ(rig.flushed(), "\x1b[?25l" + Grey + "a\x1b[2 q\x1b[?25h");
  rig.mirror.setCursor(5, 11, CursorShape::Hidden);
  EXPECT_EQ(rig.flushed(), "\x1b[?25l");
  EXPECT_EQ(rig.flushed(), "");
  // The pending wrap column shows on the last column.
  rig.mirror.setCursor(6, 81, CursorShape::Underline);
  EXPECT_EQ(rig.flushed(), "\x1b[6;80H\x1b[4 q\x1b[?25h");
}

TEST(ScreenMirror, WithoutCursorShapesOnlyVisibilityChanges) {
  MirrorRig rig(MirrorOptions{25, 80, true, false});
  rig.mirror.setCursor(2, 3, CursorShape::Block);
  EXPECT_EQ(rig.flushed(), Prelude + "\x1b[2;3H\x1b[?25h");
  EXPECT_EQ(rig.mirror.restoreSequence(), "\x18\x1b[0m\x1b[r\x1b[2;3H\x1b[?7h\x1b[?25h");
}

TEST(ScreenMirror, BellGoesOutWithTheRest) {
  MirrorRig rig;
  rig.put(1, 1, 'A');
  rig.mirror.bell();
  EXPECT_EQ(rig.flushed(), Prelude + Grey + "A\a");
}

// Back to the terminal's own state: cancel a cut sequence, colours, region, the cursor where
// the output ended, the shape, auto-wrap, visibility.
TEST(ScreenMirror, RestoreSequenceEndsWhereTheOutputEnded) {
  MirrorRig rig;
  EXPECT_EQ(rig.mirror.restoreSequence(), "");  // an untouched terminal needs nothing
  rig.mirror.setCursor(1, 1, CursorShape::Hidden);
  rig.flushed();
  EXPECT_EQ(rig.mirror.restoreSequence(), "");

  const std::string tail = "\x1b[0 q\x1b[?7h\x1b[?25h";
  rig.put(4, 79, 'x');
  EXPECT_EQ(rig.mirror.restoreSequence(), "\x18\x1b[0m\x1b[r\x1b[4;80H" + tail);
  rig.put(4, 80, 'y');
  EXPECT_EQ(rig.mirror.restoreSequence(), "\x18\x1b[0m\x1b[r\x1b[4;80H" + tail);
  rig.mirror.scrollUp(1, 24, 7);
  EXPECT_EQ(rig.mirror.restoreSequence(), "\x18\x1b[0m\x1b[r\x1b[24;1H" + tail);
  rig.mirror.setCursor(7, 3, CursorShape::Underline);
  EXPECT_EQ(rig.mirror.restoreSequence(), "\x18\x1b[0m\x1b[r\x1b[7;3H" + tail);
}

std::vector<std::string> published;
void remember(std::string_view sequence) {
  published.emplace_back(sequence);
}

TEST(ScreenMirror, EveryFlushHandsOnTheRestoreSequence) {
  published.clear();
  MirrorRig rig;
  rig.mirror.setFlushListener(remember);
  rig.flushed();  // nothing shown yet: nothing to undo
  rig.put(2, 2, 'a');
  rig.flushed();
  rig.mirror.setCursor(9, 9, CursorShape::Hidden);
  rig.flushed();
  const std::string tail = "\x1b[0 q\x1b[?7h\x1b[?25h";
  EXPECT_EQ(published, (std::vector<std::string>{"\x18\x1b[0m\x1b[r\x1b[2;3H" + tail,
                                                 "\x18\x1b[0m\x1b[r\x1b[9;9H" + tail}));
}

// The shell wrote on the terminal while the program was stopped: the set-up again, then every
// cell as the console left it, scrolled and blanked rows included, then the new output.
TEST(ScreenMirror, InvalidatedMirrorPaintsTheWholeScreenAgain) {
  MirrorRig rig(MirrorOptions{4, 3, true, true});
  rig.mirror.blankRows(1, 4, 7);
  rig.put(1, 1, 'a');
  rig.put(2, 2, 'b', 0x9E);
  rig.put(4, 3, 'z');
  rig.mirror.scrollUp(1, 3, 0x70);  // b moves up to row 1, row 3 turns black on grey
  rig.flushed();
  rig.mirror.invalidate();
  rig.put(3, 1, 'c', 0x70);
  EXPECT_EQ(rig.flushed(), "\x1b[?7l\x1b[?25l\x1b[1;3r" + Grey + " \x1b[0;93;44;5mb" + Grey +
                               " \x1b[2;1H   \x1b[3;1H\x1b[0;30;47m   \x1b[4;1H" + Grey +
                               "  z\x1b[3;1H\x1b[0;30;47mc");
}

// Without a new output the repaint comes at the next flush, e.g. the one before a key is read.
TEST(ScreenMirror, InvalidatedMirrorRepaintsAtTheNextFlush) {
  MirrorRig rig(MirrorOptions{3, 2, true, true});
  rig.put(1, 2, 'x');
  rig.flushed();
  rig.mirror.invalidate();
  EXPECT_EQ(rig.flushed(), "\x1b[?7l\x1b[?25l\x1b[1;2r" + Grey + " x\x1b[2;1H  \x1b[3;1H  ");
  EXPECT_EQ(rig.flushed(), "");
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// A new size: the set-up again with the new text window's region, then every cell painted from
// the cells given, the reserved row included.
TEST(ScreenMirror, ResizeSetsTheNewRegionUpAndPaintsEveryCell) {
  MirrorRig rig;
  rig.put(1, 1, 'A');
  rig.flushed();
  std::vector<Cell> cells(3 * 4);
  cells[0] = Cell{'B', 7};
  cells[2 * 4 + 3] = Cell{'R', 0x1E};  // the reserved row's last cell
  rig.mirror.resize(3, 4, cells.data());
  const std::string painted = rig.flushed();
  EXPECT_TRUE(painted.starts_with("\x1b[?7l\x1b[?25l\x1b[1;2r")) << testing::PrintToString(painted);
  EXPECT_NE(painted.find(Grey + "B   "), std::string::npos) << testing::PrintToString(painted);
  EXPECT_NE(painted.find("\x1b[0;93;44mR"), std::string::npos) << testing::PrintToString(painted);
  EXPECT_NE(rig.mirror.restoreSequence().find("\x1b[1;2H"), std::string::npos);
}

}  // namespace
}  // namespace host

namespace host {
namespace {

// A terminal whose resumes, resizes and size the test sets.
struct FakeTerminal final : TerminalWatch {
  std::uint32_t resumeCount() override { return resumes; }
  std::uint32_t resizeCount() override { return resizes; }
  void size(int& rowsNow, int& columnsNow) override {
    rowsNow = rows;
    columnsNow = columns;
  }
  std::uint32_t resumes = 0;
  std::uint32_t resizes = 0;
  int rows = 25;
  int columns = 80;
};

// After a stop the shell has written on the terminal: the next output sets it up again and
// paints the kept cells first.
TEST(ScreenMirror, AResumeRepaintsTheKeptCellsBeforeTheNextOutput) {
  FakeTerminal terminal;
  support::RecordingStream stream;
  ScreenMirror mirror(stream, MirrorOptions{3, 2, true, true}, terminal);
  mirror.putCell(1, 2, Cell{'x', 7});
  mirror.flush();
  const std::size_t seen = stream.bytes.size();
  terminal.resumes = 1;
  mirror.putCell(2, 1, Cell{'y', 7});
  mirror.flush();
  EXPECT_EQ(stream.bytes.substr(seen),
            "\x1b[?7l\x1b[?25l\x1b[1;2r" + Grey + " x\x1b[2;1H  \x1b[3;1H  \x1b[2;1Hy");
}

// The size is asked only after a resize was counted, and a new one is reported only when it
// differs from the mirror's, held to 2..MaxRows rows and 1..MaxColumns columns.
TEST(ScreenMirror, NewSizeFollowsACountedResizeWithinTheLimits) {
  struct Case {
    const char* edge;
    std::uint32_t resizes;
    int rows, columns;  // what the terminal reports
    bool changed;
    int wantRows, wantColumns;
  };
  const Case cases[] = {
      {"no resize counted", 0, 30, 100, false, 0, 0},
      {"resized back to the same size", 1, 25, 80, false, 25, 80},
      {"larger", 1, 30, 100, true, 30, 100},
      {"below the least", 1, 1, 0, true, 2, 1},
      {"beyond the most", 1, 900, 900, true, ScreenMirror::MaxRows, ScreenMirror::MaxColumns},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.edge);
    FakeTerminal terminal;
    support::RecordingStream stream;
    ScreenMirror mirror(stream, MirrorOptions{}, terminal);
    terminal.resizes = c.resizes;
    terminal.rows = c.rows;
    terminal.columns = c.columns;
    int rows = 0;
    int columns = 0;
    EXPECT_EQ(mirror.newSize(rows, columns), c.changed);
    if (c.resizes != 0) {
      EXPECT_EQ(std::pair(rows, columns), std::pair(c.wantRows, c.wantColumns));
    }
    EXPECT_FALSE(mirror.newSize(rows, columns)) << "the same resize counts once";
  }
}

}  // namespace
}  // namespace host
