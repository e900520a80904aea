/*
 * Cuts the command tail into words at its blanks and checks each against the marker table, giving
 * either the whole list in order or nothing.
 */
#include "app/tail_words.h"

namespace app {

namespace {

const TailMarker* markerOf(std::string_view word) {
  for (const TailMarker& marker : tailMarkers) {
    if (word.starts_with(marker.marker)) return &marker;
  }
  return nullptr;
}

}  // namespace

const TailWord* TailWords::first(std::string_view marker) const {
  for (const TailWord& word : words) {
    // Points into `words`, so it holds only while this list lives and is not changed.
    if (word.marker == marker) return &word;
  }
  return nullptr;
}

std::vector<textio::Text> TailWords::values(std::string_view marker) const {
  std::vector<textio::Text> found;
  for (const TailWord& word : words) {
    if (word.marker == marker) found.push_back(word.value);
  }
  return found;
}

std::optional<TailWords> readTailWords(const textio::Text& tail) {
  TailWords read;
  const std::string_view bytes = tail.bytes();
  std::size_t at = 0;
  while (at < bytes.size()) {
    if (bytes[at] == ' ') {
      ++at;
      continue;
    }
    const std::size_t end = std::min(bytes.find(' ', at), bytes.size());
    const std::string_view word = bytes.substr(at, end - at);
    at = end;
    const TailMarker* marker = markerOf(word);
    if (marker == nullptr || !marker->served) return std::nullopt;
    const std::string_view value = word.substr(marker->marker.size());
    // Trace mode is the word alone.
    if (marker->marker == "T-#" && !value.empty()) return std::nullopt;
    if (marker->needsValue && value.empty()) return std::nullopt;
    // Looks at the words already taken: in "F-AUTO D-A D-B F-INCH" the second F- is refused here,
    // the second D- is not.
    if (!marker->repeats && read.first(marker->marker) != nullptr) return std::nullopt;
    // The marker kept is the table's own view, not a piece of the tail, so it stays valid after
    // the tail is gone.
    read.words.push_back({marker->marker, textio::Text(value)});
  }
  return read;
}

}  // namespace app
