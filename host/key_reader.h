// Where the line editor's keys come from on a POSIX host: the terminal in raw mode, or standard
// input as a plain byte stream.
#pragma once

#include <cstddef>
#include <cstdint>
#include <functional>
#include <string>
#include <utility>

#include "host/key_decoder.h"
#include "host/keys.h"
#include "host/locale_text.h"

namespace host {

// What both readers share: the interruption recorded by the signal handlers, and two hooks of
// the host.
class HostKeys : public KeySource {
 public:
  // Runs each time the reader is about to block for input (the host flushes the screen there).
  void setBeforeWait(std::function<void()> hook) { beforeWait_ = std::move(hook); }
  // Runs when the process has continued after a stop (the host shows the screen's cursor again).
  void setAfterResume(std::function<void()> hook) { afterResume_ = std::move(hook); }

  // SIGINT, SIGTERM or SIGHUP arrived. Once one has, readKey() yields Break at once.
  bool interruptPending() override;

 protected:
  void beforeWait();
  // Calls the resume hook once for each continue since the last call.
  void noticeResume();

 private:
  std::function<void()> beforeWait_;
  std::function<void()> afterResume_;
  std::uint32_t resumesSeen_ = 0;
};

// The terminal on `fd`, in raw mode: key sequences decoded, UTF-8 (or Latin-1) mapped to code
// page 437. An ESC that nothing follows within 50 ms is the Esc key. A recorded interruption is
// Break, also while the reader waits. Ctrl+Z (byte 26) stops the process as job control does
// and is no key. A terminal that hangs up interrupts the program, as the SIGHUP that comes with
// it does (whichever the reader notices first); only a terminal left in line mode has an end
// of input (Ctrl+D).
class TerminalKeys : public HostKeys {
 public:
  static constexpr int EscapeWaitMs = 50;

  TerminalKeys(int fd, InputCharset charset);
  Key readKey() override;
  // Drops what the terminal holds unread, and the bytes read but not yet decoded.
  void discardTypeAhead() override;
  bool interruptPending() override;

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
  std::uint8_t previous_ = 0;
  bool lineFeedOwed_ = false;
  bool ended_ = false;
};

}  // namespace host
