// Standard input, output and error as the program finds them at start-up, and what it says when
// standard output did not take the console.
#pragma once

namespace host {

// Opens /dev/null on each of descriptors 0, 1 and 2 that is not open, before anything else
// opens a file: a closed standard stream would otherwise be taken by the next file or pipe the
// program opens (its script, its wake-up pipe). Standard input then gives its end at once, and
// output into a closed stream goes nowhere.
void openMissingStandardStreams();

// One line on standard error: standard output failed, the console was not shown. Written
// straight to the descriptor; nothing is reported when that fails too.
void reportLostConsole();

}  // namespace host
