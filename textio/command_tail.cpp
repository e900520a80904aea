/*
 * Turns a raw command line into an upper-case tail, then finds option markers in it by 1-based
 * position; the marker's own case is left alone.
 */
#include "textio/command_tail.h"

#include <algorithm>
#include <string>
#include <utility>

#include "textio/control_bytes.h"

namespace textio {

Text commandTail(std::string_view commandLine) {
  std::string_view line = commandLine;
  const std::size_t first = line.find_first_not_of(static_cast<char>(control::Blank));
  line.remove_prefix(first == std::string_view::npos ? line.size() : first);
  // An absent terminator gives npos, the largest value, so the minimum picks whichever occurs
  // first, or keeps the whole line.
  line = line.substr(0, std::min(line.find(static_cast<char>(control::CarriageReturn)),
                                 line.find(static_cast<char>(control::Nul))));
  std::string tail(line);
  for (char& c : tail) c = upperAscii(c);
  return Text(std::move(tail));
}

std::int16_t searchWordStart(const Text& tail, std::string_view marker) {
  const Text wanted(marker);
  for (std::int16_t p = search(1, tail, wanted); p != 0;
       p = search(static_cast<std::int16_t>(p + 1), tail, wanted)) {
    // Testing p == 1 first avoids reading position 0; in «D-REF-1.DRL» "F-" hits at 5, after E,
    // and is passed over.
    if (p == 1 || tail.at(static_cast<std::int16_t>(p - 1)) == control::Blank) return p;
  }
  return 0;
}

}  // namespace textio
