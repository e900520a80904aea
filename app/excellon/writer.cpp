#include "app/excellon/writer.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "app/excellon/lines.h"
#include "textio/line_editor.h"

namespace app::excellon {

using textio::ItemSeparator;
using textio::Text;

void Writer::begin(const SettledFormat& format, Units grid) {
  survey_.begin(grid);
  consoleLine(formatLine(format));
  scriptLine("Text 'EXCELLON format");
  scriptLine(Text());
  scriptLine(grid == Units::Inch ? "Grid inch;" : "Grid mm;");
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
  printer_.select(script_);
  printer_.setNumberMask(toolChangeMask_);
  printer_.printSingle(single, ItemSeparator::LineEnd);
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

void Writer::millingLayer() {
  if (layerWritten_) return;
  scriptLine("Layer 46;");
  // The editor may otherwise bend a diagonal wire into two pieces, after its user's last bend.
  scriptLine("SET WIRE_BEND 2;");
  layerWritten_ = true;
}

void Writer::wire(const float* values) {
  millingLayer();
  survey_.slot(values);
  if (wireLine_.usable()) {
    wireLine_.write(script_, values);
  } else {
    printer_.select(script_);
    printWire(values);
  }
  if (trace_) printWire(values);
  ++counts_.slots;
  traceWait();
}

void Writer::arc(const float* values, int wires, double sweep) {
  const std::string turn = sweepText(sweep);
  if (turn.empty()) {
    wire(values);
  } else {
    millingLayer();
    for (int k = 0; k < wires; ++k) {
      const float* const from = values + 1 + 2 * k;
      const float piece[] = {values[0], from[0], from[1], from[2], from[3]};
      survey_.slot(piece);
      const std::string line = curvedWireLine(piece, turn);
      script_.writeLine(line);
      if (trace_) consoleLine(line);
      traceWait();
    }
    ++counts_.slots;
  }
  ++counts_.arcs;
}

// The five numbers of a wire as one print statement, to the sink selected.
void Writer::printWire(const float* values) {
  printer_.setNumberMask(wireMask_);
  for (int i = 0; i < 5; ++i) {
    printer_.printSingle(values[i], i < 4 ? ItemSeparator::Adjacent : ItemSeparator::LineEnd);
  }
}

namespace {

const textio::NumberMask& coordinateMask() {
  static const textio::NumberMask mask("####.####");
  return mask;
}

}  // namespace

bool sameWrittenPoint(const float* a, const float* b) {
  const textio::MaskField& field = coordinateMask().field(0);
  for (int axis = 0; axis < 2; ++axis) {
    char first[textio::MaxFieldText];
    char second[textio::MaxFieldText];
    const std::size_t length = textio::formatField(field, a[axis], first);
    if (textio::formatField(field, b[axis], second) != length ||
        std::memcmp(first, second, length) != 0) {
      return false;
    }
  }
  return true;
}

std::string sweepText(double degrees) {
  char digits[64];
  const std::to_chars_result result =
      std::to_chars(digits, digits + sizeof digits, std::abs(degrees), std::chars_format::fixed, 4);
  const std::string_view magnitude(digits, static_cast<std::size_t>(result.ptr - digits));
  if (result.ec != std::errc() || magnitude == "0.0000") return {};
  std::string text(1, degrees < 0 ? '-' : '+');
  text.append(magnitude);
  return text;
}

std::string curvedWireLine(const float* values, std::string_view sweep) {
  static const textio::NumberMask front("Wire ##.#### ROUND (####.#### ####.####) ");
  static const textio::NumberMask back(" (####.#### ####.####);");
  std::string line(front.lineRoom() + back.lineRoom() + sweep.size(), '\0');
  std::size_t length = 0;
  for (int k = 0; k < 3; ++k) length += front.render(k, k == 0, values[k], line.data() + length);
  std::memcpy(line.data() + length, sweep.data(), sweep.size());
  length += sweep.size();
  for (int k = 0; k < 2; ++k) length += back.render(k, k == 0, values[3 + k], line.data() + length);
  line.resize(length);
  return line;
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

void Writer::countLine() {
  const std::uint64_t holes = counts_.holes;
  const std::uint64_t slots = counts_.slots;
  const std::uint64_t skippedLines = counts_.skippedLines;
  std::string count = std::to_string(holes) + (holes == 1 ? " hole, " : " holes, ") +
                      std::to_string(slots) + (slots == 1 ? " slot" : " slots");
  if (counts_.arcs > 0) {
    count += " (" + std::to_string(counts_.arcs) + (counts_.arcs == 1 ? " arc)" : " arcs)");
  }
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
