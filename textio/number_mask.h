// Number masks: a mask text of literal characters and fields. A field is a run of "#" (its
// integer positions), optionally followed by "." and a further run of "#" (its decimal places);
// a "." that no "#" follows is literal text. Every other character is literal.
#pragma once

#include <bit>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <string>
#include <string_view>
#include <vector>

#include "textio/decimal.h"
#include "textio/output_sink.h"

namespace textio {

struct MaskField {
  std::uint16_t begin = 0;  // byte offsets of the field in the mask text
  std::uint16_t end = 0;
  std::uint16_t literalEnd = 0;  // the literal behind the field ends here
  std::uint8_t integerPositions = 0;
  bool point = false;
  std::uint8_t decimals = 0;
};

// Room that formatField may use: the longest result (a binary32 of 39 integer digits behind "%-"
// in a field of one position, which never takes the exponent form) and the scratch of its
// fixed-size copies.
inline constexpr std::size_t MaxFieldText = 96;

// A mask is scanned as its numbers are printed, so a bad mask fails only when the scan meets the
// fault: a mask without any field once its literal text is written, a field of 25 positions or
// more once the literal text in front of it is written. The fields before such a field serve.
class NumberMask {
 public:
  NumberMask() = default;
  explicit NumberMask(std::string_view text);

  std::string_view text() const { return std::string_view(text_.data(), length_); }
  // Whether this mask was made from `text`; compared eight bytes at a time.
  bool isMaskOf(std::string_view text) const;
  // The fields the scan can fill, up to the first field that is too long.
  int fieldCount() const { return static_cast<int>(fields_.size()); }
  const MaskField& field(int index) const { return fields_[static_cast<std::size_t>(index)]; }
  // The literal text in front of the first field (the whole mask when it has no field, the text
  // up to a first field that is too long).
  std::string_view leadingLiteral() const { return std::string_view(text_.data(), leadingEnd_); }
  // The literal text behind field `index`, up to the next field or the end of the mask.
  std::string_view literalAfter(int index) const {
    const MaskField& behind = field(index);
    return std::string_view(text_.data() + behind.end, behind.literalEnd - behind.end);
  }
  // Whether the scan fails right behind the literal after field `index` (error 5): the next
  // field there has 25 positions or more.
  bool failsBehind(int index) const { return tooLongField_ && index + 1 == fieldCount(); }
  // Whether the scan fails somewhere: no field at all, or a field that is too long.
  bool scanFails() const { return tooLongField_ || fields_.empty(); }

  // "Hole (" "  12.3450" " ": the number through field `index` and the literal behind it, with
  // `leading` the leading literal in front. Written to `out`, which has room for renderRoom()
  // bytes (bytes behind the result may be overwritten); returns the length.
  // Number: std::int16_t or float.
  template <typename Number>
  std::size_t render(int index, bool leading, Number value, char* out) const;
  // The same to a sink: one run where the literals are short, else the leading literal, the
  // field and the literal behind it one after the other.
  template <typename Number>
  void render(OutputSink& sink, int index, bool leading, Number value) const;
  // The bytes render() may touch for field `index`.
  std::size_t renderRoom(int index, bool leading) const {
    return (leading ? leadingEnd_ : 0) + literalAfter(index).size() + MaxFieldText + ShortLiteral;
  }
  // The bytes that rendering every field in turn, the first with the leading literal, may
  // touch in one buffer.
  std::size_t lineRoom() const { return length_ + fields_.size() * MaxFieldText + ShortLiteral; }

 private:
  // A literal up to this length is copied in one fixed-size move: the mask keeps as many
  // readable bytes behind its text.
  static constexpr std::size_t ShortLiteral = 32;

  // A literal is a view into text_, which has ShortLiteral readable bytes behind the mask.
  static char* putLiteral(char* out, std::string_view literal) {
    if (literal.size() <= ShortLiteral) {
      std::memcpy(out, literal.data(), ShortLiteral);  // one fixed-size move
    } else {
      std::memcpy(out, literal.data(), literal.size());
    }
    return out + literal.size();
  }

  std::string text_;  // the mask and ShortLiteral NUL bytes; empty until a mask is made
  std::size_t length_ = 0;
  std::uint16_t leadingEnd_ = 0;
  bool tooLongField_ = false;
  std::vector<MaskField> fields_;
};

// Lays the number out in the field and returns the length of the result at `out`, which has
// room for MaxFieldText bytes (bytes behind the result may be overwritten): exactly the field's
// width when it fits, "%" and the whole number when it needs one to four positions more, the
// exponent form from five on.
std::size_t formatField(const MaskField& field, const DecimalForm& value, char* out);
// The same for a binary32, by the quick rounding where it is sure, else by its form; one that is
// not finite shows as "%" and its word ("%INF", "%-INF", "%NAN").
std::size_t formatField(const MaskField& field, float value, char* out);
inline std::size_t formatField(const MaskField& field, std::int16_t value, char* out) {
  return formatField(field, decimalOf(value), out);
}

template <typename Number>
std::size_t NumberMask::render(int index, bool leading, Number value, char* out) const {
  const std::string_view after = literalAfter(index);  // read once, before the field is laid out
  char* end = leading ? putLiteral(out, leadingLiteral()) : out;
  end += formatField(field(index), value, end);
  return static_cast<std::size_t>(putLiteral(end, after) - out);
}

template <typename Number>
void NumberMask::render(OutputSink& sink, int index, bool leading, Number value) const {
  const std::string_view before = leading ? leadingLiteral() : std::string_view();
  const std::string_view after = literalAfter(index);
  if (before.size() <= ShortLiteral && after.size() <= ShortLiteral) {
    char run[3 * ShortLiteral + MaxFieldText];  // renderRoom() for two short literals
    sink.writeBytes(std::string_view(run, render(index, leading, value, run)));
    return;
  }
  char text[MaxFieldText];
  sink.writeBytes(before);
  sink.writeBytes(std::string_view(text, formatField(field(index), value, text)));
  sink.writeBytes(after);
}

// --- the lean four-decimal field of hole lines ------------------------------------------

namespace detail {

// |value| * 10^4 rounded half away from zero, exactly, for |value| below 2^14; false above.
//
// For value = m * 2^-s (m below 2^24) the fraction of X = |value| * 10^4 is a multiple of
// 2^-s, so X lies either exactly on a half or at least X * 2^-24 / 10^4 from it, far more than
// the 16-digit decimal form can move it (X * 0.5e-15). An exact half has few digits and its
// decimal form is exact. Rounding the binary value directly therefore gives what rounding its
// decimal form to four places gives, ties away from zero included.
inline bool scaledToFourPlaces(float value, std::uint64_t& scaled) {
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const int biased = static_cast<int>((bits >> 23) & 0xFF);
  if (biased > 127 + 13) return false;  // 2^14 and above, infinities, not a number
  if (biased < 150 - 39) {
    scaled = 0;  // X below 2^38 * 2^-40: rounds to zero (subnormals and zero included)
    return true;
  }
  const std::uint64_t product = ((bits & 0x7FFFFF) | 0x800000) * std::uint64_t{10000};
  const int shift = 150 - biased;  // 10 to 39
  scaled = (product + (std::uint64_t{1} << (shift - 1))) >> shift;
  return true;
}

// The eight digits of `value` (below 10^8) as characters, the first in the lowest byte: the
// number is split into lanes of four, two and one digits at once.
inline std::uint64_t eightDigitCharacters(std::uint32_t value) {
  const std::uint64_t high = value / 10000;
  const std::uint64_t low = value - high * 10000;
  std::uint64_t lanes = high | (low << 32);
  const std::uint64_t hundreds = ((lanes * 5243) >> 19) & 0x0000007F0000007Fu;  // n / 100
  lanes = ((lanes - hundreds * 100) << 16) | hundreds;
  const std::uint64_t tens = ((lanes * 103) >> 10) & 0x000F000F000F000Fu;  // n / 10
  lanes = ((lanes - tens * 10) << 8) | tens;
  return lanes | 0x3030303030303030u;
}

// The bytes of a field of four integer positions and four decimals but its point: the four in
// front of it and the four behind it, the first in the lowest byte.
struct NineBytes {
  std::uint32_t integers;
  std::uint32_t fraction;

  void store(char* out) const {
    std::memcpy(out, &integers, 4);
    out[4] = '.';
    std::memcpy(out + 5, &fraction, 4);
  }
};

// "  -0.5000", "1234.5678": a field of four integer positions, its nine bytes at once. The
// number fits: `scaled` is below 10^8, or 10^7 when negative.
inline NineBytes nineBytes(std::uint32_t scaled, bool negative) {
  const std::uint64_t digits = eightDigitCharacters(scaled);
  auto integers = static_cast<std::uint32_t>(digits);
  // Leading zeros of the integer digits become blanks, all but the "0" in front of the point.
  const std::uint32_t values = (integers ^ 0x30303030u) | 0x01000000u;
  const int blanks = std::countr_zero(values) / 8;
  if (blanks > 0) {
    const std::uint32_t front = 0xFFFFFFFFu >> (32 - 8 * blanks);  // the first `blanks` bytes
    integers = (integers & ~front) | (0x20202020u & front);
  }
  if (negative) {
    const int sign = 8 * (blanks - 1);  // right in front of the first digit
    integers = (integers & ~(0xFFu << sign)) | (std::uint32_t{'-'} << sign);
  }
  return {integers, static_cast<std::uint32_t>(digits >> 32)};
}

inline void layoutNineBytes(std::uint32_t scaled, bool negative, char* out) {
  nineBytes(scaled, negative).store(out);
}

// Any field of four decimals whose number fits, up to four integer digits.
std::size_t layoutFourPlaces(const MaskField& field, std::uint32_t scaled, bool negative,
                             char* out);

}  // namespace detail

// The lean way of a field of four decimals, for lines written in one run: exact for a binary32
// below 2^14 that fits the field. Writes what formatField gives, exactly the field's width and
// nothing behind it, and returns that width; writes nothing and returns 0 where formatField
// must decide.
inline std::size_t formatFourPlaces(const MaskField& field, float value, char* out) {
  std::uint64_t scaled = 0;
  if (!detail::scaledToFourPlaces(value, scaled)) return 0;
  // A zero of either sign is not negative.
  const std::uint32_t bits = std::bit_cast<std::uint32_t>(value);
  const bool negative = bits > 0x80000000u;
  // The sign takes one of the integer positions; at most four integer digits are laid out.
  const int room = field.integerPositions - (negative ? 1 : 0);
  if (scaled >= PowersOfTen[(room < 4 ? room : 4) + 4]) return 0;
  if constexpr (std::endian::native == std::endian::little) {
    if (field.integerPositions == 4) {
      detail::layoutNineBytes(static_cast<std::uint32_t>(scaled), negative, out);
      return 9;
    }
  }
  return detail::layoutFourPlaces(field, static_cast<std::uint32_t>(scaled), negative, out);
}

}  // namespace textio
