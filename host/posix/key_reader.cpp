/*
 * Turns the bytes of a terminal or a plain stream into keys, merged with interruptions, continues
 * and, on the terminal, resizes. Each readKey() loops: it looks at what the signal handlers
 * recorded, then decodes buffered bytes, and blocks in fill() only when those give no key. A
 * wake-up makes fill() return without data, so the loop looks at the signals again. lookForBreak()
 * reads into the same pending_ buffer, so keys typed while the program works wait for the next
 * readKey().
 */
#include "host/posix/key_reader.h"

#include <termios.h>
#include <time.h>

#include <cerrno>
#include <cstring>

#include "host/posix/fd_wait.h"
#include "host/posix/terminal.h"

namespace host {
namespace {

constexpr std::uint8_t CtrlC = 3;
constexpr std::uint8_t CtrlZ = 26;

// Monotonic, so that setting the system's clock cannot stretch or cut the escape wait.
std::int64_t nowMs() {
  timespec now{};
  ::clock_gettime(CLOCK_MONOTONIC, &now);
  return static_cast<std::int64_t>(now.tv_sec) * 1000 + now.tv_nsec / 1000000;
}

}  // namespace

// --- both readers -------------------------------------------------------------------------

bool HostKeys::interruptPending() {
  if (terminal::interruptSignal() != 0) return true;
  // The pulse may itself record a typed Ctrl+C, hence the second look at the signal below.
  if (pulse_.due([] { return nowMs() * 1000; })) pulse();
  return terminal::interruptSignal() != 0;
}

bool HostKeys::interruptTyped() {
  return terminal::interruptTyped();
}

void HostKeys::pulse() {
  if (duringWork_) duringWork_();
  // The result can be ignored, since a find is recorded where interruptPending() looks next.
  lookForBreak();
}

bool HostKeys::noticeResize() {
  const std::uint32_t resizes = terminal::resizeCount();
  // Compares counts, so several resizes between two calls are reported as one.
  if (resizes == resizesSeen_) return false;
  resizesSeen_ = resizes;
  return true;
}

void HostKeys::beforeWait() {
  if (beforeWait_) beforeWait_();
}

void HostKeys::noticeResume() {
  const std::uint32_t resumes = terminal::resumeCount();
  if (resumes == resumesSeen_) return;
  // Stored before the hook runs, so a hook that leads back here does not run again for the same
  // continue.
  resumesSeen_ = resumes;
  if (afterResume_) afterResume_();
}

// --- the terminal -------------------------------------------------------------------------

TerminalKeys::TerminalKeys(int fd, InputCharset charset) : fd_(fd), charset_(charset) {
  // Takes the present count as seen; a resize from before construction is no key.
  noticeResize();
}

Key TerminalKeys::readKey() {
  for (;;) {
    noticeResume();
    // Comes before decoding, so Break overtakes keys already typed.
    if (HostKeys::interruptPending() || hungUp_) return Key{KeyName::Break};
    if (noticeResize()) return Key{KeyName::Resize};
    if (pending_.empty()) {
      // Looked at only with pending_ empty: bytes read before the end are still delivered.
      if (ended_) return Key{KeyName::EndOfInput};
      beforeWait();
      // Writing the screen out may have read keys already (it watches the keyboard).
      if (pending_.empty()) fill(-1);
      continue;
    }
    Decoded decoded = decodeKey(pending_, false, charset_);
    if (decoded.outcome == Decoded::Outcome::NeedMore) {
      if (moreWithinEscapeWait()) continue;
      // Nothing followed in time, so the bytes are decoded as complete: a lone 1B becomes Esc.
      decoded = decodeKey(pending_, true, charset_);
    }
    // Done for outcomes other than Key too, so that an ignored sequence is not decoded again.
    pending_.erase(0, decoded.used);
    if (decoded.outcome != Decoded::Outcome::Key) continue;
    if (decoded.key == Key{KeyName::Byte, CtrlZ}) {
      terminal::suspendProcess();
      // Back to the top, where noticeResume() runs the resume hook before another key is read.
      continue;
    }
    return decoded.key;
  }
}

void TerminalKeys::discardTypeAhead() {
  ::tcflush(fd_, TCIFLUSH);
  pending_.clear();
}

// True only when bytes were added. False also covers the end and a hang-up, so callers look at
// ended_ and hungUp_.
bool TerminalKeys::fill(int timeoutMs) {
  switch (waitForInput(fd_, terminal::wakeFd(), timeoutMs)) {
    case Readiness::Timeout:
      return false;
    case Readiness::Wake:
      // Left undrained, the pipe would stay readable and end the next wait at once.
      terminal::drainWake();
      return false;
    case Readiness::Input:
      break;
  }
  char bytes[256];
  const long got = readSome(fd_, bytes, sizeof bytes);
  if (got > 0) {
    pending_.append(bytes, static_cast<std::size_t>(got));
    return true;
  }
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
  // In raw mode a read returns nothing only when the terminal has gone.
  if (got == 0 && !terminal::inRawMode()) {
    ended_ = true;
  } else {
    // Also reached in line mode, when the read fails with an error other than "no data yet".
    hungUp_ = true;
    terminal::noteHangUp();
  }
  return false;
}

bool TerminalKeys::interruptPending() {
  return hungUp_ || HostKeys::interruptPending();
}

// A Ctrl+C is byte 3 wherever it stands: no key sequence and no UTF-8 character holds one.
bool TerminalKeys::lookForBreak() {
  if (ended_) {
    stopWatchingKeyboard();
    return false;
  }
  // Only bytes read from here on are searched, so a Ctrl+C already waiting in pending_ is not
  // recorded again.
  const std::size_t seen = pending_.size();
  // A timeout of 0 never waits; the loop is needed because one read takes at most 256 bytes.
  while (!hungUp_ && !ended_ && fill(0)) {
  }
  if (hungUp_) return true;
  if (pending_.find(static_cast<char>(CtrlC), seen) == std::string::npos) return false;
  terminal::noteTypedInterrupt();
  return true;
}

// The wait ends early when bytes arrive or an interruption is recorded; other wake-ups (a
// continue after a stop) only shorten it.
bool TerminalKeys::moreWithinEscapeWait() {
  // A fixed deadline: a wake-up after 20 ms leaves 30 ms and does not start the wait afresh.
  const std::int64_t deadline = nowMs() + EscapeWaitMs;
  for (;;) {
    const std::int64_t left = deadline - nowMs();
    if (left <= 0 || ended_ || hungUp_) return false;
    if (fill(static_cast<int>(left))) return true;
    // True without new bytes: readKey() then starts over and returns Break instead of taking the
    // unfinished sequence for Esc.
    if (interruptPending()) return true;
  }
}

// --- a stream -----------------------------------------------------------------------------

StreamKeys::StreamKeys(int fd, Codeset codeset) : fd_(fd), codeset_(codeset) {}

Key StreamKeys::readKey() {
  // The second half of a line end goes out before anything else, so an interruption cannot split
  // the pair.
  if (const std::optional<Key> owed = lineEnds_.owedKey()) return *owed;
  const bool decoding = codeset_ != Codeset::Bytes;
  for (;;) {
    noticeResume();
    if (interruptPending()) return Key{KeyName::Break};
    if (next_ < size_) {
      const auto first = static_cast<std::uint8_t>(buffer_[next_]);
      if (!decoding || (first < 0x80 && first != 0x7F)) break;
      const InputCharset charset =
          codeset_ == Codeset::Latin1 ? InputCharset::Latin1 : InputCharset::Utf8;
      // ended_ tells the decoder whether more bytes can still follow.
      const Decoded decoded =
          decodeCharacterKey(std::string_view(buffer_ + next_, size_ - next_), ended_, charset);
      if (decoded.outcome == Decoded::Outcome::Key) {
        next_ += decoded.used;
        // This character bypasses keyOf(), but a later LF still depends on what stood before it.
        lineEnds_.passCharacter(first);
        return decoded.key;
      }
      // The rest of a character is still on its way.
    } else if (ended_) {
      return Key{KeyName::EndOfInput};
    }
    beforeWait();
    fill();
  }
  return lineEnds_.keyOf(static_cast<std::uint8_t>(buffer_[next_++]));
}

// Reads behind the bytes not yet used (at most the start of one character).
bool StreamKeys::fill() {
  if (waitForInput(fd_, terminal::wakeFd(), -1) == Readiness::Wake) {
    terminal::drainWake();
    return false;
  }
  // Makes room first, since a read of size 0 would return 0 and pass for the end. The ranges may
  // overlap, hence memmove.
  std::memmove(buffer_, buffer_ + next_, size_ - next_);
  size_ -= next_;
  next_ = 0;
  const long got = readSome(fd_, buffer_ + size_, sizeof buffer_ - size_);
  if (got < 0 && (errno == EAGAIN || errno == EWOULDBLOCK)) return false;
  if (got <= 0) {
    ended_ = true;  // the end, or a read that fails for good
    return false;
  }
  size_ += static_cast<std::size_t>(got);
  return true;
}

}  // namespace host
