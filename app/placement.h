// Where the board goes in the script: the words M-X, M-Y (a mirror), A-90, A-180, A-270 (a
// quarter turn counterclockwise about 0 0), O-x,y with a unit or O-ZERO (a shift) and U-MM,
// U-INCH (the script's grid). Whatever the order of the words, a point is always mirrored
// first, then turned, then shifted.
#pragma once

#include <cstdint>
#include <limits>
#include <optional>
#include <string>
#include <string_view>

#include "app/excellon/format.h"

namespace app::placement {

struct Point {
  double x = 0;
  double y = 0;
};

// A routed arc from `start` to `end`, sweeping `sweep` degrees (positive counterclockwise,
// never beyond 180 either way).
struct Arc {
  Point start;
  Point end;
  double sweep = 0;
};

enum class LengthUnit : std::uint8_t { Millimetre, Mil, Inch, Micron };

// «O-10,5MM»: a shift as the user wrote it.
struct Shift {
  double x = 0;
  double y = 0;
  LengthUnit unit = LengthUnit::Millimetre;
};

struct Placement {
  bool mirrorX = false;
  bool mirrorY = false;
  int turn = 0;  // degrees counterclockwise: 0, 90, 180 or 270
  std::optional<Shift> shift;
  bool zero = false;  // O-ZERO: the shift comes from the board
  std::optional<Units> grid;

  // Whether positions change.
  bool moves() const { return mirrorX || mirrorY || turn != 0 || shift || zero; }
  bool any() const { return moves() || grid.has_value(); }
};

enum class Word : std::uint8_t { Other, Taken, Invalid };

// One word of the command tail, upper-cased («M-X», «O-0.5,0IN»): Other when it is no placement
// word; Invalid for a bad value, a shift without its unit, or a second of a word that stands
// once (two turns, two shifts, O-ZERO beside a shift, two grids, a mirror twice).
Word takeWord(std::string_view word, Placement& placement);

// Millimetres in one of a length unit.
double millimetresPer(LengthUnit unit);

// The bounds of the points, slot ends and arc paths it is given; empty until the first.
class Extent {
 public:
  void point(Point p);
  // Both ends and every point of the arc's path where it turns in X or in Y.
  void arc(const Arc& arc);
  bool empty() const { return !(low_.x <= high_.x); }
  Point low() const { return low_; }
  Point high() const { return high_; }

 private:
  Point low_{std::numeric_limits<double>::infinity(), std::numeric_limits<double>::infinity()};
  Point high_{-std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()};
};

// The centre of an arc of a sweep not beyond 180 degrees either way, and its radius.
Point arcCentre(const Arc& arc);
double arcRadius(const Arc& arc);

// A placement at work on the positions of a script in grid unit `grid`.
class Transform {
 public:
  Transform(const Placement& placement, Units grid);

  // Mirrored and turned, not yet shifted.
  Point orient(Point p) const;
  // Mirrored, turned and shifted.
  Point apply(Point p) const { return shifted(orient(p)); }
  Arc arc(const Arc& arc) const;
  // A mirror on one axis reverses every arc's direction.
  double sweep(double degrees) const { return mirrorX_ != mirrorY_ ? -degrees : degrees; }

  // O-ZERO: the shift that moves the lowest X and Y of `oriented` (an extent of oriented
  // points) to 0.
  void zeroAt(const Extent& oriented);
  Point shift() const { return shift_; }
  bool moves() const { return moves_; }

 private:
  Point shifted(Point p) const { return {p.x + shift_.x, p.y + shift_.y}; }

  bool mirrorX_;
  bool mirrorY_;
  int turn_;
  Point shift_;
  bool moves_;
};

// «Placement: mirror X, turn 90, shift -3.5000 -3.5000 mm», the shift in the grid's unit; the
// grid named where a word chose it.
std::string placementLine(const Placement& placement, const Transform& transform, Units grid);

}  // namespace app::placement
