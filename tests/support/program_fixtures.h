// Small rack and drill files and the console texts that whole-program tests compare against.
#pragma once

#include <string>
#include <string_view>

namespace support::fixture {

inline constexpr std::string_view Rack = "T01 0.80\r\nT02 1.00\r\n";
inline constexpr std::string_view Board =
    "M48\r\n%\r\nT01\r\nX012345Y023456\r\nT02\r\nX001000Y002000\r\nM30\r\n";
inline constexpr std::string_view Banner = "TRAXOMAT:EXE Version 1.0.1 (c) TRAXOMAT developers";

// The script of Board with the rack Rack, for the drill name as it was given.
inline std::string boardScript(std::string_view drillName) {
  return "Text 'This Script file is converted with " + std::string(Banner) + "\r\n" +
         "Text 'from " + std::string(drillName) + "\r\n" +
         "Text 'EXCELLON format\r\n"
         "\r\n"
         "Grid inch;\r\n"
         "Change Dril  0.0315;\r\n"
         "Hole (  12.3450   23.4560);\r\n"
         "Change Dril  0.0394;\r\n"
         "Hole (   1.0000    2.0000);\r\n"
         ";\r\n"
         "SET UNDO_LOG ON;\r\n"
         "WINDOW FIT;\r\n";
}

// The banner section up to the echo of the command tail, in output stream mode.
inline std::string bannerLines(std::string_view tail) {
  return "\r\n\r\n" + std::string(Banner) +
         "\r\n"
         "\r\n"
         "Drillstation to Eagle Script converter.\r\n"
         "TRAXOMAT.EXE erzeugt aus einer Drill-Datei ein Eagle-Script.\r\n"
         "\r\n"
         "Lesen Sie bitte TRAXHELP.TXT / please read TRAXHELP.TXT\r\n"
         "\r\n" +
         std::string(tail) + "\r\n";
}

inline constexpr std::string_view RackPrompt =
    "Dateinamen m\x81ssen im Format 8.3 angegeben werden / File name in 8.3 format.\r\n"
    "Path\\Name Rack-Datei   / rack file  (.DRL) =";
inline constexpr std::string_view DrillPrompt =
    "\r\n"
    "Dateinamen m\x81ssen im Format 8.3 angegeben werden. File name in 8.3 format.\r\n"
    "Path\\Name     Drill-Datei   /   drill file =";

// The closing lines after a finished conversion.
inline std::string closingLines(std::string_view scriptName) {
  return "\r\nStarten Sie EAGLE und laden das Script / start EAGLE and load script :\r\n\r\n" +
         std::string(scriptName) + " \r\n";
}

// The report of a failure that asks for names again: an empty line, the report, a blank line.
inline std::string fileFailure(std::string_view numberAndMessage, std::string_view file) {
  return "\r\n" + std::string(numberAndMessage) + " " + std::string(file) + "\r\n \r\n";
}

// "a\nb\n" -> "a\r\nb\r\n".
inline std::string crlf(std::string_view text) {
  std::string out;
  for (char c : text) {
    if (c == '\n') out += '\r';
    out += c;
  }
  return out;
}

}  // namespace support::fixture
