// One conversion: from the file names to the finished script, and the one choice of reading.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/drill_limits.h"
#include "app/excellon/format.h"
#include "app/excellon/reading.h"
#include "app/excellon/summary.h"
#include "app/run_state.h"
#include "app/script.h"
#include "app/session.h"
#include "textio/input_source.h"
#include "textio/text.h"
#include "textio/trap.h"

namespace app {

// Asks for the names that are missing, reads the rack, writes the script beside the drill file
// and returns the exit status of the finish; a failure leaves as a RuntimeError.
int askNamesAndConvert(Session& session);

// What the reading of one drill file ended with.
struct DrillReading {
  int status =
      textio::ExitFinished;  // the modern reading's; the station's is decided by its caller
  ReadingCounts counts;
  // The station's translation: the first line that asks for more than it honours, and the
  // board's verdict where the station's reading makes it clearly worse than the modern one.
  std::optional<UnhonouredLine> unhonoured;
  std::optional<std::string> verdict;
};

// The one choice of reading: without `format` the station's translation; with it the modern
// reading, unless the file opens with a station header («%%1000», «%%3000»), which the station's
// translation reads from its first byte on, as without the option. Where the station's
// translation fails, `failureNotice` (when given) receives the hint that follows the failure.
// With `capture` the modern reading applies the placement it holds and keeps there what the
// picture and the summary need.
DrillReading readDrill(textio::InputSource& drill, ScriptWriter& script,
                       const ReadingContext& context, const std::optional<ExcellonFormat>& format,
                       std::string_view drillName, const ToolTable& rack,
                       std::string* failureNotice = nullptr, excellon::Capture* capture = nullptr);

// One of several drill files read with "F-" into one script: a station file by the station's
// translation (then true), any other by `modern`, whose finish comes after the last file.
bool readDrillInto(textio::InputSource& drill, ScriptWriter& script, const ReadingContext& context,
                   std::string_view drillName, const ToolTable& rack, ModernReading& modern);

// Lines the reading had to skip or checks that failed make the finish one that needs a look.
inline bool needsLook(const ReadingCounts& counts) {
  return counts.skippedLines > 0 || counts.checksFailed > 0;
}

// The script name for a drill file name: the directory kept (up to the last "\" or "/"), a
// base of up to 5 characters kept whole, a longer one cut to 5 and followed by the extension,
// then ".SCR": "BOARD.DRL" -> "BOARD.SCR", "C:\PCB\MAINBOARD.DRL" -> "C:\PCB\MAINBDRL.SCR".
textio::Text deriveScriptName(const textio::Text& drillName);

// Whether the file's own name (after its directory) is a short name: a base of 1 to 8
// characters and an extension of up to 3 after one dot.
bool fitsShortName(const textio::Text& name);

// The script name for a long drill file name (with "F-"): the directory and the whole base
// name kept, up to the last dot of the file's own name, then ".SCR": "BOARD-PTH.DRL" ->
// "BOARD-PTH.SCR", "PCB\MAIN.TOP.DRL" -> "PCB\MAIN.TOP.SCR".
textio::Text deriveLongScriptName(const textio::Text& drillName);

}  // namespace app
