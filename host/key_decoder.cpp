#include "host/key_decoder.h"

#include <cstdint>

#include "host/cp437.h"

namespace host {
namespace {

constexpr char Esc = '\x1b';
// Longer than any key a terminal sends; an unfinished sequence this long is dropped.
constexpr std::size_t MaxSequence = 64;

struct Sequence {
  std::string_view bytes;
  KeyName name;
};

// xterm and VT keys, with the variants of rxvt and the Linux console where they differ.
constexpr Sequence Sequences[] = {
    {"\x1b[A", KeyName::Up},
    {"\x1b[B", KeyName::Down},
    {"\x1b[C", KeyName::Right},
    {"\x1b[D", KeyName::Left},
    {"\x1bOA", KeyName::Up},  // the arrows in application cursor mode
    {"\x1bOB", KeyName::Down},
    {"\x1bOC", KeyName::Right},
    {"\x1bOD", KeyName::Left},
    {"\x1b[1;5C", KeyName::CtrlRight},
    {"\x1b[1;5D", KeyName::CtrlLeft},
    {"\x1bOc", KeyName::CtrlRight},  // rxvt
    {"\x1bOd", KeyName::CtrlLeft},
    {"\x1b[H", KeyName::Home},
    {"\x1b[F", KeyName::End},
    {"\x1b[1~", KeyName::Home},
    {"\x1b[4~", KeyName::End},
    {"\x1b[7~", KeyName::Home},  // rxvt
    {"\x1b[8~", KeyName::End},
    {"\x1bOH", KeyName::Home},
    {"\x1bOF", KeyName::End},
    {"\x1b[2~", KeyName::Ins},
    {"\x1b[3~", KeyName::Del},
    {"\x1b[5~", KeyName::PgUp},
    {"\x1b[6~", KeyName::PgDn},
    {"\x1b[1;5H", KeyName::CtrlHome},
    {"\x1b[1;5F", KeyName::CtrlEnd},
    {"\x1b[6;5~", KeyName::CtrlPgDn},
    {"\x1b[Z", KeyName::ShiftTab},
    {"\x1bOP", KeyName::Function},  // F1 to F4
    {"\x1bOQ", KeyName::Function},
    {"\x1bOR", KeyName::Function},
    {"\x1bOS", KeyName::Function},
    {"\x1b[11~", KeyName::Function},  // F1 to F4 of rxvt
    {"\x1b[12~", KeyName::Function},
    {"\x1b[13~", KeyName::Function},
    {"\x1b[14~", KeyName::Function},
    {"\x1b[15~", KeyName::Function},  // F5 to F12
    {"\x1b[17~", KeyName::Function},
    {"\x1b[18~", KeyName::Function},
    {"\x1b[19~", KeyName::Function},
    {"\x1b[20~", KeyName::Function},
    {"\x1b[21~", KeyName::Function},
    {"\x1b[23~", KeyName::Function},
    {"\x1b[24~", KeyName::Function},
    {"\x1b[[A", KeyName::Function},  // F1 to F5 of the Linux console
    {"\x1b[[B", KeyName::Function},
    {"\x1b[[C", KeyName::Function},
    {"\x1b[[D", KeyName::Function},
    {"\x1b[[E", KeyName::Function},
    {"\x1b[E", KeyName::Function},  // the keypad's centre key
    {"\x1bOE", KeyName::Function},
    {"\x1b[G", KeyName::Function},    // the keypad's centre key on the Linux console
    {"\x1b[25~", KeyName::Function},  // F13, Shift+F3 on the Linux console
};

std::uint8_t at(std::string_view bytes, std::size_t index) {
  return static_cast<std::uint8_t>(bytes[index]);
}

Decoded keyOf(KeyName name, std::size_t used, std::uint8_t byte = 0) {
  return {Decoded::Outcome::Key, Key{name, byte}, used};
}
Decoded swallow(std::size_t used) {
  return {Decoded::Outcome::Swallow, {}, used};
}
Decoded needMore() {
  return {};
}

// A sequence that is not finished: wait for the rest, or, when nothing more comes, drop it.
Decoded unfinished(std::string_view bytes, bool complete) {
  if (complete || bytes.size() >= MaxSequence) return swallow(bytes.size());
  return needMore();
}

// A finished escape sequence: its key from the table, or nothing.
Decoded lookUp(std::string_view sequence) {
  for (const Sequence& entry : Sequences) {
    if (entry.bytes == sequence) return keyOf(entry.name, sequence.size());
  }
  return swallow(sequence.size());
}

bool isLetter(std::uint8_t b) {
  return (b >= 'A' && b <= 'Z') || (b >= 'a' && b <= 'z');
}
bool isFinal(std::uint8_t b) {
  return b >= 0x40 && b <= 0x7E;
}
bool isParameterOrIntermediate(std::uint8_t b) {
  return b >= 0x20 && b <= 0x3F;
}

// ESC [ parameters, intermediates, final byte. A byte that cannot belong to a sequence (a
// control byte, DEL, a non-ASCII byte) ends the broken sequence before it, so that the byte
// still counts as typed.
Decoded decodeCsi(std::string_view bytes, bool complete) {
  std::size_t index = 2;
  if (index < bytes.size() && bytes[index] == '[') {  // ESC [ [ letter
    ++index;
    if (index == bytes.size()) return unfinished(bytes, complete);
    if (!isFinal(at(bytes, index))) return swallow(index);
    return lookUp(bytes.substr(0, index + 1));
  }
  for (; index < bytes.size(); ++index) {
    const std::uint8_t b = at(bytes, index);
    if (isFinal(b)) return lookUp(bytes.substr(0, index + 1));
    if (!isParameterOrIntermediate(b)) return swallow(index);
    if (index + 1 >= MaxSequence) return swallow(index + 1);
  }
  return unfinished(bytes, complete);
}

// ESC O, optional parameters, final byte. ESC O followed by nothing, or by a byte that is no
// part of a sequence, is Alt with the letter O.
Decoded decodeSs3(std::string_view bytes, bool complete) {
  std::size_t index = 2;
  for (; index < bytes.size(); ++index) {
    const std::uint8_t b = at(bytes, index);
    if (isFinal(b)) return lookUp(bytes.substr(0, index + 1));
    if (b < 0x30 || b > 0x3F) {
      return index == 2 ? keyOf(KeyName::Alt, 2, 'O') : swallow(index);
    }
    if (index + 1 >= MaxSequence) return swallow(index + 1);
  }
  if (index == 2) return complete ? keyOf(KeyName::Alt, 2, 'O') : needMore();
  return unfinished(bytes, complete);
}

Decoded decodeCharacter(std::string_view bytes, bool complete, InputCharset charset);

Decoded decodeEscape(std::string_view bytes, bool complete, InputCharset charset) {
  if (bytes.size() == 1) return complete ? keyOf(KeyName::Esc, 1) : needMore();
  const std::uint8_t next = at(bytes, 1);
  if (next == '[') return decodeCsi(bytes, complete);
  if (next == 'O') return decodeSs3(bytes, complete);
  if (isLetter(next)) return keyOf(KeyName::Alt, 2, next);
  // Alt with another ESC: the key it introduces (Alt+Up as ESC ESC [ A) goes with it.
  if (next == Esc) {
    const Decoded inner = decodeEscape(bytes.substr(1, MaxSequence), complete, charset);
    if (inner.outcome == Decoded::Outcome::NeedMore) return inner;
    return swallow(1 + inner.used);
  }
  if (next < 0x80) return swallow(2);  // Alt with a control key, a digit or a sign
  const Decoded character = decodeCharacter(bytes.substr(1), complete, charset);
  if (character.outcome == Decoded::Outcome::NeedMore) return character;
  return swallow(1 + character.used);  // Alt with a non-ASCII character
}

// The number of bytes of the UTF-8 character led by `lead` and the range of its second byte,
// or 0 for a byte that cannot lead one.
struct Utf8Lead {
  std::size_t size;
  std::uint8_t low;
  std::uint8_t high;
};
Utf8Lead utf8Lead(std::uint8_t lead) {
  if (lead >= 0xC2 && lead <= 0xDF) return {2, 0x80, 0xBF};
  if (lead == 0xE0) return {3, 0xA0, 0xBF};  // no overlong forms
  if (lead == 0xED) return {3, 0x80, 0x9F};  // no surrogates
  if (lead >= 0xE1 && lead <= 0xEF) return {3, 0x80, 0xBF};
  if (lead == 0xF0) return {4, 0x90, 0xBF};
  if (lead >= 0xF1 && lead <= 0xF3) return {4, 0x80, 0xBF};
  if (lead == 0xF4) return {4, 0x80, 0x8F};  // nothing beyond U+10FFFF
  return {0, 0, 0};
}

// A typed character becomes its code page 437 byte. The glyphs of the control bytes (§ is 21,
// ♥ is 3, → is 26) are refused like characters without a byte: as bytes they would act as the
// control keys (Ctrl+U erasing the line, Ctrl+C ending the program, Ctrl+Z stopping it).
// The house glyph of byte 127 is refused too: inside, that byte stands for a character of a
// command-line argument that has no byte.
Decoded mapped(char32_t codePoint, std::size_t used) {
  const auto byte = cp437::byteOf(codePoint);
  if (!byte || *byte < 0x20 || *byte == 0x7F) return keyOf(KeyName::Unmappable, used);
  return keyOf(KeyName::Byte, used, *byte);
}

// A broken UTF-8 character counts as one unmappable key; the byte that broke it starts the
// next key.
Decoded decodeUtf8(std::string_view bytes, bool complete) {
  const Utf8Lead lead = utf8Lead(at(bytes, 0));
  if (lead.size == 0) return keyOf(KeyName::Unmappable, 1);
  char32_t codePoint = at(bytes, 0) & (0xFF >> (lead.size + 1));
  for (std::size_t index = 1; index < lead.size; ++index) {
    if (index == bytes.size()) return complete ? keyOf(KeyName::Unmappable, index) : needMore();
    const std::uint8_t b = at(bytes, index);
    const bool fits = index == 1 ? (b >= lead.low && b <= lead.high) : (b >= 0x80 && b <= 0xBF);
    if (!fits) return keyOf(KeyName::Unmappable, index);
    codePoint = (codePoint << 6) | (b & 0x3F);
  }
  return mapped(codePoint, lead.size);
}

Decoded decodeCharacter(std::string_view bytes, bool complete, InputCharset charset) {
  const std::uint8_t first = at(bytes, 0);
  if (first == 0x7F) return keyOf(KeyName::Backspace, 1);
  if (first < 0x80) return keyOf(KeyName::Byte, 1, first);
  if (charset == InputCharset::Latin1) return mapped(first, 1);
  return decodeUtf8(bytes, complete);
}

}  // namespace

Decoded decodeCharacterKey(std::string_view bytes, bool complete, InputCharset charset) {
  if (bytes.empty()) return needMore();
  return decodeCharacter(bytes, complete, charset);
}

Decoded decodeKey(std::string_view bytes, bool complete, InputCharset charset) {
  if (bytes.empty()) return needMore();
  if (bytes[0] == Esc) return decodeEscape(bytes, complete, charset);
  return decodeCharacter(bytes, complete, charset);
}

}  // namespace host
