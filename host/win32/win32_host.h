// The Windows host assembled for the program's main routine: the console display or the output
// stream, the key reader, the clock, the speaker, and the console's modes, given back on every
// way out. main hands what it reports to the console, and opens the file system.
//
// The jobs of this folder, the only place beside main that calls Win32:
// - win32_host.h         the assembly below, and the modes decided at start-up;
// - win32_program.h      it and the file system behind the interface every host implements;
// - console_display.h    the console window as a mirror of the console model;
// - key_records.h        the console's key records as keys (pure); win32_keys.h the readers;
// - control.h            the control events, the crash filter, the forced end, the give-back;
// - temporaries.h        the temporaries of scripts being written, for the crash paths;
// - handle_stream.h      standard output as a buffered byte stream;
// - win32_file_system.h  drive letters, devices, identity, the primitives beneath files
//                        written whole; names.h the names on the host;
// - error_map.h          the host's error numbers sorted into the file system's failures;
// - win32_clock.h        monotonic time; bell_speaker.h the console's bell for a tone.
//
// Modes, decided once at start-up:
// - standard output a console (GetConsoleMode answers): screen mode, the console mirrored in
//   its window; otherwise output stream mode, bytes as they are;
// - standard input a console: keys from its input records, with line input, echo, processed
//   input and quick edit off from start-up to restore(); otherwise input stream mode.
//
// Test hook (crashAtFirstWait): the program makes an access violation the first time it waits
// for a key, after the screen has been flushed, so that tests can watch the console being given
// back on a crash. Only test builds set it; the installed program never does.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "host/host.h"
#include "host/locale_text.h"

namespace host::win32 {

class ConsoleDisplay;
class ConsoleBellSpeaker;
class HandleStream;
class Win32Clock;
class Win32Keys;
class WindowScreen;

class Win32Host {
 public:
  Win32Host();
  ~Win32Host();
  Win32Host(const Win32Host&) = delete;
  Win32Host& operator=(const Win32Host&) = delete;

  bool screenMode() const { return screen_; }
  bool keyboardInput() const { return keyboard_; }
  int rows() const { return rows_; }
  int columns() const { return columns_; }
  Display* display();  // null in output stream mode
  // Standard output as bytes: what the channels write there ("CONS:") passes unconverted.
  ByteStream& output();
  // Standard output for the console's text: its control bytes shown as "?", never sent.
  ByteStream& shownOutput();
  KeySource& keys();
  Clock& clock();
  Speaker& speaker();

  // The test hook: an access violation the first time the program waits for a key.
  void crashAtFirstWait(bool crash) { crashTest_ = crash; }

  // Flushes the screen and the output, then gives the console back: the input mode and the
  // cursor as they were. Idempotent.
  void restore();
  // Standard output refused bytes: the console was not shown in full.
  bool outputFailed() const;

 private:
  void wireKeys();

  bool screen_ = false;
  bool keyboard_ = false;
  int rows_ = 25;
  int columns_ = 80;
  bool crashTest_ = false;

  std::unique_ptr<HandleStream> output_;
  std::unique_ptr<LocaleStream> shown_;
  std::unique_ptr<WindowScreen> window_;
  std::unique_ptr<ConsoleDisplay> display_;
  std::unique_ptr<Win32Keys> keys_;
  std::unique_ptr<Win32Clock> clock_;
  std::unique_ptr<ConsoleBellSpeaker> speaker_;
};

// The arguments after the program name (argv[1] on) of the process's UTF-16 arguments, each in
// code page 437 ("?" for a character without a byte there).
std::vector<std::string> programArguments(int argc, const wchar_t* const* argv);

// The directory of the program's executable, in code page 437, without a trailing "\".
std::string executableDirectory();

}  // namespace host::win32
