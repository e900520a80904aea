#include "app/script.h"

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

void ScriptWriter::formatLines(const Text& formatName, const Text& gridLine, bool always) {
  line(textio::concat(textio::concat("Text '", formatName), " format"));
  if (!note_.empty()) {
    line(textio::concat("Text '", note_));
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
    printer_.endStatement();
    printer_.printText("=", ItemSeparator::Adjacent);
    printer_.setNumberMask("##.####");
    printer_.printSingle(diameter, ItemSeparator::LineEnd);
  }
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

void ScriptWriter::wire(const float* values) {
  if (!layerWritten_) {
    line("Layer 46;");
    layerWritten_ = true;
  }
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

void ScriptWriter::closingLines() {
  line(";");
  line("SET UNDO_LOG ON;");
  line("WINDOW FIT;");
}

}  // namespace app
