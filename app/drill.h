// Drill file translation: Excellon, SM1000 and SM3000 drill data become the body of a layout
// editor script (grid command, tool changes, holes).
#pragma once

#include <optional>

#include "app/drill_limits.h"
#include "app/run_state.h"
#include "app/script.h"
#include "textio/input_source.h"

namespace app {

// Reads `drill` up to an "M30"/"M50" line or its end. Every script line goes through `script`;
// console lines (the format, echoes of lines not understood, trace mode's lines) are print
// statements to the console. In trace mode every hole waits for a keyboard line. Plain
// coordinate lines are read in place where `script` writes its holes as one run; a script
// writer made without its lean runs gives the reference that the lean paths must match byte for
// byte (every line through the field reads and the print statements).
// Failures of the reads and conversions leave as RuntimeError: 5 for an "X" line without "Y",
// 9 for a tool number outside 0 to 2000, 62 for a read past the end. An interruption pending on
// the keyboard ends the program at the next safe point. Returns the first line of an Excellon
// file that declares what the translation cannot honour (drill_limits.h); none for SM1000 and
// SM3000.
std::optional<UnhonouredLine> translateDrill(textio::InputSource& drill, ScriptWriter& script,
                                             const ReadingContext& context, const ToolTable& rack);

}  // namespace app
