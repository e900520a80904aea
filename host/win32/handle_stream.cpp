/*
 * Gathers output in a buffer and passes it on through writeOut, which does the actual writing. The
 * constructor settles the kind of handle once: a console gets translated text from WriteConsoleW,
 * the rest get raw bytes from WriteFile. Buffered bytes leave on flush, on overflow or at
 * destruction.
 */
#include "host/win32/handle_stream.h"

#include <windows.h>

#include <algorithm>

#include "host/cp437.h"
#include "host/win32/control.h"

namespace host::win32 {

namespace {

// Keeps each WriteFile length well inside a DWORD, since a size_t may be wider.
constexpr std::size_t PieceSize = 1u << 20;

}  // namespace

std::wstring consoleText(std::string_view bytes) {
  std::wstring text;
  text.reserve(bytes.size());
  for (const char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    text.push_back(byte < 0x20 ? static_cast<wchar_t>(byte)
                               : static_cast<wchar_t>(cp437::unicodeOf(byte)));
  }
  return text;
}

HandleStream::HandleStream(void* handle) : handle_(handle) {
  DWORD mode = 0;
  console_ = GetConsoleMode(handle_, &mode) != FALSE;
  waits_ = !console_ && GetFileType(handle_) != FILE_TYPE_DISK;
  buffer_.reserve(Capacity);
}

HandleStream::~HandleStream() {
  flush();
}

void HandleStream::write(std::string_view bytes) {
  if (failed_) return;
  if (buffer_.size() + bytes.size() <= Capacity) {
    buffer_.append(bytes);
    return;
  }
  // Older bytes go first to keep the order. With 30000 held, 5000 more would pass 32768, so the
  // 30000 are written and the 5000 buffered.
  flush();
  if (bytes.size() < Capacity) {
    buffer_.append(bytes);
  } else {
    writeOut(bytes);
  }
}

void HandleStream::flush() {
  if (buffer_.empty()) return;
  writeOut(buffer_);
  buffer_.clear();
}

void HandleStream::writeOut(std::string_view bytes) {
  if (console_) {
    const std::wstring text = consoleText(bytes);
    DWORD written = 0;
    failed_ =
        !WriteConsoleW(handle_, text.data(), static_cast<DWORD>(text.size()), &written, nullptr);
    if (!failed_ && !bytes.empty()) lineStart_.store(bytes.back() == '\n');
    return;
  }
  while (!bytes.empty() && !failed_) {
    DWORD written = 0;
    const auto piece = static_cast<DWORD>(std::min(bytes.size(), PieceSize));
    bool stored = false;
    if (waits_) {
      const control::BlockingCall blocking;  // a pipe nobody reads
      stored = WriteFile(handle_, bytes.data(), piece, &written, nullptr) && written != 0;
    } else {
      stored = WriteFile(handle_, bytes.data(), piece, &written, nullptr) && written != 0;
    }
    // Success with zero bytes also counts as failure, or the loop might never end; below, written
    // is therefore at least 1 and the index valid.
    if (!stored) {
      failed_ = true;
      return;
    }
    lineStart_.store(bytes[written - 1] == '\n');
    bytes.remove_prefix(written);
  }
}

}  // namespace host::win32
