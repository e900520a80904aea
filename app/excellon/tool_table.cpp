#include "app/excellon/tool_table.h"

#include "app/excellon/summary.h"
#include "app/excellon/writer.h"

namespace app::excellon {

std::optional<double> Tools::diameter(int n) const {
  if (n <= MaxToolNumber && rack_[static_cast<std::size_t>(n)] > 0) {
    return rack_[static_cast<std::size_t>(n)];
  }
  if (const auto defined = fileDiameters_.find(n); defined != fileDiameters_.end()) {
    return defined->second;
  }
  return std::nullopt;
}

void showToolTable(const ReadingSummary&, Writer&) {}

}  // namespace app::excellon
