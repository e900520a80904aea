// The whole program, runnable in-process: the main routine over the resume points.
//
// The converter, by file: startup (the one-time preparation, the banner and the options;
// usage the --help and --version texts), convert (asking the names, the conversion run and the
// one choice of reading), script (every line of the script, for both readings), rack (the tool
// rack), drill (the station's translation and its lean hole path; digit_words the digits read a
// word at a time), excellon/ (the modern reading behind F-: reading the entry,
// format the F- value and the file's own format statements, evidence what a look-ahead decides
// of what the file leaves open, lines, numbers, words the plan of a body line, coordinates the
// state machine, writer the reading's counted lines, tool_table, checks and summary what is
// done at the reading's end), recovery (the one failure handler), messages (the message table
// and the failure groups as data), run_state and session (what survives a resumption and what
// one run holds); on_host runs the program on any host (host/program_host.h), from which each
// host's main calls it.
#pragma once

#include <functional>
#include <string>
#include <string_view>

#include "textio/console.h"

namespace host {
class ByteStream;
class FileSystem;
class KeySource;
}  // namespace host

namespace app {

// How the program ended: its exit status (0 finished, 1 after a failure, 2 after a finish that
// needs a look, 130 after an interruption) and lines in code page 437 (joined by line ends)
// that the host writes to standard error once it has given the terminal back (empty for none):
// with status 2 the drill file that asks for F-, the board's verdict or the checks of a
// reading; without a finish a name beyond 8.3 that F- would have read, and with status 1 the
// hint that follows a failed translation.
struct ProgramEnd {
  int exitStatus = 0;
  std::string notice;
};

// Runs the program on the given host and returns how it ended.
// `commandLine` is the text after the program name (the arguments joined by blanks), which the
// start-up turns into the command tail. `atEnd`, when set, sees the console once the program
// has ended (tests read the screen from it).
ProgramEnd runProgramToEnd(std::string_view commandLine, const textio::ConsoleSetup& setup,
                           host::KeySource& keys, host::FileSystem& files,
                           host::ByteStream& standardOutput,
                           const std::function<void(const textio::Console&)>& atEnd = {});

// As runProgramToEnd, the exit status alone.
int runProgram(std::string_view commandLine, const textio::ConsoleSetup& setup,
               host::KeySource& keys, host::FileSystem& files, host::ByteStream& standardOutput,
               const std::function<void(const textio::Console&)>& atEnd = {});

}  // namespace app
