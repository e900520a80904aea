#include "app/convert.h"

#include "app/drill.h"
#include "app/excellon/capture.h"
#include "app/excellon/reading.h"
#include "app/picture.h"
#include "app/rack.h"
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

void writeScriptLine(Session& session, const Text& text) {
  session.printer.select(session.channels.selectOutputChannel(ScriptChannel));
  printLine(session, text);
}

// What a conversion with "F-" keeps beyond its script, where the placement words, "P-" or "J-"
// ask for it.
struct Extras {
  excellon::Capture capture;
  ReadingCounts counts;
  Text pictureName;  // empty where not asked for
  Text summaryName;
};

// "4255 holes" and the rest go to the console at the end of the reading; lines it had to skip
// or checks that failed make the finish one that needs a look.
int readModernExcellon(Session& session, Extras* extras) {
  const ReadingCounts counts =
      readExcellon(session.channels.selectInputChannel(ReadChannel),
                   session.channels.selectOutputChannel(ScriptChannel), session.console,
                   session.printer, session.keys, session.runState, session.toolTable,
                   extras != nullptr ? &extras->capture : nullptr);
  if (extras != nullptr) extras->counts = counts;
  return counts.skippedLines > 0 || counts.checksFailed > 0 ? textio::ExitNeedsLook
                                                            : textio::ExitFinished;
}

// The station's translation; a drill file that declares what it cannot honour leaves the script
// as it is but makes the finish one that needs a look, with a hint for after the end.
int translateStationDrill(Session& session) {
  RunState& state = session.runState;
  const std::optional<UnhonouredLine> unhonoured =
      translateDrill(session.channels.selectInputChannel(ReadChannel),
                     session.channels.selectOutputChannel(ScriptChannel), session.console,
                     session.printer, session.keys, state, session.toolTable);
  if (!unhonoured) return textio::ExitFinished;
  state.endNotice = unhonouredHint(state.drillName, *unhonoured);
  return textio::ExitNeedsLook;
}

// Header, body and trailer of the script; the script channel is closed at the end. Returns the
// exit status of a finish.
int writeScript(Session& session, Extras* extras) {
  RunState& state = session.runState;
  writeScriptLine(session,
                  textio::concat("Text 'This Script file is converted with ", state.banner));
  writeScriptLine(session, textio::concat("Text 'from ", state.drillName));
  int status = textio::ExitFinished;
  if (state.excellonFormat) {
    status = readModernExcellon(session, extras);
  } else {
    status = translateStationDrill(session);
  }
  session.printer.endStatement();
  textio::checkInterruption(session.console, session.keys);
  writeScriptLine(session, ";");
  writeScriptLine(session, "SET UNDO_LOG ON;");
  writeScriptLine(session, "WINDOW FIT;");
  session.channels.closeChannels({ScriptChannel});
  return status;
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

// The picture's or the summary's name: the one given (with `extension` where it has none),
// else the script's base name with `extension`.
Text extraName(const Text& scriptName, const Text& given, std::string_view extension) {
  if (given.empty()) {
    const std::string_view script = scriptName.bytes();
    return textio::concat(Text(script.substr(0, script.size() - 4)), Text(extension));
  }
  const std::string_view own = given.bytes().substr(static_cast<std::size_t>(nameStart(given)));
  return own.find('.') == std::string_view::npos ? textio::concat(given, Text(extension)) : given;
}

summary::Summary summaryOf(const RunState& state, const Extras& extras, int status) {
  const excellon::Capture& capture = extras.capture;
  summary::Summary s;
  summary::File file = capture.file;
  file.name = std::string(state.drillName.bytes());
  if (file.reading.empty()) file.reading = "modern";
  s.files.push_back(file);
  const bool station = file.reading == "station";
  if (station) {
    // The station's script names its tools by diameter alone, from the rack.
    for (const board::Tool& t : capture.model.tools) {
      s.tools.push_back(
          {0, t.number, t.diameter, "rack", std::nullopt, t.holes, t.slots, "unknown"});
    }
  } else {
    s.tools = capture.tools;
  }
  s.holes = station ? capture.model.holes.size() : extras.counts.holes;
  s.slots = extras.counts.slots;
  s.arcs = capture.arcs;
  s.skippedLines = extras.counts.skippedLines;
  s.extent = board::bounds(capture.model);
  s.placement = capture.placement;
  const double millimetres = capture.grid == Units::Inch ? excellon::MillimetresPerInch : 1.0;
  s.shift = {capture.shift.x * millimetres, capture.shift.y * millimetres};
  s.grid = !capture.grid ? "" : *capture.grid == Units::Inch ? "inch" : "mm";
  s.checks = capture.checks;
  s.script = std::string(state.scriptName.bytes());
  s.status = status;
  return s;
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
// script, the drill file, the rack or the other is refused as a file already open, before
// anything is written: none of them may replace another.
void nameExtras(RunState& state, Text& picture, Text& summary) {
  if (state.pictureName) picture = extraName(state.scriptName, *state.pictureName, ".SVG");
  if (state.summaryName) summary = extraName(state.scriptName, *state.summaryName, ".JSON");
  for (const Text* name : {&picture, &summary}) {
    if (name->empty()) continue;
    const Text* other = name == &picture ? &summary : &picture;
    if (sameName(*name, state.scriptName) || sameName(*name, state.drillName) ||
        sameName(*name, state.rackName) || sameName(*name, *other)) {
      state.currentFile = *name;
      textio::raiseError(textio::errors::FileAlreadyOpen);
    }
  }
}

// The picture and the summary, each written whole beside the script once the script is, with
// a console line naming it.
void writeExtras(Session& session, const Extras& extras, int status) {
  RunState& state = session.runState;
  if (!extras.pictureName.empty()) {
    const Text& name = extras.pictureName;
    state.currentFile = name;
    session.channels.openChannel(name, PictureChannel, ChannelMode::Write);
    picture::writePicture(extras.capture.model,
                          session.channels.selectOutputChannel(PictureChannel));
    session.channels.closeChannels({PictureChannel});
    printLine(session, textio::concat("Picture: ", name));
  }
  if (!extras.summaryName.empty()) {
    const Text& name = extras.summaryName;
    state.currentFile = name;
    const std::string json = summary::summaryJson(summaryOf(state, extras, status));
    session.channels.openChannel(name, SummaryChannel, ChannelMode::Write);
    session.channels.selectOutputChannel(SummaryChannel).writeBytes(json);
    session.channels.closeChannels({SummaryChannel});
    printLine(session, textio::concat("Summary: ", name));
  }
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

void askNamesAndConvert(Session& session) {
  RunState& state = session.runState;
  state.endNotice.clear();
  takeToolRack(session);
  if (state.drillName.empty()) askDrillName(session);
  // With "F-" every script keeps the drill file's whole base name, so that two drill files
  // never write one script.
  state.scriptName = state.excellonFormat ? deriveLongScriptName(state.drillName)
                                          : deriveScriptName(state.drillName);

  // Without the placement words, "P-" and "J-" the reading keeps nothing beyond its script.
  std::optional<Extras> extras;
  if (state.excellonFormat && (state.placement.any() || state.pictureName || state.summaryName)) {
    extras.emplace();
    extras->capture.placement = state.placement;
    extras->capture.keepHits = state.pictureName || state.summaryName;
    nameExtras(state, extras->pictureName, extras->summaryName);
  }
  state.currentFile = state.drillName;
  session.channels.openChannel(state.drillName, ReadChannel, ChannelMode::Read);
  state.currentFile = state.scriptName;
  session.channels.openChannel(state.scriptName, ScriptChannel, ChannelMode::Write);
  const int status = writeScript(session, extras ? &*extras : nullptr);

  showScriptName(session);
  if (extras) writeExtras(session, *extras, status);
  session.channels.closeChannels({ReadChannel, ScriptChannel});
  session.trap.endProgram(status);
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
