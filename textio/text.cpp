/*
 * Builds, joins, compares, searches and cuts byte strings. The constructors and append check the
 * size before they store, which keeps length() within 16 bits. The cutting functions turn 1-based
 * positions into 0-based offsets and build their results through the constructors.
 */
#include "textio/text.h"

#include <algorithm>
#include <utility>

#include "textio/error.h"

namespace textio {

Text::Text(std::string_view bytes) {
  if (bytes.size() > static_cast<std::size_t>(MaxTextLength))
    raiseError(errors::IllegalFunctionCall);
  bytes_.assign(bytes);
}

Text::Text(std::string&& bytes) {
  if (bytes.size() > static_cast<std::size_t>(MaxTextLength))
    raiseError(errors::IllegalFunctionCall);
  bytes_ = std::move(bytes);
}

void Text::append(std::uint8_t byte) {
  // A text of 32766 bytes still takes one more; at 32767 it is refused unchanged.
  if (bytes_.size() >= static_cast<std::size_t>(MaxTextLength)) {
    raiseError(errors::IllegalFunctionCall);
  }
  bytes_.push_back(static_cast<char>(byte));
}

Text concat(const Text& a, const Text& b) {
  if (a.bytes().size() + b.bytes().size() > static_cast<std::size_t>(MaxTextLength)) {
    raiseError(errors::IllegalFunctionCall);
  }
  std::string joined;
  joined.reserve(a.bytes().size() + b.bytes().size());
  joined.append(a.bytes()).append(b.bytes());
  return Text(std::move(joined));
}

Ordering compare(const Text& a, const Text& b) {
  // string_view compares through char_traits<char>, which orders as unsigned char.
  const int order = a.bytes().compare(b.bytes());
  if (order < 0) return Ordering::Less;
  if (order > 0) return Ordering::Greater;
  return Ordering::Equal;
}

std::int16_t search(std::int16_t start, const Text& text, const Text& pattern) {
  if (start < 1) raiseError(errors::IllegalFunctionCall);
  // Comes before the empty pattern test, so an empty pattern in an empty text gives 0, not start.
  if (text.empty()) return 0;
  if (pattern.empty()) return start <= text.length() ? start : 0;
  if (start > text.length()) return 0;
  // Searching "abcabc" for "a" from 2 starts at offset 1, finds offset 3 and returns 4.
  const auto found = text.bytes().find(pattern.bytes(), static_cast<std::size_t>(start - 1));
  return found == std::string_view::npos ? 0 : static_cast<std::int16_t>(found + 1);
}

Text leftPart(const Text& t, std::int16_t n) {
  if (n < 0) raiseError(errors::IllegalFunctionCall);
  return Text(t.bytes().substr(0, static_cast<std::size_t>(n)));
}

Text rightPart(const Text& t, std::int16_t n) {
  if (n < 0) raiseError(errors::IllegalFunctionCall);
  // Without this limit the subtraction below would wrap when n exceeds the size; "abc" with n = 5
  // keeps 3 bytes from offset 0.
  const std::size_t keep = std::min(t.bytes().size(), static_cast<std::size_t>(n));
  return Text(t.bytes().substr(t.bytes().size() - keep));
}

Text middlePart(const Text& t, std::int16_t start, std::int16_t n) {
  if (n < 0 || start < 1) raiseError(errors::IllegalFunctionCall);
  // substr throws std::out_of_range for an offset beyond the end; a count that is too large it
  // merely shortens.
  if (start > t.length()) return Text();
  return Text(t.bytes().substr(static_cast<std::size_t>(start - 1), static_cast<std::size_t>(n)));
}

void releaseText(Text& variable) {
  Text empty;
  std::swap(variable, empty);  // the old storage leaves with `empty`
}

}  // namespace textio
