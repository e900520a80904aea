/*
 * Turns the holes, slots, arcs and tool changes of a reading into script lines, and feeds them to
 * the survey, the counts and, where hits are kept, the capture's model in millimetres. Without a
 * deferral the lines go straight to the script. With one they are queued in order, counted and
 * surveyed unshifted, until release() measures the queue, finds the shift and writes them out.
 * release() needs the capture that keep() sets, and afterChecks() must come after it because it
 * reads the shift. begin() comes first, since its grid decides the factor to millimetres.
 */
#include "app/excellon/writer.h"

#include "app/excellon/lines.h"
#include "app/excellon/tool_table.h"

namespace app::excellon {

using textio::ItemSeparator;
using textio::Text;

namespace {

Text gridLine(Units grid) {
  return grid == Units::Inch ? "Grid inch;" : "Grid mm;";
}

}  // namespace

void Writer::begin(const SettledFormat& format, Units grid) {
  survey_.begin(grid);
  grid_ = grid;
  consoleLine(formatLine(format));
  if (deferred_ != nullptr) {
    Held held{Held::Kind::Format, 0, {}};
    // The grid travels with the queue as 1 for inch and 0 for metric, because a later begin() may
    // change grid_ before the queue is written.
    held.values[0] = grid == Units::Inch ? 1 : 0;
    held_.push_back(held);
    return;
  }
  script_.formatLines("EXCELLON", gridLine(grid), false);
}

void Writer::toolChange(int n, double width) {
  // Both paths use the width already rounded to binary32, so a tool gets the same millimetres in
  // the model whether held or not: 0.0315 inch gives about 0.8001 mm.
  const float single = static_cast<float>(width);
  survey_.tool(n, width);
  if (deferred_ != nullptr) {
    Held held{Held::Kind::Tool, n, {}};
    held.values[0] = single;
    // The file number current now is held too; by the time of release() the model may stand at a
    // later file.
    if (capture_ != nullptr) held.values[1] = capture_->model.file;
    held_.push_back(held);
    return;
  }
  if (capture_ != nullptr && capture_->keepHits) {
    keptTool_ = capture_->model.tool(n, single * millimetres());
    haveKeptTool_ = true;
  }
  script_.toolChange(static_cast<std::int16_t>(n), single, trace_);
}

void Writer::placementText(std::string line) {
  if (!placementText_.empty()) return;  // a later file of several: said once
  placementText_ = std::move(line);
  script_.noteAfterFormat(Text(placementText_));
}

void Writer::sayPlacement() {
  // Called before there is a text, this leaves the flag clear, so a later call can still say it.
  if (placementSaid_ || placementText_.empty()) return;
  placementSaid_ = true;
  consoleLine(placementText_);
}

// A hit before any tool change belongs to tool 0 of width 0. That tool is entered in the model
// only when such a hit comes, and then once.
std::uint32_t Writer::keptTool() {
  if (!haveKeptTool_) {
    keptTool_ = capture_->model.tool(0, 0);
    haveKeptTool_ = true;
  }
  return keptTool_;
}

void Writer::keepHole(const float* written) {
  if (!capture_->keepHits) return;
  const double mm = millimetres();
  capture_->model.hole(static_cast<float>(written[0] * mm), static_cast<float>(written[1] * mm),
                       keptTool());
}

void Writer::keepWire(const float* values) {
  if (!capture_->keepHits) return;
  const double mm = millimetres();
  capture_->model.slot(static_cast<float>(values[1] * mm), static_cast<float>(values[2] * mm),
                       static_cast<float>(values[3] * mm), static_cast<float>(values[4] * mm),
                       keptTool());
}

// The coordinates stay in binary64 so that the shift is added before the one rounding to binary32.
// The survey and the trace get the unshifted point, as the shift is unknown until release().
void Writer::hold(double x, double y) {
  held_.push_back({Held::Kind::Hole, 0, {x, y}});
  ++counts_.holes;
  const float oriented[2] = {static_cast<float>(x), static_cast<float>(y)};
  survey_.hole(oriented, counts_.holes);
  if (trace_) traceHole(oriented);
}

void Writer::holdWire(double width, double x1, double y1, double x2, double y2) {
  held_.push_back({Held::Kind::Wire, 0, {width, x1, y1, x2, y2}});
  const float values[5] = {static_cast<float>(width), static_cast<float>(x1),
                           static_cast<float>(y1), static_cast<float>(x2), static_cast<float>(y2)};
  survey_.slot(values);
  if (trace_) script_.echoWire(values);
  ++counts_.slots;
  context_.traceWait();
}

void Writer::keepArc(const float* values, int wires, double sweep) {
  if (!capture_->keepHits) return;
  const double mm = millimetres();
  const std::uint32_t tool = keptTool();
  for (int k = 0; k < wires; ++k) {
    // Neighbouring wires share a point: wire 0 reads values 1 to 4 and wire 1 reads values 3 to 6.
    // The width in values[0] is not stored with the arc; its tool stands for it.
    const float* const from = values + 1 + 2 * k;
    capture_->model.arcs.push_back(
        {static_cast<float>(from[0] * mm), static_cast<float>(from[1] * mm),
         static_cast<float>(from[2] * mm), static_cast<float>(from[3] * mm),
         static_cast<float>(sweep), tool});
  }
  // One arc is one slot of its tool, however many wires it was cut into.
  ++capture_->model.tools[tool].slots;
}

void Writer::holdArc(const double* values, int wires, double sweep) {
  HeldArc arc{{}, wires, sweep};
  // One width and wires + 1 points: 5 numbers for one wire, 7 for two. HeldArc has room for 7, so
  // wires must not exceed 2.
  for (int i = 0; i < 1 + 2 * (wires + 1); ++i) arc.values[i] = values[i];
  // For an arc the tool field holds its index in heldArcs_, so the size must be taken before the
  // arc is appended.
  held_.push_back({Held::Kind::Arc, static_cast<int>(heldArcs_.size()), {}});
  heldArcs_.push_back(arc);
  for (int k = 0; k < wires; ++k) {
    const float piece[] = {static_cast<float>(values[0]), static_cast<float>(values[1 + 2 * k]),
                           static_cast<float>(values[2 + 2 * k]),
                           static_cast<float>(values[3 + 2 * k]),
                           static_cast<float>(values[4 + 2 * k])};
    survey_.slot(piece);
  }
  ++counts_.slots;
  ++counts_.arcs;
}

// A held arc moved by the shift: false when a point of it does not show in its field.
bool Writer::placedArcInField(const HeldArc& arc, float* written) const {
  const placement::Point shift = capture_->shift;
  written[0] = static_cast<float>(arc.values[0]);
  // The width at index 0 is neither shifted nor checked. From 1 on, odd indices are x and even
  // ones y.
  for (int i = 1; i < 1 + 2 * (arc.wires + 1); ++i) {
    written[i] = static_cast<float>(arc.values[i] + (i % 2 == 1 ? shift.x : shift.y));
    if (!fitsCoordinateField(written[i])) return false;
  }
  return true;
}

void Writer::releaseArc(const HeldArc& arc) {
  float written[7];
  // Tested as a whole before anything is written, so an arc with one point outside leaves no
  // partial curve in the script.
  if (!placedArcInField(arc, written)) {
    ++counts_.skippedLines;
    consoleLine(">arc beyond the script's field<?");
    // holdArc() counted this arc both as a slot and as an arc, so both counts go back.
    --counts_.slots;
    --counts_.arcs;
    return;
  }
  const std::string turn = sweepText(arc.sweep);
  if (turn.empty()) {
    keepWire(written);
    script_.wire(written);
    return;
  }
  keepArc(written, arc.wires, arc.sweep);
  for (int k = 0; k < arc.wires; ++k) {
    const float* const from = written + 1 + 2 * k;
    const float piece[] = {written[0], from[0], from[1], from[2], from[3]};
    script_.curvedWire(piece, turn);
  }
}

void Writer::fromLine(const Text& drillName) {
  if (deferred_ == nullptr) return script_.fromLine(drillName);
  held_.push_back({Held::Kind::From, static_cast<int>(heldNames_.size()), {}});
  heldNames_.push_back(drillName);
}

// The numbers of a held hole or wire moved by the shift, as the script writes them; false when
// one of them does not show in its field.
bool Writer::placedInField(const Held& held, float* written) const {
  const placement::Point shift = capture_->shift;
  const bool wire = held.kind == Held::Kind::Wire;
  // The axis is told by the distance from the first coordinate: a hole starts with x at index 0, a
  // wire at index 1 behind its width, so index 2 of a wire is (2 - 1) % 2 = 1, a y.
  const int first = wire ? 1 : 0;
  const int count = wire ? 5 : 2;
  if (wire) written[0] = static_cast<float>(held.values[0]);
  for (int i = first; i < count; ++i) {
    const bool isX = (i - first) % 2 == 0;
    written[i] = static_cast<float>(held.values[i] + (isX ? shift.x : shift.y));
    if (!fitsCoordinateField(written[i])) return false;
  }
  return true;
}

void Writer::release() {
  if (deferred_ == nullptr) return;
  // The queue is walked twice, because the shift of the first line depends on the extent of the
  // last. Hole centres and milled paths are measured, without drill or wire widths.
  placement::Extent extent;
  for (const Held& h : held_) {
    if (h.kind == Held::Kind::Hole) extent.point({h.values[0], h.values[1]});
    if (h.kind == Held::Kind::Wire) {
      extent.point({h.values[1], h.values[2]});
      extent.point({h.values[3], h.values[4]});
    }
    if (h.kind == Held::Kind::Arc) {
      // Each wire with its bulge.
      const HeldArc& arc = heldArcs_[static_cast<std::size_t>(h.tool)];
      for (int k = 0; k < arc.wires; ++k) {
        const double* const from = arc.values + 1 + 2 * k;
        extent.arc({{from[0], from[1]}, {from[2], from[3]}, arc.sweep});
      }
    }
  }
  deferred_->zeroAt(extent);
  capture_->shift = deferred_->shift();
  // The note must reach the script writer before the loop below writes the format line it belongs
  // behind.
  placementText(placement::placementLine(capture_->placement, *deferred_, grid_));
  sayPlacement();
  // Ends the holding: later hits go straight to the script, and a second release() returns at
  // once.
  deferred_ = nullptr;
  for (const Held& h : held_) {
    float written[5];
    switch (h.kind) {
      case Held::Kind::Format:
        // Restored for each file in turn, since millimetres() converts the tools and hits that
        // follow by it.
        grid_ = h.values[0] != 0 ? Units::Inch : Units::Metric;
        script_.formatLines("EXCELLON", gridLine(grid_), false);
        continue;
      case Held::Kind::From:
        script_.fromLine(heldNames_[static_cast<std::size_t>(h.tool)]);
        continue;
      case Held::Kind::Tool:
        if (capture_->keepHits) {
          // The file must be set before tool() is called, so that the tool is entered under the
          // file it was held for.
          capture_->model.file = static_cast<std::uint32_t>(h.values[1]);
          keptTool_ = capture_->model.tool(h.tool, h.values[0] * millimetres());
          haveKeptTool_ = true;
        }
        script_.toolChange(static_cast<std::int16_t>(h.tool), static_cast<float>(h.values[0]),
                           false);
        continue;
      case Held::Kind::Arc:
        releaseArc(heldArcs_[static_cast<std::size_t>(h.tool)]);
        continue;
      case Held::Kind::Hole:
      case Held::Kind::Wire:
        break;
    }
    const bool isHole = h.kind == Held::Kind::Hole;
    if (!placedInField(h, written)) {
      // Only a board wider than the field itself gets here: the shift puts its lowest point
      // at 0.
      ++counts_.skippedLines;
      consoleLine(isHole ? ">hole beyond the script's field<?"
                         : ">slot beyond the script's field<?");
      // hold() or holdWire() already counted it, so the skipped line must not stay in the total as
      // well.
      --(isHole ? counts_.holes : counts_.slots);
      continue;
    }
    if (isHole) {
      keepHole(written);
      script_.hole(written);
    } else {
      keepWire(written);
      script_.wire(written);
    }
  }
  held_ = {};
  heldNames_ = {};
  heldArcs_ = {};
}

void Writer::afterChecks() {
  if (capture_->keepHits) {
    const double mm = millimetres();
    // Held lines were surveyed before the shift.
    const placement::Point shift = capture_->placement.zero ? capture_->shift : placement::Point{};
    for (const HoleSurvey::Overlap& o : survey_.overlaps()) {
      capture_->model.rings.push_back({static_cast<float>((o.x + shift.x) * mm),
                                       static_cast<float>((o.y + shift.y) * mm),
                                       static_cast<float>(o.radius)});
    }
  }
  if (capture_->beyondField > 0 && !capture_->placement.zero) {
    consoleLine("Placed beyond the script's field: O-ZERO puts the board at 0 0");
  }
}

void Writer::traceHole(const float* written) {
  script_.echoHole(written);
  context_.traceWait();
}

void Writer::wire(const float* values) {
  if (capture_ != nullptr) keepWire(values);
  survey_.slot(values);
  script_.wire(values);
  if (trace_) script_.echoWire(values);
  ++counts_.slots;
  context_.traceWait();
}

// wire() counts the slot itself, so only the curved branch adds one here, while the arc is counted
// in both. The survey sees each curved wire as its straight chord.
void Writer::arc(const float* values, int wires, double sweep) {
  const std::string turn = sweepText(sweep);
  if (turn.empty()) {
    wire(values);
  } else {
    if (capture_ != nullptr) keepArc(values, wires, sweep);
    for (int k = 0; k < wires; ++k) {
      const float* const from = values + 1 + 2 * k;
      const float piece[] = {values[0], from[0], from[1], from[2], from[3]};
      survey_.slot(piece);
      script_.curvedWire(piece, turn);
      if (trace_) script_.echoCurvedWire(piece, turn);
      context_.traceWait();
    }
    ++counts_.slots;
  }
  ++counts_.arcs;
}

void Writer::notUnderstood(std::string_view shown) {
  // Cut before it is compared, so lines that differ only beyond maxShownLength count as the same
  // text.
  std::string text(shown.substr(0, maxShownLength));
  // Looked up before the limit is tested: a repeat of a text already shown stays silent even when
  // the set is full, and does not bring out the closing notice.
  if (shown_.contains(text)) return;
  if (shown_.size() >= maxShownOnce) {
    if (!shownFull_) consoleLine("Further lines not understood are not shown");
    shownFull_ = true;
    return;
  }
  shown_.insert(text);
  std::string echo = ">";
  echo.append(text);
  echo += "<?";
  consoleLine(echo);
}

void Writer::lineTooLong() {
  if (toldTooLong_) return;
  toldTooLong_ = true;
  consoleLine("Lines longer than " + std::to_string(maxLineLength) + " bytes are not read");
}

void Writer::skipped(std::uint64_t lineNumber, std::string_view shown) {
  ++counts_.skippedLines;
  // Kept with the file being read, the last in the list. The list is bounded, but the count and
  // the console line go on past its limit.
  if (capture_ != nullptr && !capture_->files.empty() &&
      capture_->files.back().skipped.size() < maxKeptSkipped) {
    capture_->files.back().skipped.push_back(
        {lineNumber, std::string(shown.substr(0, maxShownLength))});
  }
  std::string echo = ">line ";
  echo += std::to_string(lineNumber);
  echo += ": ";
  echo.append(shown.substr(0, maxShownLength));
  echo += "<?";
  consoleLine(echo);
}

void Writer::needsLook(std::string_view line, std::string_view fuller) {
  std::string shown(line);
  if (severalFiles_) {
    // The file is named only when one of its checks fails, so a file without failures leaves no
    // heading.
    if (!about_.empty() && !aboutNamed_) {
      consoleLine(("Checks of " + about_ + ":").substr(0, maxConsoleLine));
      aboutNamed_ = true;
    }
    // One F- reads every file of the run.
    if (shown.ends_with("- use F-")) shown = withinLine(shown, " (for all files)");
  }
  // checkAbout and checkLines grow by one entry each per call, so the same index gives a check's
  // file and its text; an empty name means the whole board.
  counts_.checkAbout.push_back(about_);
  consoleLine(shown);
  ++counts_.checksFailed;
  counts_.checkLines.emplace_back(fuller.empty() ? std::string_view(shown) : fuller);
}

void Writer::checksAbout(std::string_view name) {
  severalFiles_ = true;
  about_ = name;
  aboutNamed_ = false;
}

void Writer::countLine(std::size_t files) {
  const std::uint64_t holes = counts_.holes;
  const std::uint64_t slots = counts_.slots;
  const std::uint64_t skippedLines = counts_.skippedLines;
  std::string count = std::to_string(holes) + (holes == 1 ? " hole, " : " holes, ") +
                      std::to_string(slots) + (slots == 1 ? " slot" : " slots");
  // Arcs are already among the slots, hence the brackets: 12 holes, 3 slots of which 1 is an arc,
  // 2 files and 1 skipped line give «12 holes, 3 slots (1 arc) in 2 files, 1 line skipped».
  if (counts_.arcs > 0) {
    count += " (" + std::to_string(counts_.arcs) + (counts_.arcs == 1 ? " arc)" : " arcs)");
  }
  if (files > 1) count += " in " + std::to_string(files) + " files";
  if (skippedLines > 0) {
    count += ", " + std::to_string(skippedLines) +
             (skippedLines == 1 ? " line skipped" : " lines skipped");
  }
  consoleLine(count);
}

}  // namespace app::excellon
