// The numbers of the lean hole lines: a coordinate scanned to a whole number of ten-thousandths
// of the file's unit, for the field laid out from its digits (textio/digit_field.h).
#pragma once

#include <bit>
#include <cstdint>
#include <cstring>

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

// The bytes of a digit word that are no digit, marked by their top bits.
inline std::uint64_t nonDigitBytes(std::uint64_t word) {
  const std::uint64_t values = word ^ 0x3030303030303030u;  // '0'..'9' become 0..9
  return (((values & 0x7F7F7F7F7F7F7F7Fu) + 0x7676767676767676u) | values) & 0x8080808080808080u;
}

// The common coordinate with a point, «12.35», «-0.5», «1023.9999», laid out in its field
// straight from its characters, eight bytes at a time (a little-endian host): a sign, one to
// four integer digits without a leading zero (but a lone one), the point and up to four
// decimals, below textio::DigitFieldLimit and fitting the field. This is the field
// fieldFromDigits lays out from its value. False for any other number, which the caller scans
// to its digits; eight bytes from every character up to the line end must be readable.
inline bool decimalField(const char*& p, textio::detail::NineBytes& field) {
  const char first = *p;
  bool negative = first == '-';
  const char* const s = p + (negative || first == '+' ? 1 : 0);
  std::uint64_t word;
  std::memcpy(&word, s, sizeof word);
  const int count = std::countr_zero(nonDigitBytes(word) | (std::uint64_t{1} << 63)) / 8;
  // One to four digits, the point behind them, no leading zero but a lone one.
  if (static_cast<unsigned>(count - 1) > 3 || static_cast<char>(word >> (8 * count)) != '.' ||
      (count > 1 && static_cast<char>(word) == '0')) {
    return false;
  }
  // The integer digits right-aligned in four bytes, blanks in front of them.
  const int blanks = 4 - count;
  std::uint32_t integers = static_cast<std::uint32_t>(word << (8 * blanks)) |
                           static_cast<std::uint32_t>(0x20202020ull >> (8 * count));
  if (count == 4 && __builtin_bswap32(integers) >= 0x31303234u) return false;  // 1024 and more
  const char* const decimals = s + count + 1;
  std::uint64_t decimalWord;
  std::memcpy(&decimalWord, decimals, sizeof decimalWord);
  const int places = std::countr_zero(nonDigitBytes(decimalWord) | (std::uint64_t{1} << 63)) / 8;
  if (places > 4) return false;
  const auto kept = static_cast<std::uint32_t>((std::uint64_t{1} << (8 * places)) - 1);
  const std::uint32_t fraction =
      (static_cast<std::uint32_t>(decimalWord) & kept) | (0x30303030u & ~kept);
  // «-0.00» is a zero: no sign; a sign takes the position in front of the first digit.
  if (negative && count == 1 && static_cast<char>(word) == '0' && fraction == 0x30303030u) {
    negative = false;
  }
  if (negative) {
    if (count == 4) return false;
    const int sign = 8 * (blanks - 1);
    integers = (integers & ~(0xFFu << sign)) | (std::uint32_t{'-'} << sign);
  }
  field = {integers, fraction};
  p = decimals + places;
  return true;
}

// The number a field of four integer positions and four decimals shows: |value| * 10^4 and
// its sign.
inline DigitNumber numberOfField(const textio::detail::NineBytes& field) {
  DigitNumber number;
  std::uint32_t whole = 0;
  for (int i = 0; i < 4; ++i) {
    const auto c = static_cast<char>(field.integers >> (8 * i));
    if (c == '-') number.negative = true;
    if (isDigit(c)) whole = whole * 10 + static_cast<std::uint32_t>(c - '0');
  }
  std::uint32_t fraction = 0;
  for (int i = 0; i < 4; ++i) {
    fraction =
        fraction * 10 + static_cast<std::uint32_t>(((field.fraction >> (8 * i)) & 0xFF) - '0');
  }
  number.scaled = whole * 10000 + fraction;
  return number;
}

}  // namespace app::excellon
