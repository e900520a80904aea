#include "app/excellon/checks.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <string_view>
#include <vector>

#include "app/excellon/bounds.h"
#include "app/excellon/evidence.h"
#include "app/excellon/fitting.h"
#include "app/excellon/rack_check.h"
#include "app/excellon/summary.h"
#include "app/excellon/tool_table.h"
#include "app/excellon/writer.h"

namespace app::excellon {

namespace {

// The bounds of a board, from the one table: here what asks for a look.
constexpr double smallestBoard = bounds::boardLooked.low;
constexpr double largestBoard = bounds::boardLooked.high;
constexpr int placesForSize = bounds::placesForSize;
constexpr double samePlace = bounds::samePlace;
constexpr double overlapMargin = bounds::overlapMargin;
// Holes up to this diameter go into cells of this size; of the larger ones, which are few, a
// short list is kept, and beyond a size no drill has the hole is not surveyed.
constexpr double cellSize = 2.0;
constexpr std::size_t maxLargeHoles = 256;
constexpr double largestSurveyed = 20.0;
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

// Two holes that cut into each other: at different places, or at one place hit by two files of a
// board (a plated and a non-plated hole), where one file hitting a place twice makes one hole.
bool cutInto(const HoleSurvey::Spot& a, const HoleSurvey::Spot& b) {
  const double apart = squaredDistance(a, b);
  const double reach = a.radius + b.radius - overlapMargin;
  if (apart <= samePlace * samePlace) return a.file != b.file && reach > 0;
  return reach > 0 && apart < reach * reach;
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
  Spot spot{.x = written[0] * millimetresPerUnit_,
            .y = written[1] * millimetresPerUnit_,
            .radius = diameter_ / 2,
            .tool = tool_,
            .file = file_,
            .writtenX = written[0],
            .writtenY = written[1]};
  countPlace(spot);
  if (!(spot.radius > 0) || spot.radius * 2 > largestSurveyed) return;
  if (!compareKept(spot)) {
    if (twice_++ == 0) firstTwice_ = Overlap{tool_, written[0], written[1]};
    return;
  }
  ++surveyed_;
  if (spot.overlapping) {
    ++overlapping_;
    if (!overlap_) overlap_ = Overlap{tool_, written[0], written[1], spot.radius};
    found(spot);
  }
  keep(spot);
}

void HoleSurvey::countPlace(const Spot& spot) {
  if (places_.size() >= placesForSize) return;
  for (const Spot& place : places_) {
    if (distance(place, spot) <= samePlace) return;
  }
  places_.push_back(spot);
}

// A kept hole of the same tool of the same file within bounds::sameHole is this one written
// twice; every other kept hole it cuts into is marked, and so is the spot.
void HoleSurvey::compare(Spot& kept, Spot& spot, bool& twice) {
  if (kept.file == spot.file && kept.tool == spot.tool &&
      squaredDistance(kept, spot) <= bounds::sameHole * bounds::sameHole) {
    twice = true;
    return;
  }
  if (!cutInto(kept, spot)) return;
  if (!kept.overlapping) {
    kept.overlapping = true;
    ++overlapping_;
    found(kept);
  }
  spot.overlapping = true;
}

bool HoleSurvey::compareKept(Spot& spot) {
  bool twice = false;
  // No small hole kept reaches further than its radius from its centre.
  const double reach = std::max(spot.radius + largestSmallRadius_, bounds::sameHole);
  const std::int64_t right = cellIndex(spot.x + reach);
  const std::int64_t top = cellIndex(spot.y + reach);
  const std::int64_t bottom = cellIndex(spot.y - reach);
  for (std::int64_t cx = cellIndex(spot.x - reach); cx <= right && !twice; ++cx) {
    for (std::int64_t cy = bottom; cy <= top && !twice; ++cy) {
      for (std::uint32_t i = cellHeadOf(cellKey(cx, cy)); i != 0 && !twice;
           i = small_[i - 1].next) {
        compare(small_[i - 1], spot, twice);
      }
    }
  }
  for (std::size_t i = 0; i < large_.size() && !twice; ++i) compare(large_[i], spot, twice);
  return !twice;
}

void HoleSurvey::found(const Spot& spot) {
  if (overlaps_.size() < maxRingedHoles) {
    overlaps_.push_back({spot.tool, spot.writtenX, spot.writtenY, spot.radius});
  }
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

// Overlap counts against the scale where it is widespread; fewer overlaps are the design's,
// and a hit written twice is said as such: one line each, no look asked for.
void overlapCheck(const HoleSurvey& survey, Writer& writer) {
  if (const std::optional<HoleSurvey::Overlap>& overlap = survey.overlap()) {
    const std::string at = toolName(overlap->tool) + " at " + coordinateText(overlap->x) + " " +
                           coordinateText(overlap->y);
    if (survey.overlapping() >= bounds::crowdedLooked * survey.surveyed()) {
      writer.needsLook("Check: holes overlap (" + at + ") - is the scale right?");
    } else {
      writer.consoleLine(std::to_string(survey.overlapping()) + " of " +
                         std::to_string(survey.surveyed()) + " holes overlap another, the first " +
                         at);
    }
  }
  if (const std::optional<HoleSurvey::Overlap>& twice = survey.firstTwice()) {
    writer.consoleLine(std::to_string(survey.twice()) +
                       (survey.twice() == 1 ? " hit is" : " hits are") +
                       " the same hole written twice, the first " + toolName(twice->tool) + " at " +
                       coordinateText(twice->x) + " " + coordinateText(twice->y));
  }
}

// The board too small or too large; holes collapsed onto one place count as a board of none.
void sizeCheck(const HoleSurvey& survey, std::uint64_t hits, Writer& writer) {
  const double extent = survey.extent();
  char line[96];
  if (extent > largestBoard) {
    std::snprintf(line, sizeof line, "Check: board %.4g mm across - is the scale right?", extent);
  } else if (extent < smallestBoard && survey.places() >= placesForSize) {
    std::snprintf(line, sizeof line, "Check: board only %.2f mm across - is the scale right?",
                  extent);
  } else if (extent < smallestBoard && hits >= placesForSize) {
    std::snprintf(line, sizeof line, "Check: %llu holes at %d place%s - is the scale right?",
                  static_cast<unsigned long long>(hits), survey.places(),
                  survey.places() == 1 ? "" : "s");
  } else {
    return;
  }
  writer.needsLook(line);
}

// One line for the first tool that fails a check, with the number of tools that fail it.
class ToolCheck {
 public:
  void fail(std::string line) {
    if (failed_++ == 0) first_ = std::move(line);
  }
  std::size_t failed() const { return failed_; }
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
  ToolCheck own;  // the file's own diameters, where the rack's are written
  std::size_t sized = 0;
  std::size_t owned = 0;
  for (const auto& [n, use] : tools.used()) {
    if (n == 0) continue;  // hits before any tool: no tool to look at
    const std::string name = toolName(n);
    const std::optional<double> written = tools.diameter(n);
    if (!written) {
      none.fail("Check: " + name + " has no diameter in the rack or the file");
      continue;
    }
    ++sized;
    if (!bounds::drillLooked.holds(*written)) {
      range.fail("Check: " + name + " is " + millimetreText(*written) + " mm, outside 0.1..10 mm");
    }
    const std::optional<double> rack = tools.rackDiameter(n);
    const std::optional<double> file = tools.fileDiameter(n);
    if (rack && file) {
      ++owned;
      if (!bounds::drillLooked.holds(*file)) {
        own.fail("Check: the file's own " + name + " is " + millimetreText(*file) +
                 " mm, outside 0.1..10 mm");
      }
    }
    if (rack && file && *file > 0 && bounds::unitFactorApart(*rack, *file, bounds::factorLooked)) {
      factor.fail("Check: " + name + " rack " + millimetreText(*rack) + " mm, file " +
                  millimetreText(*file) + " mm");
    }
  }
  none.report(writer, "");
  // Diameters are judged as a set: one large hole among ordinary ones is a large hole.
  if (range.failed() * 2 > sized) range.report(writer, " - is the unit right?");
  factor.report(writer, " - is the unit right?");
  // The file's own diameters tell its unit even where the rack's are taken.
  if (factor.failed() == 0 && own.failed() * 2 > owned) own.report(writer, " - is the unit right?");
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
  // Numbers of the full width read alike from the left and from the right; so do numbers all
  // of one width where the board decided their scale.
  const bool oneWidth = summary.numbers && summary.numbers->widest() > 0 &&
                        !summary.numbers->shorterThanWidest() &&
                        summary.origins.digits.kind == Origin::Kind::Geometry;
  if (summary.origins.zeros.kind == Origin::Kind::Default && plain && !oneWidth &&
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
  writer.needsLook(line + " not in the file nor clear from the board - use F-",
                   namingFitting(line, summary.fitting));
}

bool hitsAny(const Tools& tools) {
  if (tools.unlisted().holes + tools.unlisted().slots > 0) return true;
  for (const auto& [n, use] : tools.used()) {
    if (use.holes + use.slots > 0) return true;
  }
  return false;
}

}  // namespace

// What the look-ahead decided or judged, against the numbers of the whole file: the zero form
// its telling digits show, and the parts the file states that its board reads better another
// way.
void evidenceChecks(const ReadingSummary& summary, Writer& writer) {
  std::vector<std::string> lines;
  if (summary.evidence) lines = summary.evidence->doubts;
  const std::optional<Zeros> shown =
      summary.numbers && !(summary.evidence && summary.evidence->wholePlain)
          ? summary.numbers->zerosShown()
          : std::nullopt;
  const Origin& zeros = summary.origins.zeros;
  if (shown && *shown != summary.format.zeros && zeros.kind != Origin::Kind::Option) {
    const std::string was = summary.format.zeros == Zeros::Leading ? "LZ" : "TZ";
    const std::string is = *shown == Zeros::Leading ? "LZ" : "TZ";
    lines.push_back(zeros.kind == Origin::Kind::Line
                        ? "Check: the file says " + was + ", its numbers read as " + is +
                              " - is the header right?"
                        : "Check: zeros taken as " + was + ", the file's numbers read as " + is +
                              " - use F-");
  }
  for (std::size_t i = 0; i < lines.size(); ++i) {
    if (std::find(lines.begin(), lines.begin() + static_cast<std::ptrdiff_t>(i), lines[i]) ==
        lines.begin() + static_cast<std::ptrdiff_t>(i)) {
      writer.needsLook(lines[i]);
    }
  }
}

void checkBoard(std::uint64_t holes, Writer& writer) {
  overlapCheck(writer.survey(), writer);
  sizeCheck(writer.survey(), holes, writer);
}

void checkReading(const ReadingSummary& summary, Writer& writer) {
  checkFile(summary, writer, true);
}

void checkFile(const ReadingSummary& summary, Writer& writer, bool survey) {
  // The survey holds the board's places: a file that hit none of them (empty, or a header
  // alone) has nothing that its format could have put at the wrong scale.
  if (hitsAny(summary.tools)) openFormatCheck(summary, writer.survey(), writer);
  evidenceChecks(summary, writer);
  if (survey) checkBoard(summary.counts.holes, writer);
  diameterChecks(summary.tools, writer);
  rackAgainstFileCheck(summary.tools, writer);
}

}  // namespace app::excellon
