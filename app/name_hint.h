// The hint for a name that only the short rule refuses: without "F-" a drill or rack name beyond
// 8.3 ends in " 64 Bad file name", which says nothing of the option that reads it.
#pragma once

#include <string>

#include "textio/text.h"

namespace app {

// Whether `name` is refused by the 8.3 rule alone, so that "F-" would take it: a component with
// a base of more than 8 characters, an extension of more than 3 or a second dot, or a name
// longer than the 129 characters of the short rule; and no character that no name holds.
bool beyondShortNames(const textio::Text& name);

// The hint for standard error, one line without its line end, in code page 437.
std::string beyondShortNamesHint(const textio::Text& name);

}  // namespace app
