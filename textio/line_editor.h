// Keyboard line input: a prompt, one edited line, the answer taken by the text item rule.
#pragma once

#include "host/keys.h"
#include "textio/console.h"
#include "textio/text.h"

namespace textio {

// Shows `prompt` (and "? " unless noQuestionMark), reads one line and returns its item; asks
// again after "Korrigieren Sie die Eingabe" when the line holds more than one item. Ctrl+C ends
// the program with "*Unterbrochen*"; the end of an input stream raises 62.
Text inputText(Console& console, host::KeySource& keys, const Text& prompt, bool noQuestionMark);

}  // namespace textio
