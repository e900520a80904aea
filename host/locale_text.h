// Text where it crosses to the host: the program holds code page 437 bytes, the host speaks the
// encoding of the user's locale (each host tells which it is). Arguments, directory entries and
// piped answers are decoded into code page 437; file names and what the user reads are encoded
// back. Under the C/POSIX locale (and any codeset not known here) every byte passes unchanged.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "host/byte_stream.h"

namespace host {

enum class Codeset {
  Bytes,  // the C/POSIX locale and unknown codesets: bytes pass unchanged
  Utf8,
  Latin1,  // ISO 8859-1 and -15
};

// The codeset a name such as "UTF-8" or "ISO-8859-15" stands for (letters in either case).
Codeset codesetNamed(const char* codeset);

namespace cp437 {
// Stands inside for a host character that code page 437 has no byte for. It shows as "?"; a
// name that holds it is found on the host by the original characters. Byte 127 is never typed
// as a character (DEL is Backspace, its glyph is refused), so it is free for this.
inline constexpr std::uint8_t Unmapped = 0x7F;
// Upper case for the letters a-z and the code page 437 letters that have both cases (ä and Ä,
// ö and Ö, ü and Ü, é and É, å and Å, æ and Æ, ç and Ç, ñ and Ñ); other bytes unchanged.
std::uint8_t foldLetter(std::uint8_t byte);
}  // namespace cp437

// Host text decoded into code page 437, one byte for each character. A character without a
// byte there (a glyph of a control byte included) and a byte that is no character of the
// codeset become cp437::Unmapped. `originals`, when given, receives for each decoded byte the
// host bytes it came from.
std::string decodeHostText(std::string_view text, Codeset codeset,
                           std::vector<std::string>* originals = nullptr);

// Code page 437 bytes in the host's encoding; none when a byte has no form there (and for
// cp437::Unmapped, which only the original characters can stand for).
std::optional<std::string> encodeHostText(std::string_view bytes, Codeset codeset);

// What a reader of the output sees: bytes 128-255 as their glyphs in the codeset ("?" where it
// has none; under Bytes unchanged), cp437::Unmapped as "?", the control bytes (isControlGlyph)
// as their glyphs too, so that no text can send an escape sequence or any other control to a
// terminal that shows the output: ESC as "←" in UTF-8, "?" where the codeset has no glyph. Tab,
// LF and CR, the only control bytes of the program's own texts, pass unchanged.
std::string shownText(std::string_view bytes, Codeset codeset);

// The bytes below 32 but tab, LF and CR: shown by their glyphs (byte 127 is cp437::Unmapped).
bool isControlGlyph(std::uint8_t byte);

// The host characters of each byte of a name: for a cp437::Unmapped byte the characters it
// stands for, as some source (an argument, the working directory) spells them.
using HostSpelling = std::vector<std::string>;

// Whether the host name `entry` is `name` (code page 437) with letters folded (foldLetter). A
// cp437::Unmapped byte of `name` stands only for the characters `spelling` gives at its place,
// byte for byte; without a spelling a name that holds one matches nothing. Under Bytes every
// byte is itself.
bool sameFoldedName(std::string_view entry, std::string_view name, const HostSpelling* spelling,
                    Codeset codeset);

// The arguments of the command line as given, with their decoded forms, so that a name cut out
// of the command tail reaches the host spelt as it was typed, even where code page 437 had no
// byte for a character.
class ArgumentSpellings {
 public:
  ArgumentSpellings() = default;
  ArgumentSpellings(int argc, const char* const* argv, Codeset codeset);
  // `component` (code page 437, letters a-z upper case) in the host's encoding: the characters
  // that cp437::Unmapped stands for are taken from the argument in which the component, or its
  // base name and its extension each, occur; none when no argument holds them.
  std::optional<std::string> restore(std::string_view component) const;
  // The same, one entry for each byte of `component`.
  std::optional<HostSpelling> spellingOf(std::string_view component) const;

 private:
  struct Argument {
    std::string decoded;                 // upper-cased a-z, like the command tail
    std::vector<std::string> originals;  // the host bytes of each decoded byte
  };
  bool fill(std::string_view part, std::size_t at, std::vector<std::string>& pieces) const;
  std::vector<Argument> arguments_;
  Codeset codeset_ = Codeset::Bytes;
};

// A ByteStream that shows code page 437 text in the locale's encoding (shownText) and hands it
// on at once to `target`, so that bytes written to `target` directly keep their order.
class LocaleStream : public ByteStream {
 public:
  LocaleStream(ByteStream& target, Codeset codeset) : target_(target), codeset_(codeset) {}
  void write(std::string_view bytes) override;
  void flush() override { target_.flush(); }

 private:
  ByteStream& target_;
  Codeset codeset_;
};

}  // namespace host
