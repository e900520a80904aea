// The numbers of the lean hole lines: a coordinate scanned to a whole number of ten-thousandths
// of the file's unit, for the field laid out from its digits (textio/digit_field.h).
#pragma once

#include <cstdint>

#include "app/excellon/format.h"
#include "app/excellon/numbers.h"
#include "textio/decimal.h"
#include "textio/digit_field.h"

namespace app::excellon {

// A coordinate as its digits: |value| * 10^4 and the sign written («-0.00» is negative zero).
struct DigitNumber {
  std::uint32_t scaled = 0;
  bool negative = false;

  // The value as the general way scans it: the nearest binary64 (|value| * 10^4 and 10^4 are
  // exact, so their quotient is the quotient scanCoordinate divides for).
  double value() const {
    const double magnitude = static_cast<double>(scaled) / 1e4;
    return negative ? -magnitude : magnitude;
  }
};

// How a coordinate without a point is scaled in a format, by its count of digits: the power of
// ten that makes ten-thousandths of it, or -1 where it has more than four decimals.
class DigitPlaces {
 public:
  static constexpr int MaxDigits = 9;

  explicit DigitPlaces(const SettledFormat& format) {
    for (int count = 1; count <= MaxDigits; ++count) {
      const int exponent =
          format.zeros == Zeros::Leading ? format.digits.integer - count : -format.digits.decimal;
      shift_[count] = exponent >= -4 && exponent <= 4 ? 4 + exponent : -1;
    }
  }
  int operator[](int count) const { return shift_[count]; }

 private:
  int shift_[MaxDigits + 1] = {-1};
};

// The coordinate at `p` as digits, taken as scanCoordinate takes it, where it lies below
// textio::DigitFieldLimit and has at most four decimals (more of them only where they are
// zeros). A line end must follow in the buffer: the loops stop at the first other character
// and need no bound. False for anything else; `p` is then anywhere on the line.
inline bool scanDigitNumber(const char*& p, const DigitPlaces& places, DigitNumber& number) {
  number.negative = *p == '-';
  if (*p == '-' || *p == '+') ++p;
  const char* const integers = p;
  std::uint64_t whole = 0;
  while (isDigit(*p)) whole = whole * 10 + static_cast<unsigned>(*p++ - '0');
  const int count = static_cast<int>(p - integers);
  // More than nine digits may have wrapped around; they are beyond the limit, or zeros the
  // general way takes.
  if (count > DigitPlaces::MaxDigits) return false;
  std::uint64_t scaled = 0;
  if (*p == '.') {
    const char* const decimals = ++p;
    std::uint64_t fraction = 0;
    while (isDigit(*p)) fraction = fraction * 10 + static_cast<unsigned>(*p++ - '0');
    int placesRead = static_cast<int>(p - decimals);
    if (placesRead > DigitPlaces::MaxDigits || count + placesRead == 0) return false;
    for (; placesRead > 4; --placesRead) {
      if (fraction % 10 != 0) return false;
      fraction /= 10;
    }
    scaled = whole * 10000 + fraction * textio::PowersOfTen[4 - placesRead];
  } else {
    if (count == 0 || places[count] < 0) return false;
    scaled = whole * textio::PowersOfTen[places[count]];
  }
  if (scaled >= textio::DigitFieldLimit * 10000u) return false;
  number.scaled = static_cast<std::uint32_t>(scaled);
  return true;
}

}  // namespace app::excellon
