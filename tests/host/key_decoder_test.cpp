#include "host/key_decoder.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

namespace host {
namespace {

using Outcome = Decoded::Outcome;

struct SequenceCase {
  std::string bytes;
  Key key;
};

Key named(KeyName name, std::uint8_t byte = 0) {
  return Key{name, byte};
}

// Every key sequence a terminal sends that the line editor knows.
const std::vector<SequenceCase> SequenceCases = {
    {"\x1b[A", named(KeyName::Up)},
    {"\x1b[B", named(KeyName::Down)},
    {"\x1b[C", named(KeyName::Right)},
    {"\x1b[D", named(KeyName::Left)},
    {"\x1bOA", named(KeyName::Up)},
    {"\x1bOD", named(KeyName::Left)},
    {"\x1b[1;5C", named(KeyName::CtrlRight)},
    {"\x1b[1;5D", named(KeyName::CtrlLeft)},
    {"\x1bOc", named(KeyName::CtrlRight)},
    {"\x1bOd", named(KeyName::CtrlLeft)},
    {"\x1b[H", named(KeyName::Home)},
    {"\x1b[F", named(KeyName::End)},
    {"\x1b[1~", named(KeyName::Home)},
    {"\x1b[4~", named(KeyName::End)},
    {"\x1b[7~", named(KeyName::Home)},
    {"\x1b[8~", named(KeyName::End)},
    {"\x1bOH", named(KeyName::Home)},
    {"\x1bOF", named(KeyName::End)},
    {"\x1b[2~", named(KeyName::Ins)},
    {"\x1b[3~", named(KeyName::Del)},
    {"\x1b[5~", named(KeyName::PgUp)},
    {"\x1b[6~", named(KeyName::PgDn)},
    {"\x1b[1;5H", named(KeyName::CtrlHome)},
    {"\x1b[1;5F", named(KeyName::CtrlEnd)},
    {"\x1b[6;5~", named(KeyName::CtrlPgDn)},
    {"\x1b[Z", named(KeyName::ShiftTab)},
    {"\x1bOP", named(KeyName::Function)},
    {"\x1bOQ", named(KeyName::Function)},
    {"\x1bOR", named(KeyName::Function)},
    {"\x1bOS", named(KeyName::Function)},
    {"\x1b[15~", named(KeyName::Function)},
    {"\x1b[17~", named(KeyName::Function)},
    {"\x1b[18~", named(KeyName::Function)},
    {"\x1b[19~", named(KeyName::Function)},
    {"\x1b[20~", named(KeyName::Function)},
    {"\x1b[21~", named(KeyName::Function)},
    {"\x1b[23~", named(KeyName::Function)},
    {"\x1b[24~", named(KeyName::Function)},
    {"\x1b[11~", named(KeyName::Function)},
    {"\x1b[[A", named(KeyName::Function)},
    {"\x1b[[E", named(KeyName::Function)},
    {"\x1b"
     "a",
     named(KeyName::Alt, 'a')},
    {"\x1bX", named(KeyName::Alt, 'X')},
    {"\x7f", named(KeyName::Backspace)},
    {"\x08", named(KeyName::Byte, 8)},  // the editor takes Ctrl+H as Backspace itself
    {"\x03", named(KeyName::Byte, 3)},  // Ctrl+C
    {"\x0d", named(KeyName::Byte, 13)},
    {std::string(1, '\0'), named(KeyName::Byte, 0)},
    {"A", named(KeyName::Byte, 'A')},
    {"\xc3\xbc", named(KeyName::Byte, 0x81)},          // ü
    {"\xc3\x9f", named(KeyName::Byte, 0xE1)},          // ß
    {"\xce\xb2", named(KeyName::Byte, 0xE1)},          // β, the same glyph
    {"\xe2\x94\x80", named(KeyName::Byte, 0xC4)},      // ─
    {"\xe2\x82\xac", named(KeyName::Unmappable)},      // €
    {"\xf0\x9f\x98\x80", named(KeyName::Unmappable)},  // an emoji
    {"\xc2\x85", named(KeyName::Unmappable)},          // a C1 control
};

TEST(KeyDecoder, EverySequenceGivesItsKeyUsingAllItsBytes) {
  for (const SequenceCase& c : SequenceCases) {
    SCOPED_TRACE(testing::PrintToString(c.bytes));
    const Decoded decoded = decodeKey(c.bytes, false);
    EXPECT_EQ(decoded.outcome, Outcome::Key);
    EXPECT_EQ(decoded.key, c.key);
    EXPECT_EQ(decoded.used, c.bytes.size());
    // Bytes that follow are left for the next key.
    EXPECT_EQ(decodeKey(c.bytes + "z", false).used, c.bytes.size());
  }
}

TEST(KeyDecoder, SequenceSplitAtAnyByteNeedsMoreUntilComplete) {
  for (const SequenceCase& c : SequenceCases) {
    // An ESC and a letter are complete at once: Alt; a lone first byte of it is a whole key.
    for (std::size_t cut = 1; cut < c.bytes.size(); ++cut) {
      SCOPED_TRACE(testing::PrintToString(c.bytes.substr(0, cut)));
      EXPECT_EQ(decodeKey(c.bytes.substr(0, cut), false).outcome, Outcome::NeedMore);
    }
  }
}

TEST(KeyDecoder, UnknownSequencesAreSwallowedWhole) {
  const std::vector<std::string> unknown = {
      "\x1b[99~",
      "\x1b[1;2A",
      "\x1b[200~",
      "\x1b[?1;2c",
      "\x1b[5;5~",
      "\x1bOx",
      "\x1bO5P",
      "\x1b[[Z",
      "\x1b"
      "1",
      "\x1b.",
      "\x1b[2 q",
  };
  for (const std::string& bytes : unknown) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    const Decoded decoded = decodeKey(bytes + "A", false);
    EXPECT_EQ(decoded.outcome, Outcome::Swallow);
    EXPECT_EQ(decoded.used, bytes.size());
  }
}

struct CutShortCase {
  std::string bytes;
  Outcome outcome;
  Key key;
  std::size_t used;
};

// Decodes the case's bytes, `complete` when nothing more will come, and checks what came out.
void expectDecoded(const CutShortCase& c, bool complete) {
  SCOPED_TRACE(testing::PrintToString(c.bytes));
  const Decoded decoded = decodeKey(c.bytes, complete);
  EXPECT_EQ(decoded.outcome, c.outcome);
  if (c.outcome == Outcome::Key) {
    EXPECT_EQ(decoded.key, c.key);
  }
  EXPECT_EQ(decoded.used, c.used);
}

// When nothing more comes (the reader waited 50 ms), an unfinished sequence is decided.
TEST(KeyDecoder, UnfinishedSequenceIsDecidedWhenNothingMoreComes) {
  const std::vector<CutShortCase> cases = {
      {"\x1b", Outcome::Key, named(KeyName::Esc), 1},
      {"\x1bO", Outcome::Key, named(KeyName::Alt, 'O'), 2},
      {"\x1b[", Outcome::Swallow, {}, 2},
      {"\x1b[1;5", Outcome::Swallow, {}, 5},
      {"\x1b[[", Outcome::Swallow, {}, 3},
      {"\xc3", Outcome::Key, named(KeyName::Unmappable), 1},
      {"\xe2\x94", Outcome::Key, named(KeyName::Unmappable), 2},
  };
  for (const CutShortCase& c : cases) expectDecoded(c, true);
}

// ESC followed by any other byte is one Alt key (Alt+Backspace, Alt+Enter, Alt+Tab, Alt+Esc,
// Alt with a named key), swallowed whole: never Esc and then that key.
TEST(KeyDecoder, EscFollowedByAControlKeyIsOneAltKeySwallowed) {
  const std::vector<std::string> cases = {
      "\x1b\x7f",   "\x1b\r",      "\x1b\t",   "\x1b\x08", std::string("\x1b\0", 2),
      "\x1b\x1b[A", "\x1b\x1b[3~", "\x1b\x1bx"};
  for (const std::string& bytes : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    const Decoded decoded = decodeKey(bytes + "z", false);
    EXPECT_EQ(decoded.outcome, Decoded::Outcome::Swallow);
    EXPECT_EQ(decoded.used, bytes.size());
  }
  // Alt+Esc waits for what may follow, like a lone ESC.
  EXPECT_EQ(decodeKey("\x1b\x1b", false).outcome, Decoded::Outcome::NeedMore);
  const Decoded altEsc = decodeKey("\x1b\x1b", true);
  EXPECT_EQ(altEsc.outcome, Decoded::Outcome::Swallow);
  EXPECT_EQ(altEsc.used, 2u);
}

// A byte that cannot belong to a sequence ends it; the byte itself still counts.
TEST(KeyDecoder, BrokenSequenceIsDroppedUpToTheByteThatBrokeIt) {
  const std::vector<CutShortCase> cases = {
      {"\x1b[1\x03", Outcome::Swallow, {}, 3},
      {"\x1b[\x1b[A", Outcome::Swallow, {}, 2},
      {"\x1bO\r", Outcome::Key, named(KeyName::Alt, 'O'), 2},
      {"\x1bO1\r", Outcome::Swallow, {}, 3},
      {"\x1b\xc3\xbc", Outcome::Swallow, {}, 3},  // Alt with a non-ASCII letter
  };
  for (const CutShortCase& c : cases) expectDecoded(c, false);
}

TEST(KeyDecoder, EndlessSequenceIsDroppedAtItsLimit) {
  const std::string endless = "\x1b[" + std::string(200, '1');
  const Decoded decoded = decodeKey(endless, false);
  EXPECT_EQ(decoded.outcome, Outcome::Swallow);
  EXPECT_LE(decoded.used, 64u);
  EXPECT_GT(decoded.used, 2u);
}

// Each broken UTF-8 character is one refused key; the byte that broke it starts the next key.
TEST(KeyDecoder, InvalidUtf8IsUnmappableAndNeverABytePassedThrough) {
  const std::vector<std::pair<std::string, std::size_t>> cases = {
      {"\x80", 1},              // a continuation byte without a lead
      {"\xbf", 1},              //
      {"\xc0\xaf", 1},          // an overlong lead
      {"\xc1\xbf", 1},          //
      {"\xe0\x80\xaf", 1},      // an overlong three-byte form
      {"\xed\xa0\x80", 1},      // a surrogate
      {"\xf4\x90\x80\x80", 1},  // beyond U+10FFFF
      {"\xf5\x80\x80\x80", 1},  // a lead that never occurs
      {"\xff", 1},              //
      {"\xc3"
       "A",
       1},  // a lead followed by ASCII: A is the next key
      {"\xe2\x94"
       "A",
       2},  //
  };
  for (const auto& [bytes, used] : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    const Decoded decoded = decodeKey(bytes, false);
    EXPECT_EQ(decoded.outcome, Outcome::Key);
    EXPECT_EQ(decoded.key, named(KeyName::Unmappable));
    EXPECT_EQ(decoded.used, used);
  }
}

// A reader loops on the decoder: every outcome but NeedMore must use at least one byte and no
// more than it was given, and once nothing more comes there is no NeedMore.
TEST(KeyDecoder, AlwaysMakesProgressOnAnyBytes) {
  // Bytes that start, continue, break or end sequences and characters.
  const std::string alphabet("\x1b[O1;5~AaZ \0\x03\x7f\x80\xbc\xc3\xe2\xf0\xff", 20);
  std::vector<std::string> strings = {""};
  for (int size = 1; size <= 4; ++size) {
    std::vector<std::string> longer;
    for (const std::string& prefix : strings) {
      for (char byte : alphabet) longer.push_back(prefix + byte);
    }
    strings = std::move(longer);
    for (const std::string& bytes : strings) {
      for (const bool complete : {false, true}) {
        for (const InputCharset charset : {InputCharset::Utf8, InputCharset::Latin1}) {
          const Decoded decoded = decodeKey(bytes, complete, charset);
          if (decoded.outcome == Outcome::NeedMore) {
            ASSERT_FALSE(complete) << testing::PrintToString(bytes);
          } else {
            ASSERT_GE(decoded.used, 1u) << testing::PrintToString(bytes);
            ASSERT_LE(decoded.used, bytes.size()) << testing::PrintToString(bytes);
          }
        }
      }
    }
  }
}

// Characters that look like the glyph of a control byte would otherwise erase the line (§ as
// Ctrl+U), end the program (♥ as Ctrl+C), take the line (♪ as Enter) or stop the process (→ as
// Ctrl+Z).
TEST(KeyDecoder, GlyphsOfControlBytesAreRefusedNotObeyed) {
  const std::vector<std::pair<std::string, InputCharset>> cases = {
      {"\xc2\xa7", InputCharset::Utf8},      // § (byte 21)
      {"\xc2\xb6", InputCharset::Utf8},      // ¶ (byte 20)
      {"\xe2\x99\xa5", InputCharset::Utf8},  // ♥ (byte 3)
      {"\xe2\x99\xaa", InputCharset::Utf8},  // ♪ (byte 13)
      {"\xe2\x86\x92", InputCharset::Utf8},  // → (byte 26)
      {"\xe2\x86\x90", InputCharset::Utf8},  // ← (byte 27)
      {"\xe2\x98\xba", InputCharset::Utf8},  // ☺ (byte 1)
      {"\xa7", InputCharset::Latin1},        // §
      {"\xb6", InputCharset::Latin1},        // ¶
  };
  for (const auto& [bytes, charset] : cases) {
    SCOPED_TRACE(testing::PrintToString(bytes));
    const Decoded decoded = decodeKey(bytes, false, charset);
    EXPECT_EQ(decoded.key, named(KeyName::Unmappable));
    EXPECT_EQ(decoded.used, bytes.size());
  }
  // Byte 127 stands for a character without a byte: its house glyph is refused too.
  EXPECT_EQ(decodeKey("\xe2\x8c\x82", false).key, named(KeyName::Unmappable));
}

TEST(KeyDecoder, Latin1TerminalSendsOneByteACharacter) {
  const auto latin1 = [](std::string bytes) {
    return decodeKey(bytes, false, InputCharset::Latin1);
  };
  EXPECT_EQ(latin1("\xfc").key, named(KeyName::Byte, 0x81));  // ü
  EXPECT_EQ(latin1("\xdf").key, named(KeyName::Byte, 0xE1));  // ß
  EXPECT_EQ(latin1("\xa4").key, named(KeyName::Unmappable));  // ¤ has no glyph
  EXPECT_EQ(latin1("\x85").key, named(KeyName::Unmappable));  // a C1 control
  EXPECT_EQ(latin1("\xc3\xbc").used, 1u);                     // no UTF-8 here
  EXPECT_EQ(latin1("\x1b[A").key, named(KeyName::Up));
}

}  // namespace
}  // namespace host
