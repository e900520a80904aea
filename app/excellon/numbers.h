// The numbers of a drill file: coordinates scaled by a format, diameters as written, and the
// numbers of G, M, T and R words, each refused where no drill file means it.
#pragma once

#include <array>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <optional>
#include <string_view>

#include "app/digit_words.h"
#include "app/excellon/format.h"

namespace app::excellon {

// Beyond these a number is taken as unreadable: no drill file means them, and they keep every
// value finite in binary32.
constexpr int maxNumberDigits = 18;
constexpr double maxMagnitude = 1e15;
constexpr int maxCode = 32767;

inline bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

inline bool isNumberChar(char c) {
  return isDigit(c) || c == '.' || c == '+' || c == '-';
}

// Powers of ten in binary64, exact up to 10^22; the exponents here stay within
// maxNumberDigits (at most 18 digits, at most 9 integer or decimal digits in a format).
inline constexpr std::array<double, maxNumberDigits + 1> powersOfTen = [] {
  std::array<double, maxNumberDigits + 1> powers{};
  double power = 1;
  for (double& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// digits * 10^exponent with one multiplication or division by a power of ten, so that the
// result is the nearest binary64 for up to 15 digits.
inline double scaled(std::uint64_t digits, int exponent) {
  const double value = static_cast<double>(digits);
  const double power = powersOfTen[static_cast<std::size_t>(std::abs(exponent))];
  return exponent >= 0 ? value * power : value / power;
}

// The digits from `p` on into `digits`, counting them; stops at the first other character.
// More than 19 digits wrap around, which the caller refuses by their count.
inline void scanDigits(const char*& p, const char* end, std::uint64_t& digits, int& count) {
  const char* const start = p;
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned>(*p - '0');
    if (digit >= 10) break;
    digits = digits * 10 + digit;
  }
  count += static_cast<int>(p - start);
}

// A numeral as written: its sign, its digits and their count, and how many of them stand
// before a point (-1 without one).
struct Numeral {
  std::uint64_t digits = 0;
  int count = 0;
  int integerDigits = -1;
  bool negative = false;
  bool point() const { return integerDigits >= 0; }
};

// The numeral from `p` on (sign, digits, point, digits), up to the first character that cannot
// continue it; false where it has no digit or more than maxNumberDigits.
inline bool scanNumeral(const char*& p, const char* end, Numeral& numeral) {
  if (p != end && (*p == '+' || *p == '-')) numeral.negative = *p++ == '-';
  scanDigits(p, end, numeral.digits, numeral.count);
  if (p != end && *p == '.') {
    numeral.integerDigits = numeral.count;
    scanDigits(++p, end, numeral.digits, numeral.count);
  }
  return numeral.count > 0 && numeral.count <= maxNumberDigits;
}

// A whole text as a numeral; false when it holds anything else.
inline bool numeralOf(std::string_view text, Numeral& numeral) {
  const char* p = text.data();
  const char* const end = p + text.size();
  return scanNumeral(p, end, numeral) && p == end;
}

// A numeral as a coordinate in the file's unit. With a point it is taken as written; without
// one, leading zeros kept means the digits begin with the integer digits (2.4: «0125» ->
// 01.25), trailing zeros kept (or neither) that the last digits are the decimals (2.4: «12500»
// -> 1.25).
inline bool coordinateOf(const Numeral& numeral, const SettledFormat& format, double& value) {
  const int exponent = numeral.point()                  ? numeral.integerDigits - numeral.count
                       : format.zeros == Zeros::Leading ? format.digits.integer - numeral.count
                                                        : -format.digits.decimal;
  const double magnitude = scaled(numeral.digits, exponent);
  if (!(magnitude <= maxMagnitude)) return false;
  value = numeral.negative ? -magnitude : magnitude;
  return true;
}

// A coordinate in the file's unit, scanned from `p` up to the first character that cannot
// continue it; false when there is no numeral at `p`.
inline bool scanCoordinate(const char*& p, const char* end, const SettledFormat& format,
                           double& value) {
  Numeral numeral;
  return scanNumeral(p, end, numeral) && coordinateOf(numeral, format, value);
}

// How a run of 1 to 7 digits without sign or point is scaled in a format, by its count: the
// power of ten it is multiplied or divided by, as scanCoordinate scales it.
//
// The binary32 of that value can be had in single precision: the digits (below 2^24) and
// the power (up to 10^10) are exact there, a product is exact in binary64 (below 10^15) and
// rounded once either way, and for a quotient the two roundings through binary64 give what
// one rounding gives (checked for every number of up to seven digits over 10^1 to 10^10).
class DigitScale {
 public:
  explicit DigitScale(const SettledFormat& format);
  // Whether every run of 1 to 7 digits is scaled here; scanCoordinate takes them otherwise.
  bool usable() const { return usable_; }
  double operator()(const DigitWord& digits) const {
    const double value = static_cast<double>(digits.value);
    const double power = power_[digits.count];
    return divides_[digits.count] ? value / power : value * power;
  }
  // The same value rounded to binary32; only where singleExact().
  float single(const DigitWord& digits) const {
    const float value = static_cast<float>(digits.value);
    const float power = singlePower_[digits.count];
    return divides_[digits.count] ? value / power : value * power;
  }
  bool singleExact() const { return singleExact_; }

 private:
  double power_[8] = {};
  float singlePower_[8] = {};
  bool divides_[8] = {};
  bool singleExact_ = true;
  bool usable_ = true;
};

// A whole text as a coordinate; false when it holds anything else.
bool coordinateValue(std::string_view text, const SettledFormat& format, double& value);

// A value as written («1.5», «8»), for diameters.
std::optional<double> plainValue(std::string_view text);

// A G, M, T or R number: digits only, up to 32767.
std::optional<int> codeValue(std::string_view text);

}  // namespace app::excellon
