// The geometry of a routed arc: from its start and end and either its radius (the shorter arc
// through both points) or its centre's offset from the start, the centre, the radius and the
// sweep; and the wires it is milled as, none of them turning through more than half a circle.
#pragma once

#include <optional>

namespace app::excellon {

struct Point {
  double x = 0;
  double y = 0;
};

enum class Turn { Clockwise, Counterclockwise };

struct Arc {
  Point from;
  Point to;
  Point centre;
  double radius = 0;
  // In degrees, positive counterclockwise; never 0, at most a whole circle either way.
  double sweep = 0;
};

// What an arc is drawn from, in the grid's unit. `closed`: start and end are written as one
// point. `tolerance`: the file's last digit, by which the numbers of an arc may disagree.
struct ArcEnds {
  Point from;
  Point to;
  Turn turn = Turn::Counterclockwise;
  bool closed = false;
  double tolerance = 0;
};

// «A…»: absent for a negative radius, for one point as both ends, and for a radius shorter
// than half the chord by more than the tolerance (within it, a half circle).
std::optional<Arc> arcByRadius(const ArcEnds& ends, double radius);
// «I…J…»: the centre is the start plus (i, j); one point as both ends is a whole circle.
// Absent when i and j are both 0, or the centre's distances to start and end differ by more
// than the tolerance.
std::optional<Arc> arcByCentre(const ArcEnds& ends, double i, double j);

// The arc as wires: one, or two of half the sweep each where it turns through more than half a
// circle, meeting at `middle`.
struct ArcWires {
  int count = 1;
  Point middle;
  double sweep = 0;  // of each wire
};
ArcWires wiresOf(const Arc& arc);

// The points of the arc furthest left, right, down and up that lie inside it (not its ends):
// how many, into `out`.
int extremesOf(const Arc& arc, Point (&out)[4]);

}  // namespace app::excellon
