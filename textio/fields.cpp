#include "textio/fields.h"

#include <array>
#include <cmath>
#include <string>
#include <string_view>

#include "textio/control_bytes.h"
#include "textio/error.h"
#include "textio/field_views.h"
#include "textio/number_text.h"

namespace textio {

namespace {

using control::Blank;
using control::CarriageReturn;
using control::EndOfText;
using control::LineFeed;
using control::Nul;

constexpr int End = InputSource::End;
// The delimiters of the field syntax.
constexpr int Quote = '"';
constexpr int Comma = ',';

// The longest field text a read accepts.
constexpr std::size_t MaxFieldLength = 32766;

enum class FieldKind { Text, Number };

void appendToField(std::string& field, int byte) {
  if (field.size() >= MaxFieldLength) raiseError(errors::IllegalFunctionCall);
  field.push_back(static_cast<char>(byte));
}

// After a CR: an LF that follows belongs to the line end; any other byte starts the next read.
void finishLine(InputSource& source) {
  const int byte = source.nextByte();
  if (byte != LineFeed && byte != End) source.pushBack();
}

// After a blank or a closing quote ended the field: blanks up to a comma or a CR still belong
// to it, anything else is left for the next read. A comma ends the field by itself.
void finishAfterDelimiter(InputSource& source, int delimiter) {
  if (delimiter == Comma) return;
  int byte = source.nextByte();
  while (byte == Blank) byte = source.nextByte();
  if (byte == Comma || byte == End) return;
  if (byte == CarriageReturn) {
    finishLine(source);
    return;
  }
  source.pushBack();
}

// An LF outside quotes joins the next line to the field: it is kept in a number field, dropped
// in a text field, and a CR right after it is dropped too. Returns the byte now in hand.
int joinLines(InputSource& source, FieldKind kind, std::string& field) {
  int byte = LineFeed;
  while (byte == LineFeed) {
    if (kind == FieldKind::Number) appendToField(field, byte);
    byte = source.nextByte();
    if (byte == End) return End;
  }
  if (byte == CarriageReturn) byte = source.nextByte();
  return byte;
}

bool endsField(int byte, FieldKind kind, bool quoted) {
  if (quoted) return byte == Quote;
  return byte == Comma || (kind == FieldKind::Number && byte == Blank);
}

// Which bytes a field simply appends, for each way of collecting: everything but NUL, byte 26,
// the delimiters and (outside quotes) CR and LF.
enum CollectMode { PlainTextMode, NumberMode, QuotedMode, ModeCount };

constexpr std::array<std::array<bool, 256>, ModeCount> OrdinaryBytes = [] {
  std::array<std::array<bool, 256>, ModeCount> table{};
  for (auto& mode : table) mode.fill(true);
  for (auto& mode : table) mode[Nul] = mode[EndOfText] = false;
  for (int mode : {PlainTextMode, NumberMode}) {
    table[mode][CarriageReturn] = table[mode][LineFeed] = table[mode][Comma] = false;
  }
  table[NumberMode][Blank] = false;
  table[QuotedMode][Quote] = false;
  return table;
}();

// Appends the ordinary bytes waiting in the source's buffer in one go; the byte after them is
// left for the byte-by-byte rules.
void appendRun(InputSource& source, std::string& field, const std::array<bool, 256>& ordinary) {
  const std::string_view waiting = source.buffered();
  std::size_t run = 0;
  while (run < waiting.size() && ordinary[static_cast<unsigned char>(waiting[run])]) ++run;
  if (run == 0) return;
  const std::size_t room = MaxFieldLength - field.size();
  if (run > room) {
    source.skipBuffered(room + 1);  // as far as a byte-by-byte read would have come
    raiseError(errors::IllegalFunctionCall);
  }
  field.append(waiting.substr(0, run));
  source.skipBuffered(run);
}

// Gathers one field's text and consumes its delimiter and line end. The text lives in the
// source's field buffer until the next field read. A quoted text field keeps its opening quote.
std::string_view collectField(InputSource& source, FieldKind kind) {
  std::string& field = source.fieldBuffer();
  field.clear();
  int byte = source.nextByte();
  while (byte == Blank) byte = source.nextByte();
  if (byte == End) raiseError(errors::InputPastEnd);
  bool quoted = false;
  if (kind == FieldKind::Text && byte == Quote) {
    appendToField(field, byte);
    quoted = true;
    byte = source.nextByte();
  }
  const auto& ordinary =
      OrdinaryBytes[quoted ? QuotedMode : (kind == FieldKind::Number ? NumberMode : PlainTextMode)];
  while (byte != End) {
    if (!quoted && byte == CarriageReturn) {
      finishLine(source);
      break;
    }
    if (!quoted && byte == LineFeed) {
      byte = joinLines(source, kind, field);
      continue;
    }
    if (endsField(byte, kind, quoted)) {
      finishAfterDelimiter(source, byte);
      break;
    }
    if (byte != Nul) appendToField(field, byte);
    appendRun(source, field, ordinary);
    byte = source.nextByte();
  }
  return field;
}

bool isItemSpace(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}

struct ItemSpan {
  std::string_view item;
  int following = End;  // the character after the item, End for the end of the text
};

// `"a, b" x` -> item «a, b», followed by «x»; `abc  ,d` -> item «abc», followed by «,».
// `mayHoldComma` is false for a text known to hold no comma outside quotes, which spares the
// search for it.
ItemSpan textItemOf(std::string_view text, bool mayHoldComma = true) {
  std::size_t start = 0;
  while (start < text.size() && isItemSpace(text[start])) ++start;
  text.remove_prefix(start);
  if (!text.empty() && text.front() == '"') {
    text.remove_prefix(1);
    const std::size_t close = text.find('"');
    if (close == std::string_view::npos) return {text, End};
    std::size_t next = close + 1;
    while (next < text.size() && isItemSpace(text[next])) ++next;
    const int following = next < text.size() ? static_cast<unsigned char>(text[next]) : End;
    return {text.substr(0, close), following};
  }
  const std::size_t comma = mayHoldComma ? text.find(',') : std::string_view::npos;
  std::string_view item = text.substr(0, comma);
  while (!item.empty() && item.back() == ' ') item.remove_suffix(1);
  return {item, comma == std::string_view::npos ? End : Comma};
}

double numberField(InputSource& source) {
  return leadingNumberOf(collectField(source, FieldKind::Number));
}

}  // namespace

std::uint8_t readByte(InputSource& source) {
  const int byte = source.nextByte();
  if (byte == End) raiseError(errors::InputPastEnd);
  return static_cast<std::uint8_t>(byte);
}

Text readChar(InputSource& source) {
  return Text::ofChar(readByte(source));
}

void refuseEndTest() {
  raiseError(errors::IllegalFunctionCall);
}

std::string_view readTextFieldView(InputSource& source) {
  // A comma outside quotes ends the field, so none is left inside it.
  return textItemOf(collectField(source, FieldKind::Text), false).item;
}

Text readTextField(InputSource& source) {
  return Text(readTextFieldView(source));
}

std::int16_t readInt16Field(InputSource& source) {
  return roundToInt16(numberField(source));
}

float readSingleField(InputSource& source) {
  return nearestBinary32(numberField(source));
}

double leadingNumber(const Text& text) {
  return leadingNumberOf(text.bytes());
}

std::int16_t roundToInt16(double value) {
  // Checked before rounding, so that neither NaN nor a huge value reaches the conversion.
  if (!(value >= -32768.5 && value <= 32767.5)) raiseError(errors::Overflow);
  double whole = std::floor(value);
  const double fraction = value - whole;  // exact for magnitudes this small
  if (fraction > 0.5 || (fraction == 0.5 && std::fmod(whole, 2.0) != 0.0)) whole += 1.0;
  if (whole > 32767.0) raiseError(errors::Overflow);
  return static_cast<std::int16_t>(whole);
}

TextItem parseTextItem(const Text& text) {
  const ItemSpan span = textItemOf(text.bytes());
  TextItem result;
  result.item = Text(span.item);
  result.atEnd = span.following == End;
  result.following = result.atEnd ? 0 : static_cast<std::uint8_t>(span.following);
  return result;
}

}  // namespace textio
