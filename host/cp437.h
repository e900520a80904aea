// Code page 437, the character set of every byte the program holds, and Unicode, the character
// set of the terminal: the glyph of each of the 256 bytes, its UTF-8 form, and the way back for
// typed characters.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace host::cp437 {

// The Unicode code point of the glyph the PC screen shows for `byte`. Bytes 1-31 and 127 are
// glyphs too (1 is U+263A, 127 is U+2302); byte 0 shows as a blank (U+0020).
char32_t unicodeOf(std::uint8_t byte);

// The glyph of `byte` in UTF-8 (1 to 3 bytes), from a table built once.
std::string_view utf8Of(std::uint8_t byte);

// The byte whose glyph is `codePoint`, or none. Every glyph of the table maps back to its
// byte (except U+0020, which is byte 32, never byte 0); a few look-alike letters typed on
// modern keyboards map too: U+03B2 beta to 225 (the sharp s), U+03BC mu to 230, U+2126 ohm
// to 234.
std::optional<std::uint8_t> byteOf(char32_t codePoint);

// Writes the UTF-8 form of `codePoint` into `out` and returns its length; 0 (nothing written)
// for a surrogate or a value beyond U+10FFFF.
int encodeUtf8(char32_t codePoint, char out[4]);

}  // namespace host::cp437
