#include "app/excellon/rack_check.h"

#include <algorithm>
#include <cmath>
#include <iterator>
#include <string>

#include "app/excellon/tool_table.h"
#include "app/excellon/writer.h"

namespace app::excellon {

namespace {

// Ratios that tell a unit or scale error rather than another board: the unit check says those.
constexpr double unitRatios[] = {10, 25.4, 1000 / 25.4, 100, 1000};
constexpr double unitRatioTolerance = 0.04;

bool unitRatio(double ratio) {
  return std::any_of(std::begin(unitRatios), std::end(unitRatios), [&](double factor) {
    return std::abs(ratio / factor - 1) <= unitRatioTolerance;
  });
}

// «0.8», «0.2032»: up to four decimals, without trailing zeros, to keep the line short.
std::string shortMillimetres(double value) {
  std::string text = millimetreText(value);
  if (text.find('e') != std::string::npos) return text;
  while (text.find('.') != std::string::npos && (text.back() == '0' || text.back() == '.')) {
    const bool point = text.back() == '.';
    text.pop_back();
    if (point) break;
  }
  return text;
}

}  // namespace

bool beyondMapping(double rack, double file) {
  if (!(rack > 0) || !(file > 0)) return false;
  const double ratio = std::max(rack, file) / std::min(rack, file);
  // A sliver over the margins, so that a mapping written with four decimals stays one.
  constexpr double slack = 1e-9;
  return ratio > rackMappingRatio + slack &&
         std::abs(rack - file) > rackMappingMillimetres + slack && !unitRatio(ratio);
}

void rackAgainstFileCheck(const Tools& tools, Writer& writer) {
  std::string first;
  std::size_t failed = 0;
  for (const auto& [n, use] : tools.used()) {
    const std::optional<double> rack = tools.rackDiameter(n);
    const std::optional<double> file = tools.fileDiameter(n);
    if (n == 0 || !rack || !file || !beyondMapping(*rack, *file)) continue;
    if (failed++ == 0) {
      first = "Check: " + toolName(n) + " rack " + shortMillimetres(*rack) + " mm, file " +
              shortMillimetres(*file) + " mm - is the rack meant for this board?";
    }
  }
  if (failed == 0) return;
  writer.needsLook(failed > 1 ? withinLine(first, " (" + std::to_string(failed) + " tools)")
                              : first);
}

}  // namespace app::excellon
