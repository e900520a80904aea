// Where the line editor's keys come from on a Windows host: the console's input records, or
// standard input as a plain byte stream (a pipe or a file).
#pragma once

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "host/key_pulse.h"
#include "host/keys.h"
#include "host/stream_line_ends.h"

namespace host::win32 {

// What both readers share: the interruption the control handler recorded, and the pulse that
// keeps the screen live and watches the keyboard while the program works.
class Win32Keys : public KeySource {
 public:
  // Runs each time the reader is about to wait for input (the host flushes the screen there).
  void setBeforeWait(std::function<void()> hook) { beforeWait_ = std::move(hook); }
  // Runs at most every KeyPulse::PulseMicros while the program works and asks for
  // interruptions.
  void setDuringWork(std::function<void()> hook) { duringWork_ = std::move(hook); }

  bool interruptPending() override;
  bool interruptTyped() override;

 protected:
  void beforeWait();
  // Takes what the keyboard holds, without waiting (the console reader).
  virtual void lookForBreak() {}

 private:
  std::function<void()> beforeWait_;
  std::function<void()> duringWork_;
  KeyPulse pulse_;
};

// The console's input buffer, its modes set by the host: keys from the key records (repeat
// counts repeated), a change of the buffer's size as KeyName::Resize. A recorded interruption is
// Break, also while the reader waits; a Ctrl+C read as a key is byte 3.
class ConsoleKeys final : public Win32Keys {
 public:
  explicit ConsoleKeys(void* input);
  Key readKey() override;
  void discardTypeAhead() override;

 private:
  // Moves the records waiting into the queue; false when there were none.
  bool takeRecords();
  void lookForBreak() override;

  void* input_;
  std::deque<Key> queue_;
  bool resized_ = false;
  bool ended_ = false;
};

// Standard input that is no console: every byte is a key of its own, passed as the code page
// 437 byte it is; a bare LF (one not preceded by CR) comes as 13 then 10; the end is EndOfInput,
// for good. The bytes are read on a thread of its own, so that the wait for them ends at once
// on an interruption, whatever the input is (a pipe cannot be polled everywhere); it reads
// ahead a bounded amount only.
class StreamKeys final : public Win32Keys {
 public:
  explicit StreamKeys(void* input);
  ~StreamKeys() override;
  Key readKey() override;
  // Keeps everything: the bytes of a stream are the answers still to come.
  void discardTypeAhead() override {}

  struct Feed;

 private:
  bool nextByte(std::uint8_t& byte);

  std::shared_ptr<Feed> feed_;
  std::string taken_;
  std::size_t next_ = 0;
  StreamLineEnds lineEnds_;
  bool ended_ = false;
};

}  // namespace host::win32
