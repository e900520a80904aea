// Text values: byte strings of code page 437, 0 to 32767 bytes, with value semantics.
// Positions are 1-based; a returned position of 0 means "not found".
#pragma once

#include <compare>
#include <cstdint>
#include <string>
#include <string_view>

#include "host/ascii.h"

namespace textio {

inline constexpr std::int16_t MaxTextLength = 32767;
// Passed to middlePart as the length, it asks for the rest of the text.
inline constexpr std::int16_t RestOfText = 32767;

class Text {
 public:
  Text() = default;
  // Raises 5 when `bytes` is longer than MaxTextLength.
  explicit Text(std::string_view bytes);
  Text(const char* bytes) : Text(std::string_view(bytes)) {}  // NOLINT: literals read naturally
  // Takes over the string's storage; raises 5 when it is longer than MaxTextLength.
  explicit Text(std::string&& bytes);
  static Text ofChar(std::uint8_t byte) { return Text(std::string(1, static_cast<char>(byte))); }

  std::string_view bytes() const { return bytes_; }
  const std::string& str() const { return bytes_; }
  std::int16_t length() const { return static_cast<std::int16_t>(bytes_.size()); }
  bool empty() const { return bytes_.empty(); }
  // 1-based byte access; the caller keeps 1 <= position <= length().
  std::uint8_t at(std::int16_t position) const {
    return static_cast<std::uint8_t>(bytes_[static_cast<std::size_t>(position - 1)]);
  }

  // Appends without a length check beyond MaxTextLength (raises 5 when it would be exceeded).
  void append(std::uint8_t byte);
  void clear() { bytes_.clear(); }

  friend bool operator==(const Text& a, const Text& b) = default;

 private:
  std::string bytes_;
};

enum class Ordering { Less, Equal, Greater };

Text concat(const Text& a, const Text& b);
// Unsigned byte order; a text that begins the other is the lesser one.
Ordering compare(const Text& a, const Text& b);
inline std::int16_t length(const Text& t) {
  return t.length();
}
std::int16_t search(std::int16_t start, const Text& text, const Text& pattern);
Text leftPart(const Text& t, std::int16_t n);
Text rightPart(const Text& t, std::int16_t n);
Text middlePart(const Text& t, std::int16_t start, std::int16_t n);
// Empties the variable and gives its storage back.
void releaseText(Text& variable);

// a to z become A to Z; every other byte, the letters above 127 included, stays as it is.
using host::upperAscii;

}  // namespace textio
