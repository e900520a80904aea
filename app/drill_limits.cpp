#include "app/drill_limits.h"

namespace app {

namespace {

// A line's text as the hint shows it: at most this many bytes.
constexpr std::size_t HintTextLength = 60;

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

// «M71» or «M15» as the line's code, not the start of a longer number.
bool startsWithCode(std::string_view line, std::string_view code) {
  return line.starts_with(code) && (line.size() == code.size() || !isDigit(line[code.size()]));
}

// «INCH,LZ», «METRIC,LZ,000.000», «LZ»: one of the line's comma parts, blanks around it cut.
bool hasLeadingZerosPart(std::string_view line) {
  for (;;) {
    const std::size_t comma = line.find(',');
    std::string_view part = line.substr(0, comma);
    while (part.starts_with(' ')) part.remove_prefix(1);
    while (part.ends_with(' ')) part.remove_suffix(1);
    if (part == "LZ") return true;
    if (comma == std::string_view::npos) return false;
    line.remove_prefix(comma + 1);
  }
}

// «X1.5Y2», «Y-0.25», «G93X.5»: a point after the first X or Y of the line.
bool hasDecimalCoordinate(std::string_view line) {
  const std::size_t axis = line.find_first_of("XY");
  return axis != std::string_view::npos && line.find('.', axis) != std::string_view::npos;
}

// «;FILE_FORMAT=2:4», also with blanks after the semicolon.
bool isFileFormatComment(std::string_view line) {
  line.remove_prefix(1);
  while (line.starts_with(' ')) line.remove_prefix(1);
  return line.starts_with("FILE_FORMAT");
}

}  // namespace

bool declaresUnhonoured(std::string_view line) {
  if (line.starts_with(';')) return isFileFormatComment(line);
  return line.starts_with("METRIC") || startsWithCode(line, "M71") || startsWithCode(line, "M14") ||
         startsWithCode(line, "M15") || line.find("G85") != std::string_view::npos ||
         hasLeadingZerosPart(line) || hasDecimalCoordinate(line);
}

std::string unhonouredHint(const textio::Text& drillName, const UnhonouredLine& line) {
  std::string text = line.text.substr(0, HintTextLength);
  for (char& c : text) {
    if (static_cast<unsigned char>(c) < 32 || c == 127) c = '?';
  }
  if (line.text.size() > HintTextLength) text += "...";
  return "traxomat: " + std::string(drillName.bytes()) + " line " + std::to_string(line.number) +
         " \"" + text +
         "\" is not read as meant without F-; the script may be wrong: convert with F-AUTO";
}

}  // namespace app
