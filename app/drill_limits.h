// What the station's translation cannot honour: the lines of an Excellon drill file that declare
// a form of its numbers or a kind of hit it does not read (the modern reading behind "F-" does),
// and the one line that tells the user so once the program has ended.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "textio/text.h"

namespace app {

// A line of the drill file, counted from 1, and its text without the line end.
struct UnhonouredLine {
  std::uint32_t number = 0;
  std::string text;
};

// Whether a whole line (its line end cut) declares what the translation cannot honour:
// millimetres («METRIC…», «M71»), leading zeros (a «LZ» between commas), a decimal point in a
// coordinate, a «;FILE_FORMAT» comment, a slot «G85» or a routed path «M15» (or «M14»).
bool declaresUnhonoured(std::string_view line);

// The hint for standard error, one line without its line end, in code page 437: the drill
// file, the line and its text, and the option that reads it as meant.
std::string unhonouredHint(const textio::Text& drillName, const UnhonouredLine& line);

}  // namespace app
