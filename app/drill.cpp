#include "app/drill.h"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string_view>

#include "app/digit_words.h"
#include "app/rack.h"
#include "textio/digit_field.h"
#include "textio/error.h"
#include "textio/field_views.h"
#include "textio/fields.h"
#include "textio/line_editor.h"
#include "textio/number_text.h"
#include "textio/text.h"
#include "textio/trap.h"

namespace app {

using textio::ItemSeparator;
using textio::Text;

namespace {

// How a header line's rest selects the drill format. Excellon coordinates are thousandths of
// an inch and its diameters are converted from millimetres to inches (1/25.4).
struct HeaderKind {
  const char* rest;
  const char* formatName;
  const char* gridLine;
  float coordinateFactor;
  float diameterFactor;
  double coordinateUnit;  // what the factor stands for
};

constexpr HeaderKind headerKinds[] = {
    {"%1000", "SM1000", "Grid mm;", 0.01f, 1.0f, 0.01},
    {"%3000", "SM3000", "Grid mm;", 1.0f, 1.0f, 1.0},
    {"", "EXCELLON", "Grid inch;", 0.001f, 0.03937008f, 0.001},
};

// How often the main loop looks for an interruption from outside.
constexpr std::uint32_t interruptPollLines = 1024;

// The two numbers of a plain coordinate line; on the commonest line also their digits.
struct PlainCoordinates {
  float x;
  float y;
  bool unsignedDigits = false;
  std::uint32_t digits[2] = {0, 0};
  std::uint64_t characters[2] = {0, 0};  // the digits as read, the first in the lowest byte
  int counts[2] = {0, 0};
};

// 1 to 9 digits at `p`, one at a time (near the end of the buffer, or eight digits and more).
DigitWord digitsOneByOne(const char* p, const char* end) {
  std::uint32_t value = 0;
  int count = 0;
  while (p + count < end && count < 10 && static_cast<unsigned char>(p[count] - '0') < 10) {
    value = value * 10 + static_cast<std::uint32_t>(p[count] - '0');
    ++count;
  }
  if (count > 9) return {0, 0};
  return {value, count};
}

// A number read in place: its value and the bytes it took (0: no plain number).
struct PlainNumber {
  float value;
  int length;
};

// An optional sign and 1 to 9 digits at `p`, as leadingNumber reads them and a single stores
// them: exact below 10^9, and -0 is +0.
PlainNumber plainNumber(const char* p, const char* end) {
  const bool hasSign = p < end && (*p == '-' || *p == '+');
  const bool negative = hasSign && *p == '-';
  const char* const digits = p + (hasSign ? 1 : 0);
  DigitWord run{0, 0};
  if constexpr (std::endian::native == std::endian::little) {
    if (end - digits >= 8) run = leadingDigitsOfWord(digits);
  }
  if (run.count == 0) run = digitsOneByOne(digits, end);
  if (run.count == 0) return {0, 0};
  const float value = static_cast<float>(run.value);
  return {negative && run.value != 0 ? -value : value, run.count + (hasSign ? 1 : 0)};
}

// The common line «012345Y023456» CR LF after the "X": two runs of 1 to 7 digits, looked at a
// word at a time, 17 bytes or more waiting. The length it took with its line end, or 0.
std::size_t readUnsignedCoordinates(const char* start, const char* end, PlainCoordinates& numbers) {
  if constexpr (std::endian::native == std::endian::little) {
    if (end - start < 17) return 0;
    const DigitWord x = leadingDigitsOfWord(start);
    if (x.count == 0 || start[x.count] != 'Y') return 0;
    const char* const second = start + x.count + 1;
    const DigitWord y = leadingDigitsOfWord(second);
    if (y.count == 0 || second[y.count] != '\r' || second[y.count + 1] != '\n') return 0;
    std::uint64_t xCharacters;
    std::uint64_t yCharacters;
    std::memcpy(&xCharacters, start, sizeof xCharacters);
    std::memcpy(&yCharacters, second, sizeof yCharacters);
    numbers = {static_cast<float>(x.value), static_cast<float>(y.value), true,
               {x.value, y.value},          {xCharacters, yCharacters},  {x.count, y.count}};
    return static_cast<std::size_t>(second + y.count + 2 - start);
  }
  return 0;
}

// The rest of an "X" line read in place when it is plain: a number, "Y", a number and CR LF,
// all waiting in the source's buffer. Then the line is consumed and its numbers are what the
// text field and leadingNumber would give. Anything else (a "T", a point, a blank, a line
// that runs past the buffer) consumes nothing and returns false.
bool readPlainCoordinates(textio::InputSource& drill, PlainCoordinates& numbers) {
  const std::string_view waiting = drill.buffered();
  const char* const start = waiting.data();
  const char* const end = start + waiting.size();
  if (const std::size_t length = readUnsignedCoordinates(start, end, numbers); length != 0) {
    drill.skipBuffered(length);
    return true;
  }
  const PlainNumber x = plainNumber(start, end);
  const char* at = start + x.length;
  if (x.length == 0 || at == end || *at++ != 'Y') return false;
  const PlainNumber y = plainNumber(at, end);
  at += y.length;
  if (y.length == 0 || end - at < 2 || at[0] != '\r' || at[1] != '\n') return false;
  drill.skipBuffered(static_cast<std::size_t>(at + 2 - start));
  numbers = {x.value, y.value};
  return true;
}

class DrillTranslator {
 public:
  DrillTranslator(textio::InputSource& drill, ScriptWriter& script, const ReadingContext& context,
                  const ToolTable& toolTable)
      : drill_(drill),
        script_(script),
        context_(context),
        trace_(context.trace),
        toolTable_(toolTable),
        leanPaths_(script.leanHoles()) {}

  // The translation; then the first line that asks for more than it honours, if any.
  std::optional<UnhonouredLine> run();
  // That line among those read so far.
  std::optional<UnhonouredLine> unhonoured() const;

 private:
  void passByteOrderMark();
  bool generalRead(std::uint8_t first, std::uint32_t read);
  void noteLine(std::uint8_t first, std::uint32_t lineNumber);
  void toolSelection();
  bool leanCoordinateLine();
  void coordinateLine();
  void headerLine();
  void echoLine();
  float scaledDiameter(std::int16_t n) const;
  void consoleLine(const Text& text) { context_.consoleLine(text); }
  void holeLine(float x, float y);

  textio::InputSource& drill_;
  ScriptWriter& script_;
  const ReadingContext& context_;
  const bool trace_;
  const ToolTable& toolTable_;

  // Both factors start at 0: whatever comes before the first header line is written as 0.
  float coordinateFactor_ = 0;
  DigitLimit digitLimit_;  // none before the first header
  float diameterFactor_ = 0;
  Text formatName_;

  // The first line that asks for more than the translation honours. Lines are counted only for
  // it, and only off the lean path, which always takes a whole line: reads are numbered from 1,
  // and a read that did not end at a line end leaves the next one in the same line.
  std::optional<UnhonouredLine> unhonoured_;
  std::uint32_t readsWithinLines_ = 0;
  std::uint32_t readInLine_ = 0;  // the number of a read that continues a line
  // The last header named SM1000 or SM3000, whose millimetres and points are read as meant.
  bool stationFormat_ = false;

  // Plain coordinate lines are read in place and hole lines written in one run; the general
  // path (field reads, print statements) takes everything else and gives the same bytes.
  const bool leanPaths_;
};

std::optional<UnhonouredLine> DrillTranslator::run() {
  passByteOrderMark();
  std::uint32_t reads = 0;
  while (!textio::atEnd(drill_)) {
    if (++reads % interruptPollLines == 0 && context_.keys.interruptPending()) {
      textio::interruptProgram();
    }
    // The first character of a line decides; letters are compared exactly (case-sensitive).
    const std::uint8_t first = textio::readByte(drill_);
    if (first == 'X' && leanCoordinateLine()) continue;
    if (!generalRead(first, reads)) break;
  }
  return unhonoured();
}

// Some writers put the UTF-8 byte order mark in front of the first line: it is passed over, so
// that the header test sees the line («%%1000» behind it would otherwise be echoed, and every
// hole written at 0,0). No station file carries one. The end test is the loop's first.
void DrillTranslator::passByteOrderMark() {
  if (!textio::atEnd(drill_) && drill_.buffered().starts_with("\xEF\xBB\xBF")) {
    drill_.skipBuffered(3);
  }
}

// One read off the lean path; false at the end code, after which nothing is read. Kept out of
// the loop, so that the lean path keeps its registers.
[[gnu::noinline]] bool DrillTranslator::generalRead(std::uint8_t first, std::uint32_t read) {
  if (read != readInLine_ && !unhonoured_) noteLine(first, read - readsWithinLines_);
  switch (first) {
    case 'T':
      toolSelection();
      break;
    case 'X':
      coordinateLine();
      break;
    case 'Y':
      break;  // only the "Y" is dropped; the rest of its line is taken character by character
    case '%':
      headerLine();
      break;
    case 'M': {
      const std::int16_t code = textio::readInt16Field(drill_);
      if (code == 30 || code == 50) return false;
      break;
    }
    default:
      echoLine();
      break;
  }
  if (const int last = drill_.lastByte(); last != '\n' && last != '\r') {
    ++readsWithinLines_;
    readInLine_ = read + 1;
  }
  return true;
}

// An SM1000 or SM3000 file is read as meant, whatever its lines look like.
std::optional<UnhonouredLine> DrillTranslator::unhonoured() const {
  return stationFormat_ ? std::nullopt : unhonoured_;
}

// At the first read of a line, the whole line as it waits in the buffer (a line that runs past
// the buffer is looked at as far as it goes); the first that the translation cannot honour is
// kept for the hint.
[[gnu::cold]] void DrillTranslator::noteLine(std::uint8_t first, std::uint32_t lineNumber) {
  if (unhonoured_) return;
  const std::string_view waiting = drill_.buffered();
  const std::string_view rest = waiting.substr(0, waiting.find_first_of("\r\n"));
  std::string line(1, static_cast<char>(first));
  line += rest;
  if (declaresUnhonoured(line)) unhonoured_ = UnhonouredLine{lineNumber, std::move(line)};
}

// The tool's diameter from the rack, scaled by the format's diameter factor.
float DrillTranslator::scaledDiameter(std::int16_t n) const {
  return toolTable_[toolIndex(n)] * diameterFactor_;
}

// «T01» -> «Change Dril  0.0315;»; in trace mode «Drill T 1= 0.0315» on the console.
void DrillTranslator::toolSelection() {
  const std::int16_t n = textio::readInt16Field(drill_);
  script_.toolChange(n, scaledDiameter(n), trace_);
}

// «X012345Y023456» -> «Hole (  12.3450   23.4560);», a "T" on the line changes the tool first.
// The line is taken apart as a view into the field buffer: nothing reads from `drill_` before
// its numbers are converted. The lean path reads a plain line in place, with its end, and tells
// whether it did.
bool DrillTranslator::leanCoordinateLine() {
  PlainCoordinates plain;
  if (!leanPaths_ || !readPlainCoordinates(drill_, plain)) return false;
  if (plain.unsignedDigits && plain.digits[0] < digitLimit_.limit &&
      plain.digits[1] < digitLimit_.limit) {
    const float scaled[] = {plain.x * coordinateFactor_, plain.y * coordinateFactor_};
    textio::detail::NineBytes fields[2];
    for (int axis = 0; axis < 2; ++axis) {
      // Thousandths of an inch from their characters; other units from the digits' value.
      fields[axis] =
          digitLimit_.scale == 10
              ? textio::nineBytesOfThousandths(plain.characters[axis], plain.counts[axis])
              : textio::detail::nineBytes(plain.digits[axis] * digitLimit_.scale, false);
    }
    script_.holeOfFields(scaled, fields);
  } else {
    holeLine(plain.x, plain.y);
  }
  context_.traceWait();
  return true;
}

// The same line when it is not plain, through the field reads.
void DrillTranslator::coordinateLine() {
  const std::string_view r = textio::readTextFieldView(drill_);
  const std::size_t y = r.find('Y');
  const std::size_t t = r.find('T');
  // The part before the "Y" has the length -1 when there is none: an invalid argument.
  if (y == std::string_view::npos) textio::raiseError(textio::errors::IllegalFunctionCall);
  const float x = textio::nearestBinary32(textio::leadingNumberOf(r.substr(0, y)));
  if (t != std::string_view::npos) {
    const std::int16_t n = textio::roundToInt16(textio::leadingNumberOf(r.substr(t + 1)));
    script_.holeToolChange(n, scaledDiameter(n), trace_);
  }
  // The number ends at the first character that cannot continue it, so a "T" after it is
  // no part of it.
  const float yValue = textio::nearestBinary32(textio::leadingNumberOf(r.substr(y + 1)));
  holeLine(x, yValue);
  context_.traceWait();
}

// «%» selects Excellon, «%%1000» SM1000, «%%3000» SM3000; anything else changes nothing.
void DrillTranslator::headerLine() {
  const Text r = textio::readTextField(drill_);
  if (trace_) consoleLine(textio::concat(textio::concat(">", r), "<rest"));
  for (const HeaderKind& kind : headerKinds) {
    if (r != Text(kind.rest)) continue;
    formatName_ = Text(kind.formatName);
    stationFormat_ = std::string_view(kind.formatName) != "EXCELLON";
    consoleLine(textio::concat(formatName_, " Format"));
    script_.formatLines(formatName_, kind.gridLine);
    coordinateFactor_ = kind.coordinateFactor;
    digitLimit_ = digitLimitOf(kind.coordinateFactor, kind.coordinateUnit);
    diameterFactor_ = kind.diameterFactor;
  }
  if (trace_) consoleLine(formatName_);
}

// A line not understood is shown without its first character: «>NCH<?».
void DrillTranslator::echoLine() {
  const Text r = textio::readTextField(drill_);
  consoleLine(textio::concat(textio::concat(">", r), "<?"));
}

// «Hole (  12.3450   23.4560);» with the coordinates scaled.
void DrillTranslator::holeLine(float x, float y) {
  const float scaled[] = {x * coordinateFactor_, y * coordinateFactor_};
  script_.hole(scaled);
}

}  // namespace

DigitLimit digitLimitOf(float factor, double unit) {
  if (!(factor > 0)) return {};
  const double d = std::fabs(static_cast<double>(factor) - unit) / unit;
  const double maxScaled = 0.9 * 0.5 / (d + std::ldexp(1.0, -24) * (1 + d));
  const auto scale = static_cast<std::uint32_t>(unit * 1e4 + 0.5);
  double limit = std::min(maxScaled, 1e8) / scale;  // the field holds fewer than 10^8
  limit = std::min(limit, static_cast<double>(1u << 24));
  return {scale, static_cast<std::uint32_t>(limit)};
}

std::optional<UnhonouredLine> translateDrill(textio::InputSource& drill, ScriptWriter& script,
                                             const ReadingContext& context, const ToolTable& rack,
                                             std::optional<UnhonouredLine>* failedAfter) {
  DrillTranslator translator(drill, script, context, rack);
  try {
    return translator.run();
  } catch (...) {
    if (failedAfter) *failedAfter = translator.unhonoured();
    throw;
  }
}

}  // namespace app
