#include "app/excellon/evidence.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "app/excellon/lines.h"
#include "app/excellon/numbers.h"
#include "app/excellon/words.h"

namespace app::excellon {

namespace {

// Tool diameters and board sizes a drill file means, in millimetres.
constexpr double smallestDiameter = 0.08;
constexpr double largestDiameter = 12.0;
constexpr double smallestBoard = 1.0;
constexpr double largestBoard = 1200.0;
// The least copper between two holes' walls that a board can be made with.
constexpr double smallestWeb = 0.1;
// Hole spacings of parts, in millimetres.
constexpr double pinPitches[] = {0.5, 0.635, 0.65, 0.8, 1.0,  1.25, 1.27, 1.5,  1.778,
                                 2.0, 2.5,   2.54, 3.5, 3.81, 3.96, 5.0,  5.08, 7.62};

// «-012.5» as written; false for anything else.
bool writtenNumber(std::string_view text, Evidence::Number& number) {
  const char* p = text.data();
  const char* const end = p + text.size();
  if (p != end && (*p == '+' || *p == '-')) number.negative = *p++ == '-';
  scanDigits(p, end, number.digits, number.count);
  if (p != end && *p == '.') {
    number.integerDigits = number.count;
    scanDigits(++p, end, number.digits, number.count);
  }
  return p == end && number.count > 0 && number.count <= maxNumberDigits;
}

// «000.30000» -> 3.5: a diameter padded with leading zeros shows the digit counts.
std::optional<DigitCounts> coordinateForm(std::string_view text) {
  const std::size_t point = text.find('.');
  if (point == std::string_view::npos || point < 2 || text[0] != '0' || point + 1 == text.size())
    return std::nullopt;
  const auto digits = [](std::string_view side) {
    return std::all_of(side.begin(), side.end(), isDigit);
  };
  if (!digits(text.substr(0, point)) || !digits(text.substr(point + 1))) return std::nullopt;
  return DigitCounts{static_cast<int>(point), static_cast<int>(text.size() - point - 1)};
}

double unitMillimetres(Units units) {
  return units == Units::Inch ? MillimetresPerInch : 1.0;
}

// A ratio near 10, 25.4, 100, 254, 1000 or their inverses: one side is read in the wrong unit
// or at the wrong scale.
bool scaleError(double ratio) {
  if (ratio < 1) ratio = 1 / ratio;
  for (double factor : {10.0, 25.4, 100.0, 254.0, 1000.0, 2540.0, 10000.0}) {
    if (ratio > factor * 0.88 && ratio < factor * 1.12) return true;
  }
  return false;
}

bool isPinPitch(double millimetres) {
  return std::any_of(std::begin(pinPitches), std::end(pinPitches),
                     [&](double pitch) { return std::abs(millimetres - pitch) <= pitch * 0.025; });
}

}  // namespace

void Evidence::line(std::string_view text, std::uint64_t number, bool overlong) {
  ++lines_;
  bytes_ += text.size();
  const std::string_view shown = trimmed(text);
  if (shown.empty() || overlong) return;
  if (shown.front() == ';') {
    if (const std::optional<ExcellonFormat> format = formatComment(shown.substr(1))) {
      stated(*format);
    }
    return;
  }
  squeeze(shown, squeezed_);
  const std::string_view words = std::string_view(squeezed_).substr(0, squeezed_.find(';'));
  if (words.empty()) return;
  if (words == "M48") {
    header_ = true;
  } else if (words == "%" || words == "M95") {
    header_ = false;
  } else if (isUnitLine(words)) {
    bool allKnown = true;
    stated(unitLine(words, allKnown));
  } else if (words == "ICI" || words == "ICI,ON") {
    incremental_ = true;
  } else if (!isQuietStatement(words) && words != "ICI,OFF") {
    body(words, number);
  }
}

void Evidence::stated(const ExcellonFormat& format) {
  if (format.units) {
    unitsNow_ = format.units;
    if (!declared_) declared_ = format.units;
  }
  if (sawCoordinates_) return;
  if (format.units) file_.units = format.units;
  if (format.zeros) file_.zeros = format.zeros;
  if (format.digits) file_.digits = format.digits;
}

void Evidence::body(std::string_view words, std::uint64_t number) {
  const LinePlan plan = planLine(words);
  if (plan.unknown || plan.unreadable) return;
  if (plan.units) stated(ExcellonFormat{plan.units, {}, {}});
  if (plan.header) header_ = *plan.header;
  if (plan.incremental) incremental_ = *plan.incremental;
  if (plan.tool && plan.diameter) {
    if (const std::optional<double> value = plainValue(*plan.diameter)) {
      tools_.push_back({*plan.tool, *value, unitsNow_, number, coordinateForm(*plan.diameter)});
    }
  }
  if (plan.tool && !header_) tool_ = *plan.tool;
  if (plan.drillMode) routing_ = false;
  if (plan.motion) routing_ = true;
  if (plan.end) ended_ = true;
  // Every number counts for the zero form; only plain holes drilled absolute for the geometry.
  countWords(plan.first);
  countWords(plan.second);
  if (plan.hasCoordinates()) sawCoordinates_ = true;
  if (plan.offset || plan.repeats || plan.slot || routing_ || incremental_) return;
  if (plan.first.any()) hole(plan.first.x, plan.first.y, plan.first.hasX, plan.first.hasY);
}

void Evidence::hole(std::string_view x, std::string_view y, bool hasX, bool hasY) {
  Number nx = hasX ? Number{} : lastX_;
  Number ny = hasY ? Number{} : lastY_;
  if ((hasX && !writtenNumber(x, nx)) || (hasY && !writtenNumber(y, ny))) return;
  lastX_ = nx;
  lastY_ = ny;
  if (holes_.size() < evidenceHoles) holes_.push_back({nx, ny, tool_});
}

void Evidence::countWords(const PointWords& words) {
  Number number;
  if (words.hasX && writtenNumber(words.x, number)) count(number);
  number = Number{};
  if (words.hasY && writtenNumber(words.y, number)) count(number);
}

// The digits of a number without a point, for the zero form: one shorter than the widest that
// keeps a leading zero is aligned from the left, one that keeps a trailing zero from the right.
void Evidence::count(const Number& number) {
  if (number.integerDigits >= 0) return;
  const int count = number.count;
  widest_ = std::max(widest_, count);
  ++byCount_[static_cast<std::size_t>(count)];
  const bool leading = number.digits < powersOfTen[static_cast<std::size_t>(count - 1)];
  const bool trailing = number.digits % 10 == 0;
  if (leading && !trailing) ++leadingKept_[static_cast<std::size_t>(count)];
  if (trailing && !leading) ++trailingKept_[static_cast<std::size_t>(count)];
}

// ---------------------------------------------------------------------------------------------
// Deciding

// One way of reading the file's numbers: a zero form, units, and the power of ten that turns
// the numbers, aligned to the widest, into the file's unit.
struct Evidence::Candidate {
  Zeros zeros;
  Units units;
  int shift;  // the value is the aligned number divided by 10^shift
  bool plausible = true;
  bool pitched = false;
  bool crowded = false;        // most holes overlap or touch their nearest
  bool deeplyCrowded = false;  // most closer to their nearest than half a diameter
  std::size_t regular = 0;     // the layout's evenly spaced steps
  double millimetres() const {
    const double unit = unitMillimetres(units);
    const double power = powersOfTen[static_cast<std::size_t>(std::abs(shift))];
    return shift >= 0 ? unit / power : unit * power;
  }
};

// The sample's holes in aligned numbers for one zero form, and what is measured of them.
struct Evidence::Layout {
  std::vector<double> x;
  std::vector<double> y;
  std::vector<int> tool;
  std::vector<double> nearest;  // to the nearest other hole at another place; 0 where none
  std::vector<std::size_t> neighbour;
  double extent = 0;
  // Consecutive holes in a row or a column: the spacing, and the later hole of the two.
  std::vector<std::pair<double, std::size_t>> rowSteps;
  std::size_t places = 0;  // holes at a place of their own
  // Holes between two others at the same step in the same direction: a row of a part, as
  // written; reading with the wrong zero form breaks rows where their numbers change length.
  std::size_t regular = 0;
};

namespace {

using Layout = Evidence::Layout;
using Candidate = Evidence::Candidate;

void measureNearest(Layout& layout) {
  const std::size_t n = layout.x.size();
  layout.nearest.assign(n, 0);
  layout.neighbour.assign(n, 0);
  for (std::size_t i = 0; i < n; ++i) {
    double best = 0;  // squared
    for (std::size_t j = 0; j < n; ++j) {
      const double dx = layout.x[i] - layout.x[j];
      const double dy = layout.y[i] - layout.y[j];
      const double d = dx * dx + dy * dy;
      if (d > 0 && (best == 0 || d < best)) {
        best = d;
        layout.neighbour[i] = j;
      }
    }
    layout.nearest[i] = std::sqrt(best);
    if (best > 0) ++layout.places;
  }
}

void measureRegularity(Layout& layout) {
  for (std::size_t i = 2; i < layout.x.size(); ++i) {
    const double dx = layout.x[i] - layout.x[i - 1];
    const double dy = layout.y[i] - layout.y[i - 1];
    if ((dx != 0 || dy != 0) && dx == layout.x[i - 1] - layout.x[i - 2] &&
        dy == layout.y[i - 1] - layout.y[i - 2]) {
      ++layout.regular;
    }
  }
}

void measureRowSteps(Layout& layout) {
  for (std::size_t i = 1; i < layout.x.size(); ++i) {
    const double dx = std::abs(layout.x[i] - layout.x[i - 1]);
    const double dy = std::abs(layout.y[i] - layout.y[i - 1]);
    if ((dx == 0) != (dy == 0)) layout.rowSteps.emplace_back(dx + dy, i);
  }
}

void measureExtent(Layout& layout) {
  if (layout.x.empty()) return;
  const auto [minX, maxX] = std::minmax_element(layout.x.begin(), layout.x.end());
  const auto [minY, maxY] = std::minmax_element(layout.y.begin(), layout.y.end());
  layout.extent = std::max(*maxX - *minX, *maxY - *minY);
}

}  // namespace

double Evidence::aligned(const Number& number, Zeros zeros) const {
  double magnitude = static_cast<double>(number.digits);
  if (number.integerDigits >= 0) {
    magnitude = scaled(number.digits, number.integerDigits - number.count);
  } else if (zeros == Zeros::Leading && number.count > 0) {
    magnitude *= powersOfTen[static_cast<std::size_t>(std::max(0, widest_ - number.count))];
  }
  return number.negative ? -magnitude : magnitude;
}

// Holes whose numbers all have a point (`points`) or none has.
bool Evidence::usable(const Hole& hole, bool points) const {
  const auto fits = [&](const Number& n) {
    return n.count == 0 || (n.integerDigits >= 0) == points;
  };
  return fits(hole.x) && fits(hole.y);
}

Decision Evidence::decide(const ExcellonFormat& option, const ToolTable& rack) const {
  Decision decision;
  decision.firstDeclaredUnits = declared_;
  for (int count = 1; count < static_cast<int>(byCount_.size()); ++count) {
    if (byCount_[static_cast<std::size_t>(count)] == 0) continue;
    if (decision.shortestPlain == 0) decision.shortestPlain = count;
    decision.widestPlain = count;
  }
  ExcellonFormat known;
  known.units = option.units ? option.units : file_.units;
  known.zeros = option.zeros ? option.zeros : file_.zeros;
  known.digits = option.digits ? option.digits : file_.digits;
  if (!known.zeros) decideZeros(decision);
  if (!known.digits) decideDigitsByDiameters(decision);
  if (!known.zeros) known.zeros = decision.format.zeros;
  if (!known.digits) known.digits = decision.format.digits;
  decideByGeometry(option, known, rack, decision);
  return decision;
}

void Evidence::decideZeros(Decision& decision) const {
  std::uint32_t leading = 0;
  std::uint32_t trailing = 0;
  for (int count = 1; count < widest_; ++count) {
    leading += leadingKept_[static_cast<std::size_t>(count)];
    trailing += trailingKept_[static_cast<std::size_t>(count)];
  }
  if ((leading == 0) == (trailing == 0)) return;
  decision.format.zeros = leading > 0 ? Zeros::Leading : Zeros::Trailing;
  decision.origins.zeros = {Origin::Kind::Digits, 0};
}

// Diameters written in the coordinate format, all alike: their digit counts.
void Evidence::decideDigitsByDiameters(Decision& decision) const {
  const ToolDefinition* first = nullptr;
  for (const ToolDefinition& tool : tools_) {
    if (!tool.coordinateForm) continue;
    if (first && *first->coordinateForm != *tool.coordinateForm) return;
    if (!first) first = &tool;
  }
  if (!first) return;
  decision.format.digits = first->coordinateForm;
  decision.origins.digits = {Origin::Kind::Line, first->line};
}

// Whether every hole looked at is written with points.
bool Evidence::onlyPoints() const {
  return std::none_of(holes_.begin(), holes_.end(),
                      [&](const Hole& hole) { return usable(hole, false); }) &&
         !holes_.empty();
}

void Evidence::decideByGeometry(const ExcellonFormat& option, const ExcellonFormat& known,
                                const ToolTable& rack, Decision& decision) const {
  const bool points = onlyPoints();
  // Without numbers shorter than the widest the zero form changes nothing.
  const bool shortNumbers =
      std::any_of(byCount_.begin() + 1, byCount_.begin() + std::max(widest_, 1),
                  [](std::uint32_t n) { return n > 0; });
  std::vector<Zeros> zeroForms;
  if (known.zeros) {
    zeroForms = {*known.zeros};
  } else {
    zeroForms = {Zeros::Trailing};
    if (shortNumbers && !points) zeroForms.push_back(Zeros::Leading);
  }
  std::vector<Candidate> candidates;
  for (Zeros zeros : zeroForms) {
    const Layout layout = measure(zeros, points);
    for (Units units : {Units::Inch, Units::Metric}) {
      if (known.units && units != *known.units) continue;
      for (int shift : shifts(zeros, known.digits, points)) {
        Candidate candidate{zeros, units, shift};
        candidate.regular = layout.regular;
        judge(candidate, layout, option, rack);
        candidates.push_back(candidate);
      }
    }
  }
  choose(candidates, known, points, zeroForms.size() > 1, decision);
}

Evidence::Layout Evidence::measure(Zeros zeros, bool points) const {
  Layout layout;
  for (const Hole& hole : holes_) {
    if (!usable(hole, points)) continue;
    layout.x.push_back(aligned(hole.x, zeros));
    layout.y.push_back(aligned(hole.y, zeros));
    layout.tool.push_back(hole.tool);
  }
  measureNearest(layout);
  measureRowSteps(layout);
  measureRegularity(layout);
  measureExtent(layout);
  return layout;
}

// The powers of ten a candidate may divide the aligned numbers by.
std::vector<int> Evidence::shifts(Zeros zeros, const std::optional<DigitCounts>& digits,
                                  bool points) const {
  if (points || widest_ == 0) return {0};
  if (digits) return {zeros == Zeros::Leading ? widest_ - digits->integer : digits->decimal};
  std::vector<int> shifts;
  if (zeros == Zeros::Trailing) {
    for (int decimals = 2; decimals <= 6; ++decimals) shifts.push_back(decimals);
  } else {
    for (int integer = 1; integer <= std::min(6, widest_); ++integer) {
      shifts.push_back(widest_ - integer);
    }
  }
  return shifts;
}

// A tool's diameter in millimetres as a candidate reads it: the smaller of the rack's and the
// file's own where both have one (a rack kept for another board must not make the true
// reading's holes look crowded), else the one there is; 0 where neither has one.
double Evidence::diameter(int tool, const Candidate& candidate, const ExcellonFormat& option,
                          const ToolTable& rack) const {
  double fromRack = 0;
  if (tool >= 0 && tool <= MaxToolNumber) fromRack = rack[static_cast<std::size_t>(tool)];
  double own = 0;
  for (auto it = tools_.rbegin(); it != tools_.rend() && own <= 0; ++it) {
    if (it->tool == tool) own = it->value * unitMillimetres(unitsOf(*it, candidate, option));
  }
  if (fromRack > 0 && own > 0) return std::min(fromRack, own);
  return std::max(fromRack, own);
}

Units Evidence::unitsOf(const ToolDefinition& tool, const Candidate& candidate,
                        const ExcellonFormat& option) const {
  if (option.units) return *option.units;
  if (tool.units) return *tool.units;
  return declared_.value_or(candidate.units);
}

// The file's own diameters whose unit is open: in range, and not a unit or scale factor off
// the rack's.
void Evidence::judgeDiameters(Candidate& candidate, const ExcellonFormat& option,
                              const ToolTable& rack) const {
  int open = 0;
  int outOfRange = 0;
  int compared = 0;
  int scaleErrors = 0;
  for (const ToolDefinition& tool : tools_) {
    if (option.units || tool.units || declared_ || tool.value <= 0) continue;
    const double millimetres = tool.value * unitMillimetres(candidate.units);
    ++open;
    if (millimetres < smallestDiameter || millimetres > largestDiameter) ++outOfRange;
    if (tool.tool <= MaxToolNumber && rack[static_cast<std::size_t>(tool.tool)] > 0) {
      ++compared;
      if (scaleError(rack[static_cast<std::size_t>(tool.tool)] / millimetres)) ++scaleErrors;
    }
  }
  if (outOfRange * 2 > open || scaleErrors * 2 > compared) candidate.plausible = false;
}

// Two hits of one tool, one right after the other, closer than half its diameter: a slot
// drilled as a row of overlapping hits, which says nothing of the scale.
bool Evidence::slotStep(const Layout& layout, std::size_t i, std::size_t j, double millimetres,
                        const Candidate& candidate, const ExcellonFormat& option,
                        const ToolTable& rack) const {
  if (layout.tool[i] != layout.tool[j] || (i + 1 != j && j + 1 != i)) return false;
  const double own = diameter(layout.tool[i], candidate, option, rack);
  return own > 0 && millimetres < 0.5 * own;
}

// The board a candidate gives: its size, holes that overlap or touch (the hits of a drilled
// slot aside), a pin pitch as its commonest spacing.
void Evidence::judge(Candidate& candidate, const Layout& layout, const ExcellonFormat& option,
                     const ToolTable& rack) const {
  judgeDiameters(candidate, option, rack);
  if (layout.x.empty()) return;
  const double scale = candidate.millimetres();
  const double extent = layout.extent * scale;
  if (extent > largestBoard || (layout.places >= 3 && extent < smallestBoard)) {
    candidate.plausible = false;
  }
  int counted = 0;
  int crowded = 0;
  int deep = 0;  // closer than half a diameter
  for (std::size_t i = 0; i < layout.x.size(); ++i) {
    if (layout.nearest[i] == 0) continue;
    const std::size_t j = layout.neighbour[i];
    const double distance = layout.nearest[i] * scale;
    const double own = diameter(layout.tool[i], candidate, option, rack);
    const double other = diameter(layout.tool[j], candidate, option, rack);
    if (own <= 0 || other <= 0 || slotStep(layout, i, j, distance, candidate, option, rack)) {
      continue;
    }
    ++counted;
    if (distance < 0.5 * (own + other) + smallestWeb) ++crowded;
    if (distance < 0.25 * (own + other)) ++deep;
  }
  candidate.crowded = counted >= 3 && crowded * 2 > counted;
  candidate.deeplyCrowded = counted >= 3 && deep * 2 > counted;
  candidate.pitched = isPinPitch(commonSpacing(layout, candidate, option, rack) * scale);
}

// The most frequent spacing along a row, where it comes three times or more and the steps of
// drilled slots aside; 0 where none stands out.
double Evidence::commonSpacing(const Layout& layout, const Candidate& candidate,
                               const ExcellonFormat& option, const ToolTable& rack) const {
  std::map<double, int> spacings;
  for (const auto& [spacing, i] : layout.rowSteps) {
    if (!slotStep(layout, i - 1, i, spacing * candidate.millimetres(), candidate, option, rack)) {
      ++spacings[spacing];
    }
  }
  int most = 2;
  double common = 0;
  for (const auto& [spacing, count] : spacings) {
    if (count > most) {
      most = count;
      common = spacing;
    }
  }
  return common;
}

// The digit counts a candidate reads with. Only one side decides the values (the integer
// digits with leading zeros kept, the decimals with trailing zeros kept); the other is the
// widest number's rest, or the unit's usual count where the numbers show less.
DigitCounts Evidence::digitsOf(const Candidate& candidate) const {
  const bool inch = candidate.units == Units::Inch;
  const int shift = candidate.shift;
  if (candidate.zeros == Zeros::Leading) {
    return {widest_ - shift, std::max(shift, inch ? 4 : 3)};
  }
  return {std::max(widest_ - shift, inch ? 2 : 3), shift};
}

// The plausible candidates, narrowed to those with a pin pitch where some have one: each part
// they all agree on is decided.
void Evidence::choose(const std::vector<Candidate>& candidates, const ExcellonFormat& known,
                      bool points, bool zerosOpen, Decision& decision) const {
  // Without a diameter of the file's own the rack's may be another board's: holes that merely
  // touch then rule out no reading that has a pin pitch, only holes that overlap deeply do.
  const bool rackOnly = tools_.empty();
  std::vector<const Candidate*> chosen;
  for (const Candidate& c : candidates) {
    const bool spared = rackOnly && c.pitched && !c.deeplyCrowded;
    if (c.plausible && (!c.crowded || spared)) chosen.push_back(&c);
  }
  // Crowded holes rule a reading out, but not where it alone has a pin pitch: the diameters
  // that crowd it may be a rack's for another board, and the board decides nothing.
  const auto pitched = [](const Candidate& c) { return c.pitched; };
  const auto crowdedPitch = [](const Candidate& c) {
    return c.plausible && c.crowded && c.pitched;
  };
  if (std::any_of(candidates.begin(), candidates.end(), crowdedPitch) &&
      std::none_of(chosen.begin(), chosen.end(), [&](const Candidate* c) { return pitched(*c); })) {
    return;
  }
  if (chosen.empty()) return;
  if (chosen.size() > 1 &&
      std::any_of(chosen.begin(), chosen.end(), [](const Candidate* c) { return c->pitched; })) {
    std::erase_if(chosen, [](const Candidate* c) { return !c->pitched; });
  }
  // Rows stay evenly spaced only in the true zero form.
  const auto mostRegular = std::max_element(
      chosen.begin(), chosen.end(),
      [](const Candidate* a, const Candidate* b) { return a->regular < b->regular; });
  std::erase_if(chosen, [&](const Candidate* c) {
    return c->zeros != (*mostRegular)->zeros && c->regular < (*mostRegular)->regular;
  });
  const Candidate& first = *chosen.front();
  const auto all = [&](auto same) {
    return std::all_of(chosen.begin(), chosen.end(), [&](const Candidate* c) { return same(*c); });
  };
  const Origin geometry{Origin::Kind::Geometry, 0};
  if (!known.units && all([&](const Candidate& c) { return c.units == first.units; })) {
    decision.format.units = first.units;
    decision.origins.units = geometry;
  }
  if (zerosOpen && all([&](const Candidate& c) { return c.zeros == first.zeros; })) {
    decision.format.zeros = first.zeros;
    decision.origins.zeros = geometry;
  }
  if (!known.digits && !points && widest_ > 0 &&
      all([&](const Candidate& c) { return digitsOf(c) == digitsOf(first); })) {
    decision.format.digits = digitsOf(first);
    decision.origins.digits = geometry;
  }
  noteFitting(chosen, known, decision);
}

// The readings the chosen candidates give, each once, where they differ: what the check of an
// open part names.
void Evidence::noteFitting(const std::vector<const Candidate*>& chosen, const ExcellonFormat& known,
                           Decision& decision) const {
  for (const Candidate* c : chosen) {
    const SettledFormat reading =
        settle(known, ExcellonFormat{c->units, c->zeros, digitsOf(*c)}, decision.format);
    const auto same = [&](const SettledFormat& other) {
      return other.units == reading.units && other.zeros == reading.zeros &&
             other.digits == reading.digits;
    };
    if (std::none_of(decision.fitting.begin(), decision.fitting.end(), same)) {
      decision.fitting.push_back(reading);
    }
  }
  if (decision.fitting.size() < 2) decision.fitting.clear();
}

Evidence::Judgement Evidence::judgeReading(const SettledFormat& reading,
                                           const ToolTable& rack) const {
  const bool points = onlyPoints();
  const Layout layout = measure(reading.zeros, points);
  int shift = 0;
  if (!points && widest_ > 0) {
    shift =
        reading.zeros == Zeros::Leading ? widest_ - reading.digits.integer : reading.digits.decimal;
  }
  Candidate candidate{reading.zeros, reading.units, shift};
  const ExcellonFormat option{reading.units, reading.zeros, reading.digits};
  judge(candidate, layout, option, rack);
  const double scale = candidate.millimetres();
  return {candidate.plausible,
          candidate.pitched,
          candidate.crowded || candidate.deeplyCrowded,
          layout.extent * scale,
          commonSpacing(layout, candidate, option, rack) * scale,
          layout.x.size()};
}

}  // namespace app::excellon
