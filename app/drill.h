// Drill file translation: Excellon, SM1000 and SM3000 drill data become the body of a layout
// editor script (grid command, tool changes, holes).
#pragma once

#include <optional>

#include "app/drill_limits.h"
#include "app/run_state.h"
#include "host/keys.h"
#include "textio/console.h"
#include "textio/input_source.h"
#include "textio/output_sink.h"
#include "textio/print.h"

namespace app {

// Reads `drill` up to an "M30"/"M50" line or its end. Every script line is one print statement
// into `script`; console lines (the format, echoes of lines not understood, trace mode's lines)
// are print statements to the console. In trace mode every hole waits for a keyboard line.
// Failures of the reads and conversions leave as RuntimeError: 5 for an "X" line without "Y",
// 9 for a tool number outside 0 to 2000, 62 for a read past the end. An interruption pending on
// `keys` ends the program at the next safe point. Returns the first line of an Excellon file
// that declares what the translation cannot honour (drill_limits.h); none for SM1000 and SM3000.
// Where the translation fails, `failedAfter` (when given) receives the first such line read
// before the failure, so that the failure can be followed by the same hint.
std::optional<UnhonouredLine> translateDrill(textio::InputSource& drill, textio::OutputSink& script,
                                             textio::Console& console, textio::Printer& printer,
                                             host::KeySource& keys, const RunState& runState,
                                             const ToolTable& toolTable,
                                             std::optional<UnhonouredLine>* failedAfter = nullptr);

// The same translation with every line through the field reads and every script line through
// the print statements: the reference that the lean paths of translateDrill must match byte for
// byte (plain coordinate lines read in place, hole lines written in one run).
std::optional<UnhonouredLine> translateDrillGeneral(textio::InputSource& drill,
                                                    textio::OutputSink& script,
                                                    textio::Console& console,
                                                    textio::Printer& printer, host::KeySource& keys,
                                                    const RunState& runState,
                                                    const ToolTable& toolTable);

}  // namespace app
