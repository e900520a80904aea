// The program on a host, from its start to the end of the process, the same on every host.
#pragma once

#include <string_view>

namespace host {
class ProgramHost;
}

namespace app {

// What standard error says when standard output took no more bytes.
inline constexpr std::string_view LostConsoleLine =
    "traxomat: standard output took no more bytes; the console was not shown in full";

// Runs the program on the host and ends it as the host's shells expect: the terminal given
// back, the notice of a script that needs a look, the end by an interruption (also one that
// came while the program was ending), and a console that could not be shown reported as a
// failure once the script is in place. Returns the exit status.
int runOnHost(host::ProgramHost& host);

}  // namespace app
