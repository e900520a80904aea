// What a reading writes: the script's grid, tool changes, holes and milling wires, counted, and
// its console lines (the format, lines not understood or skipped, the count); in trace mode
// every hole and wire is shown and waited on. Every hit also goes to the survey that the checks
// at the reading's end look at.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_set>
#include <vector>

#include "app/excellon/capture.h"
#include "app/excellon/checks.h"
#include "app/excellon/format.h"
#include "app/excellon/summary.h"
#include "app/script.h"
#include "textio/text.h"

namespace app::excellon {

// Lines shown on the console are cut to this length.
constexpr std::size_t maxShownLength = 200;
// Lines not understood are shown once each, up to this many different ones.
constexpr std::size_t maxShownOnce = 1000;

// Whether a number shows in its field of the script's lines rather than as an overflow: rounded
// to four decimals, it needs no more than the four positions in front of them of a coordinate
// or the two of a tool's width, a minus sign taking one.
inline bool fitsCoordinateField(float value) {
  const double v = value;
  return v < 9999.99995 && v > -999.99995;
}
inline bool fitsWidthField(float value) {
  const double v = value;
  return v < 99.99995 && v > -9.99995;
}

class Writer {
 public:
  Writer(ScriptWriter& script, const ReadingContext& context)
      : script_(script), context_(context), trace_(context.trace) {}

  // Before the first line of the body: the format on the console, the grid in the script.
  void begin(const SettledFormat& format, Units grid);
  // «T01» -> «Change Dril  0.0315;», the width in the grid's unit.
  void toolChange(int n, double width);
  // «Hole (  12.3450   23.4560);» of the two numbers, counted.
  void hole(const float* written) {
    if (capture_ != nullptr) [[unlikely]] {
      keepHole(written);
    }
    script_.hole(written);
    ++counts_.holes;
    survey_.hole(written, counts_.holes);
    if (trace_) traceHole(written);
  }
  // A slot milled: a wire of width, from x, y to x, y on the milling layer, counted.
  void wire(const float* values);
  // An arc milled as `wires` curved wires of `sweep` degrees each: width, then the points
  // from, (middle,) to; counted as one slot. A sweep that rounds to 0 is a straight wire.
  void arc(const float* values, int wires, double sweep);
  // A point an arc reaches between its ends, for the checks.
  void reach(const float* at) { survey_.reach(at[0], at[1]); }

  // What the placement words, the picture and the summary ask to be kept, from here on.
  void keep(Capture& capture) { capture_ = &capture; }
  // The placement's line: «Text 'Placement: …» after the first format line of the script, and
  // once on the console (sayPlacement, after the line of origins).
  void placementText(std::string line);
  void sayPlacement();
  // O-ZERO: the script's lines from the format line on are held, the holes and wires as the
  // transform orients them, until release() knows the board's lowest point and shifts them.
  void defer(placement::Transform& transform) { deferred_ = &transform; }
  bool holding() const { return deferred_ != nullptr; }
  // Held for O-ZERO, as the transform orients them: a hole; a wire of width, from, to.
  void hold(double x, double y);
  void holdWire(double width, double x1, double y1, double x2, double y2);
  // An arc of `wires` wires of `sweep` each: width, then the points from, (middle,) to.
  void holdArc(const double* values, int wires, double sweep);
  // «Text 'from …» of a later drill file, held in its place where lines are held.
  void fromLine(const textio::Text& drillName);
  // The lines held go out shifted, with the placement said; a point the shift puts beyond the
  // script's field is a skipped line. Nothing when nothing is held.
  void release();
  // After the checks: the hole they found ringed in the picture, and where the placement put
  // points beyond the script's field, a line naming O-ZERO.
  void afterChecks();

  void consoleLine(std::string_view text) { context_.consoleLine(textio::Text(text)); }
  // «>G04<?», shown once for each text; past maxShownOnce texts, said once that no more are.
  void notUnderstood(std::string_view shown);
  // Said once, at the first line longer than the reader keeps.
  void lineTooLong();
  // «>line 17: G02X…<?»: a line with coordinates that is not converted, counted.
  void skipped(std::uint64_t lineNumber, std::string_view shown);
  // A failed check of the reading: its line, and the script needs a look. Standard error gets
  // `fuller` where it is given (a line that need not keep within the console's width).
  void needsLook(std::string_view line, std::string_view fuller = {});
  // In a run of several files, the checks that follow are about the drill file `name` (as
  // given; the console names it before the first of them) or, with an empty name, about the
  // whole board.
  void checksAbout(std::string_view name);
  // «12 holes, 1 slot», and the lines skipped where there are any; «… in 2 files» for several.
  void countLine(std::size_t files = 1);

  const ReadingCounts& counts() const { return counts_; }
  // The holes of a file that the station's translation wrote, counted with the others.
  void countStationHoles(std::uint64_t holes) { counts_.holes += holes; }
  const HoleSurvey& survey() const { return survey_; }

  // Hole lines laid out in place by the reader, into the script's block from the hole line's
  // layout; it surveys them and counts them here. Not in trace mode, which shows every hole.
  bool holesInPlace() const { return !trace_ && script_.holeRuns(); }
  const textio::MaskedLine& holeLine() const { return script_.holeLine(); }
  textio::OutputSink& script() { return script_.sink(); }
  HoleSurvey& holeSurvey() { return survey_; }
  void holesPlaced(std::uint64_t holes) { counts_.holes += holes; }

 private:
  void traceHole(const float* written);
  void keepHole(const float* written);
  void keepWire(const float* values);
  std::uint32_t keptTool();
  double millimetres() const { return grid_ == Units::Inch ? MillimetresPerInch : 1.0; }

  // A line held for O-ZERO: a format (its grid), a tool change (its width), a hole (x y), a
  // wire (all five), a «Text 'from» line (its index) or an arc (its index).
  struct Held {
    enum class Kind : std::uint8_t { Format, Tool, Hole, Wire, From, Arc };
    Kind kind = Kind::Hole;
    int tool = 0;
    double values[5] = {};
  };
  bool placedInField(const Held& held, float* written) const;
  struct HeldArc {
    double values[7];
    int wires = 1;
    double sweep = 0;
  };
  bool placedArcInField(const HeldArc& arc, float* written) const;
  void releaseArc(const HeldArc& arc);
  void keepArc(const float* values, int wires, double sweep);

  ScriptWriter& script_;
  const ReadingContext& context_;
  const bool trace_;
  ReadingCounts counts_;
  bool severalFiles_ = false;
  std::string about_;        // the file the checks are about, in a run of several
  bool aboutNamed_ = false;  // its name said on the console
  HoleSurvey survey_;
  std::unordered_set<std::string> shown_;
  bool shownFull_ = false;
  bool toldTooLong_ = false;
  Capture* capture_ = nullptr;
  placement::Transform* deferred_ = nullptr;
  std::string placementText_;
  bool placementSaid_ = false;
  std::vector<Held> held_;
  std::vector<textio::Text> heldNames_;  // of the «Text 'from» lines held
  std::vector<HeldArc> heldArcs_;
  Units grid_ = Units::Inch;
  std::uint32_t keptTool_ = 0;
  bool haveKeptTool_ = false;
};

}  // namespace app::excellon
