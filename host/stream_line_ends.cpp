/*
 * Turns a bare LF into CR plus one owed LF, to be collected before the next byte is converted.
 */
#include "host/stream_line_ends.h"

namespace host {

namespace {
constexpr std::uint8_t CarriageReturn = 13;
constexpr std::uint8_t LineFeed = 10;
}  // namespace

std::optional<Key> StreamLineEnds::owedKey() {
  if (!lineFeedOwed_) return std::nullopt;
  lineFeedOwed_ = false;
  return Key{KeyName::Byte, LineFeed};
}

Key StreamLineEnds::keyOf(std::uint8_t byte) {
  const bool bareLineFeed = byte == LineFeed && previous_ != CarriageReturn;
  // Keeps the raw byte, not the CR returned: in 10, 10 the second LF is bare too.
  previous_ = byte;
  if (!bareLineFeed) return Key{KeyName::Byte, byte};
  lineFeedOwed_ = true;
  return Key{KeyName::Byte, CarriageReturn};
}

}  // namespace host
