/*
 * Turns the squeezed words of a body line into a LinePlan that says what the line asks for,
 * without carrying anything out. The line is first cut into letter and value pairs, then each pair
 * is applied to the plan in order, so a later word can depend on an earlier one. What cannot be
 * read or is not known is flagged in the plan and does not stop the words after it. Coordinates
 * stay as text views into the caller's words, which must outlive the plan.
 */
#include "app/excellon/words.h"

#include <algorithm>
#include <array>

#include "app/excellon/numbers.h"

namespace app::excellon {

namespace {

struct Word {
  char letter;
  std::string_view value;
};

// A line with a 25th word is refused as a whole, not cut short.
constexpr int maxWords = 24;

// «X1.5Y-2G85X3Y4» -> X 1.5, Y -2, G 85, X 3, Y 4. False when the line holds anything but
// letters followed by numbers.
bool splitWords(std::string_view line, std::array<Word, maxWords>& words, int& count) {
  count = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    const char letter = line[i];
    if (letter < 'A' || letter > 'Z' || count == maxWords) return false;
    const std::size_t start = ++i;
    while (i < line.size() && isNumberChar(line[i])) ++i;
    // The value may be empty, as for a letter followed directly by another; whether that matters
    // is left to planWord.
    words[static_cast<std::size_t>(count++)] = {letter, line.substr(start, i - start)};
  }
  return true;
}

void planWord(const Word& word, LinePlan& plan, bool& inSecond) {
  PointWords& point = inSecond ? plan.second : plan.first;
  // Worked out for every word but only tested after the first switch, because coordinates and arc
  // values need not be whole codes.
  const std::optional<int> code = codeValue(word.value);
  switch (word.letter) {
    case 'X':
      point.x = word.value;
      point.hasX = true;
      return;
    case 'Y':
      point.y = word.value;
      point.hasY = true;
      return;
    case 'C':
      // C is a diameter only behind a T on the same line, as in «T01C0.8»; otherwise it goes on to
      // be flagged below.
      if (!plan.tool) break;
      plan.diameter = word.value;
      return;
    case 'A':
      plan.arc.a = word.value;
      plan.arc.hasA = true;
      return;
    case 'I':
      plan.arc.i = word.value;
      plan.arc.hasI = true;
      return;
    case 'J':
      plan.arc.j = word.value;
      plan.arc.hasJ = true;
      return;
    // Returning before the code test keeps a fractional or odd value here from marking the line
    // unreadable.
    case 'F':
    case 'S':
    case 'B':
    case 'H':
    case 'Z':
      return;  // feeds, speeds, hit counts and depths change nothing written
    default:
      break;
  }
  if (!code) {
    plan.unreadable = true;
    if (word.letter == 'T') plan.unreadableTool = true;
    return;
  }
  // Tells «M15X1Y2», where the tool goes down before the move, from «X1Y2M15», where it goes down
  // after it.
  const bool beforeCoordinates = !plan.first.any() && !plan.second.any();
  switch (word.letter) {
    case 'T':
      plan.tool = *code;
      return;
    case 'R':
      plan.repeats = *code;
      return;
    case 'G':
      switch (*code) {
        case 0:
        case 1:
        case 2:
        case 3:
          plan.motion = *code;
          return;
        case 5:
        case 81:
          plan.drillMode = true;
          return;
        case 85:
          plan.slot = true;
          // The caller holds this flag across the words, so each X and Y after G85 fills the
          // slot's second point.
          inSecond = true;
          return;
        case 90:
          plan.incremental = false;
          return;
        case 91:
          plan.incremental = true;
          return;
        case 93:
          plan.offset = true;
          return;
        case 40:
        case 41:
        case 42:
          return;  // cutter compensation: the wire is the path
        default:
          break;
      }
      break;
    case 'M':
      switch (*code) {
        case 14:  // lowered for a depth-controlled contour: the path is the same
        case 15:
          (beforeCoordinates ? plan.toolDownBefore : plan.toolDownAfter) = true;
          return;
        case 16:
        case 17:
          (beforeCoordinates ? plan.toolDownBefore : plan.toolDownAfter) = false;
          return;
        case 30:
          plan.end = true;
          return;
        case 71:
          plan.units = Units::Metric;
          return;
        case 72:
          plan.units = Units::Inch;
          return;
        case 48:
          plan.header = true;
          return;
        case 95:
          plan.header = false;
          return;
        case 0:
        case 6:
        case 8:
        case 9:
          return;
        default:
          break;
      }
      break;
    default:
      break;
  }
  // Reached by a readable code that no case above handles.
  plan.unknown = true;
}

}  // namespace

bool isQuietStatement(std::string_view line) {
  static constexpr std::string_view prefixes[] = {"FMAT,", "VER,",  "DETECT,", "ATC,",  "BLKD,",
                                                  "SBK,",  "TCST,", "AFS",     "OSTOP", "RSB",
                                                  "R,",    "M47",   "CP,",     "NCSET"};
  for (std::string_view prefix : prefixes) {
    // Only the start is compared, so whatever parameters follow the prefix do not matter.
    if (line.starts_with(prefix)) return true;
  }
  return false;
}

LinePlan planLine(std::string_view words) {
  LinePlan plan;
  std::array<Word, maxWords> split;
  int count = 0;
  if (!splitWords(words, split, count)) {
    plan.unknown = true;
    // A line with a coordinate among what cannot be read still counts as skipped.
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
      const char c = words[i];
      const char n = words[i + 1];
      if ((c == 'X' || c == 'Y') && (isDigit(n) || n == '-' || n == '+' || n == '.')) {
        // Only the flag is set, with no value for x, so the plan shows that a coordinate was
        // present but gives none to use. The plan is marked unknown as well.
        plan.first.hasX = true;
      }
    }
    return plan;
  }
  bool inSecond = false;
  for (int i = 0; i < count; ++i) {
    const Word& word = split[static_cast<std::size_t>(i)];
    planWord(word, plan, inSecond);
    // Keeps the largest number of decimals among the coordinate and arc words: X1.250 has five
    // characters with the point at index 1, which gives 3. Words without a point leave it as it
    // is.
    const std::size_t point = word.value.find('.');
    if (point != std::string_view::npos &&
        std::string_view("XYIJA").find(word.letter) != std::string_view::npos) {
      plan.arc.decimals =
          std::max(plan.arc.decimals, static_cast<int>(word.value.size() - point - 1));
    }
  }
  return plan;
}

}  // namespace app::excellon
