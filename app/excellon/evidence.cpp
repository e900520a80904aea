#include "app/excellon/evidence.h"

#include <algorithm>
#include <cmath>
#include <map>

#include "app/excellon/bounds.h"
#include "app/excellon/lines.h"
#include "app/excellon/numbers.h"
#include "app/excellon/tool_table.h"
#include "app/excellon/words.h"

namespace app::excellon {

// ---------------------------------------------------------------------------------------------
// Counting

void NumberTally::note(std::string_view written) {
  Numeral numeral;
  if (numeralOf(written, numeral)) note(numeral);
}

std::uint64_t NumberTally::plain() const {
  std::uint64_t plain = 0;
  for (std::uint32_t n : byCount_) plain += n;
  return plain;
}

int NumberTally::shortest() const {
  for (std::size_t count = 1; count < byCount_.size(); ++count) {
    if (byCount_[count] > 0) return static_cast<int>(count);
  }
  return 0;
}

std::optional<Zeros> NumberTally::zerosShown() const {
  std::uint64_t leading = 0;
  std::uint64_t trailing = 0;
  for (int count = 1; count < widest_; ++count) {
    leading += leadingKept_[static_cast<std::size_t>(count)];
    trailing += trailingKept_[static_cast<std::size_t>(count)];
  }
  if ((leading == 0) == (trailing == 0)) return std::nullopt;
  return leading > 0 ? Zeros::Leading : Zeros::Trailing;
}

bool NumberTally::confirms(Zeros zeros) const {
  if (!shorterThanWidest()) return false;
  if (const std::optional<Zeros> shown = zerosShown()) return *shown == zeros;
  std::uint64_t leading = 0;
  std::uint64_t trailing = 0;
  for (int count = 1; count < widest_; ++count) {
    leading += leadingKept_[static_cast<std::size_t>(count)];
    trailing += trailingKept_[static_cast<std::size_t>(count)];
  }
  return leading > 0 && trailing > 0;
}

void ModalState::apply(const Statement& statement) {
  using Kind = Statement::Kind;
  switch (statement.kind) {
    case Kind::HeaderOpen:
      header = true;
      break;
    case Kind::HeaderClose:
      header = false;
      break;
    case Kind::IncrementalOn:
      incremental = true;
      break;
    case Kind::IncrementalOff:
      incremental = false;
      break;
    case Kind::Units:
      if (statement.format && statement.format->units) units = statement.format->units;
      break;
    case Kind::Comment:
    case Kind::Blank:
    case Kind::Overlong:
    case Kind::Quiet:
    case Kind::Body:
      break;
  }
}

void ModalState::apply(const LinePlan& plan) {
  if (plan.units) units = plan.units;
  if (plan.header) header = *plan.header;
  if (plan.incremental) incremental = *plan.incremental;
  if (plan.tool && !header) tool = *plan.tool;
  if (plan.drillMode) routing = false;
  if (plan.motion) routing = true;
}

namespace {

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

}  // namespace

bool Evidence::enough() const {
  if (ended_) return true;
  if (!sawCoordinates_) {
    return lines_ >= evidenceLinesBeforeCoordinates || bytes_ >= evidenceBytesBeforeCoordinates;
  }
  return linesWithCoordinates_ >= evidenceLines || bytesWithCoordinates_ >= evidenceBytes;
}

void Evidence::line(std::string_view text, std::uint64_t number, bool overlong) {
  ++lines_;
  bytes_ += text.size();
  if (sawCoordinates_) {
    ++linesWithCoordinates_;
    bytesWithCoordinates_ += text.size();
  }
  const Statement statement = classify(text, overlong, squeezed_);
  modal_.apply(statement);
  switch (statement.kind) {
    case Statement::Kind::Comment:
      return comment(statement.text, statement.format);
    case Statement::Kind::Units:
      return stated(*statement.format);
    case Statement::Kind::Body:
      return body(statement.text, number);
    default:
      return;
  }
}

void Evidence::stated(const ExcellonFormat& format) {
  if (format.units && !declared_) declared_ = format.units;
  if (sawCoordinates_) return;
  if (format.units) file_.units = format.units;
  if (format.zeros) file_.zeros = format.zeros;
  if (format.digits) file_.digits = format.digits;
}

// A format comment states; a writer's tool comment may name its unit and a diameter.
void Evidence::comment(std::string_view text, const std::optional<ExcellonFormat>& format) {
  if (format) return stated(*format);
  const std::optional<HolesizeNote> note = holesizeComment(text);
  if (!note) return;
  if (note->units && !commentUnits_) {
    commentUnits_ = note->units;
    commentUnitsLine_ = lines_;
  }
  if (note->millimetres) {
    noted_.push_back({note->tool, *note->millimetres, Units::Metric, lines_, std::nullopt});
  }
}

void Evidence::body(std::string_view words, std::uint64_t number) {
  const LinePlan plan = planLine(words);
  if (plan.unknown || plan.unreadable) return;
  if (plan.units) stated(ExcellonFormat{plan.units, {}, {}});
  modal_.apply(plan);
  if (plan.tool && plan.diameter) {
    if (const std::optional<double> value = plainValue(*plan.diameter)) {
      tools_.push_back({*plan.tool, *value, modal_.units, number, coordinateForm(*plan.diameter)});
    }
  }
  if (plan.end) ended_ = true;
  // Every number counts for the zero form; only holes drilled absolute for the geometry, the
  // hits a repeat makes included.
  countWords(plan.first, number);
  countWords(plan.second, number);
  if (plan.hasCoordinates()) sawCoordinates_ = true;
  if (plan.offset || plan.slot || modal_.routing || modal_.incremental) return;
  if (plan.repeats) return repeat(*plan.repeats, plan.first);
  if (plan.first.any()) hole(plan.first);
}

void Evidence::hole(const PointWords& words) {
  // After a repeat the place of an axis not written is not kept as written numbers: the holes
  // are left out of the sample up to the next line with both.
  const bool both = words.hasX && words.hasY;
  if (placeLost_ && !both) return;
  Hole at = last_.value_or(Hole{});
  at.times = 0;
  at.stepX = at.stepY = Number{};
  if (words.hasX) at.x = Number{};
  if (words.hasY) at.y = Number{};
  if ((words.hasX && !numeralOf(words.x, at.x)) || (words.hasY && !numeralOf(words.y, at.y))) {
    return;
  }
  placeLost_ = false;
  at.tool = modal_.tool;
  last_ = at;
  if (holes_.size() < evidenceHoles) holes_.push_back(at);
}

void Evidence::repeat(int times, const PointWords& step) {
  if (!last_ || placeLost_) return;
  Hole from = *last_;
  if ((step.hasX && !numeralOf(step.x, from.stepX)) ||
      (step.hasY && !numeralOf(step.y, from.stepY))) {
    return;
  }
  for (int k = 1; k <= times && holes_.size() < evidenceHoles; ++k) {
    from.times = k;
    holes_.push_back(from);
  }
  placeLost_ = true;
}

void Evidence::countWords(const PointWords& words, std::uint64_t number) {
  const auto count = [&](std::string_view text) {
    const std::uint64_t plain = tally_.plain();
    tally_.note(text);
    if (firstPlainLine_ == 0 && tally_.plain() > plain) firstPlainLine_ = number;
  };
  if (words.hasX) count(words.x);
  if (words.hasY) count(words.y);
}

// ---------------------------------------------------------------------------------------------
// Weighing

// One way of reading the file's numbers: a zero form, units, and the power of ten that turns
// the numbers, aligned to the widest, into the file's unit; and what its board looks like.
struct Evidence::Candidate {
  Zeros zeros;
  Units units;
  int shift;  // the value is the aligned number divided by 10^shift
  bool plausible = true;
  bool pitched = false;
  int pitchCount = 0;
  bool crowded = false;  // most holes overlap or touch their nearest, by the file's diameters
  bool scattered = false;
  double extent = 0;
  double spacing = 0;       // the commonest row spacing, mm
  std::size_t regular = 0;  // the layout's evenly spaced steps
  int score = -1;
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

// The most frequent spacing along a row of holes that keep apart (`apart`), and how often it
// comes, where it comes three times or more; 0 where none stands out.
std::pair<double, int> commonSpacing(const Layout& layout, auto apart) {
  std::map<double, int> spacings;
  for (const auto& [spacing, i] : layout.rowSteps) {
    if (apart(i - 1, i, spacing)) ++spacings[spacing];
  }
  int most = 2;
  double common = 0;
  for (const auto& [spacing, count] : spacings) {
    if (count > most) {
      most = count;
      common = spacing;
    }
  }
  return {common, common > 0 ? most : 0};
}

}  // namespace

// What the candidates are weighed with: the evidence, the option and the rack, and the widest
// number the aligned values are measured from.
class Evidence::Weighing {
 public:
  Weighing(const Evidence& evidence, const ExcellonFormat& option, const ToolTable& rack,
           bool wholePlain, bool points)
      : e_(evidence),
        option_(option),
        rack_(rack),
        wholePlain_(wholePlain),
        points_(points),
        widest_(evidence.tally_.widest()) {}

  // The file's own diameters are evidence of the crowding; a rack's alone are not (it may be
  // another board's).
  bool ownDiameters() const { return !e_.tools_.empty() || !e_.noted_.empty(); }

  Layout measure(Zeros zeros, bool points) const;
  std::vector<int> shifts(Zeros zeros, const std::optional<DigitCounts>& digits, bool points) const;
  void judge(Candidate& candidate, const Layout& layout) const;
  DigitCounts digitsOf(const Candidate& candidate) const;
  SettledFormat formatOf(const Candidate& candidate, bool points) const;

 private:
  double aligned(const Number& number, Zeros zeros) const;
  bool usable(const Hole& hole, bool points) const;
  double diameter(int tool, const Candidate& candidate) const;
  Units unitsOf(const ToolDefinition& tool, const Candidate& candidate) const;
  void judgeDiameters(Candidate& candidate) const;

  const Evidence& e_;
  const ExcellonFormat& option_;
  const ToolTable& rack_;
  const bool wholePlain_;
  const bool points_;  // the numbers carry points: their steps are as fine as written
  const int widest_;
};

double Evidence::Weighing::aligned(const Number& number, Zeros zeros) const {
  double magnitude = static_cast<double>(number.digits);
  if (number.integerDigits >= 0) {
    magnitude = scaled(number.digits, number.integerDigits - number.count);
  } else if (zeros == Zeros::Leading && number.count > 0 && !wholePlain_) {
    magnitude *= powersOfTen[static_cast<std::size_t>(std::max(0, widest_ - number.count))];
  }
  return number.negative ? -magnitude : magnitude;
}

// Holes whose numbers all have a point (`points`) or none has; with points, a number without
// one is whole units where the file's coordinates carry points.
bool Evidence::Weighing::usable(const Hole& hole, bool points) const {
  const auto fits = [&](const Number& n) {
    return n.count == 0 || (n.integerDigits >= 0) == points || (points && wholePlain_);
  };
  return fits(hole.x) && fits(hole.y) && fits(hole.stepX) && fits(hole.stepY);
}

Evidence::Layout Evidence::Weighing::measure(Zeros zeros, bool points) const {
  Layout layout;
  for (const Hole& hole : e_.holes_) {
    if (!usable(hole, points)) continue;
    layout.x.push_back(aligned(hole.x, zeros) + hole.times * aligned(hole.stepX, zeros));
    layout.y.push_back(aligned(hole.y, zeros) + hole.times * aligned(hole.stepY, zeros));
    layout.tool.push_back(hole.tool);
  }
  measureNearest(layout);
  measureRowSteps(layout);
  measureRegularity(layout);
  measureExtent(layout);
  return layout;
}

// The powers of ten a candidate may divide the aligned numbers by.
std::vector<int> Evidence::Weighing::shifts(Zeros zeros, const std::optional<DigitCounts>& digits,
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
double Evidence::Weighing::diameter(int tool, const Candidate& candidate) const {
  double fromRack = 0;
  if (tool >= 0 && tool <= MaxToolNumber) fromRack = rack_[static_cast<std::size_t>(tool)];
  double own = 0;
  for (auto it = e_.tools_.rbegin(); it != e_.tools_.rend() && own <= 0; ++it) {
    if (it->tool == tool) own = it->value * unitMillimetres(unitsOf(*it, candidate));
  }
  for (auto it = e_.noted_.rbegin(); it != e_.noted_.rend() && own <= 0; ++it) {
    if (it->tool == tool) own = it->value;
  }
  if (fromRack > 0 && own > 0) return std::min(fromRack, own);
  return std::max(fromRack, own);
}

Units Evidence::Weighing::unitsOf(const ToolDefinition& tool, const Candidate& candidate) const {
  if (option_.units) return *option_.units;
  // A diameter in the unit the file first declares reads in the candidate's: that statement is
  // what a candidate of the other unit puts in doubt.
  const std::optional<Units> written = tool.units ? tool.units : e_.declared_;
  if (!written || written == e_.declared_) return candidate.units;
  return *written;
}

// The file's own diameters whose unit is open: in range, and not a unit or scale factor off
// the rack's.
void Evidence::Weighing::judgeDiameters(Candidate& candidate) const {
  int open = 0;
  int outOfRange = 0;
  int compared = 0;
  int scaleErrors = 0;
  for (const ToolDefinition& tool : e_.tools_) {
    if (option_.units || tool.units || e_.declared_ || tool.value <= 0) continue;
    const double millimetres = tool.value * unitMillimetres(candidate.units);
    ++open;
    if (!bounds::drillRuledOut.holds(millimetres)) ++outOfRange;
    if (tool.tool <= MaxToolNumber && rack_[static_cast<std::size_t>(tool.tool)] > 0) {
      ++compared;
      if (bounds::unitFactorApart(rack_[static_cast<std::size_t>(tool.tool)], millimetres,
                                  bounds::factorRuledOut)) {
        ++scaleErrors;
      }
    }
  }
  // The file's diameters and the rack's together tell; the rack's alone rule nothing out.
  if (outOfRange * 2 > open || scaleErrors * 2 > compared) candidate.plausible = false;
}

// The board a candidate gives: its size, holes that overlap or touch, a pin pitch as its
// commonest spacing, and its score: a pin pitch and holes apart (by the file's own diameters)
// count one each; a reading that is ruled out scores nothing.
void Evidence::Weighing::judge(Candidate& candidate, const Layout& layout) const {
  judgeDiameters(candidate);
  candidate.regular = layout.regular;
  if (!layout.x.empty()) {
    const double scale = candidate.millimetres();
    const double extent = layout.extent * scale;
    candidate.extent = extent;
    if (extent > bounds::boardRuledOut.high ||
        (layout.places >= bounds::placesForSize && extent < bounds::boardRuledOut.low)) {
      candidate.plausible = false;
    }
    int counted = 0;
    int crowded = 0;
    for (std::size_t i = 0; i < layout.x.size(); ++i) {
      if (layout.nearest[i] == 0) continue;
      const double distance = layout.nearest[i] * scale;
      // Hits of one tool this close are one hole written twice.
      if (distance <= bounds::sameHole && layout.tool[i] == layout.tool[layout.neighbour[i]]) {
        continue;
      }
      const double own = diameter(layout.tool[i], candidate);
      const double other = diameter(layout.tool[layout.neighbour[i]], candidate);
      if (own <= 0 || other <= 0) continue;
      ++counted;
      if (distance < 0.5 * (own + other) + bounds::smallestWeb) ++crowded;
    }
    const auto most = [](int part, std::size_t whole) {
      return whole >= 3 && part > bounds::crowdedRuledOut * static_cast<double>(whole);
    };
    candidate.crowded = most(crowded, static_cast<std::size_t>(counted));
    // Pins keep apart: the steps of holes that cut into each other by the file's own diameters
    // are no pitch (a slot nibbled from hits).
    const auto apart = [&](std::size_t i, std::size_t j, double step) {
      if (!ownDiameters()) return true;
      const double reach =
          0.5 * (diameter(layout.tool[i], candidate) + diameter(layout.tool[j], candidate));
      return step * scale >= reach + bounds::smallestWeb;
    };
    const auto [spacing, count] = commonSpacing(layout, apart);
    candidate.spacing = spacing * scale;
    candidate.pitched = bounds::isPinPitch(candidate.spacing, points_ ? 0 : scale);
    candidate.pitchCount = candidate.pitched ? count : 0;
    candidate.scattered = !candidate.pitched && extent > bounds::scatteredBoard;
  }
  if (!candidate.plausible) return;
  candidate.score = (candidate.pitched ? 1 : 0) + (ownDiameters() && !candidate.crowded ? 1 : 0);
}

// The digit counts a candidate reads with. Only one side decides the values (the integer
// digits with leading zeros kept, the decimals with trailing zeros kept); the other is the
// widest number's rest, or the unit's usual count where the numbers show less.
DigitCounts Evidence::Weighing::digitsOf(const Candidate& candidate) const {
  const bool inch = candidate.units == Units::Inch;
  const int shift = candidate.shift;
  if (candidate.zeros == Zeros::Leading) {
    return {widest_ - shift, std::max(shift, inch ? 4 : 3)};
  }
  return {std::max(widest_ - shift, inch ? 2 : 3), shift};
}

SettledFormat Evidence::Weighing::formatOf(const Candidate& candidate, bool points) const {
  SettledFormat format{candidate.units, candidate.zeros, {}};
  format.digits = points || widest_ == 0
                      ? (candidate.units == Units::Inch ? DigitCounts{2, 4} : DigitCounts{3, 3})
                      : digitsOf(candidate);
  return format;
}

// ---------------------------------------------------------------------------------------------
// Deciding

namespace {

std::string zerosName(Zeros zeros) {
  return zeros == Zeros::Leading ? "LZ" : "TZ";
}

std::string unitsName(Units units) {
  return units == Units::Inch ? "INCH" : "METRIC";
}

std::string countsName(const DigitCounts& digits) {
  return std::to_string(digits.integer) + "." + std::to_string(digits.decimal);
}

// Fewer steps on the pitch: the same rows read at a scale where more of their holes touch.
bool fewerPitched(const Candidate& fewer, const Candidate& more) {
  return more.pitchCount * 4 > fewer.pitchCount * 5;
}

// The candidates that score best, of those `fits` lets through; where a zero form keeps its
// rows evenly spaced better, only its candidates.
std::vector<const Candidate*> best(const std::vector<Candidate>& candidates, auto fits) {
  std::vector<const Candidate*> top;
  int score = 0;
  for (const Candidate& c : candidates) {
    if (!fits(c) || c.score < score) continue;
    if (c.score > score) top.clear();
    score = c.score;
    top.push_back(&c);
  }
  if (top.empty()) return top;
  const auto mostPitched = std::max_element(
      top.begin(), top.end(),
      [](const Candidate* a, const Candidate* b) { return a->pitchCount < b->pitchCount; });
  std::erase_if(top, [&](const Candidate* c) { return fewerPitched(*c, **mostPitched); });
  // Rows stay evenly spaced only in the true zero form.
  const auto mostRegular = std::max_element(
      top.begin(), top.end(),
      [](const Candidate* a, const Candidate* b) { return a->regular < b->regular; });
  std::erase_if(top, [&](const Candidate* c) {
    return c->zeros != (*mostRegular)->zeros && c->regular < (*mostRegular)->regular;
  });
  return top;
}

// Clearly better: pitched with its holes apart, against a board whose holes crowd by the
// file's own diameters (honest boards have few that do), that is ruled out, or that scatters
// without a pitch.
bool clearlyBetter(const Candidate& better, const Candidate& worse, bool ownDiameters) {
  const bool clean = better.pitched && (!ownDiameters || !better.crowded);
  const bool poor = !worse.plausible || (ownDiameters && worse.crowded) ||
                    (!worse.pitched && worse.scattered) || fewerPitched(worse, better);
  return clean && poor && better.plausible;
}

}  // namespace

Decision Evidence::decide(const ExcellonFormat& option, const ToolTable& rack) const {
  Decision decision;
  decision.firstDeclaredUnits = declared_;
  // Coordinates that carry points: the ones without are whole units where, read so, they lie
  // on the board the others make.
  // (a fair share of them carry points, or those without are too short to be a format's).
  const bool wholePlain =
      tally_.pointed() > 0 && tally_.plain() > 0 && !option.digits &&
      static_cast<double>(tally_.largestPlain()) <= 2 * tally_.largestPointed() + 1 &&
      (tally_.pointed() * 4 >= tally_.plain() || tally_.widest() <= 3);
  decision.wholePlain = wholePlain;
  decision.firstWholeLine = wholePlain ? firstPlainLine_ : 0;
  if (!wholePlain) {
    decision.shortestPlain = tally_.shortest();
    decision.widestPlain = tally_.widest();
  }
  ExcellonFormat known;
  known.units = option.units ? option.units : file_.units;
  known.zeros = option.zeros ? option.zeros : file_.zeros;
  known.digits = option.digits ? option.digits : file_.digits;
  // A writer's tool comment names the units where no unit word does.
  if (!known.units && commentUnits_) {
    known.units = decision.format.units = commentUnits_;
    decision.origins.units = {Origin::Kind::Comment, commentUnitsLine_};
  }
  const std::optional<Zeros> shown = wholePlain ? std::nullopt : tally_.zerosShown();
  if (!known.zeros && shown) {
    decision.format.zeros = shown;
    decision.origins.zeros = {Origin::Kind::Digits, 0};
  }
  if (!option.zeros && file_.zeros && shown && *shown != *file_.zeros) {
    decision.doubts.push_back("Check: the file says " + zerosName(*file_.zeros) +
                              ", its numbers read as " + zerosName(*shown) +
                              " - is the header right?");
  }
  if (!known.digits) decideDigitsByDiameters(decision);
  if (!known.zeros) known.zeros = decision.format.zeros;
  if (!known.digits) known.digits = decision.format.digits;

  const bool points = tally_.pointed() > 0 && (tally_.plain() == 0 || wholePlain);
  const Weighing weighing(*this, option, rack, wholePlain, points);
  // Without numbers shorter than the widest the zero form changes nothing.
  // (then the one the file states, which the digit counts are said in).
  std::vector<Zeros> zeroForms{known.zeros.value_or(Zeros::Trailing)};
  if (option.zeros) {
    zeroForms = {*option.zeros};
  } else if (tally_.shorterThanWidest() && !points) {
    zeroForms = {Zeros::Trailing, Zeros::Leading};
  }
  std::vector<Candidate> candidates;
  std::vector<bool> fitsKnown;
  for (Zeros zeros : zeroForms) {
    const Layout layout = weighing.measure(zeros, points);
    std::vector<int> shifts = weighing.shifts(zeros, std::nullopt, points);
    const std::vector<int> knownShift = weighing.shifts(zeros, known.digits, points);
    for (int shift : knownShift) {
      if (std::find(shifts.begin(), shifts.end(), shift) == shifts.end()) shifts.push_back(shift);
    }
    for (Units units : {Units::Inch, Units::Metric}) {
      if (option.units && units != *option.units) continue;
      for (int shift : shifts) {
        Candidate candidate{zeros, units, shift};
        weighing.judge(candidate, layout);
        candidates.push_back(candidate);
      }
    }
  }
  const auto matchesKnown = [&](const Candidate& c) {
    if (known.units && c.units != *known.units) return false;
    if (known.zeros && c.zeros != *known.zeros && zeroForms.size() > 1) return false;
    const std::vector<int> shift = weighing.shifts(c.zeros, known.digits, points);
    return !known.digits || (shift.size() == 1 && shift[0] == c.shift);
  };
  const std::vector<const Candidate*> chosen = best(candidates, matchesKnown);
  const bool zerosOpen = !known.zeros && zeroForms.size() > 1;
  if (!chosen.empty()) {
    const Candidate& first = *chosen.front();
    const auto all = [&](auto same) {
      return std::all_of(chosen.begin(), chosen.end(),
                         [&](const Candidate* c) { return same(*c); });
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
    if (!known.digits && !points && tally_.widest() > 0 &&
        all([&](const Candidate& c) { return weighing.digitsOf(c) == weighing.digitsOf(first); })) {
      decision.format.digits = weighing.digitsOf(first);
      decision.origins.digits = geometry;
    }
    if (chosen.size() > 1) {
      for (const Candidate* c : chosen) {
        const SettledFormat format = weighing.formatOf(*c, points);
        const bool seen = std::any_of(decision.fitting.begin(), decision.fitting.end(),
                                      [&](const SettledFormat& f) {
                                        return f.units == format.units && f.zeros == format.zeros &&
                                               f.digits == format.digits;
                                      });
        if (!seen) decision.fitting.push_back(format);
      }
    }
  }
  if (decision.fitting.size() < 2) decision.fitting.clear();
  // What the file states, judged part by part: the best reading with the part left open
  // (the other parts as known) against the best the statement allows.
  if (holes_.size() < 4) return decision;
  const auto stated = std::max_element(
      candidates.begin(), candidates.end(), [&](const Candidate& a, const Candidate& b) {
        return std::make_pair(matchesKnown(a), a.score) < std::make_pair(matchesKnown(b), b.score);
      });
  if (stated == candidates.end() || !matchesKnown(*stated)) return decision;
  const auto sameZeros = [&](const Candidate& c) {
    return !known.zeros || c.zeros == *known.zeros || zeroForms.size() == 1;
  };
  const auto sameDigits = [&](const Candidate& c) {
    const std::vector<int> shift = weighing.shifts(c.zeros, known.digits, points);
    return !known.digits || (shift.size() == 1 && shift[0] == c.shift);
  };
  // The one reading that fits best with the part left open, where it is clearly better.
  const auto fitting = [&](auto fits, auto samePart) -> const Candidate* {
    const std::vector<const Candidate*> open = best(candidates, fits);
    if (open.empty() || !clearlyBetter(*open.front(), *stated, weighing.ownDiameters())) {
      return nullptr;
    }
    const bool alike = std::all_of(open.begin(), open.end(),
                                   [&](const Candidate* c) { return samePart(*c, *open.front()); });
    return alike ? open.front() : nullptr;
  };
  if (file_.units && !option.units) {
    const Candidate* better =
        fitting([&](const Candidate& c) { return sameZeros(c) && sameDigits(c); },
                [](const Candidate& a, const Candidate& b) { return a.units == b.units; });
    if (better && better->units != *file_.units) {
      decision.doubts.push_back("Check: the file says " + unitsName(*file_.units) +
                                ", its board reads as " + unitsName(better->units) +
                                " - is the header right?");
    }
  }
  // Where the digits tell no zero form, the board may.
  if (file_.zeros && !option.zeros && !shown && zeroForms.size() > 1) {
    const Candidate* better = fitting(
        [&](const Candidate& c) {
          return sameDigits(c) && (!known.units || c.units == *known.units);
        },
        [](const Candidate& a, const Candidate& b) { return a.zeros == b.zeros; });
    if (better && better->zeros != *file_.zeros) {
      decision.doubts.push_back("Check: the file says " + zerosName(*file_.zeros) +
                                ", its board reads as " + zerosName(better->zeros) +
                                " - is the header right?");
    }
  }
  if (file_.digits && !option.digits && !points) {
    // The side of the counts that the zero form makes count; the other as the file says.
    const auto counts = [&](const Candidate& c) {
      const DigitCounts read = weighing.digitsOf(c);
      return c.zeros == Zeros::Leading ? DigitCounts{read.integer, file_.digits->decimal}
                                       : DigitCounts{file_.digits->integer, read.decimal};
    };
    const Candidate* better = fitting(
        [&](const Candidate& c) {
          return sameZeros(c) && (!known.units || c.units == *known.units);
        },
        [&](const Candidate& a, const Candidate& b) { return counts(a) == counts(b); });
    if (better && counts(*better) != *file_.digits) {
      decision.doubts.push_back("Check: the file says " + countsName(*file_.digits) +
                                ", its board reads as " + countsName(counts(*better)) +
                                " - is the header right?");
    }
  }
  return decision;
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

std::string optionText(const SettledFormat& format) {
  return unitsName(format.units) + "," + zerosName(format.zeros) + "," + countsName(format.digits);
}

std::string fittingOptionsText(const Decision& decision) {
  std::string text;
  for (std::size_t i = 0; i < decision.fitting.size(); ++i) {
    if (i > 0) text += i + 1 == decision.fitting.size() ? " or " : ", ";
    text += "F-" + optionText(decision.fitting[i]);
  }
  return text;
}

Evidence::Judgement Evidence::judgeReading(const SettledFormat& reading,
                                           const ToolTable& rack) const {
  const bool points = tally_.pointed() > 0 && tally_.plain() == 0;
  const ExcellonFormat option{reading.units, reading.zeros, reading.digits};
  const Weighing weighing(*this, option, rack, false, points);
  const Layout layout = weighing.measure(reading.zeros, points);
  const std::vector<int> shift = weighing.shifts(reading.zeros, reading.digits, points);
  Candidate candidate{reading.zeros, reading.units, shift.front()};
  weighing.judge(candidate, layout);
  return {candidate.plausible, candidate.pitched, candidate.crowded,
          candidate.extent,    candidate.spacing, layout.x.size()};
}

}  // namespace app::excellon
