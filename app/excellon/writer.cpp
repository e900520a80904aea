#include "app/excellon/writer.h"

#include "app/excellon/lines.h"

namespace app::excellon {

using textio::ItemSeparator;
using textio::Text;

void Writer::begin(const SettledFormat& format, Units grid) {
  survey_.begin(grid);
  consoleLine(formatLine(format));
  script_.formatLines("EXCELLON", grid == Units::Inch ? "Grid inch;" : "Grid mm;", false);
}

void Writer::toolChange(int n, double width) {
  const float single = static_cast<float>(width);
  survey_.tool(n, width);
  script_.toolChange(static_cast<std::int16_t>(n), single, trace_);
}

void Writer::traceHole(const float* written) {
  script_.echoHole(written);
  context_.traceWait();
}

void Writer::wire(const float* values) {
  survey_.slot(values);
  script_.wire(values);
  if (trace_) script_.echoWire(values);
  ++counts_.slots;
  context_.traceWait();
}

void Writer::arc(const float* values, int wires, double sweep) {
  const std::string turn = sweepText(sweep);
  if (turn.empty()) {
    wire(values);
  } else {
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
  std::string echo = ">line ";
  echo += std::to_string(lineNumber);
  echo += ": ";
  echo.append(shown.substr(0, maxShownLength));
  echo += "<?";
  consoleLine(echo);
}

void Writer::countLine(std::size_t files) {
  const std::uint64_t holes = counts_.holes;
  const std::uint64_t slots = counts_.slots;
  const std::uint64_t skippedLines = counts_.skippedLines;
  std::string count = std::to_string(holes) + (holes == 1 ? " hole, " : " holes, ") +
                      std::to_string(slots) + (slots == 1 ? " slot" : " slots");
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
