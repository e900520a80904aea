#include "textio/decimal.h"

#include <bit>
#include <charconv>
#include <cmath>
#include <cstring>

namespace textio {

namespace {

using detail::Wide;

constexpr std::uint64_t Pow10Limit = PowersOfTen[DecimalForm::MaxDigits];

// Drops trailing zeros, the common case of none first.
void trimTrailingZeros(std::uint64_t& significand, int& count, int& exponent) {
  if (significand % 10 != 0) return;
  for (int step : {8, 4, 2, 1}) {
    if (count > step && significand % PowersOfTen[step] == 0) {
      significand /= PowersOfTen[step];
      count -= step;
      exponent += step;
    }
  }
}

// The general conversion: the library's correctly rounded 16 significant digits.
DecimalForm decimalByLibrary(float value) {
  // "d.ddddddddddddddde+XX"
  char text[32];
  const double magnitude = std::fabs(static_cast<double>(value));
  const auto result =
      std::to_chars(text, text + sizeof text, magnitude, std::chars_format::scientific, 15);
  std::uint64_t significand = static_cast<std::uint64_t>(text[0] - '0');
  const char* cursor = text + 2;  // behind the digit and the point
  for (int i = 1; i < DecimalForm::MaxDigits; ++i) {
    significand = significand * 10 + static_cast<std::uint64_t>(*cursor++ - '0');
  }
  ++cursor;  // 'e'
  const bool negativeExponent = *cursor++ == '-';
  int power = 0;
  for (; cursor < result.ptr; ++cursor) power = power * 10 + (*cursor - '0');
  if (negativeExponent) power = -power;
  return decimalOf(std::signbit(value), significand, power - (DecimalForm::MaxDigits - 1));
}

// 10^0 to 10^31; 10^31 * 2^24 still fits in 128 bits.
struct WidePowersOfTen {
  Wide values[32];
  constexpr WidePowersOfTen() : values() {
    Wide power = 1;
    for (auto& value : values) {
      value = power;
      power *= 10;
    }
  }
};
constexpr WidePowersOfTen widePow10;

// The same digits as decimalByLibrary, found with exact 128-bit integer arithmetic for the
// binary32 values from about 1e-16 to 1e16, which covers every coordinate and diameter. The
// value m * 2^-k is scaled by 10^s to 16 or 17 integer digits and rounded to 16 digits, a tie
// to the even neighbour as the library does. Returns false outside that range.
bool decimalByIntegers(float value, DecimalForm& form) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  if (biased == 0 || biased == 0xFF) return false;  // subnormal, infinite, not a number
  const std::uint64_t mantissa = (bits & 0x7FFFFF) | 0x800000;
  const int binaryExponent = biased - 150;  // value = mantissa * 2^binaryExponent
  const bool negative = (bits >> 31) != 0;
  if (binaryExponent >= 0) {
    if (binaryExponent > 29) return false;  // 2^24 * 2^29 < 10^16
    form = decimalOf(negative, mantissa << binaryExponent, 0);
    return true;
  }
  // floor(log10(value)) is e or e + 1, with e from the position of the leading bit.
  const int leadingBit = biased - 127;
  const int e = (leadingBit * 78913) >> 18;  // floor(leadingBit * log10(2))
  const int scale = 15 - e;
  if (scale > 31) return false;
  const int shift = -binaryExponent;  // 1 to 79 here
  const Wide scaled = static_cast<Wide>(mantissa) * widePow10.values[scale];
  std::uint64_t digits = static_cast<std::uint64_t>(scaled >> shift);
  const Wide rest = scaled & ((static_cast<Wide>(1) << shift) - 1);
  const Wide half = static_cast<Wide>(1) << (shift - 1);
  int exponent = -scale;
  bool up;
  if (digits >= Pow10Limit) {
    // 17 digits: the last one joins the dropped part.
    const std::uint64_t last = digits % 10;
    digits /= 10;
    ++exponent;
    up = last > 5 || (last == 5 && (rest != 0 || digits % 2 == 1));
  } else {
    up = rest > half || (rest == half && digits % 2 == 1);
  }
  if (up && ++digits == Pow10Limit) {
    digits /= 10;
    ++exponent;
  }
  // 16 digits now; only trailing zeros may shorten them.
  int count = DecimalForm::MaxDigits;
  trimTrailingZeros(digits, count, exponent);
  form.negative = negative;
  form.significand = digits;
  form.count = static_cast<std::uint8_t>(count);
  form.exponent = static_cast<std::int16_t>(exponent);
  return true;
}

}  // namespace

DecimalForm decimalOf(bool negative, std::uint64_t significand, int exponent) {
  DecimalForm form;
  if (significand == 0) return form;
  int count = decimalDigitCount(significand);
  trimTrailingZeros(significand, count, exponent);
  form.negative = negative;
  form.significand = significand;
  form.count = static_cast<std::uint8_t>(count);
  form.exponent = static_cast<std::int16_t>(exponent);
  return form;
}

DecimalForm decimalOf(float value) {
  DecimalForm form;
  if (value == 0.0f || !std::isfinite(value)) return form;
  if (decimalByIntegers(value, form)) return form;
  return decimalByLibrary(value);
}

DecimalForm decimalOf(std::int16_t value) {
  const int magnitude = value < 0 ? -static_cast<int>(value) : value;
  return decimalOf(value < 0, static_cast<std::uint64_t>(magnitude), 0);
}

DecimalForm roundedTo(const DecimalForm& form, int k) {
  if (form.count <= k) return form;
  if (k < 0) {
    // Below one unit of the digit before the first: zero without rounding.
    DecimalForm zero;
    zero.negative = form.negative;
    return zero;
  }
  // Drop the last `dropped` digits; the first of them decides, half away from zero.
  const int dropped = form.count - k;
  const std::uint64_t unit = PowersOfTen[dropped];
  std::uint64_t kept = quotientByPowerOfTen(form.significand, dropped);
  if (form.significand - kept * unit >= unit / 2) ++kept;
  int exponent = form.exponent + dropped;
  if (kept == 0) {
    DecimalForm zero;
    zero.negative = form.negative;
    return zero;
  }
  // A carry through every kept 9 (999.5 -> 1000) leaves trailing zeros that decimalOf drops.
  return decimalOf(form.negative, kept, exponent);
}

DigitString::DigitString(const DecimalForm& form) {
  count_ = form.count;
  first_ = DecimalForm::MaxDigits - count_;
  std::uint64_t digits = form.significand;
  writeDigitsBackward(text_ + DecimalForm::MaxDigits, digits, count_);
}

}  // namespace textio
