#include "host/posix/posix_host.h"

#include <signal.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "host/posix/bell_speaker.h"
#include "host/posix/fd_stream.h"
#include "host/posix/fd_wait.h"
#include "host/posix/key_reader.h"
#include "host/posix/locale_codeset.h"
#include "host/posix/posix_clock.h"
#include "host/posix/terminal.h"
#include "host/screen_mirror.h"

namespace host {
namespace {

// Sizes beyond these are no text screen; they are held to them.
constexpr int MaxRows = 500;
constexpr int MaxColumns = 500;

// The Linux console reads CSI n SP q as something else and shows the "q".
bool terminalKnowsCursorShapes() {
  const char* term = std::getenv("TERM");
  return term == nullptr || std::strncmp(term, "linux", 5) != 0;
}

// The terminal session as the screen mirror watches it: stops and resizes counted by the
// signal handlers, the size of the terminal on `fd`.
class SessionWatch final : public TerminalWatch {
 public:
  explicit SessionWatch(int fd) : fd_(fd) {}
  std::uint32_t resumeCount() override { return terminal::resumeCount(); }
  std::uint32_t resizeCount() override { return terminal::resizeCount(); }
  void size(int& rows, int& columns) override {
    const terminal::Size size = terminal::sizeOf(fd_);
    rows = size.rows;
    columns = size.columns;
  }

 private:
  int fd_;
};

}  // namespace

std::optional<int> crashSignalNamed(const char* name) {
  if (name == nullptr) return std::nullopt;
  std::string_view text = name;
  if (text.substr(0, 3) == "SIG") text.remove_prefix(3);
  constexpr std::pair<std::string_view, int> Names[] = {
      {"SEGV", SIGSEGV}, {"BUS", SIGBUS}, {"FPE", SIGFPE}, {"ILL", SIGILL}, {"ABRT", SIGABRT}};
  for (const auto& [signalName, number] : Names) {
    if (text == signalName) return number;
  }
  return std::nullopt;
}

bool isUtf8Codeset(const char* codeset) {
  return codesetNamed(codeset) == Codeset::Utf8;
}

bool isLatin1Codeset(const char* codeset) {
  return codesetNamed(codeset) == Codeset::Latin1;
}

PosixHost::PosixHost(int argc, const char* const* argv)
    : codeset_(localeCodeset()),
      commandLine_(decodeHostText(joinArguments(argc, argv), codeset_)),
      spellings_(argc, argv, codeset_),
      screen_(::isatty(STDOUT_FILENO) == 1),
      keyboard_(::isatty(STDIN_FILENO) == 1),
      output_(std::make_unique<FdStream>(STDOUT_FILENO)),
      shown_(std::make_unique<LocaleStream>(*output_, codeset_)),
      clock_(std::make_unique<PosixClock>()),
      speaker_(std::make_unique<TerminalBellSpeaker>()) {
  const bool utf8 = codeset_ == Codeset::Utf8;
  // A codeset that is neither (ASCII in the "C" locale) most often sits on a UTF-8 terminal.
  const InputCharset charset =
      codeset_ == Codeset::Latin1 ? InputCharset::Latin1 : InputCharset::Utf8;

  // The handlers come first: from the moment the terminal is changed, any way out restores it.
  terminal::installSignalHandlers();
  if (screen_) {
    const terminal::Size size = terminal::sizeOf(STDOUT_FILENO);
    rows_ = std::clamp(size.rows, 2, MaxRows);
    columns_ = std::clamp(size.columns, 1, MaxColumns);
    watch_ = std::make_unique<SessionWatch>(STDOUT_FILENO);
    mirror_ = std::make_unique<ScreenMirror>(
        *output_,
        MirrorOptions{rows_, columns_, utf8, terminalKnowsCursorShapes(),
                      codeset_ == Codeset::Latin1},
        *watch_);
    mirror_->setFlushListener(terminal::publishRestoreSequence);
    terminal::setScreenFd(STDOUT_FILENO);
  }
  if (keyboard_) {
    if (terminal::saveModes(STDIN_FILENO)) terminal::enterRawMode();
    keys_ = std::make_unique<TerminalKeys>(STDIN_FILENO, charset);
  } else {
    keys_ = std::make_unique<StreamKeys>(STDIN_FILENO, codeset_);
  }
  wireKeys();
}

PosixHost::~PosixHost() {
  restore();
  watchKeyboard(-1, {});
  setBeforeBlocking({});
}

// Before a wait for a key, a file or a device the screen and the output are written out, and
// every PulseMicros while the program works; after a stop the screen is set up again and the
// cursor shown where it was. The waits for files and devices watch the terminal's keyboard.
void PosixHost::wireKeys() {
  const auto writeOut = [this] {
    if (mirror_ != nullptr) mirror_->flush();
    output_->flush();
  };
  keys_->setBeforeWait([this, writeOut] {
    writeOut();
    if (crashSignal_) ::raise(*crashSignal_);
  });
  keys_->setAfterResume([this] {
    if (mirror_ != nullptr) mirror_->flush();
  });
  keys_->setDuringWork(writeOut);
  setBeforeBlocking(writeOut);
  if (keyboard_) {
    HostKeys* keys = keys_.get();
    watchKeyboard(STDIN_FILENO, [keys] { return keys->lookForBreak(); });
  }
}

void PosixHost::endByInterruption() {
  restore();
  terminal::endByInterruption(keyboard_);
}

Display* PosixHost::display() {
  return mirror_.get();
}
ByteStream& PosixHost::output() {
  return *output_;
}
ByteStream& PosixHost::shownOutput() {
  return *shown_;
}
KeySource& PosixHost::keys() {
  return *keys_;
}
Clock& PosixHost::clock() {
  return *clock_;
}
Speaker& PosixHost::speaker() {
  return *speaker_;
}

bool PosixHost::outputFailed() const {
  return output_->failed();
}

void PosixHost::restore() {
  if (restored_) return;
  restored_ = true;
  if (mirror_ != nullptr) mirror_->flush();
  output_->flush();
  if (output_->failed()) terminal::noteScreenStalled();
  terminal::restore();
}

}  // namespace host
