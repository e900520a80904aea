// The checks of a reading at its end: whether what was read makes a board. The holes are
// surveyed as they are written (their extent, and overlaps among the first ones in a bounded
// spatial hash); at the end every failed check gives one console line and makes the reading
// one that needs a look.
#pragma once

#include <algorithm>
#include <cstdint>
#include <limits>
#include <optional>
#include <vector>

#include "app/excellon/format.h"

namespace app::excellon {

struct ReadingSummary;
class Writer;

// Overlaps are looked for among this many holes from the start of the file.
constexpr std::uint32_t maxSurveyedHoles = 8192;
// Of the holes found overlapping, at most this many are kept for the picture to ring.
constexpr std::size_t maxRingedHoles = 1000;
// Beyond them, every so many holes count for the extent: a board's size does not hide in the
// few holes between.
constexpr std::uint64_t extentSampling = 16;

class HoleSurvey {
 public:
  struct Overlap {
    int tool = 0;
    float x = 0;  // the later of the two holes, as written
    float y = 0;
    double radius = 0;  // millimetres
  };
  // A surveyed hole, in millimetres.
  struct Spot {
    double x = 0;
    double y = 0;
    double radius = 0;
    int tool = 0;
    bool overlapping = false;  // cuts into another hole
    std::uint16_t file = 0;    // which of the board's drill files hit it
    std::uint32_t next = 0;    // the next spot of its cell, plus one; 0 at the end
    float writtenX = 0;        // as written
    float writtenY = 0;
  };

  // A drill file's body starts (one of several of a board perhaps): its grid.
  void begin(Units grid) {
    millimetresPerUnit_ = grid == Units::Inch ? MillimetresPerInch : 1.0;
    ++file_;
  }
  // A tool selected: its diameter in the grid's unit.
  void tool(int n, double width) {
    tool_ = n;
    diameter_ = width * millimetresPerUnit_;
  }
  // The `count`th hole: the first ones are surveyed whole, of the later ones a sample goes into
  // the extent.
  void hole(const float* written, std::uint64_t count) {
    if (samples(count)) survey(written);
  }
  // Whether the `count`th hole is looked at.
  static bool samples(std::uint64_t count) {
    return count <= maxSurveyedHoles || count % extentSampling == 0;
  }
  // A slot: width, from x, y to x, y.
  void slot(const float* values) {
    extend(values[1], values[2]);
    extend(values[3], values[4]);
  }

  // A point a milled path reaches.
  void reach(float x, float y) { extend(x, y); }

  // The larger side of the box around every hit, in millimetres; 0 without a hit.
  double extent() const;
  // The hits at different places seen among the surveyed holes, counted up to 3.
  int places() const { return static_cast<int>(places_.size()); }
  // The holes surveyed for overlaps (a hit of one tool at the place of another counted once),
  // those of them that cut into another, and the first such.
  std::uint32_t surveyed() const { return surveyed_; }
  std::uint32_t overlapping() const { return overlapping_; }
  const std::optional<Overlap>& overlap() const { return overlap_; }
  // The holes found cutting into another, both of each pair, in the order found: the first
  // maxRingedHoles of them.
  const std::vector<Overlap>& overlaps() const { return overlaps_; }
  // Hits of one tool within bounds::sameHole of another: the same hole written twice.
  std::uint32_t twice() const { return twice_; }
  const std::optional<Overlap>& firstTwice() const { return firstTwice_; }

 private:
  void extend(float x, float y) {
    minX_ = std::min(minX_, x);
    maxX_ = std::max(maxX_, x);
    minY_ = std::min(minY_, y);
    maxY_ = std::max(maxY_, y);
  }
  void survey(const float* written);
  void countPlace(const Spot& spot);
  // Marks the kept holes the spot cuts into; false where it is one of them written twice.
  bool compareKept(Spot& spot);
  void compare(Spot& kept, Spot& spot, bool& twice);
  void keep(const Spot& spot);
  void found(const Spot& spot);

  double millimetresPerUnit_ = 1.0;
  std::uint16_t file_ = 0;
  int tool_ = 0;
  double diameter_ = 0;  // millimetres
  float minX_ = std::numeric_limits<float>::infinity();
  float maxX_ = -std::numeric_limits<float>::infinity();
  float minY_ = std::numeric_limits<float>::infinity();
  float maxY_ = -std::numeric_limits<float>::infinity();

  std::uint32_t surveyed_ = 0;
  std::uint32_t overlapping_ = 0;
  std::uint32_t twice_ = 0;
  std::optional<Overlap> overlap_;
  std::vector<Overlap> overlaps_;
  std::optional<Overlap> firstTwice_;
  std::vector<Spot> places_;  // the first different places, up to 3
  // Holes up to 2 mm in cells of 2 mm, found by an open-addressed table of the cells that is
  // never more than half full; larger holes in a short list of their own.
  std::uint32_t& cellHead(std::uint64_t key);
  std::uint32_t cellHeadOf(std::uint64_t key) const;
  void growCells();
  std::vector<std::uint64_t> cellKeys_;
  std::vector<std::uint32_t> cellHeads_;  // the cell's last spot, plus one; 0 for a free slot
  std::size_t takenCells_ = 0;
  std::vector<Spot> small_;
  double largestSmallRadius_ = 0;
  std::vector<Spot> large_;
};

// Looks at what was read, before the count line; each failed check gives one console line.
void checkReading(const ReadingSummary& summary, Writer& writer);
// The same checks for one of several files read into one script: its format and its tools, and
// with `survey` the checks of the survey, which holds the hits of every file.
void checkFile(const ReadingSummary& summary, Writer& writer, bool survey);
// The checks of the survey alone: the board's `holes`, their overlaps and its size.
void checkBoard(std::uint64_t holes, Writer& writer);

}  // namespace app::excellon
