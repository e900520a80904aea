// The command tail with "F-": every word of it is an option, a marker at its start and the value
// after it, up to the next blank. The words are kept in order, so that what reads them later
// (the names, the format, placement, the picture and the summary) finds them in one place.
#pragma once

#include <optional>
#include <string_view>
#include <vector>

#include "textio/text.h"

namespace app {

// A word of the tail: its marker as written in the table below and the value after it.
struct TailWord {
  std::string_view marker;
  textio::Text value;
};

// The markers a word may begin with. `repeats`: the word may stand more than once (every "D-"
// is a drill file; "M-X" and "M-Y" mirror both ways). `needsValue`: the marker alone is no
// option ("R-" alone is: no rack). `served`: the conversion acts on the word; a word it would
// silently leave aside is refused like any word that is no option.
struct TailMarker {
  std::string_view marker;
  bool repeats;
  bool needsValue;
  bool served;
};
inline constexpr TailMarker tailMarkers[] = {
    {"R-", false, false, true},   // the rack file; nothing after it: no rack
    {"D-", true, true, true},     // a drill file, read in the order given
    {"T-#", false, false, true},  // trace mode
    {"F-", false, true, true},    // the modern reading and its format
    {"S-", false, true, true},    // the script's name
    {"M-", true, true, true},     // placement: mirror
    {"A-", false, true, true},    // placement: turn
    {"O-", false, true, true},    // placement: shift
    {"U-", false, true, true},    // the script's grid unit
    {"P-", false, false, true},   // a picture (its name optional)
    {"J-", false, false, true},   // a summary (its name optional)
};

struct TailWords {
  std::vector<TailWord> words;  // in the order of the tail

  // The first word with `marker`, or none.
  const TailWord* first(std::string_view marker) const;
  // The values of every word with `marker`, in order.
  std::vector<textio::Text> values(std::string_view marker) const;
};

// The words of `tail` (already in capitals), blanks between them; absent where a word begins
// with no marker of the table (or is one that needs a value and has none), or a word that may
// stand once stands twice.
std::optional<TailWords> readTailWords(const textio::Text& tail);

}  // namespace app
