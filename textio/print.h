// Print statements: items (16-bit integers, binary32 numbers, texts), each followed by a
// separator, written to one sink in free format or through a number mask.
#pragma once

#include <cstdint>

#include <string_view>

#include "textio/decimal.h"
#include "textio/number_mask.h"
#include "textio/output_sink.h"
#include "textio/text.h"

namespace textio {

class Console;

enum class ItemSeparator { NextZone, Adjacent, LineEnd };

// One print statement at a time. The statement writes to the console unless select() chose
// another sink; a LineEnd separator or endStatement() ends it, after which the console is the
// sink again and no mask is set. A failure raised inside a print operation (a bad mask, a text
// under a mask, a sink that refuses a write) ends the statement in the same way before it
// leaves, so that the next statement starts afresh.
class Printer {
 public:
  explicit Printer(Console& console);

  // The sink of the current statement (a channel's sink, or any OutputSink handed over).
  void select(OutputSink& sink);
  void setNumberMask(const Text& mask);
  // Under a mask, raise 5 where the scan of the mask fails: after its literal text for a mask
  // without a field, after the literal text in front of a field of 25 positions or more.
  void printInteger(std::int16_t value, ItemSeparator separator);
  void printSingle(float value, ItemSeparator separator);
  // Raises 13 while a mask is set.
  void printText(const Text& text, ItemSeparator separator);
  void endStatement();

 private:
  Console& console_;
  OutputSink* sink_;
  NumberMask mask_;  // kept after the statement, so that setting the same mask again is free
  bool maskSet_ = false;
  bool maskFaulty_ = false;  // the mask's scan fails somewhere (see NumberMask)
  int pendingField_ = -1;    // the field the next number fills, -1 for none
  // Number: std::int16_t or float.
  template <typename Number>
  void printNumber(Number value, ItemSeparator separator);
  template <typename Number>
  void printMasked(Number value, ItemSeparator separator);
  template <typename Number>
  void printThroughBadMask(Number value, ItemSeparator separator);

  void writeFree(std::string_view text, ItemSeparator separator);
  void applySeparator(ItemSeparator separator);
};

// A number mask split into its literals and fields once, for lines that fill every field of
// it: the literal text, each number through its field and the literal behind it, then a line
// end, as one print statement of the mask with `Adjacent` items and a closing `LineEnd` writes
// them. The line goes to the sink as one run and its line end.
class MaskedLine {
 public:
  explicit MaskedLine(const Text& mask);

  // Whether write() serves this mask: it has fields, its scan never fails and it is short
  // enough for one run. A print statement is the way for any other mask.
  bool usable() const { return usable_; }
  int fieldCount() const { return fields_; }
  // `values` holds fieldCount() numbers; only for a usable mask.
  void write(OutputSink& sink, const float* values) const;
  // The fixed layout of a line whose fields all take four decimals: the literals in their
  // places, blanks where the numbers go; empty for any other mask. Lines laid out in place
  // start from it and put field `index` at fieldOffset(index).
  std::string_view layout() const { return std::string_view(layout_, layoutLength_); }
  const MaskField& field(int index) const { return fieldOf_[index]; }
  // The line and its CR LF laid out at `out` (LayoutRoom bytes of room) where the mask has a
  // fixed layout and every number fits its field: the bytes write() sends. Returns their count,
  // 0 where write() must serve.
  std::size_t place(char* out, const float* values) const;
  // The same from the fields laid out already, where every field has four integer positions and
  // four decimals: their bytes but the point. 0 where write() must serve.
  std::size_t placeFields(char* out, const detail::NineBytes* fields) const;
  static constexpr std::size_t PlaceRoom = 64;
  std::size_t fieldOffset(int index) const { return fieldAt_[index]; }

 private:
  static constexpr std::size_t MaxLine = 512;
  static constexpr int MaxFields = 8;

  // A line whose fields all take four decimals has a fixed layout while every number fits
  // its field: the literals stand in `layout_`, and the numbers are written into their places.
  static constexpr std::size_t LayoutRoom = 64;

  NumberMask mask_;
  int fields_ = 0;
  bool usable_ = false;
  std::size_t layoutLength_ = 0;  // 0: no fixed layout
  MaskField fieldOf_[MaxFields] = {};
  std::uint8_t fieldAt_[MaxFields] = {};
  char layout_[LayoutRoom] = {};
};

// Free-format texts, with their leading sign position and trailing blank: 53 -> " 53 ",
// -7 -> "-7 ", 0.8 -> " .8 ", 12345678 -> " 1.234568E+07 ". Return the bytes written to
// `out`, which has room for 32.
std::size_t freeFormatInteger(std::int16_t value, char* out);
std::size_t freeFormatSingle(float value, char* out);

}  // namespace textio
