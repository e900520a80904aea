#include "host/cp437.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "host/key_decoder.h"

namespace host::cp437 {
namespace {

// A glyph shown on the terminal and typed back arrives as the byte it came from; the glyphs of
// the control bytes are refused, so that they never act as control keys, and so is the glyph of
// byte 127.
TEST(Cp437, EveryByteComesBackFromItsUtf8Glyph) {
  for (int byte = 1; byte < 256; ++byte) {
    const auto b = static_cast<std::uint8_t>(byte);
    SCOPED_TRACE(byte);
    EXPECT_EQ(byteOf(unicodeOf(b)), b);
    const Decoded typed = decodeKey(utf8Of(b), false);
    const bool refused = b < 0x20 || b == 0x7F;  // 127 stands for a character without a byte
    const Key expected = refused ? Key{KeyName::Unmappable} : Key{KeyName::Byte, b};
    EXPECT_EQ(typed.key, expected);
    EXPECT_EQ(typed.used, utf8Of(b).size());
  }
}

TEST(Cp437, NoTwoBytesShareAGlyph) {
  std::set<char32_t> seen;
  for (int byte = 1; byte < 256; ++byte) seen.insert(unicodeOf(static_cast<std::uint8_t>(byte)));
  EXPECT_EQ(seen.size(), 255u);
}

TEST(Cp437, GlyphsOfTheControlBytesTheLettersAndTheSigns) {
  const std::pair<std::uint8_t, std::string> glyphs[] = {
      {0x00, " "}, {0x01, "☺"}, {0x02, "☻"}, {0x03, "♥"},      {0x07, "•"}, {0x0A, "◙"},
      {0x0D, "♪"}, {0x10, "►"}, {0x14, "¶"}, {0x15, "§"},      {0x1A, "→"}, {0x1B, "←"},
      {0x1F, "▼"}, {'A', "A"},  {0x7F, "⌂"}, {0x80, "Ç"},      {0x81, "ü"}, {0x84, "ä"},
      {0x8E, "Ä"}, {0x94, "ö"}, {0x99, "Ö"}, {0x9A, "Ü"},      {0x9E, "₧"}, {0xA9, "⌐"},
      {0xB0, "░"}, {0xB3, "│"}, {0xC4, "─"}, {0xC9, "╔"},      {0xDB, "█"}, {0xDF, "▀"},
      {0xE0, "α"}, {0xE1, "ß"}, {0xE6, "µ"}, {0xEA, "Ω"},      {0xF8, "°"}, {0xF9, "∙"},
      {0xFA, "·"}, {0xFD, "²"}, {0xFE, "■"}, {0xFF, "\u00A0"},
  };
  for (const auto& [byte, glyph] : glyphs) {
    SCOPED_TRACE(int(byte));
    EXPECT_EQ(utf8Of(byte), glyph);
  }
}

TEST(Cp437, CharactersWithoutAGlyphHaveNoByte) {
  EXPECT_EQ(byteOf(U'€'), std::nullopt);
  EXPECT_EQ(byteOf(U'\u0085'), std::nullopt);
  EXPECT_EQ(byteOf(U'\U0001F600'), std::nullopt);
  EXPECT_EQ(byteOf(U' '), std::uint8_t{32});  // never byte 0, which only looks blank
  EXPECT_EQ(byteOf(U'β'), std::uint8_t{0xE1});
}

TEST(Cp437, Utf8HasNoFormForSurrogatesAndBeyondTheLastCodePoint) {
  char out[4];
  EXPECT_EQ(encodeUtf8(0xD800, out), 0);
  EXPECT_EQ(encodeUtf8(0xDFFF, out), 0);
  EXPECT_EQ(encodeUtf8(0x110000, out), 0);
  ASSERT_EQ(encodeUtf8(0x10FFFF, out), 4);
  EXPECT_EQ(std::string(out, 4), "\xf4\x8f\xbf\xbf");
}

}  // namespace
}  // namespace host::cp437
