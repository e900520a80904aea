#include "textio/number_mask.h"

#include <bit>
#include <cmath>
#include <cstring>

namespace textio {

namespace {

constexpr int MaxFieldPositions = 24;

std::size_t runOf(std::string_view text, std::size_t from, char c) {
  std::size_t end = from;
  while (end < text.size() && text[end] == c) ++end;
  return end - from;
}

// A number rounded to d places: the count of its integer digits (none below 1), and either its
// integer part and its d decimals as whole numbers or, where |value| * 10^d needs more than 64
// bits, its digits as characters (the integer digits, then the d decimals).
struct FixedNumber {
  int integers = 0;
  bool scaledFits = true;
  std::uint64_t whole = 0;
  std::uint64_t fraction = 0;
  char text[MaxFieldText];
};

// |value| * 10^d (at most 20 digits) split into the integer part and the d decimals.
void splitScaled(std::uint64_t scaled, int decimals, FixedNumber& fixed) {
  fixed.whole = 0;
  fixed.fraction = scaled;
  if (decimals >= 20) return;  // below 1
  const bool quick = decimals <= 16 && scaled < (std::uint64_t{1} << 54);
  fixed.whole = quick ? quotientByPowerOfTen(scaled, decimals) : scaled / PowersOfTen[decimals];
  fixed.fraction = scaled - fixed.whole * PowersOfTen[decimals];
}

// The usual case, up to 19 significant digits: |value| * 10^d rounded half away from zero.
bool fixByScaling(const DecimalForm& value, int decimals, FixedNumber& fixed) {
  const int k = value.isZero() ? -1 : value.integerDigits() + decimals;
  if (k > 19) return false;
  std::uint64_t scaled = 0;  // below one unit of the (d+1)-th place: zero
  if (k >= 0) {
    const int dropped = value.count - k;
    if (dropped <= 0) {
      scaled = value.significand * PowersOfTen[-dropped];  // exactly k digits
    } else {
      // k digits, or k + 1 when the rounding carries into 10^k.
      scaled = quotientByPowerOfTen(value.significand, dropped);
      if (value.significand - scaled * PowersOfTen[dropped] >= PowersOfTen[dropped] / 2) {
        ++scaled;
      }
    }
  }
  const int digits = scaled == 0 ? 0 : k + (scaled == PowersOfTen[k] ? 1 : 0);
  fixed.integers = digits > decimals ? digits - decimals : 0;
  splitScaled(scaled, decimals, fixed);
  return true;
}

// Any size: the digits of the decimal form, with zeros where it has none.
void fixByDigits(const DecimalForm& value, int decimals, FixedNumber& fixed) {
  const DecimalForm rounded = roundedTo(value, value.integerDigits() + decimals);
  const DigitString digits(rounded);
  const int integers = rounded.integerDigits();
  fixed.integers = integers > 0 ? integers : 0;
  fixed.scaledFits = false;
  char* out = fixed.text;
  for (int index = 0; index < fixed.integers; ++index) *out++ = digits[index];
  for (int place = 1; place <= decimals; ++place) *out++ = digits[integers - 1 + place];
}

// "12.3456" written so that it ends at `end`; returns where it starts. The digits go straight
// to their places, written backward from the last decimal.
inline char* putNumberBackward(char* end, const FixedNumber& fixed, bool point, int decimals) {
  if (fixed.scaledFits) {
    if (point) {
      std::uint64_t fraction = fixed.fraction;
      end = writeDigitsBackward(end, fraction, decimals);
      *--end = '.';
    }
    std::uint64_t whole = fixed.whole;
    if (whole == 0) return end;
    while (whole >= 100) end = writeDigitsBackward(end, whole, 2);
    return writeDigitsBackward(end, whole, whole >= 10 ? 2 : 1);
  }
  if (point) {
    end -= decimals;
    std::memcpy(end, fixed.text + fixed.integers, static_cast<std::size_t>(decimals));
    *--end = '.';
  }
  end -= fixed.integers;
  std::memcpy(end, fixed.text, static_cast<std::size_t>(fixed.integers));
  return end;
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
  std::size_t scanEnd = text.size();  // where the last literal ends: a too long field, or the end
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
      tooLongField_ = true;
      scanEnd = at;
      break;
    }
    field.begin = static_cast<std::uint16_t>(at);
    field.end = static_cast<std::uint16_t>(end);
    field.integerPositions = static_cast<std::uint8_t>(integers);
    field.point = point;
    field.decimals = static_cast<std::uint8_t>(decimals);
    fields.push_back(field);
    at = end;
  }
  for (std::size_t i = 0; i < fields.size(); ++i) {
    fields[i].literalEnd =
        static_cast<std::uint16_t>(i + 1 < fields.size() ? fields[i + 1].begin : scanEnd);
  }
  leadingEnd_ = static_cast<std::uint16_t>(fields.empty() ? scanEnd : fields.front().begin);
  text_.assign(text);
  text_.append(ShortLiteral, '\0');
  length_ = text.size();
  fields_ = std::move(fields);
}

bool NumberMask::isMaskOf(std::string_view text) const {
  if (text.size() != length_ || text_.empty()) return false;
  const char* a = text_.data();
  const char* b = text.data();
  std::size_t rest = length_;
  for (; rest >= 8; rest -= 8, a += 8, b += 8) {
    std::uint64_t x;
    std::uint64_t y;
    std::memcpy(&x, a, 8);
    std::memcpy(&y, b, 8);
    if (x != y) return false;
  }
  for (; rest > 0; --rest) {
    if (*a++ != *b++) return false;
  }
  return true;
}

namespace {

// The sign takes one of the integer positions.
int excessOf(const MaskField& field, const FixedNumber& fixed, bool negative) {
  return fixed.integers + (negative ? 1 : 0) - field.integerPositions;
}

bool takesExponentForm(const MaskField& field, int excess) {
  return excess >= 5 && field.integerPositions >= 2;
}

// The one layout of a number rounded to d places: in the field, or where it needs more
// positions behind the overflow mark; the exponent form is the caller's. `excess` is the
// positions the number needs beyond the field. Inlined into both callers, so that the quick
// way of a binary32 keeps its number in registers.
[[gnu::always_inline]] inline std::size_t layoutFixed(const MaskField& field,
                                                      const FixedNumber& fixed, bool negative,
                                                      int excess, char* out) {
  const int decimals = field.point ? field.decimals : 0;
  // "  -0.5000", " 12.3456": as wide as the field, blanks in front of the sign and the digits;
  // "%123.4000", "%-12.5": the overflow mark and the whole number.
  int length = field.end - field.begin;
  if (excess > 0) {
    length = 1 + (negative ? 1 : 0) + fixed.integers + (field.point ? 1 + decimals : 0);
  } else {
    std::memset(out, ' ', 24);  // a field has at most 24 positions
  }
  char* start = putNumberBackward(out + length, fixed, field.point, decimals);
  if (fixed.integers == 0 && excess < 0) *--start = '0';  // below 1, where a position is free
  if (negative) *--start = '-';
  if (excess > 0) *--start = '%';
  return static_cast<std::size_t>(length);
}

}  // namespace

std::size_t formatField(const MaskField& field, const DecimalForm& value, char* out) {
  const bool negative = value.negative && !value.isZero();
  const int decimals = field.point ? field.decimals : 0;
  FixedNumber fixed;
  if (!fixByScaling(value, decimals, fixed)) fixByDigits(value, decimals, fixed);
  const int excess = excessOf(field, fixed, negative);
  if (takesExponentForm(field, excess)) return formatExponent(field, value, negative, out);
  return layoutFixed(field, fixed, negative, excess, out);
}

// "  12.3456": four decimals and up to four integer digits, written backward into exactly the
// field's width of blanks.
std::size_t detail::layoutFourPlaces(const MaskField& field, std::uint32_t scaled, bool negative,
                                     char* out) {
  const int width = field.end - field.begin;
  std::memset(out, ' ', static_cast<std::size_t>(width));
  char* end = out + width;
  const std::uint32_t whole = scaled / 10000;
  const std::uint32_t fraction = scaled - whole * 10000;
  std::memcpy(end - 4, detail::digitPairs.text + 2 * (fraction / 100), 2);
  std::memcpy(end - 2, detail::digitPairs.text + 2 * (fraction % 100), 2);
  end[-5] = '.';
  char* start = end - 5;
  if (whole >= 100) {
    std::memcpy(start - 2, detail::digitPairs.text + 2 * (whole % 100), 2);
    start -= 2;
    if (whole >= 1000) {
      start -= 2;
      std::memcpy(start, detail::digitPairs.text + 2 * (whole / 100), 2);
    } else {
      *--start = static_cast<char>('0' + whole / 100);
    }
  } else if (whole >= 10) {
    start -= 2;
    std::memcpy(start, detail::digitPairs.text + 2 * whole, 2);
  } else if (whole != 0 || field.integerPositions > (negative ? 1 : 0)) {
    *--start = static_cast<char>('0' + whole);  // a number below 1 gets its "0" where free
  }
  if (negative) *--start = '-';
  return static_cast<std::size_t>(width);
}

namespace {

// The rest of the binary32 numbers: through the decimal form; one that is not finite shows as
// "%" and its word in place of the field ("%INF"). Kept out of line, so that the quick way
// saves no registers for it.
[[gnu::noinline]] std::size_t formatByForm(const MaskField& field, float value, char* out) {
  if (std::isfinite(value)) return formatField(field, decimalOf(value), out);
  const std::string_view word = nonFiniteWord(value);
  out[0] = '%';
  std::memcpy(out + 1, word.data(), word.size());
  return 1 + word.size();
}

}  // namespace

// The quick way for a binary32 covers the numbers that fit their field; "%" and the exponent
// form take the decimal form.
std::size_t formatField(const MaskField& field, float value, char* out) {
  const int decimals = field.point ? field.decimals : 0;
  std::uint64_t scaled = 0;
  if (scaledToPlaces(value, decimals, scaled)) {
    const bool negative = std::signbit(value) && value != 0.0f;
    FixedNumber fixed;
    fixed.whole = quotientByPowerOfTen(scaled, decimals);  // scaled < 10^8
    fixed.fraction = scaled - fixed.whole * PowersOfTen[decimals];
    fixed.integers = fixed.whole == 0 ? 0 : decimalDigitCount(fixed.whole);
    const int excess = excessOf(field, fixed, negative);
    if (excess <= 0) return layoutFixed(field, fixed, negative, excess, out);
  }
  return formatByForm(field, value, out);
}

}  // namespace textio
