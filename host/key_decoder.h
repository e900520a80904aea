// Turns the bytes a terminal sends into keys. Pure: no reads, no clock; the reader decides how
// long to wait for the rest of a sequence (a lone ESC is the Esc key only after a pause).
#pragma once

#include <cstddef>
#include <string_view>

#include "host/keys.h"

namespace host {

// How bytes 128-255 that are not part of an escape sequence are read: as UTF-8, or as one
// character each whose code point is the byte (ISO 8859-1).
enum class InputCharset { Utf8, Latin1 };

struct Decoded {
  enum class Outcome {
    Key,       // `key` is complete and used `used` bytes
    NeedMore,  // the bytes begin a sequence that is not complete yet
    Swallow,   // the first `used` bytes form a sequence without a key: drop them
  };
  Outcome outcome = Outcome::NeedMore;
  Key key;
  std::size_t used = 0;
};

// Decodes the key at the start of `bytes` (not empty). Characters are mapped to code page 437;
// one without a byte there, or whose byte is a control byte (1-31), is Unmappable. With `complete`
// set no more bytes will come soon, so an unfinished sequence is decided now: a lone ESC is Esc,
// ESC with a letter is Alt, an unfinished escape sequence is swallowed, an unfinished UTF-8
// character is Unmappable. Without it, an unfinished sequence gives NeedMore. ESC followed by
// any other key (Backspace, Enter, Tab, a digit, a sign, another ESC or escape sequence) is
// one Alt key without a meaning, swallowed whole.
Decoded decodeKey(std::string_view bytes, bool complete, InputCharset charset = InputCharset::Utf8);

// The typed character at the start of `bytes` (not empty), without escape sequences: what a
// byte stream of answers holds. DEL is Backspace, as on a terminal.
Decoded decodeCharacterKey(std::string_view bytes, bool complete, InputCharset charset);

}  // namespace host
