// The program-wide state that survives a resumption.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/excellon/format.h"
#include "app/placement.h"
#include "app/tail_words.h"
#include "textio/text.h"

namespace app {

struct RunState {
  textio::Text banner;
  textio::Text rackName;
  textio::Text drillName;
  textio::Text currentFile;  // the file being opened, shown with a failure
  textio::Text scriptName;
  std::int16_t traceMode = 0;    // position of "T-#" in the command tail; 0 = off
  std::int16_t optionPhase = 0;  // 1 while option values are cut out of the tail
  // The modern reading of Excellon files ("F-"): absent without the option.
  std::optional<ExcellonFormat> excellonFormat;
  // With "F-" an empty rack name means no rack: every tool takes the drill file's own diameter.
  bool withoutRack = false;
  // With "F-": every word of the tail, and the drill files of its "D-" words in order (the first
  // is drillName), read into one script; "S-" names that script.
  TailWords tailWords;
  std::vector<textio::Text> drillNames;
  textio::Text scriptOption;
  // With "F-": the placement words, and the names asked for by "P-" (the picture) and "J-" (the
  // summary), each empty for the script's base name with .SVG or .JSON.
  placement::Placement placement;
  std::optional<textio::Text> pictureName;
  std::optional<textio::Text> summaryName;
  // One line in code page 437 for standard error once the program has ended: the hint of a
  // finished translation whose drill file asks for more than it honours. Empty for none.
  std::string endNotice;
  // The same for a translation that failed (exit status 1): the hint follows the failure.
  std::string failureNotice;
  // The same for a program that ends without a finish after a name beyond 8.3 was refused
  // without "F-" (the hint names the option). Empty for none.
  std::string nameHint;
};

inline constexpr int MaxToolNumber = 2000;
// Drill diameters in millimetres by tool number 0 to 2000.
using ToolTable = std::array<float, MaxToolNumber + 1>;

}  // namespace app
