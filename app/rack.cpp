#include "app/rack.h"

#include "textio/error.h"
#include "textio/fields.h"
#include "textio/text.h"

namespace app {

using textio::ItemSeparator;
using textio::Text;

namespace {

bool isDigit(std::uint8_t byte) {
  return byte >= '0' && byte <= '9';
}

// The digits of a tool number: the first character after "T" whatever it is, then a run of
// digits. The character that ends the run (the separator) is consumed and dropped.
Text readToolDigits(textio::InputSource& rack) {
  Text digits = textio::readChar(rack);
  for (Text w = textio::readChar(rack); isDigit(w.at(1)); w = textio::readChar(rack)) {
    digits.append(w.at(1));
  }
  return digits;
}

// One entry after its "T": the tool number, then its diameter as a number field.
void readEntry(textio::InputSource& rack, textio::Printer& printer, const RunState& runState,
               ToolTable& toolTable) {
  const Text toolDigits = readToolDigits(rack);
  const std::size_t tool = toolIndex(textio::roundToInt16(textio::leadingNumber(toolDigits)));
  toolTable[tool] = textio::readSingleField(rack);
  if (runState.traceMode != 0) {
    // «T=01 = .8 »
    printer.printText("T=", ItemSeparator::Adjacent);
    printer.printText(toolDigits, ItemSeparator::Adjacent);
    printer.printText(" =", ItemSeparator::Adjacent);
    printer.printSingle(toolTable[tool], ItemSeparator::LineEnd);
  }
}

}  // namespace

std::size_t toolIndex(std::int16_t n) {
  if (n < 0 || n > MaxToolNumber) textio::raiseError(textio::errors::SubscriptOutOfRange);
  return static_cast<std::size_t>(n);
}

void readRack(textio::InputSource& rack, textio::Printer& printer, const RunState& runState,
              ToolTable& toolTable) {
  // The end is tested only after a character was read, so an empty rack fails with 62.
  do {
    if (textio::readChar(rack).at(1) == 'T') readEntry(rack, printer, runState, toolTable);
  } while (!textio::atEnd(rack));
}

}  // namespace app
