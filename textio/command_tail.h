// The command tail: the text after the program name as the program reads its options from it.
#pragma once

#include <cstdint>
#include <string_view>

#include "textio/text.h"

namespace textio {

// Built afresh from `commandLine` (the arguments joined with single blanks) on every call:
// leading blanks (byte 32 only, not a tab) are skipped, the tail ends before the first CR or
// NUL, a to z become A to Z and every other byte stays as it is; trailing blanks stay.
// «  r-rack.drl d-Board.drl » -> «R-RACK.DRL D-BOARD.DRL ».
Text commandTail(std::string_view commandLine);

// The position of `marker` in `tail` where it starts a word (the start of the tail or right
// after a blank), so that «D-REF-1.DRL» holds no "F-"; the first such one counts, 0 when there
// is none.
std::int16_t searchWordStart(const Text& tail, std::string_view marker);

}  // namespace textio
