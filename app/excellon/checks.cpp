#include "app/excellon/checks.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/excellon/summary.h"
#include "app/excellon/tool_table.h"
#include "app/excellon/writer.h"

namespace app::excellon {

namespace {

// Hits closer than this (mm) are the same place drilled twice, not two holes.
constexpr double samePlace = 0.005;
// Holes overlap when their centres are closer than their radii together, less this.
constexpr double overlapMargin = 0.001;
// A drilled slot's hits keep to its line within this much, plus a hundredth of their step.
constexpr double slotStraightness = 0.01;
// A board lies between a few millimetres and about a metre; a small one needs this many
// different places to count (one or two holes make no board size).
constexpr double smallestBoard = 2.5;
constexpr double largestBoard = 1000;
constexpr int placesForSize = 3;
// Drills lie between about 0.1 and 10 mm.
constexpr double smallestDrill = 0.09;
constexpr double largestDrill = 10.5;
// Holes up to this diameter go into cells of this size; of the larger ones, which are few, a
// short list is kept, and beyond a size no drill has the hole is not surveyed.
constexpr double cellSize = 2.0;
constexpr std::size_t maxLargeHoles = 256;
constexpr double largestSurveyed = 20.0;
// Rack and file diameters in these ratios (or their inverses) tell a unit or scale error.
constexpr double unitFactors[] = {10, 25.4, 1000 / 25.4, 100, 1000};
constexpr double factorTolerance = 0.04;

std::int64_t cellIndex(double coordinate) {
  constexpr double bound = 1 << 30;
  const double cell = std::clamp(coordinate / cellSize, -bound, bound);
  const auto index = static_cast<std::int64_t>(cell);
  return index > cell ? index - 1 : index;  // rounded down, also below zero
}

std::uint64_t cellKey(std::int64_t cx, std::int64_t cy) {
  return (static_cast<std::uint64_t>(cx) << 32) ^ (static_cast<std::uint64_t>(cy) & 0xFFFFFFFFu);
}

// The cell table starts small and doubles whenever half of it is taken: a power of two.
constexpr std::size_t firstCellSlots = 256;

// Where a cell's key is looked for first in a table of `slots` slots.
std::size_t slotOf(std::uint64_t key, std::size_t slots) {
  return static_cast<std::size_t>((key * 0x9E3779B97F4A7C15u) >> 40) & (slots - 1);
}

double squaredDistance(const HoleSurvey::Spot& a, const HoleSurvey::Spot& b) {
  const double dx = b.x - a.x;
  const double dy = b.y - a.y;
  return dx * dx + dy * dy;
}

double distance(const HoleSurvey::Spot& a, const HoleSurvey::Spot& b) {
  return std::sqrt(squaredDistance(a, b));
}

// Two holes of different places and not of one drilled slot that cut into each other.
bool overlapping(const HoleSurvey::Spot& a, const HoleSurvey::Spot& b) {
  if (a.run == b.run) return false;
  const double apart = squaredDistance(a, b);
  const double reach = a.radius + b.radius - overlapMargin;
  return apart > samePlace * samePlace && reach > 0 && apart < reach * reach;
}

}  // namespace

double HoleSurvey::extent() const {
  if (!(minX_ <= maxX_)) return 0;
  return std::max(static_cast<double>(maxX_) - minX_, static_cast<double>(maxY_) - minY_) *
         millimetresPerUnit_;
}

void HoleSurvey::survey(const float* written) {
  extend(written[0], written[1]);
  if (surveyed_ == maxSurveyedHoles) return;
  ++surveyed_;
  Spot spot{.x = written[0] * millimetresPerUnit_,
            .y = written[1] * millimetresPerUnit_,
            .radius = diameter_ / 2};
  // The same hole drilled again changes nothing, not even a drilled slot going on.
  if (last_ && lastSelection_ == selection_ && distance(*last_, spot) <= samePlace) return;
  countPlace(spot);
  if (!(spot.radius > 0) || spot.radius * 2 > largestSurveyed) {
    last_.reset();
    return;
  }
  spot.run = runOf(spot);
  if (!overlap_ && overlapsKept(spot)) overlap_ = Overlap{tool_, written[0], written[1]};
  keep(spot);
  last_ = spot;
  lastSelection_ = selection_;
}

// The drilled slot a hole belongs to: the last hole's where it overlaps it with the same tool
// and goes on along the slot's line, else a run of its own.
std::uint32_t HoleSurvey::runOf(const Spot& spot) {
  if (last_ && lastSelection_ == selection_) {
    const double dx = spot.x - last_->x;
    const double dy = spot.y - last_->y;
    const double step = std::sqrt(dx * dx + dy * dy);
    if (step < last_->radius + spot.radius - overlapMargin) {
      if (!runDirection_) {
        runDirection_ = Direction{.x = dx / step, .y = dy / step};
        return last_->run;
      }
      const double along = runDirection_->x * dx + runDirection_->y * dy;
      const double across = std::abs(runDirection_->x * dy - runDirection_->y * dx);
      if (along > 0 && across <= slotStraightness * (1 + step)) return last_->run;
    }
  }
  runDirection_.reset();
  return ++runs_;
}

void HoleSurvey::countPlace(const Spot& spot) {
  if (places_.size() >= placesForSize) return;
  for (const Spot& place : places_) {
    if (distance(place, spot) <= samePlace) return;
  }
  places_.push_back(spot);
}

bool HoleSurvey::overlapsKept(const Spot& spot) const {
  // No small hole kept reaches further than its radius from its centre.
  const double reach = spot.radius + largestSmallRadius_;
  const std::int64_t right = cellIndex(spot.x + reach);
  const std::int64_t top = cellIndex(spot.y + reach);
  const std::int64_t bottom = cellIndex(spot.y - reach);
  for (std::int64_t cx = cellIndex(spot.x - reach); cx <= right; ++cx) {
    for (std::int64_t cy = bottom; cy <= top; ++cy) {
      for (std::uint32_t i = cellHeadOf(cellKey(cx, cy)); i != 0; i = small_[i - 1].next) {
        if (overlapping(small_[i - 1], spot)) return true;
      }
    }
  }
  return std::any_of(large_.begin(), large_.end(),
                     [&](const Spot& large) { return overlapping(large, spot); });
}

void HoleSurvey::keep(const Spot& spot) {
  if (spot.radius * 2 > cellSize) {
    if (large_.size() < maxLargeHoles) large_.push_back(spot);
    return;
  }
  largestSmallRadius_ = std::max(largestSmallRadius_, spot.radius);
  std::uint32_t& head = cellHead(cellKey(cellIndex(spot.x), cellIndex(spot.y)));
  small_.push_back(spot);
  small_.back().next = head;
  head = static_cast<std::uint32_t>(small_.size());
}

// The head of a cell's spots, its slot taken where it has none yet.
std::uint32_t& HoleSurvey::cellHead(std::uint64_t key) {
  if (2 * (takenCells_ + 1) > cellHeads_.size()) growCells();
  const std::size_t mask = cellHeads_.size() - 1;
  std::size_t slot = slotOf(key, cellHeads_.size());
  while (cellHeads_[slot] != 0 && cellKeys_[slot] != key) slot = (slot + 1) & mask;
  if (cellHeads_[slot] == 0) ++takenCells_;
  cellKeys_[slot] = key;
  return cellHeads_[slot];
}

std::uint32_t HoleSurvey::cellHeadOf(std::uint64_t key) const {
  if (cellHeads_.empty()) return 0;
  const std::size_t mask = cellHeads_.size() - 1;
  for (std::size_t slot = slotOf(key, cellHeads_.size()); cellHeads_[slot] != 0;
       slot = (slot + 1) & mask) {
    if (cellKeys_[slot] == key) return cellHeads_[slot];
  }
  return 0;
}

// Twice the slots, every taken cell moved to its place in them.
void HoleSurvey::growCells() {
  const std::size_t slots = cellHeads_.empty() ? firstCellSlots : 2 * cellHeads_.size();
  std::vector<std::uint64_t> keys(slots, 0);
  std::vector<std::uint32_t> heads(slots, 0);
  for (std::size_t old = 0; old < cellHeads_.size(); ++old) {
    if (cellHeads_[old] == 0) continue;
    std::size_t slot = slotOf(cellKeys_[old], slots);
    while (heads[slot] != 0) slot = (slot + 1) & (slots - 1);
    keys[slot] = cellKeys_[old];
    heads[slot] = cellHeads_[old];
  }
  cellKeys_.swap(keys);
  cellHeads_.swap(heads);
}

namespace {

// A coordinate as the script writes it; a huge one in short form, to keep the line short.
std::string coordinateText(float value) {
  char text[32];
  std::snprintf(text, sizeof text, std::abs(value) < 1e6f ? "%.4f" : "%.4g",
                static_cast<double>(value));
  return text;
}

void overlapCheck(const HoleSurvey& survey, Writer& writer) {
  const std::optional<HoleSurvey::Overlap>& overlap = survey.overlap();
  if (!overlap) return;
  writer.needsLook("Check: holes overlap (" + toolName(overlap->tool) + " at " +
                   coordinateText(overlap->x) + " " + coordinateText(overlap->y) +
                   ") - is the scale right?");
}

void sizeCheck(const HoleSurvey& survey, Writer& writer) {
  const double extent = survey.extent();
  char line[96];
  if (extent > largestBoard) {
    std::snprintf(line, sizeof line, "Check: board %.4g mm across - is the scale right?", extent);
  } else if (extent < smallestBoard && survey.places() >= placesForSize) {
    std::snprintf(line, sizeof line, "Check: board only %.2f mm across - is the scale right?",
                  extent);
  } else {
    return;
  }
  writer.needsLook(line);
}

bool unitFactorApart(double a, double b) {
  const double ratio = std::max(a, b) / std::min(a, b);
  return std::any_of(std::begin(unitFactors), std::end(unitFactors), [&](double factor) {
    return std::abs(ratio / factor - 1) <= factorTolerance;
  });
}

// One line for the first tool that fails a check, with the number of tools that fail it.
class ToolCheck {
 public:
  void fail(std::string line) {
    if (failed_++ == 0) first_ = std::move(line);
  }
  void report(Writer& writer, std::string_view tail) const {
    if (failed_ == 0) return;
    std::string line = first_;
    if (failed_ > 1) line += " (" + std::to_string(failed_) + " tools)";
    writer.needsLook(withinLine(line, tail));
  }

 private:
  std::string first_;
  std::size_t failed_ = 0;
};

void diameterChecks(const Tools& tools, Writer& writer) {
  ToolCheck none;
  ToolCheck range;
  ToolCheck factor;
  for (const auto& [n, use] : tools.used()) {
    if (n == 0) continue;  // hits before any tool: no tool to look at
    const std::string name = toolName(n);
    const std::optional<double> written = tools.diameter(n);
    if (!written) {
      none.fail("Check: " + name + " has no diameter in the rack or the file");
      continue;
    }
    if (*written < smallestDrill || *written > largestDrill) {
      range.fail("Check: " + name + " is " + millimetreText(*written) + " mm, outside 0.1..10 mm");
    }
    const std::optional<double> rack = tools.rackDiameter(n);
    const std::optional<double> file = tools.fileDiameter(n);
    if (rack && file && *file > 0 && unitFactorApart(*rack, *file)) {
      factor.fail("Check: " + name + " rack " + millimetreText(*rack) + " mm, file " +
                  millimetreText(*file) + " mm");
    }
  }
  none.report(writer, "");
  range.report(writer, " - is the unit right?");
  factor.report(writer, " - is the unit right?");
}

// A part of the format that neither the file nor its board tells, where it changes what was
// read: the default taken for it may put every hole at the wrong scale.
// A single hole has no geometry to tell, and a reading with one place is kept as it is.
void openFormatCheck(const ReadingSummary& summary, const HoleSurvey& survey, Writer& writer) {
  if (survey.places() < 2) return;
  const bool plain = summary.shortestPlain > 0;
  const DigitCounts& digits = summary.format.digits;
  std::vector<std::string_view> open;
  if (summary.origins.units.kind == Origin::Kind::Default) open.push_back("units");
  // Numbers of the full width read alike from the left and from the right.
  if (summary.origins.zeros.kind == Origin::Kind::Default && plain &&
      summary.shortestPlain < digits.integer + digits.decimal) {
    open.push_back("zeros");
  }
  if (summary.origins.digits.kind == Origin::Kind::Default && plain) open.push_back("digits");
  if (open.empty()) return;
  std::string line = "Check: ";
  for (std::size_t i = 0; i < open.size(); ++i) {
    if (i > 0) line += i + 1 == open.size() ? " and " : ", ";
    line += open[i];
  }
  writer.needsLook(line + " not in the file nor clear from the board - use F-");
}

}  // namespace

void checkReading(const ReadingSummary& summary, Writer& writer) {
  openFormatCheck(summary, writer.survey(), writer);
  overlapCheck(writer.survey(), writer);
  sizeCheck(writer.survey(), writer);
  diameterChecks(summary.tools, writer);
}

void checkFile(const ReadingSummary& summary, Writer& writer, bool survey) {
  openFormatCheck(summary, writer.survey(), writer);
  if (survey) {
    overlapCheck(writer.survey(), writer);
    sizeCheck(writer.survey(), writer);
  }
  diameterChecks(summary.tools, writer);
}

}  // namespace app::excellon
