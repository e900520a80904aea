// The fixed console texts of a run, as the stream shows them (code page 437 bytes, CR LF).
#pragma once

#include <string>

#include "tests/e2e/process_runner.h"

namespace e2e {

inline const std::string Banner = "TRAXOMAT:EXE Version 1.0.1 (c) TRAXOMAT developers";
inline const std::string ScriptHeader = "Text 'This Script file is converted with " + Banner;
inline const std::string HintLine = "Lesen Sie bitte TRAXHELP.TXT / please read TRAXHELP.TXT";
inline const std::string RackHint =
    "Dateinamen m\x81ssen im Format 8.3 angegeben werden / File name in 8.3 format.";
inline const std::string RackPrompt = "Path\\Name Rack-Datei   / rack file  (.DRL) =";
inline const std::string DrillHint =
    "Dateinamen m\x81ssen im Format 8.3 angegeben werden. File name in 8.3 format.";
inline const std::string DrillPrompt = "Path\\Name     Drill-Datei   /   drill file =";
inline const std::string LoadLine =
    "Starten Sie EAGLE und laden das Script / start EAGLE and load script :";

// From the start of the program to the echo of the command tail.
inline std::string startLines(const std::string& tail) {
  return crlf({"", "", Banner, "", "Drillstation to Eagle Script converter.",
               "TRAXOMAT.EXE erzeugt aus einer Drill-Datei ein Eagle-Script.", "", HintLine, "",
               tail});
}

// The end of a finished conversion.
inline std::string closingLines(const std::string& scriptName) {
  return crlf({"", LoadLine, "", scriptName + " "});
}

}  // namespace e2e
