// The field of four decimals laid out from the digits a number was read with, without a
// binary32: where that gives exactly the bytes of the binary32 the number is stored as.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>

#include "textio/decimal.h"
#include "textio/number_mask.h"

namespace textio {

// A number of at most four decimals below this magnitude shows with the digits it was read with.
inline constexpr std::uint32_t DigitFieldLimit = 1024;

// The field of a number v of at most four decimals read as its digits: `scaled` = |v| * 10^4, a
// whole number, and its sign. Writes what formatFourPlaces gives for the binary32 nearest v (or
// for that of the nearest binary64 of v) and returns the field's width; writes nothing and
// returns 0 where |v| is 1024 or more or v does not fit the field, and for a field other than
// one of four decimals.
//
// Why the digits are the bytes: below 1024 the binary32 numbers lie 2^-14 apart at most, so the
// binary32 f of v is within 2^-15 of it, and within 2^-15 + 2^-43 where it is rounded from the
// nearest binary64. The field rounds f * 10^4 to a whole number, and f * 10^4 lies within
// 10^4 * (2^-15 + 2^-43) < 0.306 of the whole number v * 10^4: it rounds to it, ties never
// arise. The sign: f is negative exactly where v is below zero (|v| is 10^-4 at least then,
// far above 2^-15); a v of zero, "-0.00" as well, is a zero of either sign, shown without one.
inline std::size_t fieldFromDigits(const MaskField& field, bool negative, std::uint32_t scaled,
                                   char* out) {
  if (scaled >= DigitFieldLimit * 10000u || !field.point || field.decimals != 4) return 0;
  negative = negative && scaled != 0;
  // The sign takes one of the integer positions; at most four integer digits are laid out.
  const int room = field.integerPositions - (negative ? 1 : 0);
  if (scaled >= PowersOfTen[(room < 4 ? room : 4) + 4]) return 0;
  if constexpr (std::endian::native == std::endian::little) {
    if (field.integerPositions == 4) {
      detail::layoutNineBytes(scaled, negative, out);
      return 9;
    }
  }
  return detail::layoutFourPlaces(field, scaled, negative, out);
}

// The same for a field of four integer positions and four decimals, as its bytes but the
// point (a little-endian host): false where fieldFromDigits writes nothing.
inline bool nineBytesFromDigits(bool negative, std::uint32_t scaled, detail::NineBytes& bytes) {
  if (scaled >= DigitFieldLimit * 10000u) return false;
  negative = negative && scaled != 0;
  if (negative && scaled >= 10000000u) return false;  // "-1000.0000" needs five positions
  bytes = detail::nineBytes(scaled, negative);
  return true;
}

// The field of four integer positions and four decimals of a whole number of thousandths given
// as its 1 to 7 digit characters, the first in the lowest byte of `digits` (a little-endian
// host): "0012345" -> "  12.3450", the bytes layoutNineBytes gives for ten times the number.
// Leading zeros become blanks, all but the one in front of the point.
inline detail::NineBytes nineBytesOfThousandths(std::uint64_t digits, int count) {
  const int pad = 7 - count;
  const std::uint64_t zeros = 0x0030303030303030u >> (8 * count);  // the `pad` bytes in front
  const std::uint64_t padded = (digits << (8 * pad)) | zeros;
  auto integers = static_cast<std::uint32_t>(padded);
  const std::uint32_t values = (integers ^ 0x30303030u) | 0x01000000u;
  const int blanks = std::countr_zero(values) / 8;
  if (blanks > 0) {
    const std::uint32_t front = 0xFFFFFFFFu >> (32 - 8 * blanks);  // the first `blanks` bytes
    integers = (integers & ~front) | (0x20202020u & front);
  }
  const auto fraction =
      static_cast<std::uint32_t>((padded >> 32) & 0x00FFFFFFu) | (std::uint32_t{'0'} << 24);
  return {integers, fraction};
}

}  // namespace textio
