// One conversion: from the file names to the finished script, then the end of the program.
#pragma once

#include "app/session.h"
#include "textio/text.h"

namespace app {

// Asks for the names that are missing, reads the rack, writes the script beside the drill file
// and ends the program; a failure leaves it as a RuntimeError.
[[noreturn]] void askNamesAndConvert(Session& session);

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
