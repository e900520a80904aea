// What standard error says once the program has ended, beside the console: the checks of a
// modern reading, and for a drill file read without "F-" the board's verdict, where the
// station's reading of an Excellon file without a marker makes a board that is clearly worse
// than the modern reading of it.
#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/excellon/summary.h"
#include "app/run_state.h"
#include "textio/input_source.h"
#include "textio/text.h"

namespace app {

// The check lines of a reading, each after «traxomat: <drill name>: », one per line (without
// the last line end); empty for none.
std::string checkNotice(const textio::Text& drillName, const std::vector<std::string>& lines);
// The same for a whole reading: first, where lines were skipped, how many («traxomat:
// <drill name>: 3 lines skipped, shown on the console»), then its check lines.
std::string readingNotice(const textio::Text& drillName, const ReadingCounts& counts);

// The verdict on the first bytes of a drill file (`start`, as far as they are at hand; a line
// cut at its end is left out), as the modern reading's evidence sees them: absent unless the
// file is Excellon («%») without a station header, every line of it read here carries no marker
// the hint names anyway, the evidence decides a reading whose scale is not the station's
// (thousandths of an inch), and that reading gives rows on a pin pitch and a clean board of an
// ordinary size where the station's gives no pin pitch and a board of a quarter metre or more,
// or one out of range or crowded. Else the line for standard error.
std::optional<std::string> stationVerdict(std::string_view start, const textio::Text& drillName,
                                          const ToolTable& rack);

// The same on the bytes waiting in `drill` before the translation reads any: the end test
// fills its buffer and consumes nothing, as the translation's own first end test does. A
// source without an end test (the keyboard) gives none.
std::optional<std::string> stationVerdictAhead(textio::InputSource& drill,
                                               const textio::Text& drillName,
                                               const ToolTable& rack);

}  // namespace app
