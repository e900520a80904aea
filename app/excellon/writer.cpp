#include "app/excellon/writer.h"

#include "app/excellon/lines.h"
#include "textio/line_editor.h"

namespace app::excellon {

using textio::ItemSeparator;
using textio::Text;

void Writer::begin(const SettledFormat& format, Units grid) {
  survey_.begin(grid);
  grid_ = grid;
  consoleLine(formatLine(format));
  if (deferred_ != nullptr) {
    heldFormat_ = format;
    return;
  }
  firstLines();
}

void Writer::firstLines() {
  scriptLine("Text 'EXCELLON format");
  if (!placementText_.empty()) scriptLine(Text("Text '" + placementText_));
  scriptLine(Text());
  scriptLine(grid_ == Units::Inch ? "Grid inch;" : "Grid mm;");
}

void Writer::toolChange(int n, double width) {
  const float single = static_cast<float>(width);
  survey_.tool(n, width);
  if (trace_) {
    printer_.setNumberMask("Drill T##");
    printer_.printInteger(static_cast<std::int16_t>(n), ItemSeparator::Adjacent);
    printer_.endStatement();
    printer_.printText("=", ItemSeparator::Adjacent);
    printer_.setNumberMask("##.####");
    printer_.printSingle(single, ItemSeparator::LineEnd);
  }
  if (deferred_ != nullptr) {
    Held held{Held::Kind::Tool, n, {}};
    held.values[0] = single;
    held_.push_back(held);
    return;
  }
  writeToolChange(n, single);
}

void Writer::writeToolChange(int n, float width) {
  if (capture_ != nullptr && capture_->keepHits) {
    keptTool_ = capture_->model.tool(n, width * millimetres());
    haveKeptTool_ = true;
  }
  printer_.select(script_);
  printer_.setNumberMask(toolChangeMask_);
  printer_.printSingle(width, ItemSeparator::LineEnd);
}

void Writer::holeByMask(const float* written) {
  printer_.select(script_);
  printer_.setNumberMask(holeMask_);
  printer_.printSingle(written[0], ItemSeparator::Adjacent);
  printer_.printSingle(written[1], ItemSeparator::LineEnd);
}

void Writer::traceHole(const float* written) {
  printer_.setNumberMask(holeMask_);
  printer_.printSingle(written[0], ItemSeparator::Adjacent);
  printer_.printSingle(written[1], ItemSeparator::LineEnd);
  traceWait();
}

void Writer::wire(const float* values) {
  survey_.slot(values);
  writeWire(values);
  if (trace_) printWire(values);
  traceWait();
}

void Writer::writeWire(const float* values) {
  if (capture_ != nullptr) keepWire(values);
  if (!layerWritten_) {
    scriptLine("Layer 46;");
    layerWritten_ = true;
  }
  if (wireLine_.usable()) {
    wireLine_.write(script_, values);
  } else {
    printer_.select(script_);
    printWire(values);
  }
  ++counts_.slots;
}

// The five numbers of a wire as one print statement, to the sink selected.
void Writer::printWire(const float* values) {
  printer_.setNumberMask(wireMask_);
  for (int i = 0; i < 5; ++i) {
    printer_.printSingle(values[i], i < 4 ? ItemSeparator::Adjacent : ItemSeparator::LineEnd);
  }
}

void Writer::keepHole(const float* written) {
  if (!capture_->keepHits) return;
  if (!haveKeptTool_) {
    keptTool_ = capture_->model.tool(0, 0);
    haveKeptTool_ = true;
  }
  const double mm = millimetres();
  capture_->model.hole(static_cast<float>(written[0] * mm), static_cast<float>(written[1] * mm),
                       keptTool_);
}

void Writer::keepWire(const float* values) {
  if (!capture_->keepHits) return;
  if (!haveKeptTool_) {
    keptTool_ = capture_->model.tool(0, 0);
    haveKeptTool_ = true;
  }
  const double mm = millimetres();
  capture_->model.slot(static_cast<float>(values[1] * mm), static_cast<float>(values[2] * mm),
                       static_cast<float>(values[3] * mm), static_cast<float>(values[4] * mm),
                       keptTool_);
}

void Writer::writeHole(const float* written) {
  if (capture_ != nullptr) keepHole(written);
  if (holeLine_.usable()) {
    holeLine_.write(script_, written);
  } else {
    holeByMask(written);
  }
}

void Writer::hold(double x, double y) {
  Held held{Held::Kind::Hole, 0, {x, y}};
  held_.push_back(held);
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
  if (trace_) printWire(values);
  ++counts_.slots;
  traceWait();
}

// The numbers of a held hole or wire moved by the shift, as the script writes them; false when
// one of them does not show in its field.
bool Writer::placedInField(const Held& held, float* written) const {
  const placement::Point shift = capture_->shift;
  const bool wire = held.kind == Held::Kind::Wire;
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
  placement::Extent extent;
  for (const Held& h : held_) {
    if (h.kind == Held::Kind::Hole) extent.point({h.values[0], h.values[1]});
    if (h.kind == Held::Kind::Wire) {
      extent.point({h.values[1], h.values[2]});
      extent.point({h.values[3], h.values[4]});
    }
  }
  deferred_->zeroAt(extent);
  capture_->shift = deferred_->shift();
  placementText_ = placement::placementLine(capture_->placement, *deferred_, grid_);
  consoleLine(placementText_);
  deferred_ = nullptr;
  if (heldFormat_) firstLines();
  for (const Held& h : held_) {
    float written[5];
    if (h.kind == Held::Kind::Tool) {
      writeToolChange(h.tool, static_cast<float>(h.values[0]));
      continue;
    }
    if (!placedInField(h, written)) {
      // Only a board wider than the field itself gets here: the shift puts its lowest point
      // at 0.
      ++counts_.skippedLines;
      consoleLine(h.kind == Held::Kind::Hole ? ">hole beyond the script's field<?"
                                             : ">slot beyond the script's field<?");
      --(h.kind == Held::Kind::Hole ? counts_.holes : counts_.slots);
      continue;
    }
    if (h.kind == Held::Kind::Hole) {
      writeHole(written);
    } else {
      --counts_.slots;  // counted again as it is written
      writeWire(written);
    }
  }
  held_ = {};
}

void Writer::keepRings() {
  if (capture_ == nullptr || !capture_->keepHits || !survey_.overlap()) return;
  const HoleSurvey::Overlap& o = *survey_.overlap();
  double radius = 0.5;
  for (const board::Tool& t : capture_->model.tools) {
    if (t.number == o.tool) radius = t.diameter / 2;
  }
  const double mm = millimetres();
  // Held lines were surveyed before the shift.
  const placement::Point shift = heldFormat_ ? capture_->shift : placement::Point{};
  capture_->model.rings.push_back({static_cast<float>((o.x + shift.x) * mm),
                                   static_cast<float>((o.y + shift.y) * mm),
                                   static_cast<float>(radius)});
}

void Writer::notUnderstood(std::string_view shown) {
  std::string text(shown.substr(0, maxShownLength));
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
  if (capture_ != nullptr && capture_->file.skipped.size() < maxKeptSkipped) {
    capture_->file.skipped.push_back({lineNumber, std::string(shown.substr(0, maxShownLength))});
  }
  std::string echo = ">line ";
  echo += std::to_string(lineNumber);
  echo += ": ";
  echo.append(shown.substr(0, maxShownLength));
  echo += "<?";
  consoleLine(echo);
}

void Writer::countLine() {
  const std::uint64_t holes = counts_.holes;
  const std::uint64_t slots = counts_.slots;
  const std::uint64_t skippedLines = counts_.skippedLines;
  std::string count = std::to_string(holes) + (holes == 1 ? " hole, " : " holes, ") +
                      std::to_string(slots) + (slots == 1 ? " slot" : " slots");
  if (skippedLines > 0) {
    count += ", " + std::to_string(skippedLines) +
             (skippedLines == 1 ? " line skipped" : " lines skipped");
  }
  consoleLine(count);
}

void Writer::scriptLine(const Text& text) {
  printer_.select(script_);
  printer_.printText(text, ItemSeparator::LineEnd);
}

void Writer::traceWait() {
  if (trace_) textio::inputText(console_, keys_, Text(), false);
}

}  // namespace app::excellon
