/*
 * Works out how the coordinates of a drill file are to be read: unit, zero form and digit counts.
 * Parsing leaves whatever the text does not state absent, and settling fills each gap on its own,
 * from the option first, then the file, then a default. The reader also sends a file's own INCH
 * and METRIC lines through the option parser.
 */
#include "app/excellon_format.h"

#include <vector>

#include "textio/command_tail.h"

namespace app {

namespace {

// Keeps exponents made from these counts inside the reader's table of powers of ten, which ends at
// 10^18.
constexpr int MaxDigitsPerSide = 9;

// Gives at least one part, even for empty text, so parts[0] exists. The parts are views into
// `text` and must not outlive it.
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
  // Needs the unit settled first: METRIC without digits gives 3.3, INCH 2.4.
  const DigitCounts fallback = settled.units == Units::Inch ? DigitCounts{2, 4} : DigitCounts{3, 3};
  settled.digits = option.digits.value_or(file.digits.value_or(fallback));
  return settled;
}

std::string formatLine(const SettledFormat& format) {
  std::string line = "EXCELLON ";
  line += format.units == Units::Inch ? "INCH " : "METRIC ";
  line += format.zeros == Zeros::Leading ? "LZ " : "TZ ";
  line += std::to_string(format.digits.integer) + "." + std::to_string(format.digits.decimal);
  return line + " Format";
}

// Counts the zeros on each side: "000.00" -> 3.2. An empty side or any other character is refused.
std::optional<DigitCounts> parseDigitPattern(std::string_view pattern) {
  const std::size_t point = pattern.find('.');
  if (point == std::string_view::npos) return std::nullopt;
  const std::string_view integer = pattern.substr(0, point);
  const std::string_view decimal = pattern.substr(point + 1);
  auto allZeros = [](std::string_view side) {
    return !side.empty() && side.size() <= MaxDigitsPerSide &&
           side.find_first_not_of('0') == std::string_view::npos;
  };
  if (!allZeros(integer) || !allZeros(decimal)) return std::nullopt;
  return DigitCounts{static_cast<int>(integer.size()), static_cast<int>(decimal.size())};
}

// «METRIC,LZ,0000.0000»: the units first, then the zero form and the digits, each optional but
// in this order.
std::optional<ExcellonFormat> parseFormatOption(std::string_view value) {
  if (value == "AUTO") return ExcellonFormat{};
  const std::vector<std::string_view> parts = commaParts(value);
  ExcellonFormat format;
  format.units = unitsWord(parts[0]);
  if (!format.units) return std::nullopt;
  std::size_t next = 1;
  // A word that is no zero form is not consumed here, so it is tried as digits next and refused
  // there.
  if (next < parts.size() && zerosWord(parts[next])) format.zeros = zerosWord(parts[next++]);
  if (next < parts.size()) {
    format.digits = parseDigitPattern(parts[next++]);
    if (!format.digits) return std::nullopt;
  }
  // Parts left over, as in "INCH,00.0000,LZ", refuse the whole value.
  if (next != parts.size()) return std::nullopt;
  return format;
}

std::int16_t findFormatOption(const textio::Text& tail) {
  return textio::searchWordStart(tail, "F-");
}

}  // namespace app
