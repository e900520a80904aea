/*
 * Turns the values of a conversion into script lines by two routes: print statements through a
 * mask, and lines laid out whole in memory and handed to the sink. The printer is shared with the
 * console, so the script methods select the sink themselves, while the echo methods select
 * nothing. The note, the last grid line and the layer flag are kept between calls, so what some
 * methods write depends on what went before.
 */
#include "app/script.h"

#include <charconv>
#include <cmath>
#include <cstring>

#include "textio/line_editor.h"

namespace app {

using textio::ItemSeparator;
using textio::Text;

void ReadingContext::traceWait() const {
  if (trace) textio::inputText(console, keys, Text(), false);  // waits for Enter
}

void ScriptWriter::line(const Text& text) {
  printer_.select(sink_);
  printer_.printText(text, ItemSeparator::LineEnd);
}

void ScriptWriter::firstLine(const Text& banner) {
  line(textio::concat("Text 'This Script file is converted with ", banner));
}

void ScriptWriter::fromLine(const Text& drillName) {
  line(textio::concat("Text 'from ", drillName));
}

// The grid line is remembered: after «Grid mm;», a second call with the same line and `always`
// false stops after the empty line.
void ScriptWriter::formatLines(const Text& formatName, const Text& gridLine, bool always) {
  line(textio::concat(textio::concat("Text '", formatName), " format"));
  if (!note_.empty()) {
    line(textio::concat("Text '", note_));
    // The note is spent here, or the next drill file's format lines would repeat it.
    note_ = Text();
  }
  line(Text());
  if (!always && gridLine == gridLine_) return;
  line(gridLine);
  gridLine_ = gridLine;
}

void ScriptWriter::toolChange(std::int16_t n, float diameter, bool trace) {
  if (trace) {
    printer_.setNumberMask("Drill T##");
    printer_.printInteger(n, ItemSeparator::Adjacent);
    // Ends the number's statement without a line end, so that "=" and the diameter, under a mask
    // of their own, follow on the same console line.
    printer_.endStatement();
    printer_.printText("=", ItemSeparator::Adjacent);
    printer_.setNumberMask("##.####");
    printer_.printSingle(diameter, ItemSeparator::LineEnd);
  }
  // Selected only after the echo, which would otherwise land in the script.
  printer_.select(sink_);
  printer_.setNumberMask(toolChangeMask_);
  printer_.printSingle(diameter, ItemSeparator::LineEnd);
}

void ScriptWriter::holeToolChange(std::int16_t n, float diameter, bool trace) {
  if (trace) {
    printer_.setNumberMask("Tool =###");
    printer_.printInteger(n, ItemSeparator::LineEnd);
    printer_.setNumberMask(holeToolChangeMask_);
    printer_.printSingle(diameter, ItemSeparator::LineEnd);
  }
  printer_.select(sink_);
  printer_.setNumberMask(holeToolChangeMask_);
  printer_.printSingle(diameter, ItemSeparator::LineEnd);
}

// Adjacent keeps the statement open, so that the second value fills the mask's second field.
void ScriptWriter::holeByMask(const float* written) {
  printer_.select(sink_);
  printer_.setNumberMask(holeMask_);
  printer_.printSingle(written[0], ItemSeparator::Adjacent);
  printer_.printSingle(written[1], ItemSeparator::LineEnd);
}

void ScriptWriter::echoHole(const float* written) {
  printer_.setNumberMask(holeMask_);
  printer_.printSingle(written[0], ItemSeparator::Adjacent);
  printer_.printSingle(written[1], ItemSeparator::LineEnd);
}

void ScriptWriter::millingLayer() {
  if (layerWritten_) return;
  line("Layer 46;");
  // The editor may otherwise bend a diagonal wire into two pieces, after its user's last bend.
  line("SET WIRE_BEND 2;");
  layerWritten_ = true;
}

void ScriptWriter::wire(const float* values) {
  // Comes before the select below, because the layer lines are print statements of their own and
  // end with their own line ends.
  millingLayer();
  if (lean_ && wireLine_.usable()) {
    wireLine_.write(sink_, values);
  } else {
    printer_.select(sink_);
    printWire(values);
  }
}

void ScriptWriter::echoWire(const float* values) {
  printWire(values);
}

// The five numbers of a wire as one print statement, to the sink selected.
void ScriptWriter::printWire(const float* values) {
  printer_.setNumberMask(wireMask_);
  for (int i = 0; i < 5; ++i) {
    printer_.printSingle(values[i], i < 4 ? ItemSeparator::Adjacent : ItemSeparator::LineEnd);
  }
}

// Goes out as one run whatever `lean_` says: the sweep is text between number fields, so no single
// number mask covers the line.
void ScriptWriter::curvedWire(const float* values, std::string_view sweep) {
  millingLayer();
  sink_.writeLine(curvedWireLine(values, sweep));
}

void ScriptWriter::echoCurvedWire(const float* values, std::string_view sweep) {
  printer_.printText(Text(curvedWireLine(values, sweep)), ItemSeparator::LineEnd);
}

namespace {

// Split on first use and kept for later calls. The field must stay the one in the hole and wire
// masks, or sameWrittenPoint would judge by other digits than the script shows.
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

// The digits come from the absolute value and the sign is put in front, so one comparison catches
// zero from both sides: -0.00004 gives "0.0000" and thus an empty text, -180 gives "-180.0000". A
// number too long for the buffer gives an empty text too.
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
  // Room for the longest line; `length` counts what is really laid out, and the rest is cut off at
  // the end.
  std::string line(front.lineRoom() + back.lineRoom() + sweep.size(), '\0');
  std::size_t length = 0;
  for (int k = 0; k < 3; ++k) length += front.render(k, k == 0, values[k], line.data() + length);
  std::memcpy(line.data() + length, sweep.data(), sweep.size());
  length += sweep.size();
  // The front mask took width, x and y (values 0 to 2); the end point is values 3 and 4.
  for (int k = 0; k < 2; ++k) length += back.render(k, k == 0, values[3 + k], line.data() + length);
  line.resize(length);
  return line;
}

// Belongs after the last hole and wire, since WINDOW FIT fits the view to what is drawn by then.
void ScriptWriter::closingLines() {
  line(";");
  line("SET UNDO_LOG ON;");
  line("WINDOW FIT;");
}

}  // namespace app
