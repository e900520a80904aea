#include "host/win32/win32_host.h"

#include <windows.h>

#include <atomic>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/win32/bell_speaker.h"
#include "host/win32/console_display.h"
#include "host/win32/control.h"
#include "host/win32/handle_stream.h"
#include "host/win32/names.h"
#include "host/win32/win32_clock.h"
#include "host/win32/win32_keys.h"

namespace host::win32 {

// The real console behind ConsoleDisplay.
class WindowScreen final : public ConsoleScreen {
 public:
  explicit WindowScreen(HANDLE output) : output_(output) {}

  bool window(WindowRect& window) override {
    CONSOLE_SCREEN_BUFFER_INFO info{};
    if (!GetConsoleScreenBufferInfo(output_, &info)) return false;
    window = {info.srWindow.Left, info.srWindow.Top, info.srWindow.Right, info.srWindow.Bottom};
    return true;
  }

  void writeCells(int bufferRow, int bufferColumn, const ScreenCell* cells, int count) override {
    row_.resize(static_cast<std::size_t>(count));
    for (int i = 0; i < count; ++i) {
      row_[static_cast<std::size_t>(i)].Char.UnicodeChar = static_cast<WCHAR>(cells[i].glyph);
      row_[static_cast<std::size_t>(i)].Attributes = cells[i].colours;
    }
    // The region's edges are inclusive, hence the -1: 5 cells from column 10 cover columns 10 to
    // 14.
    SMALL_RECT region{static_cast<SHORT>(bufferColumn), static_cast<SHORT>(bufferRow),
                      static_cast<SHORT>(bufferColumn + count - 1), static_cast<SHORT>(bufferRow)};
    WriteConsoleOutputW(output_, row_.data(), COORD{static_cast<SHORT>(count), 1}, COORD{0, 0},
                        &region);
  }

  void placeCursor(int bufferRow, int bufferColumn, CursorShape shape) override {
    // The size is a percentage of the cell's height and must lie between 1 and 100 even for a
    // hidden cursor, so Hidden passes 25 and relies on the visibility flag.
    const CONSOLE_CURSOR_INFO info{shape == CursorShape::Block ? 100u : 25u,
                                   shape != CursorShape::Hidden};
    SetConsoleCursorPosition(
        output_, COORD{static_cast<SHORT>(bufferColumn), static_cast<SHORT>(bufferRow)});
    SetConsoleCursorInfo(output_, &info);
  }

  void ring() override { ringConsoleBell(output_); }

 private:
  HANDLE output_;
  std::vector<CHAR_INFO> row_;
};

namespace {

// What the console was like at start-up, for the one give-back.
struct SavedConsole {
  HANDLE input = nullptr;
  HANDLE output = nullptr;
  DWORD inputMode = 0;
  bool inputSaved = false;
  CONSOLE_CURSOR_INFO cursor{25, TRUE};
  bool cursorSaved = false;
};

// At file scope because the restore callback is a plain function without a host object; all
// Win32Host instances would share it.
SavedConsole saved;

// Where the program's output goes, for the forced end's "*Unterbrochen*".
struct ForcedEndOutput {
  std::atomic<HandleStream*> stream{nullptr};
  char text[32] = {};
  DWORD size = 0;
};
ForcedEndOutput forcedEnd;

// How long the forced end waits for its line to be taken: an output nobody reads takes none.
constexpr DWORD ShowGraceMs = 100;

DWORD WINAPI writeInterruption(void*) {
  const HandleStream* stream = forcedEnd.stream.load();
  const HANDLE handle = stream->handle();
  DWORD written = 0;
  DWORD mode = 0;
  if (GetConsoleMode(handle, &mode)) {
    const std::wstring text = consoleText(std::string_view(forcedEnd.text, forcedEnd.size));
    WriteConsoleW(handle, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
  } else {
    WriteFile(handle, forcedEnd.text, forcedEnd.size, &written, nullptr);
  }
  return 0;
}

// "*Unterbrochen*" on a line of its own, written on a thread of its own so that an output
// nobody reads cannot hold the end up.
void showInterruption() {
  const HandleStream* stream = forcedEnd.stream.load();
  if (stream == nullptr) return;
  const std::string_view text =
      stream->atLineStart() ? "*Unterbrochen*\r\n" : "\r\n*Unterbrochen*\r\n";
  std::memcpy(forcedEnd.text, text.data(), text.size());
  forcedEnd.size = static_cast<DWORD>(text.size());
  const HANDLE thread = CreateThread(nullptr, 0, writeInterruption, nullptr, 0, nullptr);
  if (thread == nullptr) return;
  WaitForSingleObject(thread, ShowGraceMs);
  CloseHandle(thread);
}

// Idempotent, and safe from the crash filter and the control handler's thread.
void giveConsoleBack() {
  // Each setting is written only if it was read successfully, so a call before or partway through
  // the constructor leaves the unread ones alone.
  if (saved.inputSaved) SetConsoleMode(saved.input, saved.inputMode);
  if (saved.cursorSaved) SetConsoleCursorInfo(saved.output, &saved.cursor);
}

// GetConsoleMode fails for a file or pipe, which is how redirection is recognised.
bool isConsole(HANDLE handle) {
  DWORD mode = 0;
  return handle != nullptr && handle != INVALID_HANDLE_VALUE && GetConsoleMode(handle, &mode);
}

// Line input, echo, processed input (Ctrl+C as a key) and quick edit (the mouse selects text,
// stopping the program) off; size changes reported.
DWORD keyMode(DWORD mode) {
  mode &= ~static_cast<DWORD>(ENABLE_LINE_INPUT | ENABLE_ECHO_INPUT | ENABLE_PROCESSED_INPUT |
                              ENABLE_QUICK_EDIT_MODE | ENABLE_MOUSE_INPUT);
  // Windows heeds the cleared quick edit bit only when ENABLE_EXTENDED_FLAGS is set in the same
  // call.
  return mode | ENABLE_EXTENDED_FLAGS | ENABLE_WINDOW_INPUT;
}

}  // namespace

Win32Host::Win32Host() {
  const HANDLE input = GetStdHandle(STD_INPUT_HANDLE);
  const HANDLE output = GetStdHandle(STD_OUTPUT_HANDLE);
  screen_ = isConsole(output);
  keyboard_ = isConsole(input);
  // The handler and the filter come first: from the moment the console is changed, any way out
  // gives it back.
  control::install();
  control::setRestore(giveConsoleBack);
  output_ = std::make_unique<HandleStream>(output);
  forcedEnd.stream.store(output_.get());
  control::setShowInterruption(showInterruption);
  // Code page 437 bytes as they are, as the Windows streams carry them (Bytes).
  shown_ = std::make_unique<LocaleStream>(*output_, Codeset::Bytes);
  clock_ = std::make_unique<Win32Clock>();
  const HANDLE error = GetStdHandle(STD_ERROR_HANDLE);
  speaker_ =
      std::make_unique<ConsoleBellSpeaker>(screen_ ? output : (isConsole(error) ? error : nullptr));
  if (screen_) {
    saved.output = output;
    saved.cursorSaved = GetConsoleCursorInfo(output, &saved.cursor) != FALSE;
    window_ = std::make_unique<WindowScreen>(output);
    WindowRect window;
    if (window_->window(window)) ConsoleDisplay::heldSize(window, rows_, columns_);
    display_ = std::make_unique<ConsoleDisplay>(*window_, rows_, columns_);
  }
  if (keyboard_) {
    saved.input = input;
    saved.inputSaved = GetConsoleMode(input, &saved.inputMode) != FALSE;
    if (saved.inputSaved) SetConsoleMode(input, keyMode(saved.inputMode));
    keys_ = std::make_unique<ConsoleKeys>(input);
  } else {
    keys_ = std::make_unique<StreamKeys>(input);
  }
  wireKeys();
}

Win32Host::~Win32Host() {
  restore();
  control::setShowInterruption(nullptr);
  forcedEnd.stream.store(nullptr);
}

// Before a wait for a key the screen and the output are written out, and every pulse
// while the program works.
void Win32Host::wireKeys() {
  // The callbacks keep this pointer, which stays valid because the host can't be copied or moved.
  // display_ is null when output is redirected.
  const auto writeOut = [this] {
    if (display_ != nullptr) display_->flush();
    output_->flush();
  };
  keys_->setBeforeWait([this, writeOut] {
    writeOut();
    if (crashTest_) *static_cast<volatile int*>(nullptr) = 0;
  });
  // Called from interruptPending() when its pulse is due, so output appears during long work only
  // if the program keeps polling for an interrupt.
  keys_->setDuringWork(writeOut);
}

Display* Win32Host::display() {
  return display_.get();
}
ByteStream& Win32Host::output() {
  return *output_;
}
ByteStream& Win32Host::shownOutput() {
  return *shown_;
}
KeySource& Win32Host::keys() {
  return *keys_;
}
Clock& Win32Host::clock() {
  return *clock_;
}
Speaker& Win32Host::speaker() {
  return *speaker_;
}

bool Win32Host::outputFailed() const {
  return output_->failed();
}

void Win32Host::restore() {
  // Flushing comes first, so that the last drawing is done before the saved cursor returns. From
  // the destructor this runs while the members still exist.
  if (display_ != nullptr) display_->flush();
  output_->flush();
  giveConsoleBack();
}

std::vector<std::string> programArguments(int argc, const wchar_t* const* argv) {
  std::vector<std::string> arguments;
  for (int i = 1; i < argc; ++i) arguments.push_back(narrowName(argv[i]));
  return arguments;
}

std::string executableDirectory() {
  std::wstring path(MAX_PATH, L'\0');
  for (;;) {
    // A result equal to the buffer size means the path was cut off. A path of 300 characters fills
    // the first 260, so the buffer doubles to 520 and the second call returns 300, which fits.
    const DWORD length = GetModuleFileNameW(nullptr, path.data(), static_cast<DWORD>(path.size()));
    if (length == 0) return ".";
    if (length < path.size()) {
      path.resize(length);
      break;
    }
    path.resize(path.size() * 2);
  }
  const std::size_t slash = path.find_last_of(L"\\/");
  return narrowName(slash == std::wstring::npos ? std::wstring(L".") : path.substr(0, slash));
}

}  // namespace host::win32
