// The command tail: the text after the program name as the program reads its options from it.
#pragma once

#include <string_view>

#include "textio/text.h"

namespace textio {

// Built afresh from `commandLine` (the arguments joined with single blanks) on every call:
// leading blanks (byte 32 only, not a tab) are skipped, the tail ends before the first CR or
// NUL, a to z become A to Z and every other byte stays as it is; trailing blanks stay.
// «  r-rack.drl d-Board.drl » -> «R-RACK.DRL D-BOARD.DRL ».
Text commandTail(std::string_view commandLine);

}  // namespace textio
