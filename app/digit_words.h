// Digits looked at eight bytes at a time: the lean paths of both drill readings take the common
// coordinate of 1 to 7 digits this way.
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

namespace app {

// Digits read in place: their value and how many they are (0: none that a lean path takes).
struct DigitWord {
  std::uint32_t value;
  int count;
};

// The value of eight digit values 0 to 9, the first (most significant) in the lowest byte.
inline std::uint32_t eightDigitsValue(std::uint64_t digits) {
  digits = digits * 10 + (digits >> 8);  // pairs of digits
  constexpr std::uint64_t Mask = 0x000000FF000000FFu;
  constexpr std::uint64_t Multiplier1 = 100 + (1000000ull << 32);
  constexpr std::uint64_t Multiplier2 = 1 + (10000ull << 32);
  return static_cast<std::uint32_t>(
      ((digits & Mask) * Multiplier1 + ((digits >> 16) & Mask) * Multiplier2) >> 32);
}

// The 1 to 7 digits that lead the eight bytes at `p` (a little-endian host); none when there is
// no digit there or all eight are digits (a number that may go on).
inline DigitWord leadingDigitsOfWord(const char* p) {
  std::uint64_t word;
  std::memcpy(&word, p, sizeof word);
  const std::uint64_t values = word ^ 0x3030303030303030u;  // '0'..'9' become 0..9
  // A byte is no digit when its value is 10 or more: bit 7 of value + 0x76, or of the byte.
  const std::uint64_t other =
      (((values & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u) | values) & 0x8080808080808080u;
  const int count = other == 0 ? 8 : std::countr_zero(other) / 8;
  if (count == 0 || count == 8) return {0, 0};
  // The digits moved to the high bytes, so that the low ones are leading zeros.
  return {eightDigitsValue(values << (64 - 8 * count)), count};
}

}  // namespace app
