// Where the line editor's keys come from on a POSIX host: the terminal in raw mode, or standard
// input as a plain byte stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "host/key_decoder.h"
#include "host/key_pulse.h"
#include "host/keys.h"
#include "host/locale_text.h"
#include "host/stream_line_ends.h"

namespace host {

// What both readers share: the interruption recorded by the signal handlers, and two hooks of
// the host.
class HostKeys : public KeySource {
 public:
  // Runs each time the reader is about to block for input (the host flushes the screen there).
  void setBeforeWait(std::function<void()> hook) { beforeWait_ = std::move(hook); }
  // Runs when the process has continued after a stop (the host shows the screen's cursor again).
  void setAfterResume(std::function<void()> hook) { afterResume_ = std::move(hook); }
  // Runs at most every PulseMicros while the program works and asks for interruptions (the
  // host writes the screen out there, so that it is never stale).
  void setDuringWork(std::function<void()> hook) { duringWork_ = std::move(hook); }

  // How often the work is looked at: the screen written out, the keyboard read for a Ctrl+C.
  static constexpr std::int64_t PulseMicros = KeyPulse::PulseMicros;

  // SIGINT, SIGTERM, SIGHUP or SIGQUIT arrived, or a Ctrl+C was typed. Once one has, readKey()
  // yields Break at once. Asked during long work, it also keeps the screen live and watches the
  // keyboard, at most every PulseMicros and at the cost of a clock look every few calls.
  bool interruptPending() override;
  bool interruptTyped() override;

  // Reads what the keyboard holds, without waiting, and tells whether a Ctrl+C was typed (the
  // interruption is recorded) or the terminal has gone; other bytes stay for the next prompt.
  virtual bool lookForBreak() { return false; }

 protected:
  void beforeWait();
  // Calls the resume hook once for each continue since the last call.
  void noticeResume();
  // True once for each resize since the last call.
  bool noticeResize();

 private:
  void pulse();

  std::function<void()> beforeWait_;
  std::function<void()> afterResume_;
  std::function<void()> duringWork_;
  std::uint32_t resumesSeen_ = 0;
  std::uint32_t resizesSeen_ = 0;
  KeyPulse pulse_;
};

// The terminal on `fd`, in raw mode: key sequences decoded, UTF-8 (or Latin-1) mapped to code
// page 437. An ESC that nothing follows within 50 ms is the Esc key. A recorded interruption is
// Break, also while the reader waits; a typed Ctrl+C comes as byte 3. A resize of the terminal
// comes as KeyName::Resize. Ctrl+Z (byte 26) stops the process as job control does and is no key. A
// terminal that hangs up interrupts the program, as the SIGHUP that comes with it does (whichever
// the reader notices first); only a terminal left in line mode has an end of input (Ctrl+D).
class TerminalKeys : public HostKeys {
 public:
  static constexpr int EscapeWaitMs = 50;

  TerminalKeys(int fd, InputCharset charset);
  Key readKey() override;
  // Drops what the terminal holds unread, and the bytes read but not yet decoded.
  void discardTypeAhead() override;
  bool interruptPending() override;
  bool lookForBreak() override;

 private:
  // Reads what is there, waiting at most `timeoutMs` (-1: until something happens). False
  // when nothing came.
  bool fill(int timeoutMs);
  // Waits up to EscapeWaitMs for the rest of an unfinished sequence.
  bool moreWithinEscapeWait();

  int fd_;
  InputCharset charset_;
  std::string pending_;
  bool ended_ = false;
  bool hungUp_ = false;
};

// Standard input that is no terminal: every byte is a key of its own, a bare LF (one not
// preceded by CR) comes as 13 then 10, and the end is EndOfInput, for good. Under a UTF-8 or
// Latin-1 locale the characters beyond ASCII are decoded as typed ones are (one without a code
// page 437 byte is Unmappable, DEL is Backspace); under any other codeset bytes pass unchanged.
class StreamKeys : public HostKeys {
 public:
  explicit StreamKeys(int fd, Codeset codeset = Codeset::Bytes);
  Key readKey() override;
  // Keeps everything: the bytes of a stream are the answers still to come.
  void discardTypeAhead() override {}

 private:
  bool fill();

  int fd_;
  Codeset codeset_;
  char buffer_[4096];
  std::size_t size_ = 0;
  std::size_t next_ = 0;
  StreamLineEnds lineEnds_;
  bool ended_ = false;
};

}  // namespace host
