// The tool rack: which drill diameter (millimetres) sits at which tool number.
#pragma once

#include <cstddef>
#include <cstdint>

#include "app/run_state.h"
#include "textio/input_source.h"
#include "textio/print.h"

namespace app {

// Scans `rack` from its position to its end for entries "T" + digits + one separator + a
// diameter («T01 0.80», «T12=1.5») and stores each diameter in `toolTable`; every other
// character is skipped. Tools the rack does not name keep their entries. In trace mode every
// entry shows as «T=01 = .8 » on the console. An empty rack, or one that ends inside an entry,
// raises 62; a tool number outside 0 to 2000 raises 9.
void readRack(textio::InputSource& rack, textio::Printer& printer, const RunState& runState,
              ToolTable& toolTable);

// The ToolTable index of tool `n`; raises 9 for a number that has no entry.
std::size_t toolIndex(std::int16_t n);

}  // namespace app
