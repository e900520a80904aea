// Plays arbitrary bytes as keys into the line editor on a console. The first four bytes choose
// the set-up: flags (bit 0: output stream mode, bit 1: whole answers through inputText, bits 2-3:
// a window of 24, 7, 2 or 1 rows, bit 4: no question mark), the start row, the start column and the
// length of a prompt. The rest are keys: 0xFF n is the named key n (modulo the number of names),
// any other byte is typed as it is. After every key the model must agree with the screen: the text
// within 255 bytes, the position within the text, every visible byte of the text in its cell,
// blanks after it, the cursor inside the window. Error 62 and the interruption are fine outcomes;
// any other failure, a crash or a mismatch is a fault.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <string_view>

#include "host/keys.h"
#include "textio/console.h"
#include "textio/error.h"
#include "textio/line_editor.h"
#include "textio/trap.h"

namespace {

constexpr int KeyNames = static_cast<int>(host::KeyName::EndOfInput) + 1;

class StillClock : public host::Clock {
 public:
  std::int64_t nowMicros() override { return now_; }
  void sleepUntil(std::int64_t micros) override { now_ = micros > now_ ? micros : now_; }

 private:
  std::int64_t now_ = 0;
};

class DiscardStream : public host::ByteStream {
 public:
  void write(std::string_view) override {}
  void flush() override {}
};

class ByteKeys : public host::KeySource {
 public:
  ByteKeys(const std::uint8_t* data, std::size_t size) : data_(data), size_(size) {}
  host::Key readKey() override {
    if (next_ >= size_) return {host::KeyName::EndOfInput, 0};
    const std::uint8_t byte = data_[next_++];
    if (byte != 0xFF || next_ >= size_) return {host::KeyName::Byte, byte};
    const auto name = static_cast<host::KeyName>(data_[next_++] % KeyNames);
    return {name, name == host::KeyName::Byte ? std::uint8_t{0xFF} : std::uint8_t{'a'}};
  }
  void discardTypeAhead() override {}
  bool interruptPending() override { return false; }

 private:
  const std::uint8_t* data_;
  std::size_t size_;
  std::size_t next_ = 0;
};

void check(bool condition) {
  if (!condition) std::abort();
}

struct Cell {
  int row;
  int column;
};

Cell cellOf(const textio::Console& console, const textio::LineEditor& editor, int offset) {
  const int fromRowStart = editor.startColumn() - 1 + offset;
  return {editor.startRow() + fromRowStart / console.columns(),
          fromRowStart % console.columns() + 1};
}

// The cursor stands on the editing position's cell; at the end of a text that fills its last
// row it may wait there with the wrap pending.
void checkCursor(const textio::Console& console, const textio::LineEditor& editor) {
  const Cell at = cellOf(console, editor, editor.position());
  if (at.row < 1) return;
  const bool onCell = console.cursorRow() == at.row && console.cursorColumn() == at.column;
  const bool pendingWrap = editor.position() > 0 &&
                           editor.position() == static_cast<int>(editor.text().size()) &&
                           at.column == 1 && console.cursorRow() == at.row - 1 &&
                           console.cursorColumn() == console.columns() + 1;
  check(onCell || pendingWrap);
}

// The text's bytes stand in their cells, every cell after the text down to the end of the
// window is blank, and the cursor is inside the window.
void checkScreen(const textio::Console& console, const textio::LineEditor& editor) {
  const std::string& text = editor.text();
  check(text.size() <= static_cast<std::size_t>(textio::LineEditor::MaxLength));
  check(editor.position() >= 0 && editor.position() <= static_cast<int>(text.size()));
  check(console.cursorRow() >= 1 && console.cursorRow() <= console.windowRows());
  check(console.cursorColumn() >= 1 && console.cursorColumn() <= console.columns() + 1);
  if (console.outputStreamMode()) return;
  const int cells = (console.windowRows() - editor.startRow() + 1) * console.columns();
  for (int offset = 0; offset < cells - (editor.startColumn() - 1); ++offset) {
    const Cell at = cellOf(console, editor, offset);
    if (at.row < 1) continue;
    const std::uint8_t expected =
        offset < static_cast<int>(text.size()) ? static_cast<std::uint8_t>(text[offset]) : ' ';
    check(console.cell(at.row, at.column).glyph == expected);
  }
}

void editKeys(textio::Console& console, ByteKeys& keys) {
  textio::LineEditor editor(console);
  checkScreen(console, editor);
  for (;;) {
    const bool ended = editor.apply(keys.readKey());
    checkScreen(console, editor);
    if (!console.outputStreamMode()) checkCursor(console, editor);
    if (ended) return;
  }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  if (size < 4) return 0;
  static constexpr int windowRows[] = {24, 7, 2, 1};
  StillClock clock;
  DiscardStream output;
  textio::ConsoleSetup setup;
  setup.outputStream = (data[0] & 1) != 0;
  setup.rows = windowRows[(data[0] >> 2) & 3] + 1;
  setup.cursorRow = 1 + data[1] % setup.rows;  // the reserved row too
  setup.cursorColumn = 1 + data[2] % setup.columns;
  setup.clock = &clock;
  setup.output = &output;
  textio::Console console(setup);
  const std::string dots(data[3] % 100, '.');
  const textio::Text prompt{std::string_view(dots)};
  ByteKeys keys(data + 4, size - 4);
  try {
    if ((data[0] & 2) != 0) {
      for (;;) textio::inputText(console, keys, prompt, (data[0] & 16) != 0);
    }
    // Each line starts on a blank screen, so that every cell after the text must be blank.
    for (;;) {
      console.putText(prompt);
      editKeys(console, keys);
      console.clearScreen();
      console.setCursorPosition(setup.cursorRow, setup.cursorColumn);
    }
  } catch (const textio::RuntimeError& failure) {
    check(failure.code() == textio::errors::InputPastEnd);
  } catch (const textio::EndSignal& end) {
    check(end.exitStatus == textio::ExitInterrupted);
  }
  return 0;
}
