#include "app/convert.h"

#include "app/drill.h"
#include "app/excellon/reading.h"
#include "app/rack.h"
#include "app/station_hint.h"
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

// The script's closing lines, once the body is written.
void closeScript(Session& session, ScriptWriter& script) {
  session.printer.endStatement();
  textio::checkInterruption(session.console, session.keys);
  script.closingLines();
  session.channels.closeChannels({ScriptChannel});
}

// Header, body and trailer of the script; the script channel is closed at the end. Returns the
// exit status of a finish.
int writeScript(Session& session) {
  RunState& state = session.runState;
  ScriptWriter script(session.channels.selectOutputChannel(ScriptChannel), session.printer);
  script.firstLine(state.banner);
  script.fromLine(state.drillName);
  const DrillReading reading = readDrill(
      session.channels.selectInputChannel(ReadChannel), script, readingContext(session),
      state.excellonFormat, state.drillName.bytes(), session.toolTable, &state.failureNotice);
  if (state.excellonFormat) state.endNotice = readingNotice(state.drillName, reading.counts);
  const int status = state.excellonFormat ? reading.status : stationStatus(state, reading);
  closeScript(session, script);
  return status;
}

// Several drill files into one script, each in turn with its name on the console, then one
// table of tools, the checks over all of them and one count line.
int writeBoardScript(Session& session, const std::vector<Text>& drillNames) {
  RunState& state = session.runState;
  ScriptWriter script(session.channels.selectOutputChannel(ScriptChannel), session.printer);
  const ReadingContext context = readingContext(session);
  script.firstLine(state.banner);
  ModernReading modern(script, context, session.toolTable, *state.excellonFormat);
  for (std::size_t i = 0; i < drillNames.size(); ++i) {
    printLine(session, textio::concat("Drill file ", drillNames[i]));
    script.fromLine(drillNames[i]);
    readDrillInto(session.channels.selectInputChannel(drillChannel(i)), script, context,
                  drillNames[i].bytes(), session.toolTable, modern);
  }
  const ReadingCounts counts = modern.finish();
  // The checks look at the whole board: its lines are said after the first drill file's name.
  state.endNotice = readingNotice(drillNames.front(), counts);
  closeScript(session, script);
  return needsLook(counts) ? textio::ExitNeedsLook : textio::ExitFinished;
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
                       std::string* failureNotice) {
  if (!format) {
    return translateStationDrill(drill, script, context, drillName, rack, failureNotice);
  }
  DrillReading reading;
  ModernReading modern(script, context, rack, *format);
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
    translateDrill(again, script, context, rack);
    modern.stationFile();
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

  openDrillFiles(session, drillNames);
  state.currentFile = state.scriptName;
  session.channels.openChannel(state.scriptName, ScriptChannel, ChannelMode::Write);
  const int status =
      drillNames.size() == 1 ? writeScript(session) : writeBoardScript(session, drillNames);

  showScriptName(session);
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
