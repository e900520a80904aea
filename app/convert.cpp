#include "app/convert.h"

#include "app/drill.h"
#include "app/excellon/capture.h"
#include "app/excellon/reading.h"
#include "app/excellon/script_observer.h"
#include "app/picture.h"
#include "app/rack.h"
#include "app/station_hint.h"
#include "app/summary_json.h"
#include "textio/error.h"
#include "textio/line_editor.h"

namespace app {

using textio::ChannelMode;
using textio::ItemSeparator;
using textio::Text;

namespace {

// Reads one name at the keyboard; a typed answer also ends the retry of a locked file.
Text askName(Session& session, const Text& prompt) {
  Text answer = textio::inputText(session.console, session.keys, prompt, true);
  session.recovery.lockRetried = false;
  return answer;
}

// The screen line reads "Path\Name Rack-Datei   / rack file  (.DRL) =" with ".DRL" in
// reverse video; the answer follows the "=".
void askRackName(Session& session) {
  printLine(session,
            "Dateinamen m\x81ssen im Format 8.3 angegeben werden / File name in 8.3 format.");
  session.printer.printText("Path\\Name Rack-Datei   / rack file  (", ItemSeparator::Adjacent);
  session.console.setColours(0, 7);
  session.printer.printText(".DRL", ItemSeparator::Adjacent);
  session.console.setColours(7, 0);
  session.runState.rackName = askName(session, ") =");
}

// The whole prompt is in reverse video; the answer follows its "=".
void askDrillName(Session& session) {
  printLine(session, "");
  printLine(session,
            "Dateinamen m\x81ssen im Format 8.3 angegeben werden. File name in 8.3 format.");
  session.console.setColours(0, 7);
  session.printer.printText("Path\\Name     Drill-Datei   /   drill file =",
                            ItemSeparator::Adjacent);
  session.console.setColours(7, 0);
  session.runState.drillName = askName(session, "");
}

void readToolRack(Session& session) {
  RunState& state = session.runState;
  state.currentFile = state.rackName;
  session.channels.openChannel(state.rackName, ReadChannel, ChannelMode::Read);
  readRack(session.channels.selectInputChannel(ReadChannel), session.printer, state,
           session.toolTable);
  // The script must not replace the rack, whatever names lead to the two.
  session.channels.keepIdentityOf(ReadChannel);
  session.channels.closeChannels({ReadChannel});
}

// With "F-" an empty rack name means no rack file: every tool takes the drill file's own
// diameter. Without "F-" an empty name is opened as any other and fails.
void takeToolRack(Session& session) {
  RunState& state = session.runState;
  if (state.rackName.empty() && !state.withoutRack) askRackName(session);
  state.withoutRack = state.excellonFormat && state.rackName.empty();
  if (state.withoutRack) {
    session.toolTable.fill(0.0f);
    return;
  }
  readToolRack(session);
}

// The position of the last directory separator in `name`, 0 when there is none.
std::int16_t lastSeparator(const Text& name) {
  for (std::int16_t position = name.length(); position >= 1; --position) {
    if (name.at(position) == '\\' || name.at(position) == '/') return position;
  }
  return 0;
}

// Where the file's own name begins: after the last separator, or after a drive's colon.
std::int16_t nameStart(const Text& name) {
  const std::int16_t s = lastSeparator(name);
  if (s == 0 && name.length() >= 2 && name.at(2) == ':') return 2;
  return s;
}

// What a conversion with "F-" keeps beyond its script, where the placement words, "P-" or "J-"
// ask for it: the reading keeps the board in `capture`, the script's lines pass `observer` on
// their way (which sees those of a station-form file).
struct Extras {
  explicit Extras(textio::OutputSink& script) : observer(script, capture) {}
  excellon::Capture capture;
  excellon::ScriptObserver observer;
  ReadingCounts counts;
  Text pictureName;  // empty where not asked for
  Text summaryName;
};

// The sink of the script: through the observer where the extras are kept.
textio::OutputSink& scriptSink(Session& session, Extras* extras) {
  if (extras != nullptr) return extras->observer;
  return session.channels.selectOutputChannel(ScriptChannel);
}

ReadingContext readingContext(Session& session) {
  return {session.console, session.printer, session.keys, session.runState.traceMode != 0};
}

// The status of a finished station translation: a drill file that declares what it cannot
// honour, or whose board the station's reading makes clearly worse than the modern one, leaves
// the script as it is but makes the finish one that needs a look, with a hint for after the end.
int stationStatus(RunState& state, const DrillReading& reading) {
  if (reading.unhonoured) {
    state.endNotice = unhonouredHint(state.drillName, *reading.unhonoured);
  } else if (reading.verdict) {
    state.endNotice = *reading.verdict;
  } else {
    return textio::ExitFinished;
  }
  return textio::ExitNeedsLook;
}

// The station's translation with the board's verdict looked at ahead; where the translation
// fails, the failure stays and `failureNotice` (when given) receives the hint that follows it.
DrillReading translateStationDrill(textio::InputSource& drill, ScriptWriter& script,
                                   const ReadingContext& context, std::string_view drillName,
                                   const ToolTable& rack, std::string* failureNotice) {
  DrillReading reading;
  const Text name{drillName};
  reading.verdict = stationVerdictAhead(drill, name, rack);
  std::optional<UnhonouredLine> failedAfter;
  try {
    reading.unhonoured = translateDrill(drill, script, context, rack, &failedAfter);
  } catch (const textio::RuntimeError&) {
    if (failureNotice && failedAfter) *failureNotice = unhonouredHint(name, *failedAfter);
    if (failureNotice && !failedAfter && reading.verdict) *failureNotice = *reading.verdict;
    throw;
  }
  return reading;
}

// The channel the `index`th drill file is read on: the first on the reading channel, the later
// ones behind the script's.
std::int16_t drillChannel(std::size_t index) {
  return index == 0 ? ReadChannel : static_cast<std::int16_t>(ScriptChannel + index);
}

void writeExtras(Session& session, const Extras& extras, int status);

// The script's closing lines, once the body is written. The picture and the summary are written
// while the script is still open, so that neither can take its place by any spelling of its
// name, and put in place only once the script is.
void closeScript(Session& session, ScriptWriter& script, const Extras* extras, int status) {
  session.printer.endStatement();
  textio::checkInterruption(session.console, session.keys);
  script.closingLines();
  if (extras != nullptr) writeExtras(session, *extras, status);
  session.channels.closeChannels({ScriptChannel});
  session.channels.closeChannels({PictureChannel, SummaryChannel});
}

// A station-form file left where the placement would move it makes the script need a look.
int withExtras(int status, const Extras* extras) {
  return extras != nullptr && extras->capture.unplaced ? textio::ExitNeedsLook : status;
}

// Header, body and trailer of the script; the script channel is closed at the end. Returns the
// exit status of a finish.
int writeScript(Session& session, Extras* extras) {
  RunState& state = session.runState;
  ScriptWriter script(scriptSink(session, extras), session.printer);
  script.firstLine(state.banner);
  script.fromLine(state.drillName);
  const DrillReading reading =
      readDrill(session.channels.selectInputChannel(ReadChannel), script, readingContext(session),
                state.excellonFormat, state.drillName.bytes(), session.toolTable,
                &state.failureNotice, extras != nullptr ? &extras->capture : nullptr);
  if (state.excellonFormat) state.endNotice = readingNotice(state.drillName, reading.counts);
  if (extras != nullptr) extras->counts = reading.counts;
  const int status =
      withExtras(state.excellonFormat ? reading.status : stationStatus(state, reading), extras);
  closeScript(session, script, extras, status);
  return status;
}

// Several drill files into one script, each in turn with its name on the console, then one
// table of tools, the checks over all of them and one count line.
int writeBoardScript(Session& session, const std::vector<Text>& drillNames, Extras* extras) {
  RunState& state = session.runState;
  ScriptWriter script(scriptSink(session, extras), session.printer);
  const ReadingContext context = readingContext(session);
  script.firstLine(state.banner);
  ModernReading modern(script, context, session.toolTable, *state.excellonFormat);
  if (extras != nullptr) modern.keep(extras->capture);
  for (std::size_t i = 0; i < drillNames.size(); ++i) {
    printLine(session, textio::concat("Drill file ", drillNames[i]));
    // O-ZERO holds the lines of the body; a later file's first line takes its place among them.
    modern.fromLine(drillNames[i]);
    readDrillInto(session.channels.selectInputChannel(drillChannel(i)), script, context,
                  drillNames[i].bytes(), session.toolTable, modern);
  }
  const ReadingCounts counts = modern.finish();
  // A file's own checks and skipped lines are said after its name, the board's after the
  // first file's.
  state.endNotice = readingNotice(drillNames.front(), counts);
  if (extras != nullptr) extras->counts = counts;
  const int status =
      withExtras(needsLook(counts) ? textio::ExitNeedsLook : textio::ExitFinished, extras);
  closeScript(session, script, extras, status);
  return status;
}

// The drill files of the conversion: with "F-" every "D-" word's, else (and after a name was
// asked again) the one drill name.
std::vector<Text> drillFiles(const RunState& state) {
  if (state.excellonFormat && !state.drillNames.empty() &&
      state.drillNames.front() == state.drillName) {
    return state.drillNames;
  }
  return {state.drillName};
}

// Every drill file is opened before the script: a missing one, or one file named twice (through
// a link or under another spelling), fails before anything is written.
void openDrillFiles(Session& session, const std::vector<Text>& drillNames) {
  RunState& state = session.runState;
  for (std::size_t i = 0; i < drillNames.size(); ++i) {
    state.currentFile = drillNames[i];
    session.channels.openChannel(drillNames[i], drillChannel(i), ChannelMode::Read);
    for (std::size_t before = 0; before < i; ++before) {
      if (session.channels.holdSameFile(drillChannel(before), drillChannel(i))) {
        textio::raiseError(textio::errors::FileAlreadyOpen);
      }
    }
  }
}

// The script's name: "S-name" (with ".SCR" where it has no extension), else after the first
// drill file.
Text scriptNameFor(const RunState& state) {
  if (state.excellonFormat && !state.scriptOption.empty()) {
    const Text& name = state.scriptOption;
    const std::string_view own = name.bytes().substr(static_cast<std::size_t>(nameStart(name)));
    return own.find('.') == std::string_view::npos ? textio::concat(name, ".SCR") : name;
  }
  // With "F-" every script keeps the drill file's whole base name, so that two drill files
  // never write one script.
  return state.excellonFormat ? deriveLongScriptName(state.drillName)
                              : deriveScriptName(state.drillName);
}

// The picture's or the summary's name: the one given (with `extension` where it has none),
// else the script's base name with `extension`.
Text extraName(const Text& scriptName, const Text& given, std::string_view extension) {
  if (given.empty()) {
    const std::string_view script = scriptName.bytes();
    const std::string_view own = script.substr(static_cast<std::size_t>(nameStart(scriptName)));
    const std::size_t dot = own.rfind('.');
    const std::size_t end =
        dot == std::string_view::npos ? script.size() : script.size() - (own.size() - dot);
    return textio::concat(Text(script.substr(0, end)), Text(extension));
  }
  const std::string_view own = given.bytes().substr(static_cast<std::size_t>(nameStart(given)));
  return own.find('.') == std::string_view::npos ? textio::concat(given, Text(extension)) : given;
}

bool sameName(const Text& a, const Text& b) {
  const std::string_view x = a.bytes();
  const std::string_view y = b.bytes();
  if (x.size() != y.size()) return false;
  for (std::size_t i = 0; i < x.size(); ++i) {
    if (textio::upperAscii(x[i]) != textio::upperAscii(y[i])) return false;
  }
  return true;
}

// The picture's and the summary's names (empty where not asked for). One that names the
// script, a drill file, the rack or the other is refused as a file already open, before
// anything is written: none of them may replace another.
void nameExtras(RunState& state, const std::vector<Text>& drillNames, Text& picture,
                Text& summary) {
  if (state.pictureName) picture = extraName(state.scriptName, *state.pictureName, ".SVG");
  if (state.summaryName) summary = extraName(state.scriptName, *state.summaryName, ".JSON");
  for (const Text* name : {&picture, &summary}) {
    if (name->empty()) continue;
    const Text& other = name == &picture ? summary : picture;
    bool taken = sameName(*name, state.scriptName) || sameName(*name, state.rackName) ||
                 sameName(*name, other);
    for (const Text& drill : drillNames) taken = taken || sameName(*name, drill);
    if (taken) {
      state.currentFile = *name;
      textio::raiseError(textio::errors::FileAlreadyOpen);
    }
  }
}

summary::Summary summaryOf(const RunState& state, const Extras& extras, int status) {
  const excellon::Capture& capture = extras.capture;
  summary::Summary s;
  s.files = capture.files;
  s.tools = capture.tools;
  // Several files count a station file's holes with theirs; a station file alone counts none.
  s.holes = extras.counts.holes + (extras.counts.stationFormat ? capture.stationHoles : 0);
  s.slots = extras.counts.slots;
  s.arcs = extras.counts.arcs;
  s.skippedLines = extras.counts.skippedLines;
  s.extent = board::bounds(capture.model);
  s.placement = capture.placement;
  const double millimetres = capture.grid == Units::Inch ? excellon::MillimetresPerInch : 1.0;
  s.shift = {capture.shift.x * millimetres, capture.shift.y * millimetres};
  s.grid = !capture.grid ? "" : *capture.grid == Units::Inch ? "inch" : "mm";
  s.checks = extras.counts.checkLines;
  s.script = std::string(state.scriptName.bytes());
  s.status = status;
  return s;
}

// The picture and the summary, each written whole beside the script (closed by closeScript).
void writeExtras(Session& session, const Extras& extras, int status) {
  RunState& state = session.runState;
  if (!extras.pictureName.empty()) {
    state.currentFile = extras.pictureName;
    session.channels.openChannel(extras.pictureName, PictureChannel, ChannelMode::Write);
    picture::writePicture(extras.capture.model,
                          session.channels.selectOutputChannel(PictureChannel));
  }
  if (!extras.summaryName.empty()) {
    state.currentFile = extras.summaryName;
    const std::string json = summary::summaryJson(summaryOf(state, extras, status));
    session.channels.openChannel(extras.summaryName, SummaryChannel, ChannelMode::Write);
    session.channels.selectOutputChannel(SummaryChannel).writeBytes(json);
  }
}

// One console line naming each file written beside the script.
void sayExtras(Session& session, const Extras& extras) {
  if (!extras.pictureName.empty()) {
    printLine(session, textio::concat("Picture: ", extras.pictureName));
  }
  if (!extras.summaryName.empty()) {
    printLine(session, textio::concat("Summary: ", extras.summaryName));
  }
}

void showScriptName(Session& session) {
  printLine(session, "");
  printLine(session, "Starten Sie EAGLE und laden das Script / start EAGLE and load script :");
  printLine(session, "");
  session.console.setColours(11, 0);
  session.printer.printText(session.runState.scriptName, ItemSeparator::Adjacent);
  session.console.setColours(7, 0);
  printLine(session, " ");
}

}  // namespace

bool fitsShortName(const Text& name) {
  const std::string_view own = name.bytes().substr(static_cast<std::size_t>(nameStart(name)));
  const std::size_t dot = own.find('.');
  const std::string_view base = own.substr(0, dot);
  const std::string_view extension =
      dot == std::string_view::npos ? std::string_view() : own.substr(dot + 1);
  return !base.empty() && base.size() <= 8 && extension.size() <= 3 &&
         extension.find('.') == std::string_view::npos;
}

Text deriveLongScriptName(const Text& drillName) {
  const std::string_view name = drillName.bytes();
  const std::size_t start = static_cast<std::size_t>(nameStart(drillName));
  const std::size_t dot = name.rfind('.');
  const std::size_t end = dot != std::string_view::npos && dot >= start ? dot : name.size();
  return textio::concat(Text(name.substr(0, end)), ".SCR");
}

DrillReading readDrill(textio::InputSource& drill, ScriptWriter& script,
                       const ReadingContext& context, const std::optional<ExcellonFormat>& format,
                       std::string_view drillName, const ToolTable& rack,
                       std::string* failureNotice, excellon::Capture* capture) {
  if (!format) {
    return translateStationDrill(drill, script, context, drillName, rack, failureNotice);
  }
  DrillReading reading;
  ModernReading modern(script, context, rack, *format);
  if (capture != nullptr) modern.keep(*capture);
  if (readDrillInto(drill, script, context, drillName, rack, modern)) {
    reading.counts.stationFormat = true;
    return reading;
  }
  reading.counts = modern.finish();
  if (needsLook(reading.counts)) reading.status = textio::ExitNeedsLook;
  return reading;
}

bool readDrillInto(textio::InputSource& drill, ScriptWriter& script, const ReadingContext& context,
                   std::string_view drillName, const ToolTable& rack, ModernReading& modern) {
  excellon::LineReader lines(drill, context.keys);
  const excellon::Opening opening = excellon::peekOpening(lines);
  if (opening.stationHeader && lines.recordedWhole()) {
    // The station's own formats: its translation reads them, from the first byte on (past a
    // byte order mark), with byte 26 as it sees it; they convert as without the option.
    excellon::ReplaySource replay(lines.recorded(), drill);
    textio::InputSource again(replay, textio::FileBlockSize, lines.sourceEndsAtByte26());
    // The placement words are not applied to the station's formats, which convert as without
    // the option: said, and the script needs a look. The picture and the summary see what its
    // translation writes.
    modern.stationFile(drillName);
    excellon::Capture* const capture = modern.capture();
    if (capture != nullptr) capture->stationLines = true;
    const std::uint64_t before = script.holesWritten();
    translateDrill(again, script, context, rack);
    modern.stationHoles(script.holesWritten() - before);
    if (capture != nullptr) {
      capture->stationLines = false;
      if (capture->placement.moves()) {
        context.consoleLine("Placement: not applied to a station's file - its script as read");
        capture->unplaced = true;
      }
    }
    return true;
  }
  modern.read(lines, opening, drillName);
  return false;
}

int askNamesAndConvert(Session& session) {
  RunState& state = session.runState;
  state.endNotice.clear();
  state.failureNotice.clear();
  takeToolRack(session);
  if (state.drillName.empty()) askDrillName(session);
  const std::vector<Text> drillNames = drillFiles(state);
  state.scriptName = scriptNameFor(state);
  const bool wanted =
      state.excellonFormat && (state.placement.any() || state.pictureName || state.summaryName);
  Text pictureName;
  Text summaryName;
  if (wanted) nameExtras(state, drillNames, pictureName, summaryName);

  openDrillFiles(session, drillNames);
  state.currentFile = state.scriptName;
  session.channels.openChannel(state.scriptName, ScriptChannel, ChannelMode::Write);
  // Without the placement words, "P-" and "J-" the reading keeps nothing beyond its script.
  std::optional<Extras> extras;
  if (wanted) {
    extras.emplace(session.channels.selectOutputChannel(ScriptChannel));
    extras->capture.placement = state.placement;
    extras->capture.keepHits = state.pictureName || state.summaryName;
    extras->pictureName = pictureName;
    extras->summaryName = summaryName;
  }
  Extras* const kept = extras ? &*extras : nullptr;
  const int status = drillNames.size() == 1 ? writeScript(session, kept)
                                            : writeBoardScript(session, drillNames, kept);

  showScriptName(session);
  if (extras) sayExtras(session, *extras);
  for (std::size_t i = 1; i < drillNames.size(); ++i) {
    session.channels.closeChannels({drillChannel(i)});
  }
  session.channels.closeChannels({ReadChannel, ScriptChannel});
  return status;
}

Text deriveScriptName(const Text& drillName) {
  const std::int16_t s = lastSeparator(drillName);
  const Text dirPart = textio::leftPart(drillName, s);
  const std::int16_t p = textio::search(static_cast<std::int16_t>(s + 1), drillName, ".");
  Text baseName;
  Text extension;
  if (p != 0) {
    baseName = textio::middlePart(drillName, static_cast<std::int16_t>(s + 1),
                                  static_cast<std::int16_t>(p - s - 1));
    extension = textio::middlePart(drillName, static_cast<std::int16_t>(p + 1), textio::RestOfText);
  } else {
    baseName = textio::middlePart(drillName, static_cast<std::int16_t>(s + 1), textio::RestOfText);
  }
  Text name = dirPart;
  if (baseName.length() > 5) {
    name = textio::concat(textio::concat(name, textio::leftPart(baseName, 5)), extension);
  } else {
    name = textio::concat(name, baseName);
  }
  return textio::concat(name, ".SCR");
}

}  // namespace app
