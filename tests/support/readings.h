// The readings of one drill file as the program makes them, over the services the callers
// already hold: the one choice of reading (the modern one with the run state's "F-" value, else
// the station's translation) and the station's translation alone, with or without its lean runs.
// For tests, fuzzers and benchmarks.
#pragma once

#include <optional>

#include "app/convert.h"
#include "app/drill.h"
#include "app/run_state.h"
#include "app/script.h"
#include "host/keys.h"
#include "textio/console.h"
#include "textio/input_source.h"
#include "textio/output_sink.h"
#include "textio/print.h"

namespace support {

inline app::ReadingContext contextOf(textio::Console& console, textio::Printer& printer,
                                     host::KeySource& keys, const app::RunState& runState) {
  return {console, printer, keys, runState.traceMode != 0};
}

// `holeRuns` false: no run of hole lines laid out from their digits, every plain hole line read
// on its own and written from its binary32 numbers (the way the runs must match).
inline app::ReadingCounts readDrillFile(textio::InputSource& drill, textio::OutputSink& sink,
                                        textio::Console& console, textio::Printer& printer,
                                        host::KeySource& keys, const app::RunState& runState,
                                        const app::ToolTable& rack, bool holeRuns = true) {
  app::ScriptWriter script(sink, printer);
  if (!holeRuns) script.withoutHoleRuns();
  return app::readDrill(drill, script, contextOf(console, printer, keys, runState),
                        runState.excellonFormat, runState.drillName.bytes(), rack)
      .counts;
}

inline std::optional<app::UnhonouredLine> translateStation(
    textio::InputSource& drill, textio::OutputSink& sink, textio::Console& console,
    textio::Printer& printer, host::KeySource& keys, const app::RunState& runState,
    const app::ToolTable& rack, bool lean = true) {
  app::ScriptWriter script(sink, printer, lean);
  return app::translateDrill(drill, script, contextOf(console, printer, keys, runState), rack);
}

// Every line through the field reads and every script line through the print statements.
inline std::optional<app::UnhonouredLine> translateStationGeneral(
    textio::InputSource& drill, textio::OutputSink& sink, textio::Console& console,
    textio::Printer& printer, host::KeySource& keys, const app::RunState& runState,
    const app::ToolTable& rack) {
  return translateStation(drill, sink, console, printer, keys, runState, rack, false);
}

}  // namespace support
