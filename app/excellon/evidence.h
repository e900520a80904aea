// The file's own evidence of what it leaves open: the first lines of a drill file looked at
// before anything is written (a bounded number of them, and a bounded sample of their holes),
// then the units, zero form and digit counts the file does not state decided from them: the
// zero form from the digits, digits and units by weighing the boards the candidate readings
// give. What the file states is weighed too: where its board reads clearly better another way,
// the statement stands and the doubt is kept for a check.
#pragma once

#include <array>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/excellon/format.h"
#include "app/excellon/numbers.h"
#include "app/excellon/statement.h"
#include "app/excellon/words.h"
#include "app/run_state.h"

namespace app::excellon {

// How far the evidence looks once it has seen coordinates: lines, bytes of them, and holes
// kept for the geometry; before the first coordinate it looks on, up to the wider bounds.
constexpr std::size_t evidenceLines = 2000;
constexpr std::size_t evidenceBytes = 256 * 1024;
constexpr std::size_t evidenceHoles = 400;
constexpr std::size_t evidenceLinesBeforeCoordinates = 8000;
constexpr std::size_t evidenceBytesBeforeCoordinates = 512 * 1024;

// The numbers of a file's coordinates as written, counted in a few counters: with a point or
// without, and of those without, by their count of digits, the ones that keep a leading zero
// and not a trailing one, and the other way round.
class NumberTally {
 public:
  void note(std::uint64_t digits, int count, bool point) {
    if (point) {
      ++pointed_;
      return;
    }
    if (count <= 0 || count >= static_cast<int>(byCount_.size())) return;
    const auto at = static_cast<std::size_t>(count);
    ++byCount_[at];
    if (digits > largestPlain_) largestPlain_ = digits;
    if (count > widest_) widest_ = count;
    const bool leading = count > 1 && digits < lowestOf_[at];
    const bool trailing = digits % 10 == 0;
    if (leading != trailing) ++(leading ? leadingKept_ : trailingKept_)[at];
  }
  // `count` numbers with a point noted at once (a run of lines read in place); their sizes are
  // not kept, as of a whole file's numbers only those without a point are looked at.
  void notePointed(std::uint64_t count) { pointed_ += count; }
  // A number as it stands in a line, from its sign (if any) up to `end`: its width and its
  // telling zeros, for what is read without its value.
  void noteDigits(const char* begin, const char* end) {
    if (begin != end && (*begin == '-' || *begin == '+')) ++begin;
    const std::ptrdiff_t count = end - begin;
    if (count <= 0 || count >= static_cast<std::ptrdiff_t>(byCount_.size())) return;
    if (std::memchr(begin, '.', static_cast<std::size_t>(count)) != nullptr) {
      ++pointed_;
      return;
    }
    const auto at = static_cast<std::size_t>(count);
    ++byCount_[at];
    if (count > widest_) widest_ = static_cast<int>(count);
    const bool leading = count > 1 && begin[0] == '0';
    const bool trailing = end[-1] == '0';
    if (leading != trailing) ++(leading ? leadingKept_ : trailingKept_)[at];
  }
  void note(const Numeral& numeral) {
    if (numeral.point()) {
      const double value = scaled(numeral.digits, numeral.integerDigits - numeral.count);
      if (value > largestPointed_) largestPointed_ = value;
    }
    note(numeral.digits, numeral.count, numeral.point());
  }
  // «-012.5», «0125» as written, from its first character.
  void note(std::string_view written);

  std::uint64_t pointed() const { return pointed_; }
  // The largest number without a point, as a whole number, and the largest with one.
  std::uint64_t largestPlain() const { return largestPlain_; }
  double largestPointed() const { return largestPointed_; }
  std::uint64_t plain() const;
  int widest() const { return widest_; }
  int shortest() const;
  // The zero form the digits show: numbers shorter than the widest that keep their leading
  // zeros are aligned from the left, ones that keep their trailing zeros from the right; absent
  // where they show neither or both.
  std::optional<Zeros> zerosShown() const;
  bool shorterThanWidest() const { return shortest() > 0 && shortest() < widest_; }
  // Whether the numbers so far already show what any more of them could show of a reading in
  // `zeros`: numbers shorter than the widest whose telling zeros agree with it, or show both
  // forms (more numbers can then only leave the zero form untold, never contradict it).
  bool confirms(Zeros zeros) const;

 private:
  static constexpr std::array<std::uint64_t, 20> lowestOf_ = [] {
    std::array<std::uint64_t, 20> lowest{};
    std::uint64_t power = 1;
    for (std::size_t count = 1; count < lowest.size(); ++count) {
      lowest[count] = power;  // the least number of `count` digits without a leading zero
      power *= 10;
    }
    return lowest;
  }();
  std::array<std::uint32_t, 20> byCount_{};
  std::array<std::uint32_t, 20> leadingKept_{};
  std::array<std::uint32_t, 20> trailingKept_{};
  int widest_ = 0;
  std::uint64_t pointed_ = 0;
  std::uint64_t largestPlain_ = 0;
  double largestPointed_ = 0;
};

// The header, incremental, routing, tool and units in force, as a line's statement or plan
// leaves them.
struct ModalState {
  bool header = false;
  bool incremental = false;
  bool routing = false;
  int tool = 0;
  std::optional<Units> units;
  void apply(const Statement& statement);
  void apply(const LinePlan& plan);
};

// What the evidence decided, part by part, and from what.
struct Decision {
  ExcellonFormat format;
  FormatOrigins origins;  // of the parts decided
  std::optional<Units> firstDeclaredUnits;
  // The digits of the coordinates looked at that have no point: the shortest and the widest
  // count, 0 when every coordinate had a point (or there was none).
  int shortestPlain = 0;
  int widestPlain = 0;
  // The file's coordinates carry points: one without is whole units, never a zero form's
  // evidence; the first such line.
  bool wholePlain = false;
  std::uint64_t firstWholeLine = 0;
  // The readings that fit as well as the best where a part stays undecided (best first), for a
  // check to name the F- values that fit.
  std::vector<SettledFormat> fitting;
  // Parts the file states that its board reads clearly better another way: one check line
  // each («Check: the file says LZ, its numbers read as TZ - is the header right?»).
  std::vector<std::string> doubts;
};

class Evidence {
 public:
  // One line of the file, as the reading will see it.
  void line(std::string_view text, std::uint64_t number, bool overlong);
  // Whether the look-ahead has seen enough (its bounds, or the program's end).
  bool enough() const;
  // What the file leaves open where neither `option` nor the file states it, decided; and what
  // it states, judged.
  Decision decide(const ExcellonFormat& option, const ToolTable& rack) const;

  // The narrow entry for a verdict on one reading of the board (the station's, say): what the
  // file states of its format before its first coordinates, and the board one settled reading
  // gives, judged as the decision judges its candidates.
  const ExcellonFormat& statedFormat() const { return file_; }
  struct Judgement {
    bool plausible = false;  // board size and diameters in range
    bool pitched = false;    // its commonest row spacing a pin pitch
    bool crowded = false;    // most holes overlap or touch their nearest
    double extent = 0;       // the board's larger side, mm
    double spacing = 0;      // the commonest row spacing, mm; 0 where none stands out
    std::size_t holes = 0;   // the holes looked at
  };
  Judgement judgeReading(const SettledFormat& reading, const ToolTable& rack) const;

  using Number = Numeral;
  // A hit: a written point, or the `times`th of a repeat from it by a written step.
  struct Hole {
    Number x;
    Number y;
    Number stepX;
    Number stepY;
    int times = 0;
    int tool = 0;
  };
  struct ToolDefinition {
    int tool;
    double value;                // as written, in the unit in force (millimetres if noted)
    std::optional<Units> units;  // in force where it is written
    std::uint64_t line;
    std::optional<DigitCounts> coordinateForm;  // «C000.30000» -> 3.5
  };
  struct Candidate;
  struct Layout;
  class Weighing;

 private:
  void stated(const ExcellonFormat& format);
  void comment(std::string_view text, const std::optional<ExcellonFormat>& format);
  void body(std::string_view words, std::uint64_t number);
  void hole(const PointWords& words);
  void repeat(int times, const PointWords& step);
  void countWords(const PointWords& words, std::uint64_t number);

  void decideDigitsByDiameters(Decision& decision) const;

  bool ended_ = false;
  std::size_t lines_ = 0;
  std::size_t bytes_ = 0;
  std::size_t linesWithCoordinates_ = 0;  // from the first coordinate on
  std::size_t bytesWithCoordinates_ = 0;
  ModalState modal_;
  bool sawCoordinates_ = false;
  ExcellonFormat file_;            // what the file states, up to its first coordinates
  std::optional<Units> declared_;  // the first units the file declares
  std::optional<Units> commentUnits_;
  std::uint64_t commentUnitsLine_ = 0;
  std::uint64_t firstPlainLine_ = 0;
  std::optional<Hole> last_;
  bool placeLost_ = false;
  std::vector<Hole> holes_;
  std::vector<ToolDefinition> tools_;
  std::vector<ToolDefinition> noted_;  // diameters of writers' comments, in millimetres
  NumberTally tally_;
  std::string squeezed_;
};

// A SettledFormat as the F- option writes it: «INCH,TZ,2.4».
std::string optionText(const SettledFormat& format);
// «F-INCH,TZ,2.4 or F-INCH,TZ,3.3»: the F- values of the readings that fit alike where a part
// stays undecided, for a check to name; empty where none stayed alike.
std::string fittingOptionsText(const Decision& decision);

}  // namespace app::excellon
