// The decimal form of a number: a sign, 1 to 16 significant digits without trailing zeros, and
// a power of ten. Free format and number masks lay out these digits; neither converts on its own.
#pragma once

#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

namespace textio {

struct DecimalForm {
  static constexpr int MaxDigits = 16;

  bool negative = false;
  std::uint8_t count = 1;         // digits of the significand, 1 to 16
  std::int16_t exponent = 0;      // the magnitude is significand * 10^exponent
  std::uint64_t significand = 0;  // without trailing zeros; 0 only for zero

  bool isZero() const { return significand == 0; }
  // Digits before the decimal point: 0 or negative below 1 (0.0315 -> -1).
  int integerDigits() const { return count + exponent; }
};

// The exact binary value widened to double and rounded to 16 significant digits (a tie to the
// even neighbour); a zero of either sign is 0, not negative. The value must be finite.
DecimalForm decimalOf(float value);
// The integer's own digits.
DecimalForm decimalOf(std::int16_t value);
// The form of significand * 10^exponent (significand below 10^16), trailing zeros dropped.
DecimalForm decimalOf(bool negative, std::uint64_t significand, int exponent);

// The word of a binary32 that has no decimal form: "INF", "-INF", "NAN".
inline std::string_view nonFiniteWord(float value) {
  if (std::isnan(value)) return "NAN";
  return std::signbit(value) ? "-INF" : "INF";
}

// Rounds the magnitude to k significant digits, half away from zero; a number below half a unit
// of the k-th digit, or any number for k < 0, becomes zero (the sign stays as it was).
DecimalForm roundedTo(const DecimalForm& form, int k);

// The digits of a form as characters, for layout. Index 0 is the first significant digit;
// indexes outside the digit string read as '0'.
class DigitString {
 public:
  explicit DigitString(const DecimalForm& form);
  char operator[](int index) const {
    return index >= 0 && index < count_ ? text_[first_ + index] : '0';
  }
  std::string_view view() const { return std::string_view(text_ + first_, count_); }
  int size() const { return count_; }

 private:
  char text_[DecimalForm::MaxDigits];
  int first_;
  int count_;
};

// --- integer helpers shared by the layouts -------------------------------------------------

inline constexpr std::uint64_t PowersOfTen[20] = {1ull,
                                                  10ull,
                                                  100ull,
                                                  1000ull,
                                                  10000ull,
                                                  100000ull,
                                                  1000000ull,
                                                  10000000ull,
                                                  100000000ull,
                                                  1000000000ull,
                                                  10000000000ull,
                                                  100000000000ull,
                                                  1000000000000ull,
                                                  10000000000000ull,
                                                  100000000000000ull,
                                                  1000000000000000ull,
                                                  10000000000000000ull,
                                                  100000000000000000ull,
                                                  1000000000000000000ull,
                                                  10000000000000000000ull};

namespace detail {

__extension__ using Wide = unsigned __int128;

// Division by 10^j as a multiplication: m = ceil(2^(54 + l) / 10^j) with l = ceil(log2(10^j))
// gives floor(n * m / 2^(54 + l)) = floor(n / 10^j) for every n below 2^54.
struct Reciprocal {
  std::uint64_t multiplier = 0;
  int shift = 0;
};
struct ReciprocalTable {
  Reciprocal entries[17];
  constexpr ReciprocalTable() {
    for (int j = 0; j < 17; ++j) {
      const std::uint64_t divisor = PowersOfTen[j];
      int log = 0;
      while ((std::uint64_t{1} << log) < divisor) ++log;
      const Wide top = static_cast<Wide>(1) << (54 + log);
      entries[j].multiplier = static_cast<std::uint64_t>((top + divisor - 1) / divisor);
      entries[j].shift = 54 + log;
    }
  }
};
inline constexpr ReciprocalTable reciprocals;

// "00" to "99".
struct DigitPairs {
  char text[200] = {};
  constexpr DigitPairs() {
    for (int i = 0; i < 100; ++i) {
      text[2 * i] = static_cast<char>('0' + i / 10);
      text[2 * i + 1] = static_cast<char>('0' + i % 10);
    }
  }
};
inline constexpr DigitPairs digitPairs;

}  // namespace detail

// n / 10^j for n below 2^54 and j from 0 to 16, without a division instruction.
inline std::uint64_t quotientByPowerOfTen(std::uint64_t n, int j) {
  const detail::Reciprocal& entry = detail::reciprocals.entries[j];
  return static_cast<std::uint64_t>((static_cast<detail::Wide>(n) * entry.multiplier) >>
                                    entry.shift);
}

// The number of decimal digits of `value`, at least 1.
inline int decimalDigitCount(std::uint64_t value) {
  // From the bit length (log10(2) ~ 1233 / 4096), corrected by one comparison; 0 counts as 1
  // digit, and as every power of ten but 1 is even, `value | 1` leaves the count unchanged.
  const std::uint64_t odd = value | 1;
  const int guess = ((64 - std::countl_zero(odd)) * 1233) >> 12;
  return guess + (guess < 20 && odd >= PowersOfTen[guess] ? 1 : 0);
}

// Writes the last n digits of `value` (leading zeros included) so that they end at `end`, and
// leaves the digits in front of them in `value`; returns where the written digits start.
inline char* writeDigitsBackward(char* end, std::uint64_t& value, int n) {
  // Four digits per step keep the chain of divisions short.
  for (; n >= 4; n -= 4) {
    const auto four = static_cast<std::uint32_t>(value % 10000);
    value /= 10000;
    end -= 4;
    std::memcpy(end, detail::digitPairs.text + 2 * (four / 100), 2);
    std::memcpy(end + 2, detail::digitPairs.text + 2 * (four % 100), 2);
  }
  if (n >= 2) {
    end -= 2;
    std::memcpy(end, detail::digitPairs.text + 2 * (value % 100), 2);
    value /= 100;
    n -= 2;
  }
  if (n == 1) {
    *--end = static_cast<char>('0' + value % 10);
    value /= 10;
  }
  return end;
}

// |value| * 10^d rounded to a whole number exactly as roundedTo(decimalOf(value), i + d) would
// give it, for d from 0 to 8 and |value| below 10^(8 - d). Returns false where this quick way
// cannot be sure (near a half of the last place, or outside that range); the caller then takes
// the decimal form.
//
// X = |value| * 10^d = m * 10^d / 2^shift is rounded directly. The decimal form differs from
// |value| by at most half a unit of its 16th digit; below 10^(8 - d) that moves X by at most
// 0.5e-8. So unless the fraction of X lies that close to one half, rounding the 16-digit form to
// d places gives the same whole number as rounding X.
inline bool scaledToPlaces(float value, int decimals, std::uint64_t& scaled) {
  constexpr float limits[9] = {1e8f, 1e7f, 1e6f, 1e5f, 1e4f, 1e3f, 1e2f, 1e1f, 1e0f};
  if (decimals < 0 || decimals > 8 || !(std::fabs(value) < limits[decimals])) return false;
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  if (biased == 0) return value == 0.0f ? (scaled = 0, true) : false;
  const std::uint64_t mantissa = (bits & 0x7FFFFF) | 0x800000;
  const std::uint64_t product = mantissa * PowersOfTen[decimals];  // below 2^51
  const int binaryExponent = biased - 150;
  if (binaryExponent >= 0) {
    scaled = product << binaryExponent;  // below 10^8: a whole number already
    return true;
  }
  const int shift = -binaryExponent;
  if (shift >= 64) return false;
  const std::uint64_t rest = product & ((std::uint64_t{1} << shift) - 1);
  const std::uint64_t half = std::uint64_t{1} << (shift - 1);
  const std::uint64_t guard = (half >> 26) + 1;  // at least 0.5e-8 of a unit of X
  if (rest + guard > half && rest < half + guard) return false;
  scaled = (product >> shift) + (rest > half ? 1 : 0);
  return true;
}

}  // namespace textio
