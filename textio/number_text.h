// Numbers written as text: the numeral at the front of a text (decimal or "&" radix), scanned
// into its shape first and then converted, and the roundings to the program's number types.
#pragma once

#include <cstdint>
#include <string_view>

namespace textio {

// The shape of a decimal numeral: value = -1^negative * significand * 10^exponent.
struct DecimalNumeral {
  bool negative = false;
  std::uint64_t significand = 0;  // the first 18 significant digits; 0 when there is none
  int digitCount = 0;             // how many digits `significand` holds
  std::int32_t exponent = 0;      // written exponent (clamped) plus the shift of the point
  bool integerForm = false;       // at least one digit, no point, no exponent letter
};

// The largest number of significant digits a decimal numeral keeps.
inline constexpr int MaxSignificantDigits = 18;

// The binary64 nearest to the numeral, ties to even; +0 for a zero significand and for a
// magnitude too small for binary64. Raises 6 for a magnitude at or above the largest finite
// binary64.
double nearestBinary64(const DecimalNumeral& numeral);

// The leading number of `text` as binary64, with the type-suffix check; raises 6 and 13.
double leadingNumberOf(std::string_view text);

// The binary32 nearest to `value`, ties to even; raises 6 beyond the largest finite binary32.
// Magnitudes too small become the nearest subnormal, down to +0.
float nearestBinary32(double value);

}  // namespace textio
