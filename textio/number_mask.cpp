#include "textio/number_mask.h"

#include <cstring>

#include "textio/error.h"

namespace textio {

namespace {

constexpr int MaxFieldPositions = 24;

std::size_t runOf(std::string_view text, std::size_t from, char c) {
  std::size_t end = from;
  while (end < text.size() && text[end] == c) ++end;
  return end - from;
}

constexpr std::uint64_t pow10[20] = {1ull,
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

// A number rounded to d places as digits: its integer digits (none below 1), then d decimals,
// from `digits` on. The text has room for copies of 32 bytes from any digit.
struct FixedDigits {
  char text[MaxFieldText];
  const char* digits = text;
  int integers = 0;
};

// Copies n bytes as one fixed 32-byte move where it can: both sides have that room.
void copyDigits(char* out, const char* from, int n) {
  std::memcpy(out, from, n <= 32 ? 32 : static_cast<std::size_t>(n));
}

// The usual case, up to 19 significant digits and 20 decimals: |value| * 10^d rounded half away
// from zero as one integer, whose last d digits are the decimals.
bool fixedByScaling(const DecimalForm& value, int decimals, FixedDigits& fixed) {
  const int k = value.isZero() ? -1 : value.integerDigits() + decimals;
  if (k > 19 || decimals > 20) return false;
  std::uint64_t scaled = 0;  // below one unit of the (d+1)-th place: zero
  if (k >= 0) {
    const int dropped = value.count - k;
    if (dropped <= 0) {
      scaled = value.significand * pow10[-dropped];
    } else {
      scaled = quotientByPowerOfTen(value.significand, dropped);
      if (value.significand - scaled * pow10[dropped] >= pow10[dropped] / 2) ++scaled;
    }
  }
  const int integers = scaled == 0 ? 0 : decimalDigitCount(scaled) - decimals;
  fixed.integers = integers > 0 ? integers : 0;
  writeTwentyDigits(scaled, fixed.text);
  fixed.digits = fixed.text + 20 - (fixed.integers + decimals);
  return true;
}

// Any size: the digits of the decimal form, with zeros where it has none.
void fixedByDigits(const DecimalForm& value, int decimals, FixedDigits& fixed) {
  const DecimalForm rounded = roundedTo(value, value.integerDigits() + decimals);
  const DigitString digits(rounded);
  const int integers = rounded.integerDigits();
  fixed.integers = integers > 0 ? integers : 0;
  fixed.digits = fixed.text;
  char* out = fixed.text;
  for (int index = 0; index < fixed.integers; ++index) *out++ = digits[index];
  for (int place = 1; place <= decimals; ++place) *out++ = digits[integers - 1 + place];
}

// "% 1.2346E+06": q = p - 1 digits before the point, one position kept for the sign.
std::size_t formatExponent(const MaskField& field, const DecimalForm& exact, bool negative,
                           char* out) {
  char* const start = out;
  const int q = field.integerPositions - 1;
  const DecimalForm rounded = roundedTo(exact, q + field.decimals);
  const DigitString digits(rounded);
  const int power = rounded.integerDigits() - q;
  *out++ = '%';
  *out++ = negative ? '-' : ' ';
  for (int index = 0; index < q + field.decimals; ++index) {
    if (index == q) *out++ = '.';
    *out++ = digits[index];
  }
  if (field.decimals == 0) *out++ = '.';
  *out++ = 'E';
  *out++ = '+';
  if (power >= 100) *out++ = static_cast<char>('0' + power / 100);
  *out++ = static_cast<char>('0' + power / 10 % 10);
  *out++ = static_cast<char>('0' + power % 10);
  return static_cast<std::size_t>(out - start);
}

}  // namespace

NumberMask::NumberMask(std::string_view text) {
  std::vector<MaskField> fields;
  for (std::size_t at = 0; at < text.size();) {
    if (text[at] != '#') {
      ++at;
      continue;
    }
    MaskField field;
    const std::size_t integers = runOf(text, at, '#');
    std::size_t end = at + integers;
    std::size_t decimals = 0;
    const bool point = end + 1 < text.size() && text[end] == '.' && text[end + 1] == '#';
    if (point) {
      decimals = runOf(text, end + 1, '#');
      end += 1 + decimals;
    }
    if (end - at > static_cast<std::size_t>(MaxFieldPositions)) {
      raiseError(errors::IllegalFunctionCall);
    }
    field.begin = static_cast<std::uint16_t>(at);
    field.end = static_cast<std::uint16_t>(end);
    field.integerPositions = static_cast<std::uint8_t>(integers);
    field.point = point;
    field.decimals = static_cast<std::uint8_t>(decimals);
    fields.push_back(field);
    at = end;
  }
  if (fields.empty()) raiseError(errors::IllegalFunctionCall);
  text_.assign(text);
  fields_ = std::move(fields);
}

std::string_view NumberMask::leadingLiteral() const {
  return std::string_view(text_).substr(0, fields_.front().begin);
}

std::string_view NumberMask::literalAfter(int index) const {
  const std::size_t from = field(index).end;
  const std::size_t to = index + 1 < fieldCount() ? field(index + 1).begin : text_.size();
  return std::string_view(text_).substr(from, to - from);
}

std::size_t formatField(const MaskField& field, const DecimalForm& value, char* out) {
  const bool negative = value.negative && !value.isZero();
  const int decimals = field.point ? field.decimals : 0;
  FixedDigits fixed;
  if (!fixedByScaling(value, decimals, fixed)) fixedByDigits(value, decimals, fixed);
  // The sign takes one of the integer positions.
  const int excess = fixed.integers + (negative ? 1 : 0) - field.integerPositions;
  if (excess >= 5 && field.integerPositions >= 2) {
    return formatExponent(field, value, negative, out);
  }
  char* const start = out;
  if (excess <= 0) {
    // "  -0.5000", " 12.3456": blanks, the sign, the digits (or a "0" when a place is free).
    const int free = -excess;
    const bool leadingZero = fixed.integers == 0 && free >= 1;
    const int blanks = leadingZero ? free - 1 : free;
    std::memset(out, ' ', 24);  // a field has at most 24 positions
    out += blanks;
    if (negative) *out++ = '-';
    if (leadingZero) *out++ = '0';
  } else {
    // "%123.4000": the whole number behind the overflow mark.
    *out++ = '%';
    if (negative) *out++ = '-';
  }
  copyDigits(out, fixed.digits, fixed.integers);
  out += fixed.integers;
  if (field.point) {
    *out++ = '.';
    copyDigits(out, fixed.digits + fixed.integers, decimals);
    out += decimals;
  }
  return static_cast<std::size_t>(out - start);
}

}  // namespace textio
