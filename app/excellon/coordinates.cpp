#include "app/excellon/coordinates.h"

#include <algorithm>
#include <bit>
#include <cmath>

#include "app/excellon/checks.h"
#include "app/excellon/statement.h"

namespace app::excellon {

ReadingCounts CoordinateMachine::run(LineReader& lines, std::string_view first) {
  read(lines, first);
  finish();
  return writer_.counts();
}

void CoordinateMachine::read(LineReader& lines, std::string_view first) {
  tools_.startAt(writer_.counts());
  std::string_view text = first;
  bool have = true;
  if (!option_.units || !option_.zeros || !option_.digits) have = lookAhead(lines, text);
  while (have && !ended_) {
    lineNumber_ = lines.number();
    pollInterruption();
    line(text, lines);
    // The lines of most files are read where they stand, as long as they come: runs of them
    // laid out from their digits, single ones the float way.
    while (!ended_ && (leanHoles(lines) != 0 || plainHoleInPlace(lines))) {
    }
    have = lines.next(text);
  }
  endOfFile();
}

// What the option leaves open is decided from the file's first lines before the first of them
// is read; they are handed out again after.
bool CoordinateMachine::lookAhead(LineReader& lines, std::string_view& first) {
  Evidence evidence;
  lines.lookAhead(first);
  evidence.line(first, lines.number(), lines.overlong());
  std::string_view text;
  while (!evidence.enough() && lines.next(text)) {
    evidence.line(text, lines.number(), lines.overlong());
  }
  lines.rewind();
  evidence_ = evidence.decide(option_, rack_);
  return lines.next(first);
}

// The reading's end: the format line if nothing started the body, then what is known of the
// whole reading, then the count.
void CoordinateMachine::endOfFile() {
  if (!started_ && sawContent_) start();
  tools_.close(writer_.counts());
  if (capture_ != nullptr) keepFile();
}

void CoordinateMachine::finish() {
  const ReadingSummary summary = this->summary();
  // O-ZERO: the lines held go out shifted, and the placement is said, before the table.
  if (capture_ != nullptr) writer_.release();
  showToolTable(summary, writer_);
  checkReading(summary, writer_);
  if (capture_ != nullptr) writer_.afterChecks();
  writer_.countLine();
}

// The file's format, its parts' origins and its tools, for the summary.
void CoordinateMachine::keepFile() {
  if (capture_->files.empty()) return;
  summary::File& file = capture_->files.back();
  const std::size_t index = capture_->files.size() - 1;
  if (!capture_->grid && started_) capture_->grid = grid_;
  if (!started_) return;
  const SettledFormat& f = format();
  // The summary names the option by its meaning, the console by its word.
  const auto from = [](const Origin& o) -> std::string {
    return o.kind == Origin::Kind::Option ? "option" : originText(o);
  };
  file.format = formatLine(f);
  file.units = summary::Setting{f.units == Units::Inch ? "inch" : "metric", from(said_.units)};
  file.zeros = summary::Setting{f.zeros == Zeros::Leading ? "LZ" : "TZ", from(said_.zeros)};
  file.digits =
      summary::Setting{std::to_string(f.digits.integer) + "." + std::to_string(f.digits.decimal),
                       from(said_.digits)};
  for (const auto& [n, use] : tools_.used()) {
    summary::Tool t;
    t.file = index;
    t.number = n;
    t.diameter = tools_.diameter(n);
    const DiameterSource source = tools_.source(n);
    t.source = source == DiameterSource::Rack   ? "rack"
               : source == DiameterSource::File ? "file"
                                                : "none";
    t.fileDiameter = tools_.fileDiameter(n);
    t.holes = use.holes;
    t.slots = use.slots;
    const Plating plating = tools_.plating(n);
    t.plating = plating == Plating::Plated      ? "plated"
                : plating == Plating::NonPlated ? "non-plated"
                                                : "unknown";
    capture_->tools.push_back(t);
  }
}

void CoordinateMachine::line(std::string_view text, const LineReader& lines) {
  const std::string_view shown = trimmed(text);
  if (!shown.empty() && !lines.overlong() && plainHole(shown)) {
    sawContent_ = true;
    return;
  }
  const Statement statement = classify(text, lines.overlong(), squeezed_);
  if (statement.kind != Statement::Kind::Blank) sawContent_ = true;
  using Kind = Statement::Kind;
  switch (statement.kind) {
    case Kind::Overlong:
      return overlongLine(shown);
    case Kind::Comment:
      return comment(statement.text, statement.format);
    case Kind::HeaderOpen:
      header_ = true;
      return;
    case Kind::HeaderClose:
      header_ = false;
      return;
    case Kind::Units:
      return unitsStatement(statement, shown);
    case Kind::IncrementalOn:
      incremental_ = true;
      return;
    case Kind::IncrementalOff:
      incremental_ = false;
      return;
    case Kind::Body:
      return bodyLine(statement.text, shown);
    case Kind::Blank:
    case Kind::Quiet:
      return;
  }
}

// A line longer than the reader keeps is not read. Unless it is a comment, what it carried is
// not known, coordinates perhaps: it is a skipped line.
void CoordinateMachine::overlongLine(std::string_view shown) {
  sawContent_ = true;
  writer_.lineTooLong();
  return shown.starts_with(';') ? writer_.notUnderstood(shown) : skipped(shown);
}

// «;FILE_FORMAT=2:4», «;FORMAT={3:3/ absolute / metric / suppress trailing zeros}»,
// «; Format  : 2.4 / Absolute / Inch / …» state the format; other comments say nothing.
void CoordinateMachine::comment(std::string_view text,
                                const std::optional<ExcellonFormat>& format) {
  tools_.comment(text);
  if (format) stated(*format);
}

// «INCH», «METRIC,LZ», «METRIC,TZ,000.000»: whatever the line states is taken.
void CoordinateMachine::unitsStatement(const Statement& statement, std::string_view shown) {
  if (!statement.allKnown) writer_.notUnderstood(shown);
  stated(*statement.format);
}

// What the file states of its format counts from here on, part by part.
void CoordinateMachine::stated(const ExcellonFormat& format) {
  const Origin origin{Origin::Kind::Line, lineNumber_};
  if (format.units) {
    file_.units = format.units;
    fileOrigins_.units = origin;
  }
  if (format.zeros) {
    file_.zeros = format.zeros;
    fileOrigins_.zeros = origin;
  }
  if (format.digits) {
    file_.digits = format.digits;
    fileOrigins_.digits = origin;
  }
  settled_.reset();
  numbersConfirmed_ = false;
}

// The X and Y words of the line of most files, «X012345Y023456» while drilling, from `p` up to
// `end`, the end of the line without its line end: the point they name. False where the general
// way must read the line (a word twice, a number it cannot read, anything else on the line, a
// point out of range, no word at all, a routed path); nothing is changed then but the start of
// the body.
bool CoordinateMachine::plainPoint(const char*& p, const char* end, Point& to) {
  if (routing_ || toolLost_) return false;
  const SettledFormat& settled = format();
  double values[2] = {0, 0};
  bool given[2] = {false, false};
  Numeral numerals[2];
  while (p != end) {
    const int axis = *p == 'X' ? 0 : *p == 'Y' ? 1 : -1;
    if (axis < 0) break;
    if (given[axis] || !scanNumeral(++p, end, numerals[axis]) ||
        !coordinateOf(numerals[axis], settled, values[axis])) {
      return false;
    }
    given[axis] = true;
  }
  if ((!given[0] && !given[1]) || p != end || !placePoint(values, given, to)) return false;
  // Counted once the line is taken: the general way counts the numbers of a line it reads.
  for (int axis = 0; axis < 2; ++axis) {
    if (given[axis]) numbers_.note(numerals[axis]);
  }
  return true;
}

// Where the values of a plain line put the drill: in the grid's unit, absolute or added to
// where it stands, each axis not given kept. False when the point is out of range or its hole
// line would not show it.
bool CoordinateMachine::placePoint(const double* values, const bool* given, Point& to) {
  if (!started_) start();
  const double factor = unitFactor(format().units);
  to = position_;
  double* const coordinates[2] = {&to.x, &to.y};
  for (int axis = 0; axis < 2; ++axis) {
    if (!given[axis]) continue;
    double& coordinate = *coordinates[axis];
    const double value = factor == 1.0 ? values[axis] : values[axis] * factor;
    coordinate = incremental_ ? coordinate + value : value;
    if (!(std::abs(coordinate) <= maxMagnitude)) return false;
  }
  return fits(to);
}

// The commonest line of all, «X012345Y023456» and its line end with 18 bytes or more waiting:
// both numbers of 1 to 7 digits, each looked at a word at a time and taken as scanCoordinate
// takes it. The point, the numbers of its hole line and the length of the line with its line
// end; 0 for any other line.
std::size_t CoordinateMachine::quickPoint(const char* start, const char* end, Point& to,
                                          float* written) {
  if constexpr (std::endian::native == std::endian::little) {
    if (end - start < 18 || start[0] != 'X' || !quickLines()) return 0;
    const DigitWord x = leadingDigitsOfWord(start + 1);
    if (x.count == 0 || start[1 + x.count] != 'Y') return 0;
    const char* const second = start + 2 + x.count;
    const DigitWord y = leadingDigitsOfWord(second);
    const char* const ending = second + y.count;
    if (y.count == 0 || (*ending != '\r' && *ending != '\n')) return 0;
    const DigitScale& scale = *digitScale_;
    to = {scale(x), scale(y)};
    if (incremental_) {
      // Seven digits stay far within range; added up they may not.
      to = {position_.x + to.x, position_.y + to.y};
      if (!(std::abs(to.x) <= maxMagnitude) || !(std::abs(to.y) <= maxMagnitude)) return 0;
    }
    if (!incremental_ && offset_.x == 0 && offset_.y == 0 && scale.singleExact()) {
      // The hole line does not wait for the binary64 values (an offset of zero adds nothing).
      written[0] = scale.single(x);
      written[1] = scale.single(y);
    } else {
      holeNumbers(to, written);
    }
    if (!fitsCoordinateField(written[0]) || !fitsCoordinateField(written[1])) return 0;
    numbers_.note(x.value, x.count, false);
    numbers_.note(y.value, y.count, false);
    return static_cast<std::size_t>(ending - start) +
           (ending[0] == '\r' && ending[1] == '\n' ? 2 : 1);
  }
  return 0;
}

// A whole line of plain X and Y words: the hole. False for anything else, which the general
// way reads (and reports where it must).
bool CoordinateMachine::plainHole(std::string_view line) {
  const char* p = line.data();
  const char* const end = p + line.size();
  Point to;
  if (!plainPoint(p, end, to) || p != end) return false;
  position_ = to;
  hole(to);
  return true;
}

// The next line read in place when it is a plain hole line lying whole in the buffer with its
// line end (CR LF, LF or CR): it is counted, polled for an interruption and drilled as the
// general way would. Anything else consumes nothing and returns false.
bool CoordinateMachine::plainHoleInPlace(LineReader& lines) {
  const std::string_view waiting = lines.waiting();
  const char* const start = waiting.data();
  const char* const end = start + waiting.size();
  Point to;
  float written[2];
  std::size_t length = quickPoint(start, end, to, written);
  if (length == 0) {
    // The line up to its end, with a byte behind that (the LF of a CR LF): a line the buffer
    // cuts short, whose last number may be torn, waits for the general way.
    const char* const ending =
        std::find_if(start, end, [](char c) { return c == '\r' || c == '\n'; });
    if (end - ending < 2) return false;
    const char* p = start;
    if (!plainPoint(p, ending, to)) return false;
    length = static_cast<std::size_t>(p - start) + (p[0] == '\r' && p[1] == '\n' ? 2 : 1);
    holeNumbers(to, written);
  }
  lines.skipLine(length);
  lineNumber_ = lines.number();
  pollInterruption();
  position_ = to;
  if (holding_) [[unlikely]] {
    hole(to);
  } else {
    writer_.hole(written);
  }
  return true;
}

void CoordinateMachine::bodyLine(std::string_view words, std::string_view shown) {
  const LinePlan wanted = planLine(words);
  if (wanted.unreadableTool) {
    // A selection that cannot be read: the holes after it must not go to the tool before it.
    if (!header_) toolLost_ = true;
    return skipped(shown);
  }
  if (wanted.unknown || wanted.unreadable) {
    return wanted.hasCoordinates() ? skipped(shown) : writer_.notUnderstood(shown);
  }
  carryOut(wanted, shown);
}

void CoordinateMachine::carryOut(const LinePlan& plan, std::string_view shown) {
  if (plan.units) stated(ExcellonFormat{plan.units, {}, {}});
  if (plan.header) header_ = *plan.header;
  if (plan.incremental) incremental_ = *plan.incremental;
  if (plan.tool) {
    if (plan.diameter) defineTool(*plan.tool, *plan.diameter, shown);
    if (!header_) selectTool(*plan.tool, shown);
  }
  if (plan.drillMode) {
    routing_ = false;
    toolDown_ = false;
  }
  if (plan.motion) {
    if ((*plan.motion == 2 || *plan.motion == 3) && !routing_) {
      // An arc is routed: in drill mode it is not converted, and drilling goes on.
      if (const std::optional<Point> to = target(position_, plan.first, incremental_)) {
        position_ = *to;
      }
      return skipped(shown);
    }
    routing_ = true;
    routeMotion_ = *plan.motion;
  }
  if (plan.toolDownBefore) toolDown_ = *plan.toolDownBefore;
  if (plan.offset) {
    const std::optional<Point> at = target(Point{}, plan.first, false);
    if (!at) return skipped(shown);
    offset_ = *at;
  } else if (plan.repeats) {
    repeat(*plan.repeats, plan.first, shown);
  } else if (plan.slot) {
    const std::optional<Point> from = target(position_, plan.first, incremental_);
    const std::optional<Point> to = from ? target(*from, plan.second, incremental_) : std::nullopt;
    if (!to || !plan.second.any()) return skipped(shown);
    position_ = *to;
    if (toolLost_ || !fits(*from) || !fits(*to)) return skipped(shown);
    slot(*from, *to);
  } else if (plan.first.any() || (arcing() && plan.arc.any())) {
    // An arc without an end point ends where it starts.
    const std::optional<Point> to = target(position_, plan.first, incremental_);
    if (!to) return skipped(shown);
    motion(*to, plan.arc, shown);
  }
  if (plan.toolDownAfter) toolDown_ = *plan.toolDownAfter;
  if (plan.end) ended_ = true;
}

// The point a line's coordinates name, in the grid's unit and before the offset; what a line
// leaves out stays as it was. Absent when a number cannot be read.
std::optional<Point> CoordinateMachine::target(const Point& from, const PointWords& words,
                                               bool incremental) {
  if (!started_) start();
  const SettledFormat& settled = format();
  const double factor = unitFactor(settled.units);
  Point to = from;
  const auto place = [&](std::string_view text, double& coordinate) {
    double value = 0;
    Numeral numeral;
    if (!numeralOf(text, numeral) || !coordinateOf(numeral, settled, value)) return false;
    numbers_.note(numeral);
    coordinate = (incremental ? coordinate : 0) + value * factor;
    return std::abs(coordinate) <= maxMagnitude;
  };
  if (words.hasX && !place(words.x, to.x)) return std::nullopt;
  if (words.hasY && !place(words.y, to.y)) return std::nullopt;
  return to;
}

// A bare point: a hole while drilling; on a routed path a move, or with the tool down a
// straight cut or an arc. A hit or cut that cannot be made is skipped; the position follows the
// file all the same.
void CoordinateMachine::motion(const Point& to, const ArcWords& arcWords, std::string_view shown) {
  const Point from = position_;
  position_ = to;
  if (!routing_) return toolLost_ || !fits(to) ? skipped(shown) : hole(to);
  if (!toolDown_ || routeMotion_ == 0) return;
  if (routeMotion_ != 1) return arc(from, to, arcWords, shown);
  if (toolLost_ || !fits(from) || !fits(to)) return skipped(shown);
  slot(from, to);
}

// «R5X1000»: the last hit five more times, each moved by the step; none of them when one of
// them cannot be made.
void CoordinateMachine::repeat(int count, const PointWords& step, std::string_view shown) {
  const std::optional<Point> moved = target(Point{}, step, true);
  if (!moved) return skipped(shown);
  // The hits lie in a row: the first and the last are its ends.
  const Point from = position_;
  const Point first{from.x + moved->x, from.y + moved->y};
  for (int i = 0; i < count; ++i) {
    position_.x += moved->x;
    position_.y += moved->y;
  }
  if (count > 0 && (toolLost_ || !fits(first) || !fits(position_))) return skipped(shown);
  position_ = from;
  for (int i = 0; i < count; ++i) {
    position_.x += moved->x;
    position_.y += moved->y;
    hole(position_);
  }
}

// «T01C0.8»: a diameter in the file's unit, kept in millimetres.
void CoordinateMachine::defineTool(int n, std::string_view diameter, std::string_view shown) {
  const std::optional<double> value = plainValue(diameter);
  if (!value || *value < 0) return writer_.notUnderstood(shown);
  // One written before any unit word takes the file's first declared unit.
  Units units = format().units;
  if (!option_.units && !file_.units && evidence_.firstDeclaredUnits) {
    units = *evidence_.firstDeclaredUnits;
  }
  const double inch = units == Units::Inch ? MillimetresPerInch : 1.0;
  tools_.define(n, *value * inch);
}

// The rack's diameter where it has the tool, else the file's own; in the grid's unit.
double CoordinateMachine::diameterOf(int n) {
  const std::optional<double> diameter = tools_.diameter(n);
  if (!diameter && tools_.firstTimeWithout(n)) {
    std::string notice = "Tool ";
    notice += std::to_string(n);
    notice += ": no diameter";
    writer_.consoleLine(notice);
  }
  const double millimetres = diameter.value_or(0);
  return grid_ == Units::Inch ? millimetres / MillimetresPerInch : millimetres;
}

// «T01» -> «Change Dril  0.0315;»; «T0» takes the tool away and writes nothing. A width too
// large for its field makes the line a skipped one, and the tool is lost.
void CoordinateMachine::selectTool(int n, std::string_view shown) {
  toolLost_ = false;
  if (n == 0) return;
  start();
  const double width = diameterOf(n);
  if (!fitsWidthField(static_cast<float>(width))) {
    toolLost_ = true;
    return skipped(shown);
  }
  // A selection that is skipped drills nothing: it stays out of the table of tools.
  tools_.select(n, writer_.counts());
  toolWidth_ = width;
  writer_.toolChange(n, toolWidth_);
}

void CoordinateMachine::hole(const Point& at) {
  if (holding_) [[unlikely]] {
    return holdHole(at);
  }
  float written[2];
  holeNumbers(at, written);
  writer_.hole(written);
}

void CoordinateMachine::holdHole(const Point& at) {
  const Point p = placed(at);
  writer_.hold(p.x, p.y);
}

// A point with the offset and, where the words ask for it, mirrored, turned and shifted (with
// O-ZERO not yet shifted: the writer holds it until the board's lowest point is known).
Point CoordinateMachine::placed(const Point& at) const {
  const Point p{at.x + offset_.x, at.y + offset_.y};
  if (!placed_) return p;
  const placement::Point q =
      holding_ ? transform_->orient({p.x, p.y}) : transform_->apply({p.x, p.y});
  return {q.x, q.y};
}

// The numbers of the hole line of a point: with the offset and the placement, in binary32.
void CoordinateMachine::holeNumbers(const Point& at, float* written) const {
  if (placed_) [[unlikely]] {
    return placedNumbers(at, written);
  }
  written[0] = static_cast<float>(at.x + offset_.x);
  written[1] = static_cast<float>(at.y + offset_.y);
}

void CoordinateMachine::placedNumbers(const Point& at, float* written) const {
  const Point p = placed(at);
  written[0] = static_cast<float>(p.x);
  written[1] = static_cast<float>(p.y);
}

// Whether the hole line of a point shows both its numbers. Points held for O-ZERO are judged
// once shifted.
bool CoordinateMachine::fits(const Point& at) const {
  if (placed_) [[unlikely]] {
    return placedFits(at);
  }
  float written[2];
  holeNumbers(at, written);
  return fitsCoordinateField(written[0]) && fitsCoordinateField(written[1]);
}

bool CoordinateMachine::placedFits(const Point& at) const {
  if (holding_) return true;
  float written[2];
  placedNumbers(at, written);
  const bool fit = fitsCoordinateField(written[0]) && fitsCoordinateField(written[1]);
  if (!fit) ++capture_->beyondField;
  return fit;
}

// A slot is milled: a wire of the tool's width on the milling layer. One whose ends are written
// as one point is a hole (the editor takes a wire of no length as none at all).
void CoordinateMachine::slot(const Point& from, const Point& to) {
  if (holding_) {
    const Point a = placed(from);
    const Point b = placed(to);
    const float ends[4] = {static_cast<float>(a.x), static_cast<float>(a.y),
                           static_cast<float>(b.x), static_cast<float>(b.y)};
    if (sameWrittenPoint(ends, ends + 2)) return writer_.hold(a.x, a.y);
    return writer_.holdWire(static_cast<float>(toolWidth_), a.x, a.y, b.x, b.y);
  }
  float ends[4];
  holeNumbers(from, ends);
  holeNumbers(to, ends + 2);
  const float values[] = {static_cast<float>(toolWidth_), ends[0], ends[1], ends[2], ends[3]};
  if (sameWrittenPoint(values + 1, values + 3)) return writer_.hole(values + 1);
  writer_.wire(values);
}

// «G02X…Y…A…», «G03X…Y…I…J…» with the tool down: curved wires, or a skipped line where the
// arc cannot be drawn safely.
void CoordinateMachine::arc(const Point& from, const Point& to, const ArcWords& words,
                            std::string_view shown) {
  if (toolLost_ || !fits(from) || !fits(to)) return skipped(shown);
  const std::optional<Arc> drawn = arcOf(from, to, words);
  if (!drawn) return skipped(shown);
  const ArcWires wires = wiresOf(*drawn);
  if (wires.count == 2 && !fits(wires.middle)) return skipped(shown);
  // A circle too small for the script's last digit is a plunge, as a cut of no length is.
  if (wires.count == 2 && samePoint(from, wires.middle)) return hole(from);
  arcWires(*drawn, wires);
}

// The arc a line names, its radius and offsets in the file's unit as its coordinates are, but
// never incremental nor moved by the offset. With both, the centre counts.
std::optional<Arc> CoordinateMachine::arcOf(const Point& from, const Point& to,
                                            const ArcWords& words) {
  const SettledFormat& settled = format();
  const double factor = unitFactor(settled.units);
  const auto value = [&](bool given, std::string_view text) -> std::optional<double> {
    double v = 0;
    if (given && !coordinateValue(text, settled, v)) return std::nullopt;
    return v * factor;
  };
  // The last digit the file writes, in the grid's unit. Numbers with a point show it: a writer
  // that keeps a decimal fewer than the format rounds to its own (fewer still are not believed).
  int decimals = std::clamp(settled.digits.decimal, 0, maxNumberDigits);
  if (words.decimals >= 0 && words.decimals < decimals) {
    decimals = std::max(decimals - 1, words.decimals);
  }
  const double lastDigit = factor / powersOfTen[static_cast<std::size_t>(decimals)];
  const ArcEnds ends{from, to, routeMotion_ == 2 ? Turn::Clockwise : Turn::Counterclockwise,
                     samePoint(from, to), lastDigit};
  if (words.hasI || words.hasJ) {
    const std::optional<double> i = value(words.hasI, words.i);
    const std::optional<double> j = value(words.hasJ, words.j);
    if (!i || !j) return std::nullopt;
    return arcByCentre(ends, *i, *j);
  }
  if (!words.hasA) return std::nullopt;
  const std::optional<double> radius = value(true, words.a);
  return radius ? arcByRadius(ends, *radius) : std::nullopt;
}

// The arc's wires, their shared middle point computed once; the checks see how far it reaches.
void CoordinateMachine::arcWires(const Arc& arc, const ArcWires& wires) {
  const Point points[3] = {arc.from, wires.count == 2 ? wires.middle : arc.to, arc.to};
  float values[7] = {static_cast<float>(toolWidth_)};
  for (int k = 0; k <= wires.count; ++k) holeNumbers(points[k], values + 1 + 2 * k);
  Point extremes[4];
  const int reached = extremesOf(arc, extremes);
  for (int k = 0; k < reached; ++k) {
    float at[2];
    holeNumbers(extremes[k], at);
    writer_.reach(at);
  }
  // A mirror on one axis reverses the arc's direction.
  const double sweep = placed_ ? transform_->sweep(wires.sweep) : wires.sweep;
  if (holding_) {
    double held[7] = {toolWidth_};
    for (int k = 0; k <= wires.count; ++k) {
      const Point p = placed(points[k]);
      held[1 + 2 * k] = p.x;
      held[2 + 2 * k] = p.y;
    }
    return writer_.holdArc(held, wires.count, sweep);
  }
  writer_.arc(values, wires.count, sweep);
}

bool CoordinateMachine::samePoint(const Point& a, const Point& b) const {
  float written[4];
  holeNumbers(a, written);
  holeNumbers(b, written + 2);
  return sameWrittenPoint(written, written + 2);
}

// Before the first line of the body: the format on the console, the grid in the script, in
// the unit the file has at that point.
void CoordinateMachine::start() {
  if (started_) return;
  started_ = true;
  grid_ = keptGrid_.value_or(format().units);
  if (capture_ != nullptr) startPlacement();
  writer_.begin(shownFormat(), grid_);
  said_ = origins();
  writer_.consoleLine(originsLine(said_));
  if (evidence_.wholePlain) {
    writer_.consoleLine("line " + std::to_string(evidence_.firstWholeLine) +
                        ": numbers without a point read as whole " +
                        (grid_ == Units::Inch ? "inches" : "millimetres"));
  }
  if (capture_ != nullptr) writer_.sayPlacement();
}

// U-MM or U-INCH chooses the grid; the transform of the other words in its unit.
void CoordinateMachine::startPlacement() {
  const placement::Placement& p = capture_->placement;
  if (p.grid) grid_ = *p.grid;
  transform_.emplace(p, grid_);
  capture_->shift = transform_->shift();
  placed_ = p.moves();
  holding_ = p.zero;
  if (holding_) {
    writer_.defer(*transform_);
  } else if (p.any()) {
    writer_.placementText(placement::placementLine(p, *transform_, grid_));
  }
}

// Each part: from the option, else from the line of the file that states it, else from the
// evidence, else a default.
FormatOrigins CoordinateMachine::origins() const {
  const auto of = [](bool option, bool file, const Origin& stated, bool evidence,
                     const Origin& shown) {
    if (option) return Origin{Origin::Kind::Option, 0};
    if (file) return stated;
    return evidence ? shown : Origin{};
  };
  const ExcellonFormat& decided = evidence_.format;
  const FormatOrigins& shown = evidence_.origins;
  return {of(option_.units.has_value(), file_.units.has_value(), fileOrigins_.units,
             decided.units.has_value(), shown.units),
          of(option_.zeros.has_value(), file_.zeros.has_value(), fileOrigins_.zeros,
             decided.zeros.has_value(), shown.zeros),
          of(option_.digits.has_value(), file_.digits.has_value(), fileOrigins_.digits,
             decided.digits.has_value(), shown.digits)};
}

// The format the numbers are read with: where the file's coordinates carry points, one
// without is whole units.
const SettledFormat& CoordinateMachine::format() {
  if (!settled_) {
    settled_ = shownFormat();
    if (evidence_.wholePlain) {
      settled_->zeros = Zeros::Trailing;
      settled_->digits.decimal = 0;
    }
    digitScale_.emplace(*settled_);
  }
  return *settled_;
}

// The format as the file, the option and the evidence give it, for the console.
SettledFormat CoordinateMachine::shownFormat() {
  return settle(option_, file_, evidence_.format);
}

double CoordinateMachine::unitFactor(Units from) const {
  if (from == grid_) return 1.0;
  return from == Units::Inch ? MillimetresPerInch : 1.0 / MillimetresPerInch;
}

}  // namespace app::excellon
