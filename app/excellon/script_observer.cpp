/*
 * Picks grid, format, tool-change and hole lines out of the outgoing script and turns them into
 * tools, hole counts and hits in the capture. A grid line sets the scale for the diameters and
 * coordinates after it, and a tool change sets the tool that later holes are counted for, so lines
 * must arrive in script order. Lines of other wording fall through without effect.
 */
#include "app/excellon/script_observer.h"

#include <charconv>

namespace app::excellon {

namespace {

// The numbers after "(" of «Hole (  12.3450   23.4560);» or «Change Dril  0.0315;»; false
// where a field overflowed.
bool numbers(std::string_view text, double* values, int count) {
  const char* p = text.data();
  const char* const end = p + text.size();
  for (int i = 0; i < count; ++i) {
    while (p != end && *p == ' ') ++p;
    // from_chars does not skip leading blanks, hence the loop before it; a missing number fails
    // here just as an overflowing one does.
    const auto [next, error] = std::from_chars(p, end, values[i]);
    if (error != std::errc()) return false;
    p = next;
  }
  return true;
}

}  // namespace

void ScriptObserver::seen(std::string_view line) {
  if (!capture_.stationLines || capture_.files.empty()) return;
  const std::size_t file = capture_.files.size() - 1;
  summary::File& entry = capture_.files.back();
  if (line == "Grid mm;") {
    millimetres_ = 1.0;
    // Only the first grid line is recorded, while the scale follows each later one.
    if (!capture_.grid) capture_.grid = Units::Metric;
  } else if (line == "Grid inch;") {
    millimetres_ = MillimetresPerInch;
    if (!capture_.grid) capture_.grid = Units::Inch;
  } else if (line.starts_with("Text '") && line.ends_with(" format")) {
    entry.format = std::string(line.substr(6));
  } else if (line.starts_with("Change Dril ") || line.starts_with("CHANGE DRIL ")) {
    double width = 0;
    if (!numbers(line.substr(12), &width, 1)) return;
    const double mm = width * millimetres_;
    // The station names a tool by its diameter alone: the first of that diameter in this
    // file, else a new one numbered in turn.
    tool_ = capture_.tools.size();
    for (std::size_t i = 0; i < capture_.tools.size(); ++i) {
      // Exact comparison is enough: the same digits on the same grid give the same double, as
      // 0.0315 in gives 0.8001 mm each time.
      if (capture_.tools[i].file == file && capture_.tools[i].diameter == mm) tool_ = i;
    }
    if (tool_ == capture_.tools.size()) {
      capture_.tools.push_back({file, ++tools_, mm, "rack", std::nullopt, 0, 0, "unknown"});
    }
    modelTool_ = capture_.model.tool(capture_.tools[tool_].number, mm);
    haveTool_ = true;
  } else if (line.starts_with("Hole (")) {
    double at[2];
    if (!numbers(line.substr(6), at, 2)) return;
    ++capture_.stationHoles;
    if (haveTool_) ++capture_.tools[tool_].holes;
    // The counts above are kept even where the hits themselves are not.
    if (!capture_.keepHits) return;
    if (!haveTool_) {
      modelTool_ = capture_.model.tool(0, 0);
    }
    capture_.model.hole(static_cast<float>(at[0] * millimetres_),
                        static_cast<float>(at[1] * millimetres_), modelTool_);
  }
}

}  // namespace app::excellon
