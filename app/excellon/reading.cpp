#include "app/excellon/reading.h"

#include <string>
#include <string_view>

#include "app/drill.h"
#include "app/excellon/coordinates.h"
#include "app/excellon/lines.h"
#include "app/excellon/script_observer.h"
#include "app/excellon/writer.h"

namespace app {

namespace {

// «%%1000» and «%%3000» open the station's own formats (blanks after the first "%" allowed).
bool isStationHeader(std::string_view line) {
  line = excellon::trimmed(line);
  if (line.empty() || line.front() != '%') return false;
  const std::string_view rest = excellon::trimmed(line.substr(1));
  return rest == "%1000" || rest == "%3000";
}

}  // namespace

ReadingCounts readExcellon(textio::InputSource& drill, textio::OutputSink& script,
                           textio::Console& console, textio::Printer& printer,
                           host::KeySource& keys, const RunState& runState,
                           const ToolTable& toolTable, excellon::Capture* capture) {
  excellon::LineReader lines(drill, keys);
  lines.passByteOrderMark();
  std::string_view first;
  bool have = lines.next(first);
  while (have && !lines.overlong() && excellon::trimmed(first).empty()) have = lines.next(first);
  const bool station = have && !lines.overlong() && isStationHeader(first);
  if (station && lines.recordedWhole()) {
    // The station's own formats: its translation reads them, from the first byte on (past a
    // byte order mark), with byte 26 as it sees it.
    excellon::ReplaySource replay(lines.recorded(), drill);
    textio::InputSource again(replay, textio::FileBlockSize, lines.sourceEndsAtByte26());
    if (capture == nullptr) {
      translateDrill(again, script, console, printer, keys, runState, toolTable);
      return {.stationFormat = true};
    }
    // The placement words are not applied to the station's formats; the picture and the
    // summary see its script.
    capture->file.reading = "station";
    excellon::ScriptObserver observed(script, *capture);
    translateDrill(again, observed, console, printer, keys, runState, toolTable);
    return {.stationFormat = true};
  }
  lines.stopRecording();
  excellon::Writer writer(script, console, printer, keys, runState.traceMode != 0);
  excellon::CoordinateMachine reader(writer, keys, *runState.excellonFormat, toolTable);
  reader.drillFileName(runState.drillName.bytes());
  if (capture != nullptr) reader.keep(*capture);
  if (!have) first = {};
  if (station) {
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
