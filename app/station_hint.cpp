#include "app/station_hint.h"

#include <algorithm>
#include <cstdio>

#include "app/drill_limits.h"
#include "app/excellon/evidence.h"
#include "app/excellon/format.h"
#include "app/excellon/lines.h"
#include "textio/fields.h"

namespace app {

namespace {

using excellon::Evidence;

// A board the station's reading makes this large (mm) is not an ordinary one where another
// reading puts the same rows on a pin pitch.
constexpr double stationBoardTooLarge = 250;
// Below this many holes a board tells nothing of its scale.
constexpr std::size_t fewestHoles = 6;

// The lines of `start` with their numbers, as the modern reading takes them: without their
// line ends (CR LF, LF or CR), past a byte order mark; a line cut at the end of `start` and
// whatever follows a byte 26 are left out. `take` returns false to stop.
template <typename Take>
void eachLine(std::string_view start, Take take) {
  if (start.starts_with("\xEF\xBB\xBF")) start.remove_prefix(3);
  start = start.substr(0, start.find('\x1a'));
  std::uint64_t number = 0;
  while (!start.empty()) {
    const std::size_t end = start.find_first_of("\r\n");
    if (end == std::string_view::npos) return;
    std::size_t ending = 1;
    if (start[end] == '\r') {
      if (end + 1 == start.size()) return;  // its LF may follow beyond
      if (start[end + 1] == '\n') ending = 2;
    }
    const std::string_view line = start.substr(0, end);
    const bool overlong = line.size() > excellon::maxLineLength;
    if (!take(overlong ? line.substr(0, excellon::maxLineLength) : line, ++number, overlong)) {
      return;
    }
    start.remove_prefix(end + ending);
  }
}

// Whether numbers of the file read with `reading` have the station's scale: whole thousandths
// of an inch, aligned from the right.
bool stationScale(const SettledFormat& reading, const excellon::Decision& decision) {
  if (reading.units != Units::Inch) return false;
  if (reading.zeros == Zeros::Trailing) return reading.digits.decimal == 3;
  return decision.shortestPlain == decision.widestPlain &&
         decision.widestPlain - reading.digits.integer == 3;
}

// Whether a part the reading depends on is left to a default: then the board has not decided.
bool restsOnDefault(const ExcellonFormat& stated, const excellon::Decision& decision) {
  const ExcellonFormat& decided = decision.format;
  if (!stated.units && !decided.units) return true;
  if (!stated.digits && !decided.digits) return true;
  // Only numbers of different widths make the zero form tell: numbers all of one width read
  // alike from the left and from the right as far as the board can show.
  return !stated.zeros && !decided.zeros && decision.shortestPlain < decision.widestPlain;
}

std::string millimetres(double value) {
  char text[32];
  std::snprintf(text, sizeof text, value >= 10 ? "%.0f" : "%.2f", value);
  return text;
}

std::string verdictLine(const textio::Text& drillName, const Evidence::Judgement& station,
                        const SettledFormat& modern, const Evidence::Judgement& meant) {
  std::string line = "traxomat: " + std::string(drillName.bytes()) +
                     " is not read as meant without F-: as read, a board of " +
                     millimetres(station.extent) + " mm with no pin pitch";
  if (station.crowded) line += ", its holes crowded";
  line += "; as " + optionValue(modern) + ", " + millimetres(meant.extent) + " mm with rows on " +
          millimetres(meant.spacing) + " mm; the script may be wrong: convert with F-AUTO";
  return line;
}

}  // namespace

std::string checkNotice(const textio::Text& drillName, const std::vector<std::string>& lines) {
  std::string notice;
  for (const std::string& line : lines) {
    if (!notice.empty()) notice += '\n';
    notice += "traxomat: " + std::string(drillName.bytes()) + ": " + line;
  }
  return notice;
}

namespace {

std::string skippedLine(std::uint64_t skipped) {
  return std::to_string(skipped) + (skipped == 1 ? " line" : " lines") +
         " skipped, shown on the console";
}

void addLine(std::string& notice, std::string_view drillName, const std::string& line) {
  if (!notice.empty()) notice += '\n';
  notice += "traxomat: " + std::string(drillName) + ": " + line;
}

// Several files: each line after the name of the file it is about, a line about the whole
// board after the first file's.
std::string severalFilesNotice(const textio::Text& firstName, const ReadingCounts& counts) {
  std::string notice;
  std::uint64_t skipped = counts.skippedLines;
  for (const auto& [name, inFile] : counts.skippedIn) {
    if (inFile == 0 || inFile > skipped) continue;
    addLine(notice, name, skippedLine(inFile));
    skipped -= inFile;
  }
  if (skipped > 0) addLine(notice, firstName.bytes(), skippedLine(skipped));
  for (std::size_t i = 0; i < counts.checkLines.size(); ++i) {
    const bool named = i < counts.checkAbout.size() && !counts.checkAbout[i].empty();
    addLine(notice, named ? std::string_view(counts.checkAbout[i]) : firstName.bytes(),
            counts.checkLines[i]);
  }
  return notice;
}

}  // namespace

std::string readingNotice(const textio::Text& drillName, const ReadingCounts& counts) {
  if (!counts.skippedIn.empty()) return severalFilesNotice(drillName, counts);
  std::vector<std::string> lines;
  if (counts.skippedLines > 0) lines.push_back(skippedLine(counts.skippedLines));
  lines.insert(lines.end(), counts.checkLines.begin(), counts.checkLines.end());
  return checkNotice(drillName, lines);
}

std::optional<std::string> stationVerdict(std::string_view start, const textio::Text& drillName,
                                          const ToolTable& rack) {
  Evidence evidence;
  bool excellon = false;
  bool clean = true;
  eachLine(start, [&](std::string_view line, std::uint64_t number, bool overlong) {
    const std::string_view shown = excellon::trimmed(line);
    if (shown.starts_with("%%") || declaresUnhonoured(shown)) {
      clean = false;  // a station header, or a marker that says more
      return false;
    }
    if (shown == "%") excellon = true;
    evidence.line(line, number, overlong);
    return !evidence.enough();
  });
  if (!excellon || !clean) return std::nullopt;
  const excellon::Decision decision = evidence.decide({}, rack);
  const ExcellonFormat& stated = evidence.statedFormat();
  const SettledFormat modern = settle({}, stated, decision.format);
  if (decision.widestPlain == 0 || stationScale(modern, decision) ||
      restsOnDefault(stated, decision)) {
    return std::nullopt;
  }
  const SettledFormat asStation{
      Units::Inch, Zeros::Trailing, {std::max(decision.widestPlain - 3, 1), 3}};
  const Evidence::Judgement meant = evidence.judgeReading(modern, rack);
  const Evidence::Judgement station = evidence.judgeReading(asStation, rack);
  const bool meantClean = meant.holes >= fewestHoles && meant.plausible && meant.pitched &&
                          !meant.crowded && meant.extent < stationBoardTooLarge;
  const bool stationWorse = !station.pitched && (station.extent >= stationBoardTooLarge ||
                                                 !station.plausible || station.crowded);
  if (!meantClean || !stationWorse) return std::nullopt;
  return verdictLine(drillName, station, modern, meant);
}

std::optional<std::string> stationVerdictAhead(textio::InputSource& drill,
                                               const textio::Text& drillName,
                                               const ToolTable& rack) {
  if (drill.endTestRefused() || textio::atEnd(drill)) return std::nullopt;
  return stationVerdict(drill.buffered(), drillName, rack);
}

}  // namespace app
