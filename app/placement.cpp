/*
 * Reads the placement words, applies them to points and arcs, and measures the bounds of what it
 * is given. takeWord fills a Placement word by word, and a Transform built from it holds the shift
 * in the grid's unit. For O-ZERO the shift starts at 0: the extent of the oriented points has to
 * be collected and given to zeroAt before apply or placementLine is used.
 */
#include "app/placement.h"

#include <algorithm>
#include <array>
#include <charconv>
#include <cmath>
#include <numbers>

namespace app::placement {

namespace {

constexpr double degreesPerRadian = 180.0 / std::numbers::pi;
// A shift's numbers: at most this many characters each, so that a value stays a length.
constexpr std::size_t maxNumberLength = 16;

// A signed decimal number with digits before or after an optional point, nothing else.
std::optional<double> decimal(std::string_view text) {
  // The length counts the sign and the point. An empty text has to leave here, as the next line
  // reads its first character.
  if (text.empty() || text.size() > maxNumberLength) return std::nullopt;
  std::size_t i = text.front() == '-' || text.front() == '+' ? 1 : 0;
  bool digits = false;
  bool point = false;
  for (std::size_t k = i; k < text.size(); ++k) {
    const char c = text[k];
    if (c >= '0' && c <= '9') {
      digits = true;
    } else if (c == '.' && !point) {
      point = true;
    } else {
      return std::nullopt;
    }
  }
  if (!digits) return std::nullopt;
  // from_chars takes a minus sign but no plus sign.
  if (text.front() == '+') text.remove_prefix(1);
  double value = 0;
  const auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  if (error != std::errc() || end != text.data() + text.size() || !std::isfinite(value)) {
    return std::nullopt;
  }
  // Turns -0 into 0.
  return value == 0 ? 0.0 : value;
}

// The unit at the end of a shift's value, cut off it.
std::optional<LengthUnit> unitSuffix(std::string_view& value) {
  static constexpr std::array<std::pair<std::string_view, LengthUnit>, 4> units{{
      {"MIC", LengthUnit::Micron},
      {"MIL", LengthUnit::Mil},
      {"MM", LengthUnit::Millimetre},
      {"IN", LengthUnit::Inch},
  }};
  // No name is the ending of another, so their order does not matter. `value` is shortened only on
  // a match.
  for (const auto& [name, unit] : units) {
    if (value.ends_with(name)) {
      value.remove_suffix(name.size());
      return unit;
    }
  }
  return std::nullopt;
}

// "-10,5MM" loses its unit, splits at the first comma and gives -10 and 5. In "1,5,2MM" the second
// part is "5,2", which decimal() refuses.
std::optional<Shift> shiftValue(std::string_view value) {
  const std::optional<LengthUnit> unit = unitSuffix(value);
  if (!unit) return std::nullopt;
  const std::size_t comma = value.find(',');
  if (comma == std::string_view::npos) return std::nullopt;
  const std::optional<double> x = decimal(value.substr(0, comma));
  const std::optional<double> y = decimal(value.substr(comma + 1));
  if (!x || !y) return std::nullopt;
  return Shift{*x, *y, *unit};
}

// Whether an angle (degrees) lies on the way of a sweep from `from`.
bool onSweep(double from, double sweep, double angle) {
  // Measures how far the angle lies from the start in the sweep's own direction, brought into 0 to
  // 360. From 45 with a sweep of -90, angle 0 is 45 along and counts; angle 90 gives -45, so 315,
  // and does not.
  double turned = sweep >= 0 ? angle - from : from - angle;
  turned = std::fmod(turned, 360.0);
  if (turned < 0) turned += 360.0;
  return turned <= std::abs(sweep);
}

std::string fixed4(double value) {
  const double rounded = std::round(value * 10000.0) / 10000.0;
  std::array<char, 64> buffer{};
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), rounded == 0 ? 0.0 : rounded,
                    std::chars_format::fixed, 4);
  if (error != std::errc()) return "?";
  return std::string(buffer.data(), end);
}

}  // namespace

double millimetresPer(LengthUnit unit) {
  switch (unit) {
    case LengthUnit::Millimetre:
      return 1.0;
    case LengthUnit::Mil:
      return excellon::MillimetresPerInch / 1000.0;
    case LengthUnit::Inch:
      return excellon::MillimetresPerInch;
    case LengthUnit::Micron:
      return 0.001;
  }
  return 1.0;
}

Word takeWord(std::string_view word, Placement& placement) {
  if (word.size() < 2 || word[1] != '-') return Word::Other;
  const std::string_view value = word.substr(2);
  switch (word[0]) {
    case 'M': {
      // Any value but "X" picks mirrorY here, so the value is checked before the flag is set.
      bool& mirror = value == "X" ? placement.mirrorX : placement.mirrorY;
      if ((value != "X" && value != "Y") || mirror) return Word::Invalid;
      mirror = true;
      return Word::Taken;
    }
    case 'A': {
      // A turn of 0 stands for no turn yet, which is why "A-0" is Invalid.
      if (placement.turn != 0) return Word::Invalid;
      if (value == "90") placement.turn = 90;
      if (value == "180") placement.turn = 180;
      if (value == "270") placement.turn = 270;
      return placement.turn != 0 ? Word::Taken : Word::Invalid;
    }
    case 'O': {
      if (placement.shift || placement.zero) return Word::Invalid;
      if (value == "ZERO") {
        placement.zero = true;
        return Word::Taken;
      }
      // A bad value leaves the shift empty, and the word is then Invalid.
      placement.shift = shiftValue(value);
      return placement.shift ? Word::Taken : Word::Invalid;
    }
    case 'U': {
      if (placement.grid) return Word::Invalid;
      if (value == "MM") placement.grid = Units::Metric;
      if (value == "INCH") placement.grid = Units::Inch;
      return placement.grid ? Word::Taken : Word::Invalid;
    }
    default:
      return Word::Other;
  }
}

// The corners start at infinities of opposite sign, so the first point becomes both of them.
void Extent::point(Point p) {
  low_ = {std::min(low_.x, p.x), std::min(low_.y, p.y)};
  high_ = {std::max(high_.x, p.x), std::max(high_.y, p.y)};
}

Point arcCentre(const Arc& arc) {
  const Point middle{(arc.start.x + arc.end.x) / 2, (arc.start.y + arc.end.y) / 2};
  const double dx = arc.end.x - arc.start.x;
  const double dy = arc.end.y - arc.start.y;
  const double chord = std::hypot(dx, dy);
  const double half = arc.sweep / 2 / degreesPerRadian;
  // Without a chord or a sweep no centre can be worked out, and the divisions below would be by
  // zero.
  if (chord == 0 || std::abs(std::tan(half)) < 1e-12) return middle;
  // From the chord's middle along its left normal: left of the way for a counterclockwise
  // arc up to a half circle.
  const double along = chord / 2 / std::tan(half);
  // From 1 0 to 0 1 with a sweep of 90 the middle is 0.5 0.5 and `along` is 0.7071, which gives
  // the centre 0 0. A negative sweep makes `along` negative and puts the centre on the other side.
  return {middle.x - dy / chord * along, middle.y + dx / chord * along};
}

double arcRadius(const Arc& arc) {
  const double chord = std::hypot(arc.end.x - arc.start.x, arc.end.y - arc.start.y);
  const double s = std::abs(std::sin(arc.sweep / 2 / degreesPerRadian));
  // Half the chord over the sine of half the sweep: 0.7071 / 0.7071 = 1 for a quarter circle from
  // 1 0 to 0 1. A sweep near 0 falls back to half the chord instead of dividing by zero.
  return s < 1e-12 ? chord / 2 : chord / 2 / s;
}

void Extent::arc(const Arc& arc) {
  point(arc.start);
  point(arc.end);
  // Such an arc is as good as straight, so its ends bound it.
  if (std::abs(arc.sweep) < 1e-9) return;
  const Point centre = arcCentre(arc);
  const double radius = arcRadius(arc);
  const double from = std::atan2(arc.start.y - centre.y, arc.start.x - centre.x) * degreesPerRadian;
  static constexpr std::array<std::pair<double, Point>, 4> turns{{
      {0, {1, 0}},
      {90, {0, 1}},
      {180, {-1, 0}},
      {270, {0, -1}},
  }};
  // An arc can pass its ends in X or Y only where it crosses an axis direction of its circle. On a
  // unit circle from 45 to 135 degrees both ends have Y 0.7071, but 90 lies on the way and raises
  // the top to 1.
  for (const auto& [angle, direction] : turns) {
    if (onSweep(from, arc.sweep, angle)) {
      point({centre.x + radius * direction.x, centre.y + radius * direction.y});
    }
  }
}

Transform::Transform(const Placement& placement, Units grid)
    : mirrorX_(placement.mirrorX),
      mirrorY_(placement.mirrorY),
      turn_(placement.turn),
      moves_(placement.moves()) {
  if (placement.shift) {
    // Through millimetres to the grid's unit: 0.5 inch becomes 12.7 on a metric grid, 100 mil
    // becomes 0.1 on an inch grid.
    const double toGrid = millimetresPer(placement.shift->unit) /
                          (grid == Units::Inch ? excellon::MillimetresPerInch : 1.0);
    shift_ = {placement.shift->x * toGrid, placement.shift->y * toGrid};
  }
}

Point Transform::orient(Point p) const {
  if (mirrorX_) p.x = -p.x;
  if (mirrorY_) p.y = -p.y;
  // The mirror has to come before the turn: 3 1 under mirror X and a turn of 90 goes to -3 1 and
  // then to -1 -3, while the other order would end at 1 3.
  switch (turn_) {
    case 90:
      return {-p.y, p.x};
    case 180:
      return {-p.x, -p.y};
    case 270:
      return {p.y, -p.x};
    default:
      return p;
  }
}

Arc Transform::arc(const Arc& arc) const {
  return {apply(arc.start), apply(arc.end), sweep(arc.sweep)};
}

void Transform::zeroAt(const Extent& oriented) {
  // The corners of an empty extent are infinite and must not become a shift.
  shift_ = oriented.empty() ? Point{} : Point{-oriented.low().x, -oriented.low().y};
  // No shift of -0: the line says 0.0000.
  if (shift_.x == 0) shift_.x = 0;
  if (shift_.y == 0) shift_.y = 0;
}

std::string placementLine(const Placement& placement, const Transform& transform, Units grid) {
  std::string line = "Placement:";
  const auto part = [&line](const std::string& text) {
    // "Placement:" has 10 characters, so a longer line already holds a part and needs a comma.
    line += line.size() > 10 ? ", " : " ";
    line += text;
  };
  if (placement.mirrorX) part("mirror X");
  if (placement.mirrorY) part("mirror Y");
  if (placement.turn != 0) part("turn " + std::to_string(placement.turn));
  if (placement.shift || placement.zero) {
    part("shift " + fixed4(transform.shift().x) + " " + fixed4(transform.shift().y) +
         (grid == Units::Inch ? " inch" : " mm"));
  }
  if (placement.grid) part(grid == Units::Inch ? "grid inch" : "grid mm");
  return line;
}

}  // namespace app::placement
