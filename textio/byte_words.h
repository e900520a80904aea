// Eight bytes at a time: a std::uint64_t read from memory holds eight bytes, each tested in
// its own lane, so that the block loops look at a run without a branch per byte.
#pragma once

#include <cstdint>

namespace textio {

inline constexpr std::uint64_t EveryByte = 0x0101010101010101u;
inline constexpr std::uint64_t LowBits = 0x7F7F7F7F7F7F7F7Fu;

// The bytes of `word` equal to `value`, marked by their top bits (exact, no false marks).
constexpr std::uint64_t bytesEqualTo(std::uint64_t word, std::uint8_t value) {
  const std::uint64_t zeroWhereEqual = word ^ (EveryByte * value);
  return ~(((zeroWhereEqual & LowBits) + LowBits) | zeroWhereEqual | LowBits);
}

}  // namespace textio
