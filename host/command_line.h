// The command line as every host hands it to the program: the arguments after the program
// name, joined with single blanks, as the old PC's command tail had them.
#pragma once

#include <string>

namespace host {

// argv[1] to argv[argc - 1] joined with single blanks; an empty argument still takes its blank.
std::string joinArguments(int argc, const char* const* argv);

}  // namespace host
