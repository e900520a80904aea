/*
 * Turns two or three candidate formats into a phrase of option values for a check message; without
 * such a phrase the message stays empty too.
 */
#include "app/excellon/fitting.h"

namespace app::excellon {

std::string fittingValues(const std::vector<SettledFormat>& fitting) {
  if (fitting.size() < 2 || fitting.size() > maxNamedValues) return {};
  std::string values;
  for (std::size_t i = 0; i < fitting.size(); ++i) {
    // Three values join as «a, b or c», two as «a or b».
    if (i > 0) values += i + 1 == fitting.size() ? " or " : ", ";
    values += "F-" + optionValue(fitting[i]);
  }
  return values;
}

std::string namingFitting(const std::string& start, const std::vector<SettledFormat>& fitting) {
  const std::string values = fittingValues(fitting);
  if (values.empty()) return {};
  return start + " not in the file nor clear from the board - use " + values;
}

}  // namespace app::excellon
