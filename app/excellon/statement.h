// A line of a drill file as a statement, sorted once for the look-ahead and the reading alike:
// what differs between the two is what each does with it, not how it reads the line.
#pragma once

#include <optional>
#include <string>
#include <string_view>

#include "app/excellon/format.h"

namespace app::excellon {

struct Statement {
  enum class Kind {
    Blank,
    Comment,         // text: after the «;»; format: what it states of the format, if anything
    Overlong,        // text: the line as far as it was kept
    HeaderOpen,      // M48
    HeaderClose,     // % or M95
    Units,           // «INCH,TZ,000.000»; format: what it states; allKnown: every part understood
    IncrementalOn,   // ICI, ICI,ON
    IncrementalOff,  // ICI,OFF
    Quiet,           // words that change nothing a script shows
    Body,            // text: the squeezed words for planLine
  };
  Kind kind = Kind::Blank;
  std::string_view text;
  std::optional<ExcellonFormat> format;
  bool allKnown = true;
};

// The statement of a line (its line end taken off); `squeezed` holds the words a statement's
// text may point into.
Statement classify(std::string_view line, bool overlong, std::string& squeezed);

}  // namespace app::excellon
