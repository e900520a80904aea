#include "app/startup.h"

#include "app/convert.h"
#include "app/excellon/format.h"
#include "app/recovery.h"
#include "app/tail_words.h"

#include <optional>
#include <string_view>

#include "textio/command_tail.h"
#include "textio/error.h"

namespace app {

using textio::ItemSeparator;
using textio::Text;

const Text BannerText("TRAXOMAT:EXE Version 1.0.1 (c) TRAXOMAT developers");

namespace {

void printBannerLines(Session& session) {
  printLine(session, "");
  printLine(session, "");
  printLine(session, session.runState.banner);
  printLine(session, "");
  printLine(session, "Drillstation to Eagle Script converter.");
  printLine(session, "TRAXOMAT.EXE erzeugt aus einer Drill-Datei ein Eagle-Script.");
  printLine(session, "");
  session.console.setColours(15);
  printLine(session, "Lesen Sie bitte TRAXHELP.TXT / please read TRAXHELP.TXT");
  session.console.setColours(7);
  printLine(session, "");
}

// The value of an option: the tail from just after its two-character marker at `marker` up to,
// not including, position `end` (to the end of the tail when `end` is absent). A value that
// ends before it starts raises 5, as cutting with a negative length does.
Text optionValue(const Text& tail, std::int16_t marker, std::optional<std::int16_t> end) {
  const int start = marker + 2;
  const int count = end ? *end - start : textio::RestOfText;
  if (count < 0) textio::raiseError(textio::errors::IllegalFunctionCall);
  if (start > tail.length()) return Text();
  return textio::middlePart(tail, static_cast<std::int16_t>(start),
                            static_cast<std::int16_t>(count));
}

// "F-" and its value, up to the next blank or the end of the tail; a value that names no format
// raises 5, as a bad option value does. Long host names go with the option.
void readFormatOption(Session& session, const Text& tail) {
  RunState& state = session.runState;
  state.excellonFormat.reset();
  const std::int16_t f = findFormatOption(tail);
  if (f != 0) {
    const std::int16_t e = textio::search(f, tail, " ");
    const Text value = optionValue(tail, f, e != 0 ? std::optional(e) : std::nullopt);
    state.excellonFormat = parseFormatOption(value.bytes());
    if (!state.excellonFormat) textio::raiseError(textio::errors::IllegalFunctionCall);
  }
  session.channels.setNameRule(state.excellonFormat ? textio::NameRule::LongNames
                                                    : textio::NameRule::ShortNames);
}

// Without "F-" an option's marker counts anywhere in the tail, as it always has; with it, only
// at the start of a word, so that «D-MOTOR-PTH.DRL» or «R-OLD-RACK.TXT» hold no other option.
std::int16_t findOption(const Text& tail, std::string_view marker) {
  if (findFormatOption(tail) != 0) return textio::searchWordStart(tail, marker);
  return textio::search(1, tail, Text(marker));
}

// The placement words and "P-" (the picture) and "J-" (the summary): a bad value, a shift
// without its unit or a second mirror on one axis raises 5, as a bad option value does.
void takePlacementWords(RunState& state, const TailWords& words) {
  for (const TailWord& word : words.words) {
    if (word.marker == "P-") state.pictureName = word.value;
    if (word.marker == "J-") state.summaryName = word.value;
    if (word.marker != "M-" && word.marker != "A-" && word.marker != "O-" && word.marker != "U-") {
      continue;
    }
    const std::string whole = std::string(word.marker) + std::string(word.value.bytes());
    if (placement::takeWord(whole, state.placement) != placement::Word::Taken) {
      textio::raiseError(textio::errors::IllegalFunctionCall);
    }
  }
}

// With "F-" every word of the tail is an option: a word that is none, or a second of a word that
// may stand once, raises 5 before anything is read. An "R-" word with nothing after it means no
// rack file; every "D-" word is a drill file.
void takeTailWords(Session& session, const Text& tail) {
  RunState& state = session.runState;
  const std::optional<TailWords> words = readTailWords(tail);
  if (!words) textio::raiseError(textio::errors::IllegalFunctionCall);
  state.tailWords = *words;
  if (const TailWord* rack = words->first("R-")) {
    state.rackName = rack->value;
    state.withoutRack = rack->value.empty();
  }
  state.drillNames = words->values("D-");
  if (!state.drillNames.empty()) state.drillName = state.drillNames.front();
  const TailWord* script = words->first("S-");
  state.scriptOption = script != nullptr ? script->value : Text();
  takePlacementWords(state, *words);
}

}  // namespace

void startUp(Session& session) {
  session.runState.banner = BannerText;
  session.toolTable.fill(0.0f);
  setUpErrorRecovery(session);
  session.console.clearScreen();
}

int runFromBanner(Session& session) {
  RunState& state = session.runState;
  printBannerLines(session);

  const Text tail = textio::commandTail(session.commandLine);
  const std::int16_t r = findOption(tail, "R-");
  const std::int16_t d = findOption(tail, "D-");
  state.traceMode = findOption(tail, "T-#");
  printLine(session, tail);
  const std::int16_t b = textio::search(1, tail, " ");
  if (state.traceMode != 0) {
    session.printer.printInteger(r, ItemSeparator::NextZone);
    session.printer.printInteger(b, ItemSeparator::NextZone);
    session.printer.printInteger(d, ItemSeparator::LineEnd);
  }

  state.optionPhase = 1;
  state.placement = {};
  state.pictureName.reset();
  state.summaryName.reset();
  if (findFormatOption(tail) != 0) {
    takeTailWords(session, tail);
  } else {
    if (r != 0) {
      state.rackName = optionValue(tail, r, textio::search(r, tail, " "));
    }
    if (d != 0) {
      const std::int16_t e = textio::search(d, tail, " ");
      state.drillName = optionValue(tail, d, e != 0 ? std::optional(e) : std::nullopt);
    }
  }
  readFormatOption(session, tail);
  state.optionPhase = 0;
  return askNamesAndConvert(session);
}

}  // namespace app
