#include "host/win32/key_records.h"

#include "host/cp437.h"

namespace host::win32 {

namespace {

// Virtual key codes of the console.
enum VirtualKey : std::uint16_t {
  VkBack = 0x08,
  VkTab = 0x09,
  VkReturn = 0x0D,
  VkShift = 0x10,
  VkControl = 0x11,
  VkMenu = 0x12,
  VkEscape = 0x1B,
  VkPrior = 0x21,
  VkNext = 0x22,
  VkEnd = 0x23,
  VkHome = 0x24,
  VkLeft = 0x25,
  VkUp = 0x26,
  VkRight = 0x27,
  VkDown = 0x28,
  VkInsert = 0x2D,
  VkDelete = 0x2E,
  VkF1 = 0x70,
  VkF24 = 0x87,
};

bool ctrl(const KeyRecord& r) {
  return (r.controlState & (LeftCtrl | RightCtrl)) != 0;
}

// AltGr comes as right Alt with left Ctrl; it types characters, it is no Alt.
bool altGr(const KeyRecord& r) {
  return (r.controlState & RightAlt) != 0 && (r.controlState & LeftCtrl) != 0;
}

bool alt(const KeyRecord& r) {
  return (r.controlState & (LeftAlt | RightAlt)) != 0 && !altGr(r);
}

std::optional<Key> named(KeyName name) {
  return Key{name};
}

// The keys that give no character; none for the rest.
std::optional<Key> editingKey(const KeyRecord& r) {
  switch (r.virtualKey) {
    case VkLeft:
      return named(ctrl(r) ? KeyName::CtrlLeft : KeyName::Left);
    case VkRight:
      return named(ctrl(r) ? KeyName::CtrlRight : KeyName::Right);
    case VkUp:
      return named(KeyName::Up);
    case VkDown:
      return named(KeyName::Down);
    case VkHome:
      return named(ctrl(r) ? KeyName::CtrlHome : KeyName::Home);
    case VkEnd:
      return named(ctrl(r) ? KeyName::CtrlEnd : KeyName::End);
    case VkPrior:
      return named(KeyName::PgUp);
    case VkNext:
      return named(ctrl(r) ? KeyName::CtrlPgDn : KeyName::PgDn);
    case VkInsert:
      return named(KeyName::Ins);
    case VkDelete:
      return named(KeyName::Del);
    default:
      break;
  }
  if (r.virtualKey >= VkF1 && r.virtualKey <= VkF24) return named(KeyName::Function);
  return std::nullopt;
}

// A typed character as the terminal decoder gives it.
Key characterKey(char16_t character) {
  if (character < 0x20) return Key{KeyName::Byte, static_cast<std::uint8_t>(character)};
  if (character == 0x7F) return Key{KeyName::Backspace};
  const auto byte = cp437::byteOf(character);
  if (!byte || *byte < 0x20 || *byte == 0x7F) return Key{KeyName::Unmappable};
  return Key{KeyName::Byte, *byte};
}

bool isLetter(char16_t c) {
  return (c >= u'a' && c <= u'z') || (c >= u'A' && c <= u'Z');
}

}  // namespace

std::optional<Key> keyOfRecord(const KeyRecord& r) {
  const bool highSurrogate = r.character >= 0xD800 && r.character <= 0xDBFF;
  const bool lowSurrogate = r.character >= 0xDC00 && r.character <= 0xDFFF;
  if (!r.down) {
    // Alt+numpad: the character comes with the release of Alt.
    if (r.virtualKey == VkMenu && r.character != 0 && !lowSurrogate) {
      return highSurrogate ? Key{KeyName::Unmappable} : characterKey(r.character);
    }
    return std::nullopt;
  }
  if (r.virtualKey == VkShift || r.virtualKey == VkControl || r.virtualKey == VkMenu) {
    return std::nullopt;
  }
  if (alt(r)) {
    // Alt with a letter is the Alt key of that letter; any other Alt key means nothing.
    if (isLetter(r.character)) return Key{KeyName::Alt, static_cast<std::uint8_t>(r.character)};
    return std::nullopt;
  }
  if (const auto key = editingKey(r)) return key;
  switch (r.virtualKey) {
    case VkEscape:
      return named(KeyName::Esc);
    case VkBack:
      return named(KeyName::Backspace);
    case VkTab:
      if ((r.controlState & ShiftDown) != 0) return named(KeyName::ShiftTab);
      return Key{KeyName::Byte, 9};
    case VkReturn:
      return Key{KeyName::Byte, 13};
    default:
      break;
  }
  if (lowSurrogate || r.character == 0) return std::nullopt;
  if (highSurrogate) return Key{KeyName::Unmappable};
  return characterKey(r.character);
}

}  // namespace host::win32
