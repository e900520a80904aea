// How an Excellon drill file writes its numbers: units, zero form and digit counts, as a file
// states them (its unit line and format comments) or as the user names them with the "F-"
// option.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "textio/text.h"

namespace app {

enum class Units : std::uint8_t { Inch, Metric };

// Which zeros a number without a decimal point keeps. With `Leading` the digits are aligned from
// the left (integer digits first), with `Trailing` from the right (the last digits are the
// decimals).
enum class Zeros : std::uint8_t { Leading, Trailing };

struct DigitCounts {
  int integer = 0;
  int decimal = 0;
  friend bool operator==(const DigitCounts&, const DigitCounts&) = default;
};

// What is known of a format; every part may be absent. The option's parts override the file's.
struct ExcellonFormat {
  std::optional<Units> units;
  std::optional<Zeros> zeros;
  std::optional<DigitCounts> digits;
  friend bool operator==(const ExcellonFormat&, const ExcellonFormat&) = default;
};

// A format with every part settled: the option over the file over the defaults (inch; digits
// aligned from the right; inch 2.4, metric 3.3).
struct SettledFormat {
  Units units = Units::Inch;
  Zeros zeros = Zeros::Trailing;
  DigitCounts digits{2, 4};
};
SettledFormat settle(const ExcellonFormat& option, const ExcellonFormat& file);
// The same with what the file's own evidence decided between the file and the defaults.
SettledFormat settle(const ExcellonFormat& option, const ExcellonFormat& file,
                     const ExcellonFormat& evidence);

// «EXCELLON METRIC LZ 4.4 Format».
std::string formatLine(const SettledFormat& format);
// «METRIC,LZ,4.4»: the value of "F-" that reads so.
std::string optionValue(const SettledFormat& format);

// The value of "F-": «AUTO» names nothing; «INCH» or «METRIC», then optionally «,LZ» or «,TZ»,
// then optionally a digit pattern such as «,00.0000» or its counts as the format line prints
// them, «,2.4». Anything else is absent.
std::optional<ExcellonFormat> parseFormatOption(std::string_view value);

// A digit pattern «000.000» -> 3.3; absent when it is not zeros, one point, zeros.
std::optional<DigitCounts> parseDigitPattern(std::string_view pattern);
// Digit counts «3.3» -> 3.3: one digit 1 to 9 on each side of the point; absent otherwise.
std::optional<DigitCounts> parseDigitCounts(std::string_view counts);

// The position of the "F-" marker in the command tail, counted only at the start of a word (the
// start of the tail or right after a blank), so that «REF-1.DRL» holds none; 0 when there is
// none. The first such marker counts.
std::int16_t findFormatOption(const textio::Text& tail);

}  // namespace app

namespace app::excellon {

inline constexpr double MillimetresPerInch = 25.4;

// «;FILE_FORMAT=2:4», «;FORMAT={3:3/ absolute / metric / suppress trailing zeros}»,
// «; Format  : 2.4 / Absolute / Inch / …» (the text after the «;») state the format; absent
// for other comments.
std::optional<ExcellonFormat> formatComment(std::string_view text);

// «INCH», «METRIC,LZ», «METRIC,TZ,000.000», «INCH,TZ,2.4», «M71,TZ» (squeezed, in upper case):
// whatever the line states, with its units always set. `allKnown` tells whether every part of
// it was understood.
ExcellonFormat unitLine(std::string_view words, bool& allKnown);
// Whether a squeezed line is a unit line for unitLine.
bool isUnitLine(std::string_view words);

// Where a part of the format in force came from.
struct Origin {
  enum class Kind : std::uint8_t { Default, Option, Line, Digits, Geometry, Comment };
  Kind kind = Kind::Default;
  std::uint64_t line = 0;  // the file's line that states or shows it
};

struct FormatOrigins {
  Origin units;
  Origin zeros;
  Origin digits;
};

// Where one setting came from: «line 3», «F-», «digits», «geometry», «comment», «default».
std::string originText(const Origin& origin);

// «units: line 3, zeros: digits, digits: geometry», the line under the format line.
std::string originsLine(const FormatOrigins& origins);

}  // namespace app::excellon
