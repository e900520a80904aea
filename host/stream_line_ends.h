// Line ends of piped answers. The program waits for CR to end an answer, as the old PC's
// keyboard sent it; a stream from a Unix tool ends its lines with a bare LF. A bare LF (one not
// preceded by CR) therefore comes as the two keys 13 and 10, so that it ends a line just as
// CR LF does; an LF after a CR stays alone.
#pragma once

#include <cstdint>
#include <optional>

#include "host/keys.h"

namespace host {

class StreamLineEnds {
 public:
  // The LF that the last bare LF still owes, once; none when nothing is owed.
  std::optional<Key> owedKey();
  // The key of the next stream byte taken as a byte of its own.
  Key keyOf(std::uint8_t byte);
  // The next stream byte began a character decoded from several bytes (it is no CR).
  void passCharacter(std::uint8_t firstByte) { previous_ = firstByte; }

 private:
  std::uint8_t previous_ = 0;
  bool lineFeedOwed_ = false;
};

}  // namespace host
