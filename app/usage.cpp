/*
 * Recognises a lone help or version argument and builds the text that answers it.
 * conventionalFlagOf tells which flag was given; its result goes to conventionalText or
 * windowsConventionalText, which pick the pipe example, the closing lines and the path form of
 * their host and leave the joining to textWith. The fixed pieces are cut where the hosts differ,
 * so each must end exactly where the next one takes over. Nothing is printed here: the caller gets
 * the finished string.
 */
#include "app/usage.h"

#include <string_view>

#include "app/startup.h"

namespace app {

namespace {

// Umlauts as code page 437 bytes, like every text of the program. Every line stays within 80
// columns, the width of a console.
constexpr std::string_view UsageHead =
    "Drillstation to Eagle Script converter.\n"
    "TRAXOMAT.EXE erzeugt aus einer Drill-Datei ein Eagle-Script.\n"
    "\n"
    "Usage / Aufruf:  traxomat [R-rack] [D-drill] [T-#] [F-format]\n"
    "                 traxomat F-format [R-[rack]] D-drill [D-drill ...] [S-script]\n"
    "                          [placement words] [P-[name]] [J-[name]]\n"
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
    "With F-: every word is an option, else \"Ung\x81ltige Parameter\" (exit 1); every\n"
    "script keeps the drill file's whole base name (PANEL1.DRL -> PANEL1.SCR); R-\n"
    "alone or an empty answer at the rack prompt means no rack: the drill file's own\n"
    "diameters; several D- files of one board go into one script, named after the\n"
    "first or by S-name:  traxomat f-auto r- d-board-PTH.drl d-board-NPTH.drl\n"
    "With F- also, always applied as mirror, then turn, then shift:\n"
    "  M-X, M-Y      mirror: X (Y) changes sign           traxomat f-auto d-b.drl m-x\n"
    "  A-90, A-180, A-270  a quarter turn counterclockwise about 0 0:   ... a-90\n"
    "  O-x,y+unit    a shift in MM, MIL, IN or MIC:        ... o-10,5mm  o-0.5,0in\n"
    "  O-ZERO        the lowest X and Y of the board to 0:  ... m-x o-zero\n"
    "  U-MM, U-INCH  the script's grid, whatever the file's unit:  ... u-mm\n"
    "  P-, P-name    a picture of the board, BOARD.SVG beside the script:  ... p-\n"
    "  J-, J-name    a summary for programs, BOARD.JSON beside the script:  ... j-\n"
    "\n"
    "A name that is not given is asked for / fehlende Namen werden erfragt:\n"
    "  Path\\Name Rack-Datei   / rack file  (.DRL) =\n"
    "  Path\\Name     Drill-Datei   /   drill file =\n"
    "The answers may come from a pipe:  ";

// The example of piped answers in the shell of each host: printf for a POSIX shell, type for
// cmd, which has no printf.
constexpr std::string_view PosixPipe = "printf 'rack.drl\\nboard.drl\\n' | traxomat\n";
// Completes the last line of UsageHead, which stops after "pipe:" without a line end, so this
// piece has to bring its own.
constexpr std::string_view WindowsPipe = "type answers.txt | traxomat\n";

// Literals are split after \x81 where the next letter is a hex digit (c, f), because a hex escape
// takes in every hex digit that follows; "Ung\x81ltige" above needs no split, as l is none. The
// list of exit statuses stays open at the end: the host's tail adds the one for an interrupted
// run.
constexpr std::string_view UsageRest =
    "The script (BOARD.SCR for BOARD.DRL, PANELDRL.SCR for PANEL1.DRL) is written\n"
    "beside the drill file.\n"
    "\n"
    "Exit status / R\x81"
    "ckgabewert:\n"
    "  0    the script was written / das Script ist geschrieben\n"
    "  1    a failure ended the program / ein Fehler hat das Programm beendet\n"
    "  2    the script was written but needs a look / das Script bitte pr\x81"
    "fen:\n"
    "       F-: lines with coordinates were skipped or a check failed; without F-:\n"
    "       the drill file asks for F- (one line on standard error names it)\n";

// 130 is 128 plus 2, the number of SIGINT, as shells commonly report it. The text stops without a
// line end so that the path of the help text follows on the same line.
constexpr std::string_view PosixTail =
    "  130  interrupted by Ctrl+C / mit Strg+C abgebrochen\n"
    "\n"
    "More / mehr:  man traxomat,  ";

// A Windows console's convention for a program ended by Ctrl+C, Ctrl+Break or the window's
// closing; the help text lies beside the executable.
constexpr std::string_view WindowsTail =
    "  0xC000013A  interrupted by Ctrl+C, Ctrl+Break or closing the window /\n"
    "              mit Strg+C, Strg+Pause oder Schlie\xE1"
    "en des Fensters abgebrochen\n"
    "\n"
    "More / mehr:  ";

// Joins the pieces in reading order: banner, head, pipe example, rest, tail, then `where`, the
// full path of TRAXHELP.TXT. It runs at each call because BannerText is defined in startup.cpp and
// its value cannot go into a constant here.
std::string textWith(ConventionalFlag flag, std::string_view pipe, std::string_view tail,
                     const std::string& where) {
  std::string text(BannerText.bytes());
  text += '\n';
  // For the version the answer is the banner line alone; `pipe`, `tail` and `where` go unused.
  if (flag == ConventionalFlag::Version) return text;
  text += UsageHead;
  text += pipe;
  text += UsageRest;
  text += tail;
  text += where;
  text += '\n';
  return text;
}

}  // namespace

std::optional<ConventionalFlag> conventionalFlagOf(int argc, const char* const* argv) {
  // Two means the program's name and one argument, so "--help" beside any other word is no flag.
  // The test must also come before argv[1] is read, which is null when no argument was given. The
  // comparisons below are exact: "-H" is not taken, although the options themselves may stand in
  // either case.
  if (argc != 2) return std::nullopt;
  const std::string_view argument = argv[1];
  if (argument == "--help" || argument == "-h") return ConventionalFlag::Help;
  if (argument == "--version") return ConventionalFlag::Version;
  return std::nullopt;
}

std::string conventionalText(ConventionalFlag flag, const std::string& docDirectory) {
  // The separator is added here, so the directory comes without one at its end: "/usr/doc" gives
  // "/usr/doc/TRAXHELP.TXT".
  return textWith(flag, PosixPipe, PosixTail, docDirectory + "/TRAXHELP.TXT");
}

std::string windowsConventionalText(ConventionalFlag flag, const std::string& programDirectory) {
  // The directory is joined byte for byte, with no conversion to the code page 437 of the text
  // around it.
  return textWith(flag, WindowsPipe, WindowsTail, programDirectory + "\\TRAXHELP.TXT");
}

}  // namespace app
