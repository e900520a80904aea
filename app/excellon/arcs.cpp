#include "app/excellon/arcs.h"

#include <cmath>
#include <numbers>

namespace app::excellon {

namespace {

constexpr double pi = std::numbers::pi;
constexpr double degreesPerRadian = 180.0 / pi;

// The file's numbers are exact to its last digit; what binary64 adds to them is far below it.
bool beyond(double difference, double tolerance) {
  return difference > tolerance * (1 + 1e-9) + 1e-12;
}

double distance(const Point& a, const Point& b) {
  return std::hypot(b.x - a.x, b.y - a.y);
}

double angleOf(const Point& centre, const Point& at) {
  return std::atan2(at.y - centre.y, at.x - centre.x);
}

double signedFor(Turn turn, double magnitude) {
  return turn == Turn::Counterclockwise ? magnitude : -magnitude;
}

}  // namespace

std::optional<Arc> arcByRadius(const ArcEnds& ends, double radius) {
  if (!(radius >= 0) || ends.closed) return std::nullopt;
  const double chord = distance(ends.from, ends.to);
  const double half = chord / 2;
  if (beyond(half - radius, ends.tolerance)) return std::nullopt;
  const Point middle{(ends.from.x + ends.to.x) / 2, (ends.from.y + ends.to.y) / 2};
  if (radius <= half) return Arc{ends.from, ends.to, middle, half, signedFor(ends.turn, 180)};
  // The centre lies off the chord's middle, to the left of the way from start to end for a
  // counterclockwise arc, to the right for a clockwise one.
  const double off = std::sqrt(radius * radius - half * half);
  const double side = ends.turn == Turn::Counterclockwise ? 1 : -1;
  const Point left{-(ends.to.y - ends.from.y) / chord, (ends.to.x - ends.from.x) / chord};
  const Point centre{middle.x + side * off * left.x, middle.y + side * off * left.y};
  const double sweep = 2 * std::asin(std::min(1.0, half / radius)) * degreesPerRadian;
  return Arc{ends.from, ends.to, centre, radius, signedFor(ends.turn, sweep)};
}

std::optional<Arc> arcByCentre(const ArcEnds& ends, double i, double j) {
  if (i == 0 && j == 0) return std::nullopt;
  const Point centre{ends.from.x + i, ends.from.y + j};
  const double radius = distance(centre, ends.from);
  if (beyond(std::abs(distance(centre, ends.to) - radius), ends.tolerance)) return std::nullopt;
  if (ends.closed) return Arc{ends.from, ends.to, centre, radius, signedFor(ends.turn, 360)};
  // Through the turn asked for from the start's angle to the end's: more than 0, less than a
  // whole circle (a remainder alone would make a clockwise whole circle no turn at all).
  double turned = angleOf(centre, ends.to) - angleOf(centre, ends.from);
  if (ends.turn == Turn::Counterclockwise) {
    while (turned <= 0) turned += 2 * pi;
    while (turned > 2 * pi) turned -= 2 * pi;
  } else {
    while (turned >= 0) turned -= 2 * pi;
    while (turned < -2 * pi) turned += 2 * pi;
  }
  return Arc{ends.from, ends.to, centre, radius, turned * degreesPerRadian};
}

ArcWires wiresOf(const Arc& arc) {
  if (std::abs(arc.sweep) <= 180) return ArcWires{1, {}, arc.sweep};
  const double half = arc.sweep / 2;
  if (std::abs(arc.sweep) == 360) {
    // Across the centre from the start.
    return ArcWires{2, {2 * arc.centre.x - arc.from.x, 2 * arc.centre.y - arc.from.y}, half};
  }
  const double at = angleOf(arc.centre, arc.from) + half / degreesPerRadian;
  return ArcWires{
      2,
      {arc.centre.x + arc.radius * std::cos(at), arc.centre.y + arc.radius * std::sin(at)},
      half};
}

int extremesOf(const Arc& arc, Point (&out)[4]) {
  const double start = angleOf(arc.centre, arc.from) * degreesPerRadian;
  const Point axes[4] = {{arc.radius, 0}, {0, arc.radius}, {-arc.radius, 0}, {0, -arc.radius}};
  int count = 0;
  for (int k = 0; k < 4; ++k) {
    // How far the arc turns from its start to reach this axis, in its own sense.
    double toAxis = 90.0 * k - start;
    if (arc.sweep > 0) {
      toAxis = std::fmod(toAxis + 720.0, 360.0);
    } else {
      toAxis = -std::fmod(720.0 - toAxis, 360.0);
    }
    if (toAxis != 0 && std::abs(toAxis) < std::abs(arc.sweep)) {
      out[count++] = {arc.centre.x + axes[k].x, arc.centre.y + axes[k].y};
    }
  }
  return count;
}

}  // namespace app::excellon
