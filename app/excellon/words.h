// The words of a body line («X1.5Y-2G85X3Y4», «T01C0.8», «M71») and the plan of what the line
// asks for, collected before anything is done.
#pragma once

#include <optional>
#include <string_view>

#include "app/excellon/format.h"

namespace app::excellon {

// Header and machine words that change nothing a script shows.
bool isQuietStatement(std::string_view line);

// The X and Y of one point on a line, as written.
struct PointWords {
  std::string_view x;
  std::string_view y;
  bool hasX = false;
  bool hasY = false;
  bool any() const { return hasX || hasY; }
};

// The radius or the centre's offsets of an arc, as written.
struct ArcWords {
  std::string_view a;
  std::string_view i;
  std::string_view j;
  bool hasA = false;
  bool hasI = false;
  bool hasJ = false;
  // The most decimals of the line's coordinates, radius and offsets written with a point; -1
  // where none has one.
  int decimals = -1;
  bool any() const { return hasA || hasI || hasJ; }
};

// What one body line asks for.
struct LinePlan {
  PointWords first;
  PointWords second;  // after G85
  ArcWords arc;
  bool slot = false;
  bool offset = false;                       // G93
  std::optional<int> motion;                 // G00 to G03
  bool drillMode = false;                    // G05, G81
  std::optional<bool> incremental;           // G90, G91
  std::optional<Units> units;                // M71, M72
  std::optional<bool> header;                // M48 opens, M95 closes
  std::optional<bool> toolDownBefore;        // M14, M15, M16, M17 in front of the coordinates
  std::optional<bool> toolDownAfter;         // behind them
  std::optional<int> repeats;                // R
  std::optional<int> tool;                   // T
  std::optional<std::string_view> diameter;  // C after T
  bool end = false;                          // M30
  bool unknown = false;                      // a word the reading does not know
  bool unreadable = false;                   // a number it cannot read
  bool unreadableTool = false;               // a T word among them
  bool hasCoordinates() const { return first.any() || second.any() || slot; }
};

// The plan of a squeezed line (no blanks, upper case, no comment); its views point into it.
LinePlan planLine(std::string_view words);

}  // namespace app::excellon
