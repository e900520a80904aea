/*
 * Checks how a console key record becomes the program's own keys. A table sends single records
 * through keyOfRecord and compares both name and byte of the result, or expects no key at all. A
 * second test sends records through appendKeysOf into one shared vector, so that the repeat count
 * and the order of the keys show.
 */
#include "host/win32/key_records.h"

#include <gtest/gtest.h>

#include <vector>

namespace host::win32 {
namespace {

// A press with a repeat count of 1. The default character 0 is for keys that type none, the
// default state 0 for no modifier held; releases are spelled out as full records instead.
KeyRecord down(std::uint16_t virtualKey, char16_t character = 0, std::uint32_t state = 0) {
  return KeyRecord{true, 1, virtualKey, character, state};
}

struct Row {
  const char* edge;
  KeyRecord record;
  // Empty when the record must give no key.
  std::optional<Key> expected;
};

TEST(Win32KeyRecords, GiveTheKeySetOfTheTerminalDecoder) {
  // Characters become code page 437 bytes: U+00E4 gives 0x84, while the euro sign has no byte and
  // gives Unmappable. AltGr arrives as right Alt plus left Ctrl, so Q with '@' must give the byte
  // and not an Alt key. Of a surrogate pair the high half gives one Unmappable and the low half
  // nothing, so the pair counts once.
  const Row rows[] = {
      {"left", down(0x25), Key{KeyName::Left}},
      {"ctrl+left", down(0x25, 0, LeftCtrl), Key{KeyName::CtrlLeft}},
      {"ctrl+right", down(0x27, 0, RightCtrl), Key{KeyName::CtrlRight}},
      {"up", down(0x26), Key{KeyName::Up}},
      {"down", down(0x28), Key{KeyName::Down}},
      {"home", down(0x24), Key{KeyName::Home}},
      {"ctrl+home", down(0x24, 0, LeftCtrl), Key{KeyName::CtrlHome}},
      {"end", down(0x23), Key{KeyName::End}},
      {"ctrl+end", down(0x23, 0, LeftCtrl), Key{KeyName::CtrlEnd}},
      {"pgup", down(0x21), Key{KeyName::PgUp}},
      {"pgdn", down(0x22), Key{KeyName::PgDn}},
      {"ctrl+pgdn", down(0x22, 0, LeftCtrl), Key{KeyName::CtrlPgDn}},
      {"ins", down(0x2D), Key{KeyName::Ins}},
      {"del", down(0x2E), Key{KeyName::Del}},
      {"esc", down(0x1B, 0x1B), Key{KeyName::Esc}},
      {"backspace", down(0x08, 0x08), Key{KeyName::Backspace}},
      {"tab", down(0x09, 0x09), Key{KeyName::Byte, 9}},
      {"shift+tab", down(0x09, 0x09, ShiftDown), Key{KeyName::ShiftTab}},
      {"enter", down(0x0D, 0x0D), Key{KeyName::Byte, 13}},
      {"f1", down(0x70), Key{KeyName::Function}},
      {"f12", down(0x7B), Key{KeyName::Function}},
      {"letter", down('A', u'a'), Key{KeyName::Byte, 'a'}},
      {"umlaut", down(0xDE, u'\u00E4'), Key{KeyName::Byte, 0x84}},
      {"ctrl+c as a key", down('C', 3, LeftCtrl), Key{KeyName::Byte, 3}},
      {"alt+letter", down('X', u'x', LeftAlt), Key{KeyName::Alt, 'x'}},
      {"alt+digit means nothing", down('1', u'1', LeftAlt), std::nullopt},
      {"alt+backspace means nothing", down(0x08, 0x08, LeftAlt), std::nullopt},
      {"altgr types its character", down('Q', u'@', RightAlt | LeftCtrl), Key{KeyName::Byte, '@'}},
      {"altgr+e is the euro: no byte", down('E', u'\u20AC', RightAlt | LeftCtrl),
       Key{KeyName::Unmappable}},
      {"a glyph of a control byte", down(0, u'\u263A'), Key{KeyName::Unmappable}},
      {"the house glyph", down(0, u'\u2302'), Key{KeyName::Unmappable}},
      {"shift alone", down(0x10), std::nullopt},
      {"ctrl alone", down(0x11, 0, LeftCtrl), std::nullopt},
      {"key up", KeyRecord{false, 1, 'A', u'a', 0}, std::nullopt},
      {"alt+numpad on the release of alt", KeyRecord{false, 1, 0x12, u'\u00FC', 0},
       Key{KeyName::Byte, 0x81}},
      {"high surrogate", down(0, 0xD83D), Key{KeyName::Unmappable}},
      {"low surrogate", down(0, 0xDE00), std::nullopt},
  };
  for (const Row& row : rows) {
    const std::optional<Key> key = keyOfRecord(row.record);
    // A mismatch ends the test here, so row.expected is dereferenced below only when it holds a
    // key.
    ASSERT_EQ(key.has_value(), row.expected.has_value()) << row.edge;
    if (key) {
      EXPECT_EQ(key->name, row.expected->name) << row.edge;
      EXPECT_EQ(key->byte, row.expected->byte) << row.edge;
    }
  }
}

TEST(Win32KeyRecords, ARepeatCountRepeatsTheKeyAndAKeyUpGivesNone) {
  std::vector<Key> keys;
  appendKeysOf(KeyRecord{true, 3, 'A', u'a', 0}, keys);
  appendKeysOf(KeyRecord{false, 3, 'A', u'a', 0}, keys);
  appendKeysOf(KeyRecord{true, 0, 0x25, 0, 0}, keys);  // a count of 0 is one key
  appendKeysOf(KeyRecord{true, 2, 0x10, 0, ShiftDown}, keys);
  // 3 from the press, 0 from the release, 1 from the count of 0, and 0 from Shift alone despite
  // its count of 2: four keys.
  const std::vector<Key> expected = {Key{KeyName::Byte, 'a'}, Key{KeyName::Byte, 'a'},
                                     Key{KeyName::Byte, 'a'}, Key{KeyName::Left}};
  EXPECT_EQ(keys, expected);
}

}  // namespace
}  // namespace host::win32
