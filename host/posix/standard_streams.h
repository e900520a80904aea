// Standard input, output and error as the program finds them at start-up, and plain writes to
// them outside the console.
#pragma once

#include <string_view>

namespace host {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is not open, before anything else
// opens a file: a closed standard stream would otherwise be taken by the next file or pipe the
// program opens (its script, its wake-up pipe). Standard input then gives its end at once, and
// output into a closed stream goes nowhere.
void openMissingStandardStreams();

// Writes all of `text` straight to `fd`; false when the descriptor does not take it.
bool writeAll(int fd, std::string_view text);

}  // namespace host
