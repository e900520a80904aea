// The F- values that fit a board where a part of its format stays open: what the check of an
// open part tells the user to type.
#pragma once

#include <string>
#include <vector>

#include "app/excellon/format.h"

namespace app::excellon {

// At most this many values are named; more tell nothing the plain «use F-» does not.
constexpr std::size_t maxNamedValues = 3;

// «F-INCH,TZ,2.4 or F-INCH,TZ,3.3»; empty for fewer than two readings or more than
// maxNamedValues.
std::string fittingValues(const std::vector<SettledFormat>& fitting);

// The check of open parts with the values that fit, «Check: digits not in the file nor clear
// from the board - use F-INCH,TZ,2.4 or F-INCH,TZ,3.3», from its start «Check: digits»; empty
// where no values can be named.
std::string namingFitting(const std::string& start, const std::vector<SettledFormat>& fitting);

}  // namespace app::excellon
