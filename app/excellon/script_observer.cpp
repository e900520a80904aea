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
    const auto [next, error] = std::from_chars(p, end, values[i]);
    if (error != std::errc()) return false;
    p = next;
  }
  return true;
}

}  // namespace

void ScriptObserver::seen(std::string_view line) {
  if (line == "Grid mm;") {
    millimetres_ = 1.0;
    capture_.grid = Units::Metric;
  } else if (line == "Grid inch;") {
    millimetres_ = MillimetresPerInch;
    capture_.grid = Units::Inch;
  } else if (line.starts_with("Text '") && line.ends_with(" format")) {
    capture_.file.format = std::string(line.substr(6));
  } else if (line.starts_with("Change Dril ")) {
    double width = 0;
    if (!numbers(line.substr(12), &width, 1)) return;
    const double mm = width * millimetres_;
    const std::vector<board::Tool>& tools = capture_.model.tools;
    std::uint32_t found = 0;
    while (found < tools.size() && tools[found].diameter != mm) ++found;
    tool_ = found < tools.size() ? found : capture_.model.tool(++tools_, mm);
    haveTool_ = true;
  } else if (line.starts_with("Hole (")) {
    double at[2];
    if (!numbers(line.substr(6), at, 2)) return;
    if (!haveTool_) {
      tool_ = capture_.model.tool(0, 0);
      haveTool_ = true;
    }
    capture_.model.hole(static_cast<float>(at[0] * millimetres_),
                        static_cast<float>(at[1] * millimetres_), tool_);
  }
}

}  // namespace app::excellon
