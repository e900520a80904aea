/*
 * Tells whether a name is refused for its 8.3 form alone, and words the hint shown for it. The
 * check drops a drive, stops at a character no name holds, then measures each path component by
 * itself.
 */
#include "app/name_hint.h"

#include <string_view>

#include "textio/file_names.h"

namespace app {

namespace {

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

// Characters that no name holds, under either rule.
bool holdsRefused(std::string_view name) {
  for (char c : name) {
    // Without the cast, bytes above 127 would be negative where char is signed and would count as
    // control characters.
    if (static_cast<unsigned char>(c) < 32 || c == 127 ||
        std::string_view("\"+,:;<=>[]|*?").find(c) != std::string_view::npos) {
      return true;
    }
  }
  return false;
}

bool beyondShortComponent(std::string_view component) {
  if (component.empty() || component == "." || component == "..") return false;
  const std::size_t dot = component.find('.');
  if (dot == std::string_view::npos) return component.size() > 8;
  const std::string_view extension = component.substr(dot + 1);
  // "A.B.C" passes both length tests, as its extension "B.C" has 3 characters; the search for a
  // second dot catches it.
  return dot > 8 || extension.size() > 3 || extension.find('.') != std::string_view::npos;
}

}  // namespace

bool beyondShortNames(const textio::Text& name) {
  std::string_view rest = name.bytes();
  if (rest.size() >= 2 && rest[1] == ':') rest.remove_prefix(2);  // the drive
  // The drive has to be gone by now, since a colon is a refused character.
  if (rest.empty() || holdsRefused(rest)) return false;
  if (rest.size() > textio::MaxFullNameLength) return true;
  bool beyond = false;
  while (!rest.empty()) {
    std::size_t end = 0;
    while (end < rest.size() && !isSeparator(rest[end])) ++end;
    beyond = beyond || beyondShortComponent(rest.substr(0, end));
    rest.remove_prefix(end == rest.size() ? end : end + 1);
  }
  return beyond;
}

std::string beyondShortNamesHint(const textio::Text& name) {
  return "traxomat: " + std::string(name.bytes()) +
         " is no 8.3 name; names beyond 8.3 are read with F-: convert with F-AUTO";
}

}  // namespace app
