// Print statements: items (16-bit integers, binary32 numbers, texts), each followed by a
// separator, written to one sink in free format or through a number mask.
#pragma once

#include <cstdint>

#include "textio/output_sink.h"
#include "textio/text.h"

namespace textio {

class Console;

enum class ItemSeparator { NextZone, Adjacent, LineEnd };

// One print statement at a time. The statement writes to the console unless select() chose
// another sink; a LineEnd separator or endStatement() ends it, after which the console is the
// sink again and no mask is set.
class Printer {
 public:
  explicit Printer(Console& console);

  // The sink of the current statement (a channel's sink, or any OutputSink handed over).
  void select(OutputSink& sink);
  // Raises 5 for a mask without a field or with a field of 25 positions or more.
  void setNumberMask(const Text& mask);
  void printInteger(std::int16_t value, ItemSeparator separator);
  void printSingle(float value, ItemSeparator separator);
  // Raises 13 while a mask is set.
  void printText(const Text& text, ItemSeparator separator);
  void endStatement();

 private:
  // Implementation members are the implementer's (see print.cpp).
};

}  // namespace textio
