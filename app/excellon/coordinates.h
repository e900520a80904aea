// The coordinate state machine of the modern reading: the body's lines in order, with the
// format as the file states it so far, absolute or incremental coordinates, the offset, repeats,
// drilling or routing and the tool down or up; each hole, slot and tool change handed to the
// writer; routed arcs as curved wires. The commonest line, a plain hole, is read in place.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "app/excellon/arcs.h"
#include "app/excellon/capture.h"
#include "app/excellon/evidence.h"
#include "app/excellon/format.h"
#include "app/excellon/lines.h"
#include "app/excellon/numbers.h"
#include "app/excellon/summary.h"
#include "app/excellon/tool_table.h"
#include "app/excellon/words.h"
#include "app/excellon/writer.h"
#include "app/run_state.h"
#include "host/keys.h"
#include "textio/trap.h"

namespace app::excellon {

// How often the reading looks for an interruption from outside, in lines.
constexpr std::uint64_t interruptPollLines = 1024;

class CoordinateMachine {
 public:
  CoordinateMachine(Writer& writer, host::KeySource& keys, const ExcellonFormat& option,
                    const ToolTable& rack)
      : writer_(writer), keys_(keys), option_(option), rack_(rack), tools_(rack) {}

  // Reads the lines from `lines`, beginning with `first` (already taken from it), up to «M30»
  // or the end; then the reading's end and the count line.
  ReadingCounts run(LineReader& lines, std::string_view first);
  // As run, without what is done at the reading's end: the file is one of several read into
  // one script, whose end comes after the last of them.
  void read(LineReader& lines, std::string_view first);
  // The script's grid is already set (by the first of several files): this file's values are
  // converted into it.
  void keepGrid(Units grid) { keptGrid_ = grid; }
  // The file's grid once its body started, and whether it did.
  bool started() const { return started_; }
  Units grid() const { return grid_; }
  // What the checks and the table of tools look at, once the file is read.
  ReadingSummary summary() {
    shown_ = shownFormat();
    const bool whole = evidence_.wholePlain;
    return {writer_.counts(),
            shown_,
            said_,
            grid_,
            tools_,
            whole ? 0 : numbers_.shortest(),
            whole ? 0 : numbers_.widest(),
            evidence_.fitting,
            &evidence_,
            &numbers_};
  }
  const Tools& tools() const { return tools_; }
  // What is done at the reading's end of a single file: the table of tools, the checks and the
  // count line.
  void finish();
  // The drill file's name as given: it may say the plating of its tools.
  void drillFileName(std::string_view name) { tools_.fileName(name); }
  // The placement to apply and what to keep for the picture and the summary.
  void keep(Capture& capture) {
    capture_ = &capture;
    writer_.keep(capture);
  }

 private:
  bool lookAhead(LineReader& lines, std::string_view& first);
  void line(std::string_view text, const LineReader& lines);
  void overlongLine(std::string_view shown);
  void comment(std::string_view text, const std::optional<ExcellonFormat>& format);
  void unitsStatement(const Statement& statement, std::string_view shown);
  void stated(const ExcellonFormat& format);
  void endOfFile();
  bool plainPoint(const char*& p, const char* end, Point& to);
  bool placePoint(const double* values, const bool* given, Point& to);
  std::size_t quickPoint(const char* start, const char* end, Point& to, float* written);
  // Whether quickPoint may take the next line: drilling, the body started and the format
  // settled in the grid's unit, with a digit scale for it.
  bool quickLines() const {
    return !routing_ && !toolLost_ && started_ && !placed_ && settled_ &&
           settled_->units == grid_ && digitScale_->usable();
  }
  bool plainHole(std::string_view line);
  bool plainHoleInPlace(LineReader& lines);
  // The lean decimal path (lean_holes.cpp).
  bool leanDecimalLines();
  std::size_t leanHoles(LineReader& lines);
  // Every so many lines, an interruption from outside ends the program.
  void pollInterruption() {
    if (lineNumber_ % interruptPollLines == 0 && keys_.interruptPending()) {
      textio::interruptProgram();
    }
  }
  void bodyLine(std::string_view squeezed, std::string_view shown);
  void carryOut(const LinePlan& plan, std::string_view shown);
  std::optional<Point> target(const Point& from, const PointWords& words, bool incremental);
  void motion(const Point& to, const ArcWords& arc, std::string_view shown);
  bool arcing() const { return routing_ && (routeMotion_ == 2 || routeMotion_ == 3); }
  void arc(const Point& from, const Point& to, const ArcWords& words, std::string_view shown);
  std::optional<Arc> arcOf(const Point& from, const Point& to, const ArcWords& words);
  void arcWires(const Arc& arc, const ArcWires& wires);
  bool samePoint(const Point& a, const Point& b) const;
  void repeat(int count, const PointWords& step, std::string_view shown);
  void defineTool(int n, std::string_view diameter, std::string_view shown);
  void selectTool(int n, std::string_view shown);
  double diameterOf(int n);
  void hole(const Point& at);
  void holeNumbers(const Point& at, float* written) const;
  Point placed(const Point& at) const;
  // The placement's ways, out of the common path.
  [[gnu::noinline]] void placedNumbers(const Point& at, float* written) const;
  [[gnu::noinline]] bool placedFits(const Point& at) const;
  [[gnu::noinline]] void holdHole(const Point& at);
  void keepFile();
  void startPlacement();
  bool fits(const Point& at) const;
  void slot(const Point& from, const Point& to);

  void start();
  FormatOrigins origins() const;
  const SettledFormat& format();
  SettledFormat shownFormat();
  double unitFactor(Units from) const;
  void skipped(std::string_view shown) { writer_.skipped(lineNumber_, shown); }

  Writer& writer_;
  host::KeySource& keys_;
  const ExcellonFormat option_;
  const ToolTable& rack_;
  Tools tools_;

  ExcellonFormat file_;
  FormatOrigins fileOrigins_;             // the lines that state the parts of file_
  Decision evidence_;                     // what the file's evidence decided of what it leaves open
  FormatOrigins said_;                    // where the parts came from, as the body started
  std::optional<SettledFormat> settled_;  // absent after the file's format changed
  std::optional<DigitScale> digitScale_;  // that of settled_ while it is there
  std::uint64_t lineNumber_ = 0;
  bool header_ = false;
  bool started_ = false;  // the format line and the grid are written
  Units grid_ = Units::Inch;
  std::optional<Units> keptGrid_;
  bool incremental_ = false;
  bool routing_ = false;  // after G00 to G03, until G05
  int routeMotion_ = 0;
  bool toolDown_ = false;
  bool ended_ = false;
  Point position_;
  Point offset_;
  double toolWidth_ = 0;  // in the grid's unit
  // After a tool selection that cannot be read or written: no hole or slot until the next one,
  // so that none goes to the tool before it.
  bool toolLost_ = false;
  bool sawContent_ = false;
  std::string squeezed_;
  Capture* capture_ = nullptr;
  std::optional<placement::Transform> transform_;
  bool placed_ = false;   // the placement moves the points
  bool holding_ = false;  // O-ZERO: the writer holds the points until the end
  // The numbers of every coordinate read, for what the look-ahead decided to be confirmed.
  NumberTally numbers_;
  // The lean path counts its numbers until they confirm the zero form read with, looking at
  // that every so many lines; a change of the format starts the count again.
  static constexpr std::uint32_t numbersLookEvery = 1024;
  bool numbersConfirmed_ = false;
  std::uint32_t numbersSince_ = 0;
  SettledFormat shown_;  // the format as shown, for the summary
};

}  // namespace app::excellon
