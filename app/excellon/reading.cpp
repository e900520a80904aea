#include "app/excellon/reading.h"

#include <string>
#include <string_view>

#include "app/excellon/coordinates.h"
#include "app/excellon/writer.h"

namespace app {

namespace excellon {

namespace {

// «%%1000» and «%%3000» open the station's own formats (blanks after the first "%" allowed).
bool isStationHeader(std::string_view line) {
  line = trimmed(line);
  if (line.empty() || line.front() != '%') return false;
  const std::string_view rest = trimmed(line.substr(1));
  return rest == "%1000" || rest == "%3000";
}

}  // namespace

Opening peekOpening(LineReader& lines) {
  Opening opening;
  lines.passByteOrderMark();
  opening.have = lines.next(opening.first);
  while (opening.have && !lines.overlong() && trimmed(opening.first).empty()) {
    opening.have = lines.next(opening.first);
  }
  opening.stationHeader = opening.have && !lines.overlong() && isStationHeader(opening.first);
  return opening;
}

}  // namespace excellon

ReadingCounts readExcellon(excellon::LineReader& lines, const excellon::Opening& opening,
                           ScriptWriter& script, const ReadingContext& context,
                           const ToolTable& rack, const ExcellonFormat& format,
                           std::string_view drillName) {
  lines.stopRecording();
  excellon::Writer writer(script, context);
  excellon::CoordinateMachine reader(writer, context.keys, format, rack);
  reader.drillFileName(drillName);
  std::string_view first = opening.have ? opening.first : std::string_view();
  if (opening.stationHeader) {
    // Too far in to be read again by the translation: the file is not read as a station's.
    writer.consoleLine("Station header after " + std::to_string(excellon::maxRecordedLength) +
                       " bytes: not read");
    writer.skipped(lines.number(), excellon::trimmed(first));
    first = {};
  }
  // Some writers put the UTF-8 byte order mark in front of the first line.
  if (first.starts_with("\xEF\xBB\xBF")) first.remove_prefix(3);
  return reader.run(lines, first);
}

}  // namespace app
