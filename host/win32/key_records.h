// Turns the console's key records into the keys the line editor knows: the same key set as a
// terminal gives. Pure: no console calls.
#pragma once

#include <cstdint>
#include <optional>

#include "host/keys.h"

namespace host::win32 {

// What a KEY_EVENT_RECORD holds, in the program's own types.
struct KeyRecord {
  bool down = true;
  std::uint16_t repeat = 1;
  std::uint16_t virtualKey = 0;
  char16_t character = 0;
  std::uint32_t controlState = 0;  // the console's *_PRESSED bits
};

// The control state bits of the console.
inline constexpr std::uint32_t RightAlt = 0x0001;
inline constexpr std::uint32_t LeftAlt = 0x0002;
inline constexpr std::uint32_t RightCtrl = 0x0004;
inline constexpr std::uint32_t LeftCtrl = 0x0008;
inline constexpr std::uint32_t ShiftDown = 0x0010;

// The key of one record, or none: a key-up (except the one that ends an Alt+numpad character),
// a modifier alone, the second half of a surrogate pair, an Alt combination without a meaning.
// AltGr (right Alt with left Ctrl, as Windows reports it) is the character it types. A typed
// character without a code page 437 byte, or whose byte is a control byte or the house glyph,
// is Unmappable; control characters typed with Ctrl (Ctrl+C is 3) are Byte keys.
std::optional<Key> keyOfRecord(const KeyRecord& record);

// Appends the keys of one record to `keys`: its key as often as its repeat count says (a count
// of 0 counts as 1, as the console means it), nothing for a record without a key.
template <typename Keys>
void appendKeysOf(const KeyRecord& record, Keys& keys) {
  const std::optional<Key> key = keyOfRecord(record);
  if (!key) return;
  for (int n = record.repeat > 0 ? record.repeat : 1; n > 0; --n) keys.push_back(*key);
}

}  // namespace host::win32
