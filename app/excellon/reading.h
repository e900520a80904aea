// The modern reading of Excellon drill files (the "F-" option): units, zero forms and digit
// counts as the file states them or the option names them, modal and incremental coordinates,
// offsets, repeats, slots and routed paths. It writes the same kinds of script lines as the
// station's translation, plus a milling wire for every slot.
#pragma once

#include "app/excellon/capture.h"
#include "app/excellon/summary.h"
#include "app/run_state.h"
#include "host/keys.h"
#include "textio/console.h"
#include "textio/input_source.h"
#include "textio/output_sink.h"
#include "textio/print.h"

namespace app {

// Reads `drill` up to «M30» or its end with the format of `runState.excellonFormat` (which must
// be set) over what the file states. A file that opens with an SM1000 or SM3000 header
// («%%1000», «%%3000») goes to the station's translation unchanged. Console lines: the format,
// lines not understood (once each), skipped lines with their number and, at the end, the count
// of holes and slots. Failures of the reads and writes leave as RuntimeError, as in the
// translation; trace mode shows every hole and waits for a keyboard line. With `capture` the
// placement it holds is applied and what the picture and the summary need is kept there.
ReadingCounts readExcellon(textio::InputSource& drill, textio::OutputSink& script,
                           textio::Console& console, textio::Printer& printer,
                           host::KeySource& keys, const RunState& runState,
                           const ToolTable& toolTable, excellon::Capture* capture = nullptr);

}  // namespace app
