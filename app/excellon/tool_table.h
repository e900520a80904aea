// The tools of a reading: the diameters the file gives its tools, the rack's over them, and the
// table of the tools shown at the reading's end.
#pragma once

#include <optional>
#include <unordered_map>
#include <unordered_set>

#include "app/run_state.h"

namespace app::excellon {

struct ReadingSummary;
class Writer;

class Tools {
 public:
  explicit Tools(const ToolTable& rack) : rack_(rack) {}

  // «T01C0.8»: the file's own diameter of a tool, in millimetres.
  void define(int n, double millimetres) { fileDiameters_[n] = millimetres; }
  // The rack's diameter where it has the tool, else the file's own, in millimetres; absent
  // where neither has one.
  std::optional<double> diameter(int n) const;
  // True the first time a tool without a diameter is asked about.
  bool firstTimeWithout(int n) { return withoutDiameter_.insert(n).second; }

 private:
  const ToolTable& rack_;
  std::unordered_map<int, double> fileDiameters_;
  std::unordered_set<int> withoutDiameter_;
};

// The table of the tools on the console, before the count line.
void showToolTable(const ReadingSummary& summary, Writer& writer);

}  // namespace app::excellon
