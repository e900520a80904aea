// What a reading found, for the callers and for what is done at the reading's end.
#pragma once

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "app/excellon/format.h"

namespace app {

struct ReadingCounts {
  std::uint64_t holes = 0;
  std::uint64_t slots = 0;
  std::uint64_t arcs = 0;  // of the slots, those routed as arcs
  // Lines with coordinates or a slot that could not be converted (arcs that cannot be drawn,
  // unreadable numbers).
  std::uint64_t skippedLines = 0;
  // Checks of what was read that failed: the script needs a look.
  std::uint64_t checksFailed = 0;
  // Their lines as the console shows them, for standard error once the program has ended.
  std::vector<std::string> checkLines{};
  // The drill file each check line is about, as given, in a run of several files (empty for
  // one about the whole board, and for every line of one file alone); and in such a run each
  // file's skipped lines, in the order the files are read.
  std::vector<std::string> checkAbout{};
  std::vector<std::pair<std::string, std::uint64_t>> skippedIn{};
  bool stationFormat = false;  // the file went to the station's translation; nothing counted
};

namespace excellon {

class Tools;
struct Decision;
class NumberTally;

// The reading at its end, before the count line: what the checks and the tool table look at.
struct ReadingSummary {
  const ReadingCounts& counts;
  const SettledFormat& format;  // the format the last coordinates were read with
  FormatOrigins origins;        // where its parts came from when the body started
  Units grid;                   // the unit of the script
  const Tools& tools;
  // The digit counts of the coordinates without a point among those looked at first, the
  // shortest and the widest; 0 when they all had a point.
  int shortestPlain = 0;
  int widestPlain = 0;
  // The readings that fit the board where a part stays open (two or more), else empty.
  std::vector<SettledFormat> fitting{};
  // What the look-ahead decided and judged, and the numbers of the whole file as read.
  const Decision* evidence = nullptr;
  const NumberTally* numbers = nullptr;
};

}  // namespace excellon
}  // namespace app
