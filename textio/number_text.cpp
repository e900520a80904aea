#include "textio/number_text.h"

#include <algorithm>
#include <array>
#include <cfloat>
#include <charconv>
#include <cmath>
#include <limits>
#include <system_error>

#include "textio/error.h"

namespace textio {

namespace {

// A decimal number examines at most this many characters from its first non-blank one.
constexpr std::size_t MaxExaminedCharacters = 255;
constexpr std::int32_t MaxExponent = 32767;

bool isDigit(int c) {
  return c >= '0' && c <= '9';
}
// A digit's value, or a number above 9 for any other byte.
unsigned digitValue(char c) {
  return static_cast<unsigned>(static_cast<unsigned char>(c)) - '0';
}
bool isExponentLetter(int c) {
  return c == 'E' || c == 'e' || c == 'D' || c == 'd';
}
bool isSkippedInNumber(int c) {
  return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}

// Reads a decimal numeral character by character, passing over blanks, tabs and line-end bytes
// as if they were absent. The window ends where the examined characters run out.
class DecimalCursor {
 public:
  explicit DecimalCursor(std::string_view window)
      : next_(window.data()), end_(window.data() + window.size()) {}

  // The next character that counts, or -1 at the end; consumes only the skipped ones.
  int peek() {
    while (next_ != end_ && isSkippedInNumber(static_cast<unsigned char>(*next_))) ++next_;
    return next_ != end_ ? static_cast<unsigned char>(*next_) : -1;
  }
  void take() { ++next_; }
  // Takes the digits that follow directly, with nothing skipped between them, into the
  // numeral's mantissa (`point`: whether they stand after the decimal point). Leading zeros
  // only move the point after it; of the significant digits the first 18 are kept, a later one
  // only counts a place before the point. The window of at most 255 characters keeps every
  // shift far inside int32.
  void takeDigits(DecimalNumeral& numeral, bool point) {
    if (numeral.digitCount == 0) {
      const char* const first = next_;
      while (next_ != end_ && *next_ == '0') ++next_;
      if (point) numeral.exponent -= static_cast<std::int32_t>(next_ - first);
    }
    const char* const first = next_;
    const char* const stop =
        next_ + std::min<std::ptrdiff_t>(end_ - next_, MaxSignificantDigits - numeral.digitCount);
    std::uint64_t significand = numeral.significand;
    for (unsigned digit = 0; next_ != stop && (digit = digitValue(*next_)) <= 9; ++next_) {
      significand = significand * 10 + digit;
    }
    const auto kept = static_cast<std::int32_t>(next_ - first);
    numeral.significand = significand;
    numeral.digitCount += kept;
    if (point) numeral.exponent -= kept;
    if (next_ != stop) return;
    const char* const passed = next_;
    while (next_ != end_ && digitValue(*next_) <= 9) ++next_;
    if (!point) numeral.exponent += static_cast<std::int32_t>(next_ - passed);
  }

 private:
  const char* next_;
  const char* end_;
};

// What the type suffix needs of a number: its value, and whether it is in integer form.
struct ScannedNumber {
  double value = 0;
  bool integerForm = false;
  int following = -1;  // the first character after the number, -1 for the end
};

// Mantissa digits and point from `c`, the first character that counts: "0012.50" keeps 1250
// with the point moved by -2. Returns the character after the mantissa.
int scanMantissa(DecimalCursor& cursor, int c, DecimalNumeral& numeral, bool& anyDigit,
                 bool& point) {
  for (;; c = cursor.peek()) {
    if (isDigit(c)) {
      anyDigit = true;
      cursor.takeDigits(numeral, point);
    } else if (c == '.' && !point) {
      point = true;
      cursor.take();
    } else {
      return c;
    }
  }
}

// The written exponent after its letter: an optional sign and digits, clamped to 32767.
std::int32_t scanExponent(DecimalCursor& cursor) {
  bool negative = false;
  int c = cursor.peek();
  if (c == '+' || c == '-') {
    negative = c == '-';
    cursor.take();
    c = cursor.peek();
  }
  std::int32_t value = 0;
  for (; isDigit(c); c = cursor.peek()) {
    value = std::min(MaxExponent, value * 10 + (c - '0'));
    cursor.take();
  }
  return negative ? -value : value;
}

// The powers of ten that binary64 holds exactly.
constexpr std::array<double, 23> ExactPowersOfTen = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                                     1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                                     1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};
constexpr std::uint64_t LargestExactInteger = std::uint64_t{1} << 53;

// A significand up to 2^53 and a power of ten up to 10^22 are both exact in binary64, so one
// multiplication or division rounds their product once, to nearest with ties to even: the
// correctly rounded value. Only where double arithmetic is done in binary64 itself
// (FLT_EVAL_METHOD 0); a wider intermediate would round twice. Everything else goes the slow
// way through the standard library's conversion.
bool tryExactProduct(const DecimalNumeral& numeral, double& value) {
  constexpr int MaxExactExponent = static_cast<int>(ExactPowersOfTen.size()) - 1;
  if (numeral.significand == 0) {
    value = 0.0;  // a zero keeps no sign
    return true;
  }
  if (FLT_EVAL_METHOD != 0 || numeral.significand > LargestExactInteger ||
      numeral.exponent < -MaxExactExponent || numeral.exponent > MaxExactExponent) {
    return false;
  }
  const double significand = static_cast<double>(numeral.significand);
  value = numeral.exponent < 0 ? significand / ExactPowersOfTen[-numeral.exponent]
                               : significand * ExactPowersOfTen[numeral.exponent];
  if (numeral.negative) value = -value;
  return true;
}

ScannedNumber scanDecimal(std::string_view window) {
  DecimalCursor cursor(window);
  DecimalNumeral numeral;
  int c = cursor.peek();
  if (c == '+' || c == '-') {
    numeral.negative = c == '-';
    cursor.take();
    c = cursor.peek();
  }
  bool anyDigit = false;
  bool point = false;
  c = scanMantissa(cursor, c, numeral, anyDigit, point);
  const bool exponentLetter = isExponentLetter(c);
  if (exponentLetter) {
    cursor.take();
    // The point shift is bounded by the window, so the sum stays far inside int32.
    numeral.exponent += scanExponent(cursor);
    c = cursor.peek();
  }
  numeral.integerForm = anyDigit && !point && !exponentLetter;
  double value = 0;
  if (!tryExactProduct(numeral, value)) value = nearestBinary64(numeral);
  return {value, numeral.integerForm, c};
}

int radixDigit(int c, int radix) {
  int digit = 99;
  if (isDigit(c)) {
    digit = c - '0';
  } else if (c >= 'A' && c <= 'F') {
    digit = c - 'A' + 10;
  } else if (c >= 'a' && c <= 'f') {
    digit = c - 'a' + 10;
  }
  return digit < radix ? digit : -1;
}

// "&H1F", "&O17", "&17": hexadecimal or octal digits right after the prefix and an optional
// sign, nothing skipped. Values above 32 bits raise 6.
ScannedNumber scanRadix(std::string_view text) {
  std::size_t position = 1;  // past the "&"
  auto at = [&](std::size_t i) {
    return i < text.size() ? static_cast<unsigned char>(text[i]) : -1;
  };
  int radix = 8;
  if (at(position) == 'H' || at(position) == 'h') {
    radix = 16;
    ++position;
  } else if (at(position) == 'O' || at(position) == 'o') {
    ++position;
  }
  bool negative = false;
  if (at(position) == '+' || at(position) == '-') {
    negative = at(position) == '-';
    ++position;
  }
  std::uint64_t magnitude = 0;
  bool anyDigit = false;
  for (int digit = radixDigit(at(position), radix); digit >= 0;
       digit = radixDigit(at(position), radix)) {
    anyDigit = true;
    magnitude = magnitude * static_cast<std::uint64_t>(radix) + static_cast<std::uint64_t>(digit);
    if (magnitude > 0xFFFFFFFFu) raiseError(errors::Overflow);
    ++position;
  }
  const int following = at(position);
  std::int64_t value =
      negative ? -static_cast<std::int64_t>(magnitude) : static_cast<std::int64_t>(magnitude);
  // A 16-bit pattern: "&HFFFF" is -1, but "&HFFFF&" asks for the long value 65535.
  if (value >= 32768 && value <= 65535 && following != '&') value -= 65536;
  return {static_cast<double>(value), anyDigit, following};
}

// "%" asks for a 16-bit integer, "&" for a 32-bit one; "#" and "!" are accepted as they are.
void checkTypeSuffix(const ScannedNumber& number) {
  double low = 0;
  double high = 0;
  if (number.following == '%') {
    low = -32768.0;
    high = 32767.0;
  } else if (number.following == '&') {
    low = -2147483648.0;
    high = 2147483647.0;
  } else {
    return;
  }
  if (!number.integerForm || number.value < low || number.value > high) {
    raiseError(errors::TypeMismatch);
  }
}

// Whether `c`, right after a run of digits, can still change the number's value or raise a
// type-suffix failure: a skipped character (more digits may follow), a point, an exponent
// letter, "%" or "&".
bool mayContinueNumber(int c) {
  return isSkippedInNumber(c) || c == '.' || isExponentLetter(c) || c == '%' || c == '&';
}

// The common shape of a coordinate or a tool number: digits alone, at most 15 of them (so the
// integer is exact in binary64), then the end or a character that ends the number for good.
// For these the full scan gives the same value, so it is spared.
bool tryPlainDigits(std::string_view text, double& value) {
  constexpr std::size_t MaxExactDigits = 15;  // 10^15 < 2^53
  std::uint64_t integer = 0;
  std::size_t count = 0;
  for (unsigned digit = 0; count < text.size() && (digit = digitValue(text[count])) <= 9; ++count) {
    if (count == MaxExactDigits) return false;
    integer = integer * 10 + digit;
  }
  if (count == 0) return false;
  if (count < text.size() && mayContinueNumber(static_cast<unsigned char>(text[count]))) {
    return false;
  }
  value = static_cast<double>(integer);
  return true;
}

}  // namespace

double nearestBinary64(const DecimalNumeral& numeral) {
  if (numeral.digitCount == 0 || numeral.significand == 0) return 0.0;
  if (double value = 0; tryExactProduct(numeral, value)) return value;
  // The decimal exponent of the leading digit: value = d.ddd * 10^leading.
  const std::int64_t leading = std::int64_t{numeral.exponent} + numeral.digitCount - 1;
  if (leading > 308) raiseError(errors::Overflow);
  if (leading == 308) {
    // The largest finite binary64 begins 1.79769313486231570814...e308: compare 18 digits.
    std::uint64_t padded = numeral.significand;
    for (int i = numeral.digitCount; i < MaxSignificantDigits; ++i) padded *= 10;
    if (padded >= 179769313486231571u) raiseError(errors::Overflow);
  }
  if (leading < -400) return 0.0;  // far below half the smallest subnormal
  // "-", 18 digits, "e", the exponent's sign and at most 6 digits: far below the room.
  std::array<char, 48> chars{};
  char* const last = chars.data() + chars.size();
  chars[0] = '-';
  const auto digits = std::to_chars(chars.data() + 1, last - 8, numeral.significand);
  *digits.ptr = 'e';
  const auto written = std::to_chars(digits.ptr + 1, last, numeral.exponent);
  const char* const first = numeral.negative ? chars.data() : chars.data() + 1;
  double value = 0;
  const auto result = std::from_chars(first, written.ptr, value);
  // Out of range can only be the underflow here; a zero keeps no sign.
  if (result.ec != std::errc() || value == 0) return 0.0;
  return value;
}

double leadingNumberOf(std::string_view text) {
  std::size_t first = 0;
  while (first < text.size() &&
         (text[first] == ' ' || text[first] == '\t' || text[first] == '\n')) {
    ++first;
  }
  text.remove_prefix(first);
  if (double value = 0; tryPlainDigits(text, value)) return value;
  const ScannedNumber number = !text.empty() && text.front() == '&'
                                   ? scanRadix(text)
                                   : scanDecimal(text.substr(0, MaxExaminedCharacters));
  checkTypeSuffix(number);
  return number.value;
}

float nearestBinary32(double value) {
  // Halfway between the largest finite binary32 and 2^128: from here on the nearest is infinite.
  constexpr double OverflowThreshold = 0x1.ffffffp127;
  constexpr double Largest = std::numeric_limits<float>::max();
  if (!(std::fabs(value) < OverflowThreshold)) raiseError(errors::Overflow);
  if (value > Largest) return std::numeric_limits<float>::max();
  if (value < -Largest) return -std::numeric_limits<float>::max();
  const float nearest = static_cast<float>(value);
  return nearest == 0.0f ? 0.0f : nearest;
}

}  // namespace textio
