/*
 * Converts text between the host's encoding and the code page 437 bytes used inside, one inner
 * byte for each host character or malformed byte. A character without a usable byte becomes
 * Unmapped, and its host bytes can be kept in a parallel list, so that index i of the decoded text
 * and of the list mean the same character. ArgumentSpellings decodes the arguments once on
 * construction and later uses those lists to give a name its host spelling back. Going out,
 * encodeHostText refuses what it cannot express, while shownText puts a glyph or "?" there, which
 * is why names take the first way and LocaleStream the second.
 */
#include "host/locale_text.h"

#include "host/ascii.h"
#include "host/cp437.h"

namespace host {

namespace {

// Lengths must agree, so a codeset name that merely begins with a known one does not match.
bool sameLetters(std::string_view a, std::string_view b) {
  if (a.size() != b.size()) return false;
  for (std::size_t i = 0; i < a.size(); ++i) {
    if (upperAscii(a[i]) != upperAscii(b[i])) return false;
  }
  return true;
}

std::uint8_t at(std::string_view bytes, std::size_t index) {
  return static_cast<std::uint8_t>(bytes[index]);
}

// The UTF-8 character at the start of `bytes` (not empty): its code point and length, or none
// for a byte that starts no well-formed character (then one byte is used).
std::optional<char32_t> utf8Character(std::string_view bytes, std::size_t& used) {
  const std::uint8_t lead = at(bytes, 0);
  used = 1;
  std::size_t size = 0;
  std::uint8_t low = 0x80, high = 0xBF;
  if (lead < 0x80) return lead;
  if (lead >= 0xC2 && lead <= 0xDF) {
    size = 2;
  } else if (lead >= 0xE0 && lead <= 0xEF) {
    size = 3;
    if (lead == 0xE0) low = 0xA0;   // no overlong forms
    if (lead == 0xED) high = 0x9F;  // no surrogates
  } else if (lead >= 0xF0 && lead <= 0xF4) {
    size = 4;
    if (lead == 0xF0) low = 0x90;
    if (lead == 0xF4) high = 0x8F;  // nothing beyond U+10FFFF
  } else {
    return std::nullopt;
  }
  // A character cut short is refused with `used` still 1, so the caller resumes at the very next
  // byte: a trailing E2 82 gives two Unmapped bytes, not one.
  if (bytes.size() < size) return std::nullopt;
  // Keeps the payload bits of the lead byte. For C3 A4 the mask is 0xFF >> 3 = 0x1F, leaving 3;
  // the loop then makes (3 << 6) | 0x24 = 0xE4, ä.
  char32_t codePoint = lead & (0xFF >> (size + 1));
  for (std::size_t index = 1; index < size; ++index) {
    const std::uint8_t b = at(bytes, index);
    const bool fits = index == 1 ? (b >= low && b <= high) : (b >= 0x80 && b <= 0xBF);
    if (!fits) return std::nullopt;
    codePoint = (codePoint << 6) | (b & 0x3F);
  }
  // Set only once every byte has fitted; the failing returns above rely on the 1 stored at the
  // start.
  used = size;
  return codePoint;
}

// The byte a host character becomes inside. A glyph of a control byte is no character of a
// name or an answer, and byte 127 is taken: both become Unmapped.
std::uint8_t insideByte(char32_t codePoint) {
  if (codePoint < 0x80) return static_cast<std::uint8_t>(codePoint);
  const std::optional<std::uint8_t> byte = cp437::byteOf(codePoint);
  if (!byte || *byte < 0x20 || *byte == cp437::Unmapped) return cp437::Unmapped;
  return *byte;
}

}  // namespace

// A null or unknown name falls back to Bytes, where text is passed on without conversion.
Codeset codesetNamed(const char* codeset) {
  if (codeset == nullptr) return Codeset::Bytes;
  if (sameLetters(codeset, "UTF-8") || sameLetters(codeset, "UTF8")) return Codeset::Utf8;
  for (std::string_view name : {"ISO-8859-1", "ISO8859-1", "ISO-8859-15", "ISO8859-15"}) {
    if (sameLetters(codeset, name)) return Codeset::Latin1;
  }
  return Codeset::Bytes;
}

// Folds to upper case for comparing names: ASCII first, then the code page 437 letters that have a
// capital there. Others, such as à (0x85), stay as they are because the code page has no capital
// for them.
std::uint8_t cp437::foldLetter(std::uint8_t byte) {
  if (const std::uint8_t upper = upperAscii(byte); upper != byte) return upper;
  switch (byte) {
    case 0x84:
      return 0x8E;  // ä
    case 0x94:
      return 0x99;  // ö
    case 0x81:
      return 0x9A;  // ü
    case 0x82:
      return 0x90;  // é
    case 0x86:
      return 0x8F;  // å
    case 0x91:
      return 0x92;  // æ
    case 0x87:
      return 0x80;  // ç
    case 0xA4:
      return 0xA5;  // ñ
    default:
      return byte;
  }
}

// Entries are appended to `originals`, which is not cleared: pass an empty list, or its indexes no
// longer match those of the result.
std::string decodeHostText(std::string_view text, Codeset codeset,
                           std::vector<std::string>* originals) {
  std::string out;
  out.reserve(text.size());
  std::size_t index = 0;
  while (index < text.size()) {
    std::size_t used = 1;
    std::uint8_t byte = at(text, index);
    if (codeset == Codeset::Utf8) {
      const std::optional<char32_t> character = utf8Character(text.substr(index), used);
      byte = character ? insideByte(*character) : cp437::Unmapped;
    } else if (codeset == Codeset::Latin1 && byte >= 0x80) {
      byte = insideByte(byte);
    }
    out.push_back(static_cast<char>(byte));
    if (originals != nullptr) originals->emplace_back(text.substr(index, used));
    index += used;
  }
  return out;
}

std::optional<std::string> encodeHostText(std::string_view bytes, Codeset codeset) {
  // Must come before the loop: under Bytes, byte 127 is an ordinary byte and goes out unchanged
  // instead of failing.
  if (codeset == Codeset::Bytes) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == cp437::Unmapped) return std::nullopt;
    if (byte < 0x80) {
      out.push_back(c);
    } else if (codeset == Codeset::Utf8) {
      // Latin-1 code points equal their byte values, so a glyph below 0x100 is written as that one
      // byte; a box-drawing line (U+2500) has none and fails the whole text.
      out += cp437::utf8Of(byte);
    } else if (const char32_t glyph = cp437::unicodeOf(byte); glyph < 0x100) {
      out.push_back(static_cast<char>(glyph));
    } else {
      return std::nullopt;
    }
  }
  return out;
}

// Tab, LF and CR keep their effect on the output; the other control bytes are shown as glyphs.
bool isControlGlyph(std::uint8_t byte) {
  return byte < 0x20 && byte != '\t' && byte != '\n' && byte != '\r';
}

namespace {

// A control byte as its glyph in the codeset: the blank of byte 0 everywhere, the others in
// UTF-8, the two that Latin-1 has (¶ and §) there, "?" for the rest.
void appendControlGlyph(std::string& out, std::uint8_t byte, Codeset codeset) {
  const char32_t glyph = cp437::unicodeOf(byte);
  if (glyph < 0x80) {
    out.push_back(static_cast<char>(glyph));
  } else if (codeset == Codeset::Utf8) {
    // Byte 21 (§, U+00A7) goes out as C2 A7 in UTF-8, as A7 in Latin-1 and as "?" under Bytes.
    out += cp437::utf8Of(byte);
  } else if (codeset == Codeset::Latin1 && glyph < 0x100) {
    out.push_back(static_cast<char>(glyph));
  } else {
    out.push_back('?');
  }
}

// True when no byte needs replacing, so that under Bytes the text can go out as it is.
bool holdsNothingToShow(std::string_view bytes) {
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (isControlGlyph(byte) || byte == cp437::Unmapped) return false;
  }
  return true;
}

}  // namespace

std::string shownText(std::string_view bytes, Codeset codeset) {
  if (codeset == Codeset::Bytes && holdsNothingToShow(bytes)) return std::string(bytes);
  std::string out;
  out.reserve(bytes.size());
  for (char c : bytes) {
    const auto byte = static_cast<std::uint8_t>(c);
    if (byte == cp437::Unmapped) {
      out.push_back('?');
    } else if (isControlGlyph(byte)) {
      appendControlGlyph(out, byte, codeset);
    } else if (byte < 0x80 || codeset == Codeset::Bytes) {
      out.push_back(c);
    } else {
      // Encoded one byte at a time, so that a glyph Latin-1 lacks costs a single "?" and not the
      // whole text.
      out += encodeHostText(std::string_view(&c, 1), codeset).value_or("?");
    }
  }
  return out;
}

bool sameFoldedName(std::string_view entry, std::string_view name, const HostSpelling* spelling,
                    Codeset codeset) {
  HostSpelling originals;
  const std::string decoded = decodeHostText(entry, codeset, &originals);
  // Compares characters, not host bytes: decoding has already made each character one byte.
  if (decoded.size() != name.size()) return false;
  const bool bytes = codeset == Codeset::Bytes;
  for (std::size_t i = 0; i < name.size(); ++i) {
    const auto wanted = static_cast<std::uint8_t>(name[i]);
    const auto found = static_cast<std::uint8_t>(decoded[i]);
    if (wanted == cp437::Unmapped && !bytes) {
      // Different characters share the Unmapped byte, so equality is decided by their host bytes,
      // exactly and without folding. With no spelling such a name matches nothing; a given
      // spelling needs an entry for each byte of `name`, as at() throws beyond its end.
      if (found != wanted || spelling == nullptr || originals[i] != spelling->at(i)) return false;
    } else if (cp437::foldLetter(found) != cp437::foldLetter(wanted)) {
      return false;
    }
  }
  return true;
}

// --- the arguments as given ---------------------------------------------------------------

ArgumentSpellings::ArgumentSpellings(int argc, const char* const* argv, Codeset codeset)
    : codeset_(codeset) {
  // Starts at 1 to leave out the program's name.
  for (int i = 1; i < argc; ++i) {
    Argument argument;
    argument.decoded = decodeHostText(argv[i], codeset, &argument.originals);
    // Changes bytes in place after decoding, so the positions still match `originals`, which keeps
    // the case as typed.
    for (char& c : argument.decoded) c = upperAscii(c);
    arguments_.push_back(std::move(argument));
  }
}

// Where `part` occurs in an argument, its Unmapped bytes take that argument's characters.
bool ArgumentSpellings::fill(std::string_view part, std::size_t at,
                             std::vector<std::string>& pieces) const {
  // Nothing to look up counts as success; spellingOf encodes the ordinary bytes itself.
  if (part.find(static_cast<char>(cp437::Unmapped)) == std::string_view::npos) return true;
  for (const Argument& argument : arguments_) {
    // The first argument that contains `part` decides, at its first occurrence. Nothing is written
    // to `pieces` before a match, so a failed search leaves them untouched.
    const std::size_t found = argument.decoded.find(part);
    if (found == std::string::npos) continue;
    for (std::size_t i = 0; i < part.size(); ++i) {
      if (static_cast<std::uint8_t>(part[i]) == cp437::Unmapped) {
        pieces[at + i] = argument.originals[found + i];
      }
    }
    return true;
  }
  return false;
}

std::optional<HostSpelling> ArgumentSpellings::spellingOf(std::string_view component) const {
  HostSpelling pieces(component.size());
  const std::size_t dot = component.find('.');
  // The whole component is tried first, then the parts around the first dot, which may come from
  // different arguments. In "AB.C" the dot is at 2, so the extension's pieces start at 3.
  const bool found = fill(component, 0, pieces) ||
                     (dot != std::string_view::npos && fill(component.substr(0, dot), 0, pieces) &&
                      fill(component.substr(dot + 1), dot + 1, pieces));
  if (!found) return std::nullopt;
  for (std::size_t i = 0; i < component.size(); ++i) {
    // Already filled from an argument; encoding this byte would fail or lose the character.
    if (static_cast<std::uint8_t>(component[i]) == cp437::Unmapped) continue;
    std::optional<std::string> encoded = encodeHostText(component.substr(i, 1), codeset_);
    if (!encoded) return std::nullopt;
    pieces[i] = std::move(*encoded);
  }
  return pieces;
}

std::optional<std::string> ArgumentSpellings::restore(std::string_view component) const {
  const std::optional<HostSpelling> pieces = spellingOf(component);
  if (!pieces) return std::nullopt;
  std::string out;
  for (const std::string& piece : *pieces) out += piece;
  return out;
}

void LocaleStream::write(std::string_view bytes) {
  // Text that needs no change is handed on without building a copy.
  if (codeset_ == Codeset::Bytes && holdsNothingToShow(bytes)) return target_.write(bytes);
  target_.write(shownText(bytes, codeset_));
}

}  // namespace host
