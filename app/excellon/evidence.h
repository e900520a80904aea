// The file's own evidence of what it leaves open: the first lines of a drill file looked at
// before anything is written (a bounded number of them, and a bounded sample of their holes),
// then the units, zero form and digit counts the file does not state decided from them: the
// zero form from the digits, digits and units from the geometry each candidate reading gives.
#pragma once

#include <array>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "app/excellon/format.h"
#include "app/excellon/words.h"
#include "app/run_state.h"

namespace app::excellon {

// How far the evidence looks: lines, bytes of them, and holes kept for the geometry.
constexpr std::size_t evidenceLines = 2000;
constexpr std::size_t evidenceBytes = 256 * 1024;
constexpr std::size_t evidenceHoles = 400;

// What the evidence decided, part by part, and from what.
struct Decision {
  ExcellonFormat format;
  FormatOrigins origins;  // of the parts decided
  std::optional<Units> firstDeclaredUnits;
  // The digits of the coordinates looked at that have no point: the shortest and the widest
  // count, 0 when every coordinate had a point (or there was none).
  int shortestPlain = 0;
  int widestPlain = 0;
  // Where a part stays open: the readings that still fit the board, for the check to name
  // («use F-INCH,TZ,2.4 or F-INCH,TZ,3.3»); empty where the board rules every reading out.
  std::vector<SettledFormat> fitting;
};

class Evidence {
 public:
  // One line of the file, as the reading will see it.
  void line(std::string_view text, std::uint64_t number, bool overlong);
  // Whether the look-ahead has seen enough (its bounds, or the program's end).
  bool enough() const { return ended_ || lines_ >= evidenceLines || bytes_ >= evidenceBytes; }
  // What the file leaves open where neither `option` nor the file states it, decided.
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

  // A coordinate word as written: its digits, their count, its sign, whether it had a point.
  struct Number {
    std::uint64_t digits = 0;
    int count = 0;
    int integerDigits = -1;  // before the point; -1 without one
    bool negative = false;
  };
  struct Candidate;
  struct Layout;

 private:
  struct Hole {
    Number x;
    Number y;
    int tool;
  };
  struct ToolDefinition {
    int tool;
    double value;                // as written, in the unit in force
    std::optional<Units> units;  // in force where it is written
    std::uint64_t line;
    std::optional<DigitCounts> coordinateForm;  // «C000.30000» -> 3.5
  };

  void stated(const ExcellonFormat& format);
  void body(std::string_view words, std::uint64_t number);
  void hole(std::string_view x, std::string_view y, bool hasX, bool hasY);
  void countWords(const PointWords& words);
  void count(const Number& number);

  double aligned(const Number& number, Zeros zeros) const;
  bool usable(const Hole& hole, bool points) const;
  void decideZeros(Decision& decision) const;
  void decideDigitsByDiameters(Decision& decision) const;
  bool onlyPoints() const;
  void decideByGeometry(const ExcellonFormat& option, const ExcellonFormat& known,
                        const ToolTable& rack, Decision& decision) const;
  Layout measure(Zeros zeros, bool points) const;
  std::vector<int> shifts(Zeros zeros, const std::optional<DigitCounts>& digits, bool points) const;
  double diameter(int tool, const Candidate& candidate, const ExcellonFormat& option,
                  const ToolTable& rack) const;
  Units unitsOf(const ToolDefinition& tool, const Candidate& candidate,
                const ExcellonFormat& option) const;
  void judgeDiameters(Candidate& candidate, const ExcellonFormat& option,
                      const ToolTable& rack) const;
  void judge(Candidate& candidate, const Layout& layout, const ExcellonFormat& option,
             const ToolTable& rack) const;
  bool slotStep(const Layout& layout, std::size_t i, std::size_t j, double millimetres,
                const Candidate& candidate, const ExcellonFormat& option,
                const ToolTable& rack) const;
  double commonSpacing(const Layout& layout, const Candidate& candidate,
                       const ExcellonFormat& option, const ToolTable& rack) const;
  DigitCounts digitsOf(const Candidate& candidate) const;
  void choose(const std::vector<Candidate>& candidates, const ExcellonFormat& known, bool points,
              bool zerosOpen, Decision& decision) const;
  void noteFitting(const std::vector<const Candidate*>& chosen, const ExcellonFormat& known,
                   Decision& decision) const;

  bool ended_ = false;
  std::size_t lines_ = 0;
  std::size_t bytes_ = 0;
  bool header_ = false;
  bool routing_ = false;
  bool incremental_ = false;
  bool sawCoordinates_ = false;
  int tool_ = 0;
  ExcellonFormat file_;            // what the file states, up to its first coordinates
  std::optional<Units> declared_;  // the first units the file declares
  std::optional<Units> unitsNow_;
  Number lastX_;
  Number lastY_;
  std::vector<Hole> holes_;
  std::vector<ToolDefinition> tools_;
  // Numbers without a point by their count of digits: those that keep a leading zero and not
  // a trailing one, and the other way round.
  std::array<std::uint32_t, 20> leadingKept_{};
  std::array<std::uint32_t, 20> trailingKept_{};
  std::array<std::uint32_t, 20> byCount_{};  // every number without a point
  int widest_ = 0;
  std::string squeezed_;
};

}  // namespace app::excellon
