// What a reading writes: the script's grid, tool changes, holes and milling wires, counted, and
// its console lines (the format, lines not understood or skipped, the count); in trace mode
// every hole and wire is shown and waited on. Every hit also goes to the survey that the checks
// at the reading's end look at.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>
#include <unordered_set>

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

  void consoleLine(std::string_view text) { context_.consoleLine(textio::Text(text)); }
  // «>G04<?», shown once for each text; past maxShownOnce texts, said once that no more are.
  void notUnderstood(std::string_view shown);
  // Said once, at the first line longer than the reader keeps.
  void lineTooLong();
  // «>line 17: G02X…<?»: a line with coordinates that is not converted, counted.
  void skipped(std::uint64_t lineNumber, std::string_view shown);
  // A failed check of the reading: its line, and the script needs a look. Standard error gets
  // `fuller` where it is given (a line that need not keep within the console's width).
  void needsLook(std::string_view line, std::string_view fuller = {}) {
    consoleLine(line);
    ++counts_.checksFailed;
    counts_.checkLines.emplace_back(fuller.empty() ? line : fuller);
  }
  // «12 holes, 1 slot», and the lines skipped where there are any; «… in 2 files» for several.
  void countLine(std::size_t files = 1);

  const ReadingCounts& counts() const { return counts_; }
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

  ScriptWriter& script_;
  const ReadingContext& context_;
  const bool trace_;
  ReadingCounts counts_;
  HoleSurvey survey_;
  std::unordered_set<std::string> shown_;
  bool shownFull_ = false;
  bool toldTooLong_ = false;
};

}  // namespace app::excellon
