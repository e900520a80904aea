/*
 * Reads a drill format from option text, unit lines and comments into an ExcellonFormat whose
 * parts may be absent, then settles these into a complete SettledFormat and prints it. The readers
 * share small word and digit parsers, and unitLine tries the strict option grammar before its own
 * looser one. No state is kept between calls, so the order of precedence lies wholly in which
 * argument of settle a reading is passed as.
 */
#include "app/excellon/format.h"

#include <vector>

#include "app/excellon/lines.h"
#include "textio/command_tail.h"
#include "textio/text.h"

namespace app {

namespace {

constexpr int MaxDigitsPerSide = 9;

// The parts are views into `text` and live no longer than its characters. There is at least one
// part, even for empty text, which is why parseFormatOption may read parts[0] unchecked; a comma
// at the end adds an empty part.
std::vector<std::string_view> commaParts(std::string_view text) {
  std::vector<std::string_view> parts;
  for (;;) {
    const std::size_t comma = text.find(',');
    parts.push_back(text.substr(0, comma));
    if (comma == std::string_view::npos) return parts;
    text.remove_prefix(comma + 1);
  }
}

std::optional<Units> unitsWord(std::string_view word) {
  if (word == "INCH") return Units::Inch;
  if (word == "METRIC") return Units::Metric;
  return std::nullopt;
}

std::optional<Zeros> zerosWord(std::string_view word) {
  if (word == "LZ") return Zeros::Leading;
  if (word == "TZ") return Zeros::Trailing;
  return std::nullopt;
}

}  // namespace

SettledFormat settle(const ExcellonFormat& option, const ExcellonFormat& file) {
  SettledFormat settled;
  settled.units = option.units.value_or(file.units.value_or(Units::Inch));
  settled.zeros = option.zeros.value_or(file.zeros.value_or(Zeros::Trailing));
  // The default digits follow the settled units, not the file's: a METRIC option over an INCH file
  // without digits gives 3.3.
  const DigitCounts fallback = settled.units == Units::Inch ? DigitCounts{2, 4} : DigitCounts{3, 3};
  settled.digits = option.digits.value_or(file.digits.value_or(fallback));
  return settled;
}

SettledFormat settle(const ExcellonFormat& option, const ExcellonFormat& file,
                     const ExcellonFormat& evidence) {
  // Evidence only fills the gaps the file leaves: each part the file states overwrites it before
  // the option is laid over both.
  ExcellonFormat known = evidence;
  if (file.units) known.units = file.units;
  if (file.zeros) known.zeros = file.zeros;
  if (file.digits) known.digits = file.digits;
  return settle(option, known);
}

std::string optionValue(const SettledFormat& format) {
  // With counts of 1 to 9 this text reads back through parseFormatOption to the same format, so it
  // must keep its commas and order.
  return std::string(format.units == Units::Inch ? "INCH," : "METRIC,") +
         (format.zeros == Zeros::Leading ? "LZ," : "TZ,") + std::to_string(format.digits.integer) +
         "." + std::to_string(format.digits.decimal);
}

std::string formatLine(const SettledFormat& format) {
  std::string line = "EXCELLON ";
  line += format.units == Units::Inch ? "INCH " : "METRIC ";
  line += format.zeros == Zeros::Leading ? "LZ " : "TZ ";
  line += std::to_string(format.digits.integer) + "." + std::to_string(format.digits.decimal);
  return line + " Format";
}

std::optional<DigitCounts> parseDigitPattern(std::string_view pattern) {
  const std::size_t point = pattern.find('.');
  if (point == std::string_view::npos) return std::nullopt;
  const std::string_view integer = pattern.substr(0, point);
  const std::string_view decimal = pattern.substr(point + 1);
  auto allZeros = [](std::string_view side) {
    // The count of zeros is the value: «00.0000» gives 2.4. Each side needs 1 to 9 of them, the
    // range parseDigitCounts accepts too.
    return !side.empty() && side.size() <= MaxDigitsPerSide &&
           side.find_first_not_of('0') == std::string_view::npos;
  };
  if (!allZeros(integer) || !allZeros(decimal)) return std::nullopt;
  return DigitCounts{static_cast<int>(integer.size()), static_cast<int>(decimal.size())};
}

// «2.4», the counts as the console's format line prints them: 1 to 9 digits on either side.
std::optional<DigitCounts> parseDigitCounts(std::string_view counts) {
  const auto count = [](char c) { return c >= '1' && c <= '9'; };
  if (counts.size() != 3 || !count(counts[0]) || counts[1] != '.' || !count(counts[2])) {
    return std::nullopt;
  }
  return DigitCounts{counts[0] - '0', counts[2] - '0'};
}

// «METRIC,LZ,0000.0000» or «METRIC,LZ,4.4»: the units first, then the zero form and the digits,
// each optional but in this order.
std::optional<ExcellonFormat> parseFormatOption(std::string_view value) {
  if (value == "AUTO") return ExcellonFormat{};
  const std::vector<std::string_view> parts = commaParts(value);
  ExcellonFormat format;
  format.units = unitsWord(parts[0]);
  if (!format.units) return std::nullopt;
  std::size_t next = 1;
  // A part that is no zero form stays unconsumed and is tried as digits next, so «INCH,2.4» reads
  // with its zeros absent.
  if (next < parts.size() && zerosWord(parts[next])) format.zeros = zerosWord(parts[next++]);
  if (next < parts.size()) {
    format.digits = parseDigitPattern(parts[next]);
    if (!format.digits) format.digits = parseDigitCounts(parts[next]);
    ++next;
    if (!format.digits) return std::nullopt;
  }
  // Leftover parts refuse the whole value: «METRIC,4.4,LZ» stops at part 2 of 3.
  if (next != parts.size()) return std::nullopt;
  return format;
}

std::int16_t findFormatOption(const textio::Text& tail) {
  return textio::searchWordStart(tail, "F-");
}

}  // namespace app

namespace app::excellon {

namespace {

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// «2:4», «2.4» -> 2.4 at the front of `text`; absent otherwise.
std::optional<DigitCounts> digitPair(std::string_view text) {
  text = trimmed(text);
  if (text.size() < 3 || !isDigit(text[0]) || (text[1] != ':' && text[1] != '.') ||
      !isDigit(text[2])) {
    return std::nullopt;
  }
  // A third digit makes it another number: «2.45» is refused, while «2:4/» passes because only the
  // front counts.
  if (text.size() > 3 && isDigit(text[3])) return std::nullopt;
  const DigitCounts counts{text[0] - '0', text[2] - '0'};
  // At least one integer digit is required, but zero decimals are accepted, as in «3.0».
  if (counts.integer == 0) return std::nullopt;
  return counts;
}

// «2.4», «2:4» as a whole part of a unit line.
std::optional<DigitCounts> countForm(std::string_view part) {
  // digitPair ignores what follows the pair, so the length check is what refuses «2.4X».
  return part.size() == 3 ? digitPair(part) : std::nullopt;
}

}  // namespace

std::string originText(const Origin& origin) {
  switch (origin.kind) {
    case Origin::Kind::Option:
      return "F-";
    case Origin::Kind::Line:
      return "line " + std::to_string(origin.line);
    case Origin::Kind::Digits:
      return "digits";
    case Origin::Kind::Geometry:
      return "geometry";
    case Origin::Kind::Comment:
      return "comment";
    case Origin::Kind::Default:
      break;
  }
  return "default";
}

std::string originsLine(const FormatOrigins& origins) {
  return "units: " + originText(origins.units) + ", zeros: " + originText(origins.zeros) +
         ", digits: " + originText(origins.digits);
}

bool isUnitLine(std::string_view words) {
  // M71 and M72 count only with a comma behind them; alone on a line they are not taken as a unit
  // line.
  return words.starts_with("INCH") || words.starts_with("METRIC") || words.starts_with("M71,") ||
         words.starts_with("M72,");
}

std::optional<ExcellonFormat> formatComment(std::string_view text) {
  std::string words;
  for (char c : text) words.push_back(textio::upperAscii(c));
  std::string_view rest;
  // The longer key goes first: the plain FORMAT branch would also find the word inside
  // «FILE_FORMAT=2:4», meet «=» instead of a colon and give up.
  if (const std::size_t at = words.find("FILE_FORMAT="); at != std::string::npos) {
    rest = std::string_view(words).substr(at + 12);
  } else if (const std::size_t brace = words.find("FORMAT={"); brace != std::string::npos) {
    rest = std::string_view(words).substr(brace + 8);
  } else if (const std::size_t name = words.find("FORMAT"); name != std::string::npos) {
    rest = trimmed(std::string_view(words).substr(name + 6));
    // The colon tells a stated format from a comment that merely mentions the word.
    if (rest.empty() || rest.front() != ':') return std::nullopt;
    rest.remove_prefix(1);
  } else {
    return std::nullopt;
  }
  ExcellonFormat stated;
  stated.digits = digitPair(rest);
  // The words are searched anywhere in the rest, and INCH is tested last, so it wins where both
  // units appear.
  if (rest.find("METRIC") != std::string_view::npos) stated.units = Units::Metric;
  if (rest.find("INCH") != std::string_view::npos) stated.units = Units::Inch;
  if (rest.find("SUPPRESS TRAILING") != std::string_view::npos ||
      rest.find("TRAILING ZEROS SUPPRESSED") != std::string_view::npos) {
    // The names are opposites: suppressing trailing zeros keeps the leading ones, so digits align
    // from the left.
    stated.zeros = Zeros::Leading;
  }
  if (rest.find("SUPPRESS LEADING") != std::string_view::npos ||
      rest.find("LEADING ZEROS SUPPRESSED") != std::string_view::npos) {
    stated.zeros = Zeros::Trailing;
  }
  // A recognised key gives a result even when no part was understood; callers must check each
  // part.
  return stated;
}

ExcellonFormat unitLine(std::string_view words, bool& allKnown) {
  allKnown = true;
  if (const std::optional<ExcellonFormat> stated = parseFormatOption(words)) return *stated;
  // The parts in another order, or some of another kind: each part that is known counts.
  ExcellonFormat stated;
  std::size_t start = 0;
  // The bound includes the end so that an empty part after a last comma is visited too: «METRIC,»
  // clears allKnown.
  while (start <= words.size()) {
    const std::size_t comma = std::min(words.find(',', start), words.size());
    const std::string_view part = words.substr(start, comma - start);
    if (part == "INCH" || part == "METRIC" || part == "M71" || part == "M72") {
      // A part given twice keeps its last value, here as for zeros and digits.
      stated.units = part == "INCH" || part == "M72" ? Units::Inch : Units::Metric;
    } else if (part == "LZ" || part == "TZ") {
      stated.zeros = part == "LZ" ? Zeros::Leading : Zeros::Trailing;
    } else if (const std::optional<DigitCounts> digits = parseDigitPattern(part)) {
      stated.digits = digits;
    } else if (const std::optional<DigitCounts> counts = countForm(part)) {
      stated.digits = counts;
    } else {
      allKnown = false;
    }
    start = comma + 1;
  }
  if (!stated.units) {
    // No part was exactly a unit word, so the line's beginning decides: «INCHES,TZ» gives inch and
    // trailing with allKnown false. Any other beginning counts as metric.
    const bool inch = words.starts_with("INCH") || words.starts_with("M72");
    stated.units = inch ? Units::Inch : Units::Metric;
  }
  return stated;
}

}  // namespace app::excellon
