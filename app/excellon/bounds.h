// The bounds of a board as drill files mean it, in one table with its two uses: what rules a
// candidate reading out while the evidence weighs the readings, and what asks for a look when the
// checks judge the reading taken. The look's bounds lie inside the ruling-out ones: a reading the
// evidence kept may still ask for a look, one it ruled out always does.
#pragma once

#include <algorithm>
#include <cmath>
#include <iterator>

namespace app::excellon::bounds {

struct Range {
  double low;
  double high;
  bool holds(double value) const { return value >= low && value <= high; }
};

// A board's larger side, in millimetres: from a few millimetres to about a metre.
inline constexpr Range boardRuledOut{1.0, 1200.0};
inline constexpr Range boardLooked{2.5, 1000.0};
// Tool diameters, in millimetres.
inline constexpr Range drillRuledOut{0.08, 12.0};
inline constexpr Range drillLooked{0.09, 10.5};
// A board size needs this many different places (one or two holes make none).
inline constexpr int placesForSize = 3;

// Ratios of a unit or scale error between two diameters (and their inverses), and how far off
// one may be: widely while weighing, narrowly for a check.
inline constexpr double unitFactors[] = {10, 25.4, 1000 / 25.4, 100, 254, 1000, 2540, 10000};
inline constexpr double factorRuledOut = 0.12;
inline constexpr double factorLooked = 0.04;
inline bool unitFactorApart(double a, double b, double tolerance) {
  if (!(a > 0) || !(b > 0)) return false;
  const double ratio = std::max(a, b) / std::min(a, b);
  return std::any_of(std::begin(unitFactors), std::end(unitFactors),
                     [&](double factor) { return std::abs(ratio / factor - 1) <= tolerance; });
}

// Hits closer than this (mm) are one place; hits of one tool closer than sameHole are the same
// hole written twice.
inline constexpr double samePlace = 0.005;
inline constexpr double sameHole = 0.05;
// Too close: the least copper between two holes' walls a board is made with (mm).
inline constexpr double smallestWeb = 0.1;
// Holes overlap when their centres are closer than their radii together, less this (mm).
inline constexpr double overlapMargin = 0.001;
// The share of holes crowding their neighbour: honest boards show at most 8 %, boards read at a
// tenth of their scale at least half.
inline constexpr double crowdedRuledOut = 0.5;
inline constexpr double crowdedLooked = 0.25;

// Hole spacings of parts, in millimetres, and how far a spacing may be off one.
// Parts are placed to the hundredth of a millimetre or finer; the tolerance takes 0.635 mm
// written as 0.64 and keeps 3.96 mm apart from 4.0. Written coarser (three decimals of an inch),
// a spacing is off by up to one step of the numbers: `resolution`, in millimetres.
inline constexpr double pinPitches[] = {0.4, 0.5, 0.635, 0.65, 0.8,  1.0,  1.25, 1.27, 1.5, 1.778,
                                        2.0, 2.5, 2.54,  3.5,  3.81, 3.96, 5.0,  5.08, 7.62};
inline constexpr double pitchTolerance = 0.008;
inline constexpr double coarsePitchTolerance = 0.03;
inline bool isPinPitch(double millimetres, double resolution = 0) {
  return millimetres > 0 &&
         std::any_of(std::begin(pinPitches), std::end(pinPitches), [&](double pitch) {
           const double coarse = std::min(1.01 * resolution, pitch * coarsePitchTolerance);
           return std::abs(millimetres - pitch) <= std::max(pitch * pitchTolerance, coarse);
         });
}

// A board of holes spread this wide without a pin pitch is scattered, not a board read right.
inline constexpr double scatteredBoard = 250.0;

}  // namespace app::excellon::bounds
