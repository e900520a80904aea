// Drill file translation: Excellon, SM1000 and SM3000 drill data become the body of a layout
// editor script (grid command, tool changes, holes).
#pragma once

#include <cstdint>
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
// SM3000. Where the translation fails, `failedAfter` (when given) receives the first such line
// read before the failure, so that the failure can be followed by the same hint.
std::optional<UnhonouredLine> translateDrill(textio::InputSource& drill, ScriptWriter& script,
                                             const ReadingContext& context, const ToolTable& rack,
                                             std::optional<UnhonouredLine>* failedAfter = nullptr);

// How far the whole numbers of a coordinate factor may go with a field laid out from their
// digits: the binary32 product N * factor rounded to four places gives N * `scale` exactly
// (`scale` the ten-thousandths of the unit the factor stands for) for N below `limit`.
//
// Why: N below 2^24 is exact in binary32; the factor is its unit u (10^-3, 10^-2, 1) times
// (1 + d), and the product is rounded once: f = N u (1 + d)(1 + e) with |e| <= 2^-24. So f * 10^4
// lies within M (|d| + 2^-24 (1 + |d|)) of the whole number M = N u 10^4, which is below one half
// while M is below 0.5 / (|d| + 2^-24 (1 + |d|)): the field's exact rounding gives M, with no
// tie. A tenth of margin is kept.
struct DigitLimit {
  std::uint32_t scale = 0;
  std::uint32_t limit = 0;  // 0: never
};
DigitLimit digitLimitOf(float factor, double unit);

}  // namespace app
