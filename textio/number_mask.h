// Number masks: a mask text of literal characters and fields. A field is a run of "#" (its
// integer positions), optionally followed by "." and a further run of "#" (its decimal places);
// a "." that no "#" follows is literal text. Every other character is literal.
#pragma once

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "textio/decimal.h"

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

// Readable bytes behind the start of every literal of a mask, so that short literals can be
// copied in one fixed-size move.
inline constexpr std::size_t LiteralPadding = 32;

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
  // up to a first field that is too long). Literals are views into the mask, with
  // LiteralPadding readable bytes from their start.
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

 private:
  std::string text_;  // the mask and LiteralPadding NUL bytes; empty until a mask is made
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
// The same for a finite binary32, by the quick rounding where it is sure, else by its form.
std::size_t formatField(const MaskField& field, float value, char* out);
// The lean way of a field of four decimals, for lines written in one run: exact for a binary32
// below 2^14 that fits the field, with the length written as formatField gives it, or 0 where
// formatField must decide.
std::size_t formatFourPlaces(const MaskField& field, float value, char* out);

}  // namespace textio
