// Sequential reads from an InputSource: single characters, the end test and delimited fields;
// numbers from text; the text item rule that keyboard answers use too.
#pragma once

#include <cstdint>

#include "textio/input_source.h"
#include "textio/text.h"

namespace textio {

// The next byte as a one-character text; raises 62 at the end.
Text readChar(InputSource& source);
// Raises 5: the source (the keyboard) cannot tell its end.
[[noreturn]] void refuseEndTest();
// True when no byte is left; consumes nothing. Inline: the translation asks it once per line.
inline bool atEnd(InputSource& source) {
  if (source.endTestRefused()) refuseEndTest();
  if (!source.moreData()) return true;
  if (source.nextByte() == InputSource::End) return true;
  source.pushBack();
  return false;
}
Text readTextField(InputSource& source);
std::int16_t readInt16Field(InputSource& source);
float readSingleField(InputSource& source);

// The leading number of a text as binary64; raises 6 and 13.
double leadingNumber(const Text& text);
// Nearest, ties to even; raises 6 outside -32768..32767.
std::int16_t roundToInt16(double value);

struct TextItem {
  Text item;
  bool atEnd = true;           // nothing follows the item
  std::uint8_t following = 0;  // the character that follows it, when !atEnd
};
TextItem parseTextItem(const Text& text);

}  // namespace textio
