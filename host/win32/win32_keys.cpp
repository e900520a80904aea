#include "host/win32/win32_keys.h"

#include <windows.h>

#include <mutex>
#include <thread>

#include "host/win32/control.h"
#include "host/win32/key_records.h"

namespace host::win32 {

namespace {

constexpr std::uint8_t CtrlC = 3;
constexpr DWORD RecordsPerRead = 64;

std::int64_t nowMicros() {
  return static_cast<std::int64_t>(GetTickCount64()) * 1000;
}

// Waits for `handle` or an interruption; true when `handle` is ready.
bool waitForInputOrInterruption(HANDLE handle) {
  const HANDLE handles[] = {static_cast<HANDLE>(control::interruptEvent()), handle};
  return WaitForMultipleObjects(2, handles, FALSE, INFINITE) == WAIT_OBJECT_0 + 1;
}

}  // namespace

// --- both readers -------------------------------------------------------------------------

bool Win32Keys::interruptPending() {
  if (control::interruptRecorded()) return true;
  if (pulse_.due(nowMicros)) {
    if (duringWork_) duringWork_();
    lookForBreak();
  }
  return control::interruptRecorded();
}

bool Win32Keys::interruptTyped() {
  return control::interruptTyped();
}

void Win32Keys::beforeWait() {
  if (beforeWait_) beforeWait_();
}

// --- the console --------------------------------------------------------------------------

ConsoleKeys::ConsoleKeys(void* input) : input_(input) {}

Key ConsoleKeys::readKey() {
  for (;;) {
    if (control::interruptRecorded()) return Key{KeyName::Break};
    if (resized_) {
      resized_ = false;
      return Key{KeyName::Resize};
    }
    if (!queue_.empty()) {
      const Key key = queue_.front();
      queue_.pop_front();
      return key;
    }
    if (ended_) return Key{KeyName::EndOfInput};
    beforeWait();
    if (!queue_.empty()) continue;
    if (waitForInputOrInterruption(input_)) takeRecords();
  }
}

bool ConsoleKeys::takeRecords() {
  DWORD waiting = 0;
  if (!GetNumberOfConsoleInputEvents(input_, &waiting)) {
    ended_ = true;  // the console has gone
    return false;
  }
  if (waiting == 0) return false;
  INPUT_RECORD records[RecordsPerRead];
  DWORD got = 0;
  if (!ReadConsoleInputW(input_, records, RecordsPerRead, &got)) {
    ended_ = true;
    return false;
  }
  for (DWORD i = 0; i < got; ++i) {
    if (records[i].EventType == WINDOW_BUFFER_SIZE_EVENT) resized_ = true;
    if (records[i].EventType != KEY_EVENT) continue;
    const KEY_EVENT_RECORD& event = records[i].Event.KeyEvent;
    const KeyRecord record{event.bKeyDown != FALSE, event.wRepeatCount, event.wVirtualKeyCode,
                           static_cast<char16_t>(event.uChar.UnicodeChar),
                           static_cast<std::uint32_t>(event.dwControlKeyState)};
    appendKeysOf(record, queue_);
  }
  return got > 0;
}

void ConsoleKeys::discardTypeAhead() {
  FlushConsoleInputBuffer(input_);
  queue_.clear();
}

// A Ctrl+C among the keys typed ahead interrupts; the other keys stay for the next prompt.
void ConsoleKeys::lookForBreak() {
  const std::size_t seen = queue_.size();
  while (!ended_ && takeRecords()) {
  }
  for (std::size_t i = seen; i < queue_.size(); ++i) {
    if (queue_[i] == Key{KeyName::Byte, CtrlC}) {
      control::noteTypedInterrupt();
      return;
    }
  }
}

// --- a stream -----------------------------------------------------------------------------

// The bytes the reader thread has read, and whether the input has ended; shared with the
// thread, which may outlive the reader (it stays in its read until the process ends).
struct StreamKeys::Feed {
  std::mutex lock;
  std::string bytes;
  bool ended = false;
  HANDLE ready = CreateEventW(nullptr, FALSE, FALSE, nullptr);  // bytes came; auto reset
  HANDLE room = CreateEventW(nullptr, FALSE, FALSE, nullptr);   // bytes were taken
};

namespace {

// What the thread reads ahead at most: a stream without end (yes) costs no more memory.
constexpr std::size_t ReadAhead = 64 * 1024;

void waitForRoom(StreamKeys::Feed& feed) {
  for (;;) {
    {
      const std::lock_guard<std::mutex> guard(feed.lock);
      if (feed.bytes.size() < ReadAhead) return;
    }
    WaitForSingleObject(feed.room, INFINITE);
  }
}

void readAll(HANDLE input, std::shared_ptr<StreamKeys::Feed> feed) {
  char buffer[4096];
  for (;;) {
    waitForRoom(*feed);
    DWORD got = 0;
    const bool read = ReadFile(input, buffer, sizeof buffer, &got, nullptr) != FALSE;
    {
      const std::lock_guard<std::mutex> guard(feed->lock);
      if (read && got > 0) {
        feed->bytes.append(buffer, got);
      } else {
        feed->ended = true;  // the end, or a read that fails for good
      }
    }
    SetEvent(feed->ready);
    if (!read || got == 0) return;
  }
}

}  // namespace

StreamKeys::StreamKeys(void* input) : feed_(std::make_shared<Feed>()) {
  std::thread(readAll, static_cast<HANDLE>(input), feed_).detach();
}

StreamKeys::~StreamKeys() = default;

// The next byte, waiting for the thread; false at the end or on an interruption.
bool StreamKeys::nextByte(std::uint8_t& byte) {
  for (;;) {
    if (next_ < taken_.size()) {
      byte = static_cast<std::uint8_t>(taken_[next_++]);
      return true;
    }
    if (ended_ || control::interruptRecorded()) return false;
    {
      const std::lock_guard<std::mutex> guard(feed_->lock);
      taken_.swap(feed_->bytes);
      feed_->bytes.clear();
      next_ = 0;
      if (taken_.empty() && feed_->ended) ended_ = true;
    }
    SetEvent(feed_->room);
    if (!taken_.empty() || ended_) continue;
    beforeWait();
    waitForInputOrInterruption(feed_->ready);
  }
}

Key StreamKeys::readKey() {
  if (const auto owed = lineEnds_.owedKey()) return *owed;
  if (interruptPending()) return Key{KeyName::Break};
  std::uint8_t byte = 0;
  if (!nextByte(byte)) {
    return control::interruptRecorded() ? Key{KeyName::Break} : Key{KeyName::EndOfInput};
  }
  return lineEnds_.keyOf(byte);
}

}  // namespace host::win32
