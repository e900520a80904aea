// The field reads for loops that take a file apart line by line: the same rules and failures as
// readChar and readTextField, but without building a text for every read.
#pragma once

#include <cstdint>
#include <string_view>

#include "textio/input_source.h"

namespace textio {

// The next byte; raises 62 at the end.
std::uint8_t readByte(InputSource& source);

// The text readTextField would return, as a view into the source's field buffer: it stays
// valid until the next field read from `source`.
std::string_view readTextFieldView(InputSource& source);

}  // namespace textio
