/*
 * Scales digit runs and reads whole texts as numbers. DigitScale works out the power of ten for
 * each count once per format, so a short run then costs one lookup and one multiplication or
 * division; the text functions accept a numeral only when nothing follows it.
 */
#include "app/excellon/numbers.h"

namespace app::excellon {

DigitScale::DigitScale(const SettledFormat& format) {
  for (int count = 1; count < 8; ++count) {
    // With leading zeros kept the power depends on the count: in 2.4 «0125» has exponent 2 - 4 =
    // -2 and gives 125 / 100 = 1.25.
    const int exponent =
        format.zeros == Zeros::Leading ? format.digits.integer - count : -format.digits.decimal;
    const int magnitude = std::abs(exponent);
    if (magnitude > maxNumberDigits) {
      usable_ = false;
      return;
    }
    power_[count] = powersOfTen[static_cast<std::size_t>(magnitude)];
    singlePower_[count] = static_cast<float>(power_[count]);
    divides_[count] = exponent < 0;
    singleExact_ = singleExact_ && magnitude <= 10;
    // The largest number of `count` digits must stay within range.
    usable_ = usable_ &&
              (divides_[count] ||
               (powersOfTen[static_cast<std::size_t>(count)] - 1) * power_[count] <= maxMagnitude);
  }
}

bool coordinateValue(std::string_view text, const SettledFormat& format, double& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  return scanCoordinate(p, end, format, value) && p == end;
}

std::optional<double> plainValue(std::string_view text) {
  // With no decimals and trailing alignment the exponent is 0, so «8» stays 8; a written point
  // overrides it.
  const SettledFormat asWritten{Units::Inch, Zeros::Trailing, DigitCounts{1, 0}};
  double value = 0;
  if (!coordinateValue(text, asWritten, value)) return std::nullopt;
  return value;
}

std::optional<int> codeValue(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > maxCode) return std::nullopt;
  return value;
}

}  // namespace app::excellon
