// The POSIX host assembled for the program's main routine: the screen mirror or the output
// stream, the key reader, the clock, the speaker, and the terminal session that is given back
// on every way out. main hands what it reports to the console, and opens the file system.
//
// The jobs of this folder, the only place beside main that calls POSIX:
// - posix_host.h         the assembly below, and the modes decided at start-up;
// - posix_program.h      it and the file system behind the interface every host implements;
// - terminal.h           the session: saved modes, raw mode, the one restore, signal handlers;
// - fd_wait.h            the one wait on descriptors (keyboard, wake-up pipe, resizes);
// - eintr.h              the one retry of a call a signal interrupted;
// - key_reader.h         keys from the terminal in raw mode, or from a piped standard input;
// - fd_stream.h          standard output as a buffered byte stream;
// - locale_codeset.h     the locale's encoding (the conversion itself is host/locale_text.h);
// - posix_clock.h        monotonic time; bell_speaker.h the terminal's bell for a tone;
// - posix_file_system.h  drive-letter names on the host's directories, case-folding lookup,
//                        the primitives beneath files written whole;
// - syscalls.h           the raw calls beneath it, one virtual each, for tests to fail;
// - errno_map.h          the host's error numbers sorted into the file system's failures;
// - temporaries.h        the temporaries of scripts being written, for the crash paths;
// - standard_streams.h   closed standard streams opened on /dev/null, plain writes to them.
//
// Modes, decided once at start-up:
// - standard output a terminal: screen mode, the console mirrored on it (display() is set);
//   otherwise output stream mode (display() is null, the console writes output() alone);
// - standard input a terminal: keys from it in raw mode, from start-up to restore(); otherwise
//   input stream mode (bytes one at a time).
// The two are independent. Keyboard input with a redirected output reads the keys in raw mode
// and shows nothing while they are typed (the line goes to the output stream when Enter ends
// it); a screen with redirected input mirrors the console and leaves the terminal's modes
// alone.
//
// Test hook (crashAtFirstWait): the host raises a signal the first time the program waits for a
// key, after the screen has been flushed, so that tests can watch the terminal being given back
// on a crash. Only test builds set it; the installed program never does.
#pragma once

#include <memory>
#include <optional>
#include <string>

#include "host/command_line.h"
#include "host/host.h"
#include "host/locale_text.h"

namespace host {

class FdStream;
class HostKeys;
class PosixClock;
class ScreenMirror;
class TerminalBellSpeaker;
class TerminalWatch;

class PosixHost {
 public:
  // Looks at standard input and output, reads the locale's codeset and the terminal's size,
  // installs the signal handlers and enters raw mode where standard input is a terminal.
  PosixHost(int argc, const char* const* argv);
  // Gives the terminal back (restore()).
  ~PosixHost();
  PosixHost(const PosixHost&) = delete;
  PosixHost& operator=(const PosixHost&) = delete;

  // Standard output is the screen (screen mode); standard input is the keyboard.
  bool screenMode() const { return screen_; }
  bool keyboardInput() const { return keyboard_; }
  // The screen's size (80 x 25 in output stream mode).
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  // The arguments after the program name, decoded into code page 437 and joined with single
  // blanks.
  const std::string& commandLine() const { return commandLine_; }
  Display* display();  // null in output stream mode
  // Standard output as bytes: what the channels write there ("CONS:") passes unconverted.
  ByteStream& output();
  // Standard output for the console's text: shown in the locale's encoding.
  ByteStream& shownOutput();
  KeySource& keys();
  Clock& clock();
  Speaker& speaker();

  // The encoding of the user's locale, and the arguments as given (for the file system).
  Codeset codeset() const { return codeset_; }
  const ArgumentSpellings& argumentSpellings() const { return spellings_; }

  // Standard output refused bytes: the console was not shown in full.
  bool outputFailed() const;

  // The test hook: `signal` is raised the first time the program waits for a key.
  void crashAtFirstWait(std::optional<int> signal) { crashSignal_ = signal; }

  // Flushes the screen and the output, then gives the terminal back: colours, scroll region,
  // cursor shape and visibility, auto-wrap, and the saved modes. Idempotent.
  void restore();
  // Gives the terminal back and ends the process by the signal of the interruption (SIGINT
  // for a typed Ctrl+C, sent to the whole job when it was typed at the terminal).
  [[noreturn]] void endByInterruption();

 private:
  void wireKeys();

  Codeset codeset_;
  std::string commandLine_;
  ArgumentSpellings spellings_;
  bool screen_ = false;
  bool keyboard_ = false;
  int rows_ = 25;
  int columns_ = 80;
  std::optional<int> crashSignal_;
  bool restored_ = false;

  std::unique_ptr<FdStream> output_;
  std::unique_ptr<LocaleStream> shown_;   // the console's text on standard output
  std::unique_ptr<TerminalWatch> watch_;  // the session's resumes and sizes, for the mirror
  std::unique_ptr<ScreenMirror> mirror_;
  std::unique_ptr<HostKeys> keys_;
  std::unique_ptr<PosixClock> clock_;
  std::unique_ptr<TerminalBellSpeaker> speaker_;
};

// The signal that TRAX_TEST_CRASH names ("SEGV", "SIGSEGV", ...), or none.
std::optional<int> crashSignalNamed(const char* name);

// Whether a codeset name (nl_langinfo(CODESET)) is UTF-8, and whether it is ISO 8859-1 or -15.
bool isUtf8Codeset(const char* codeset);
bool isLatin1Codeset(const char* codeset);

}  // namespace host
