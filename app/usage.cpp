/*
 * Recognises a command line that is a single conventional flag and builds the text to print for
 * it. The two functions share no state: the flag found by the first selects how much the second
 * returns, the banner line alone or the banner followed by the usage body. Neither prints
 * anything, so output and exit status are left to the caller.
 */
#include "app/usage.h"

#include <string_view>

#include "app/startup.h"

namespace app {

namespace {

// Umlauts as code page 437 bytes, like every text of the program.
constexpr std::string_view UsageBody =
    "Drillstation to Eagle Script converter.\n"
    "TRAXOMAT.EXE erzeugt aus einer Drill-Datei ein Eagle-Script.\n"
    "\n"
    "Usage / Aufruf:  traxomat [R-rack] [D-drill] [T-#] [F-format]\n"
    "                 traxomat --help | -h | --version\n"
    "\n"
    "Options / Optionen (in either case, separated by blanks):\n"
    "  R-name    the tool rack file / die Werkzeug-Datei; a blank must follow it:\n"
    "              traxomat r-rack.drl d-board.drl\n"
    "  D-name    the drill file (Excellon, SM1000, SM3000) / die Drill-Datei:\n"
    "              traxomat d-board.drl\n"
    "  T-#       trace mode: shows what is read, waits for Enter after each hole:\n"
    "              traxomat t-# r-rack.drl d-board.drl\n"
    "  F-format  today's Excellon files: F-AUTO, F-INCH,LZ,00.0000 or F-METRIC,...:\n"
    "              traxomat f-auto r-rack.drl d-board.drl\n"
    "\n"
    "A name that is not given is asked for / fehlende Namen werden erfragt:\n"
    "  Path\\Name Rack-Datei   / rack file  (.DRL) =\n"
    "  Path\\Name     Drill-Datei   /   drill file =\n"
    "The answers may come from a pipe:  printf 'rack.drl\\nboard.drl\\n' | traxomat\n"
    "The script (BOARD.SCR for BOARD.DRL) is written beside the drill file.\n"
    "\n"
    "Exit status / R\x81"
    "ckgabewert:\n"
    "  0    the script was written / das Script ist geschrieben\n"
    "  1    a failure ended the program / ein Fehler hat das Programm beendet\n"
    "  2    F-: the script was written, but lines with coordinates were skipped\n"
    "       or a check of what was read failed (a line Check: ...)\n"
    "  130  interrupted by Ctrl+C / mit Strg+C abgebrochen\n"
    "\n"
    "More / mehr:  man traxomat,  ";

}  // namespace

std::optional<ConventionalFlag> conventionalFlagOf(int argc, const char* const* argv) {
  // The count includes the program name, so "traxomat --help d-board.drl" gives 3 and no flag.
  // Testing it first also keeps the read of argv[1] within the arguments.
  if (argc != 2) return std::nullopt;
  const std::string_view argument = argv[1];
  // The match is exact and case-sensitive: "--HELP" and "--help=x" both yield no flag.
  if (argument == "--help" || argument == "-h") return ConventionalFlag::Help;
  if (argument == "--version") return ConventionalFlag::Version;
  return std::nullopt;
}

std::string conventionalText(ConventionalFlag flag, const std::string& docDirectory) {
  // Help and version share this first line, which comes from the same constant as the start
  // banner.
  std::string text(BannerText.bytes());
  text += '\n';
  if (flag == ConventionalFlag::Version) return text;
  text += UsageBody;
  // The body stops in mid-line after "man traxomat,", so this path completes its last line; a
  // docDirectory ending in "/" would show a double slash.
  text += docDirectory + "/TRAXHELP.TXT\n";
  return text;
}

}  // namespace app
