#include "textio/print.h"

#include <bit>

#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "textio/console.h"
#include "textio/error.h"

namespace textio {

namespace {

constexpr int ZoneWidth = 14;
constexpr int FixedDigits = 7;  // free format shows 7 significant digits

char* putExponent(char* out, int power) {
  *out++ = power < 0 ? '-' : '+';
  const int magnitude = power < 0 ? -power : power;
  if (magnitude >= 100) *out++ = static_cast<char>('0' + magnitude / 100);
  *out++ = static_cast<char>('0' + magnitude / 10 % 10);
  *out++ = static_cast<char>('0' + magnitude % 10);
  return out;
}

// The free-format number between its sign position and its trailing blank.
char* putFreeForm(char* out, const DecimalForm& form) {
  const DigitString digits(form);
  const int n = form.count;
  const int e = form.exponent;
  const int integers = n + e;
  if (e >= -FixedDigits && e <= FixedDigits && integers <= FixedDigits) {
    if (e >= 0) {
      // 1e5 -> 100000
      for (int i = 0; i < n; ++i) *out++ = digits[i];
      for (int i = 0; i < e; ++i) *out++ = '0';
    } else if (integers > 0) {
      // 254e-1 -> 25.4
      for (int i = 0; i < n; ++i) {
        if (i == integers) *out++ = '.';
        *out++ = digits[i];
      }
    } else {
      // 15e-6 -> .000015, no zero before the point
      *out++ = '.';
      for (int i = 0; i < -integers; ++i) *out++ = '0';
      for (int i = 0; i < n; ++i) *out++ = digits[i];
    }
    return out;
  }
  // 1234568e1 -> 1.234568E+07
  *out++ = digits[0];
  if (n > 1) {
    *out++ = '.';
    for (int i = 1; i < n; ++i) *out++ = digits[i];
  }
  *out++ = 'E';
  return putExponent(out, e + n - 1);
}

}  // namespace

std::size_t freeFormatInteger(std::int16_t value, char* out) {
  char* const start = out;
  const DecimalForm form = decimalOf(value);
  *out++ = form.negative ? '-' : ' ';
  out = putFreeForm(out, form);
  *out++ = ' ';
  return static_cast<std::size_t>(out - start);
}

std::size_t freeFormatSingle(float value, char* out) {
  char* const start = out;
  if (!std::isfinite(value)) {
    const std::string_view word = nonFiniteWord(value);
    if (word.front() != '-') *out++ = ' ';
    std::memcpy(out, word.data(), word.size());
    out += word.size();
  } else {
    const DecimalForm form = roundedTo(decimalOf(value), FixedDigits);
    *out++ = form.negative ? '-' : ' ';
    out = putFreeForm(out, form);
  }
  *out++ = ' ';
  return static_cast<std::size_t>(out - start);
}

Printer::Printer(Console& console) : console_(console), sink_(&console) {}

void Printer::select(OutputSink& sink) {
  sink_ = &sink;
}

void Printer::setNumberMask(const Text& mask) {
  if (!mask_.isMaskOf(mask.bytes())) mask_ = NumberMask(mask.bytes());
  maskSet_ = true;
  maskFaulty_ = mask_.scanFails();
  pendingField_ = -1;
}

void Printer::printInteger(std::int16_t value, ItemSeparator separator) {
  printNumber(value, separator);
}

void Printer::printSingle(float value, ItemSeparator separator) {
  printNumber(value, separator);
}

void Printer::printText(const Text& text, ItemSeparator separator) {
  if (maskSet_) {
    endStatement();
    raiseError(errors::TypeMismatch);
  }
  writeFree(text.bytes(), separator);
}

void Printer::endStatement() {
  sink_ = &console_;
  maskSet_ = false;
  pendingField_ = -1;
}

// An item that does not fit the rest of a limited line starts on a new one; an empty text, or
// any item at the start of a line, is written where it is.
void Printer::writeFree(std::string_view text, ItemSeparator separator) {
  try {
    const int width = sink_->width();
    const int column = sink_->column();
    if (width > 0 && !text.empty() && column != 0 &&
        static_cast<int>(text.size()) > width - column) {
      sink_->lineEnd();
    }
    sink_->writeBytes(text);
    applySeparator(separator);
  } catch (...) {
    endStatement();
    throw;
  }
}

// A number goes through the statement's mask when one is set, else in free format.
template <typename Number>
void Printer::printNumber(Number value, ItemSeparator separator) {
  if (maskSet_) {
    if (maskFaulty_) [[unlikely]] {
      printThroughBadMask(value, separator);
    } else {
      printMasked(value, separator);
    }
    return;
  }
  char text[32];
  std::size_t length;
  if constexpr (std::is_same_v<Number, float>) {
    length = freeFormatSingle(value, text);
  } else {
    length = freeFormatInteger(value, text);
  }
  writeFree(std::string_view(text, length), separator);
}

// Literal text up to the pending field, the number through the field, the literal text behind
// it: the mask renders them.
template <typename Number>
void Printer::printMasked(Number value, ItemSeparator separator) {
  try {
    const bool first = pendingField_ < 0;
    const int index = first ? 0 : pendingField_;
    mask_.render(*sink_, index, first, value);
    pendingField_ = index + 1 < mask_.fieldCount() ? index + 1 : -1;
    applySeparator(separator);
  } catch (...) {
    endStatement();
    throw;
  }
}

// A mask whose scan fails: its fields serve as usual until the scan meets the fault; then the
// literal text in front of the fault is written and 5 raised, without the separator.
template <typename Number>
void Printer::printThroughBadMask(Number value, ItemSeparator separator) {
  const bool first = pendingField_ < 0;
  const int index = first ? 0 : pendingField_;
  if (mask_.fieldCount() > 0 && !mask_.failsBehind(index)) {
    printMasked(value, separator);
    return;
  }
  try {
    if (mask_.fieldCount() > 0) {
      mask_.render(*sink_, index, first, value);
    } else {
      sink_->writeBytes(mask_.leadingLiteral());
    }
    raiseError(errors::IllegalFunctionCall);
  } catch (...) {
    endStatement();
    throw;
  }
}

MaskedLine::MaskedLine(const Text& mask) : mask_(mask.bytes()), fields_(mask_.fieldCount()) {
  const int fields = fields_;
  usable_ = !mask_.scanFails() && fields <= MaxFields && mask_.lineRoom() <= MaxLine;
  if (!usable_) return;
  bool fixed = true;
  std::string layout(mask_.leadingLiteral());
  for (int index = 0; index < fields; ++index) {
    const MaskField& field = mask_.field(index);
    fixed = fixed && field.point && field.decimals == 4;
    fieldOf_[index] = field;
    fieldAt_[index] = static_cast<std::uint8_t>(layout.size());
    layout.append(static_cast<std::size_t>(field.end - field.begin), ' ');
    layout.append(mask_.literalAfter(index));
  }
  if (fixed && layout.size() <= LayoutRoom) {
    layout.copy(layout_, layout.size());
    layoutLength_ = layout.size();
  }
}

std::size_t MaskedLine::place(char* out, const float* values) const {
  if (layoutLength_ == 0 || layoutLength_ + 2 > LayoutRoom) return 0;
  std::memcpy(out, layout_, LayoutRoom);
  for (int index = 0; index < fields_; ++index) {
    if (formatFourPlaces(fieldOf_[index], values[index], out + fieldAt_[index]) == 0) return 0;
  }
  out[layoutLength_] = '\r';
  out[layoutLength_ + 1] = '\n';
  return layoutLength_ + 2;
}

std::size_t MaskedLine::placeFields(char* out, const detail::NineBytes* fields) const {
  if (layoutLength_ == 0 || layoutLength_ + 2 > LayoutRoom) return 0;
  for (int index = 0; index < fields_; ++index) {
    if (fieldOf_[index].integerPositions != 4) return 0;
  }
  std::memcpy(out, layout_, LayoutRoom);
  for (int index = 0; index < fields_; ++index) fields[index].store(out + fieldAt_[index]);
  out[layoutLength_] = '\r';
  out[layoutLength_ + 1] = '\n';
  return layoutLength_ + 2;
}

// "Hole (" + "  12.3450" + " " + "  23.4560" + ");"
void MaskedLine::write(OutputSink& sink, const float* values) const {
  const int fields = fields_;
  if (layoutLength_ != 0) {
    // The literals in their places already; the numbers go into theirs while they fit.
    char line[LayoutRoom];
    std::memcpy(line, layout_, LayoutRoom);
    int index = 0;
    while (index < fields &&
           formatFourPlaces(fieldOf_[index], values[index], line + fieldAt_[index]) != 0) {
      ++index;
    }
    if (index == fields) {
      sink.writeLine(std::string_view(line, layoutLength_));
      return;
    }
    // A number that needs more than its field: the mask renders the line field by field.
  }
  char line[MaxLine];  // room for the mask's lineRoom()
  std::size_t length = 0;
  for (int index = 0; index < fields; ++index) {
    length += mask_.render(index, index == 0, values[index], line + length);
  }
  sink.writeLine(std::string_view(line, length));
}

void Printer::applySeparator(ItemSeparator separator) {
  switch (separator) {
    case ItemSeparator::Adjacent:
      return;
    case ItemSeparator::LineEnd:
      sink_->lineEnd();
      endStatement();
      return;
    case ItemSeparator::NextZone: {
      // At a zone start the next item moves a whole zone on; too near the end, the line ends.
      const int column = sink_->column();
      const int blanks = ZoneWidth - column % ZoneWidth;
      const int width = sink_->width();
      if (width > 0 && width - column < blanks + ZoneWidth) {
        if (column != 0) sink_->lineEnd();
        return;
      }
      static constexpr char Blanks[ZoneWidth + 1] = "              ";
      sink_->writeBytes(std::string_view(Blanks, static_cast<std::size_t>(blanks)));
      return;
    }
  }
}

}  // namespace textio
