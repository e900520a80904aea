#include "app/recovery.h"

#include <algorithm>
#include <cstdint>

#include "app/name_hint.h"

namespace app {

using textio::ErrorCode;
using textio::ItemSeparator;
using textio::ResumePoint;
using textio::Text;

namespace {

// " 53 File not found BOARD.DRL": number and message in light red, the file in light grey.
void reportFailure(Session& session, ErrorCode code) {
  printLine(session, "");
  session.console.setColours(12, 0);
  session.printer.printInteger(code, ItemSeparator::Adjacent);
  session.printer.printText(errorMessage(session.messages, code), ItemSeparator::Adjacent);
  session.printer.printText(" ", ItemSeparator::Adjacent);
  session.console.setColours(7, 0);
  printLine(session, session.runState.currentFile);
}

// On the resuming paths a script left open by a failed write is freed unwritten, so that the
// next attempt can open it again.
[[noreturn]] void resume(Session& session, ResumePoint point) {
  session.channels.releaseChannel(ScriptChannel);
  session.trap.resumeAt(point);
}

// Names are the same file whatever the case of their letters: a typed «board.SCR» and the
// «BOARD.SCR» of the options name one file.
bool sameFileName(const Text& a, const Text& b) {
  if (a.length() != b.length()) return false;
  for (std::int16_t position = 1; position <= a.length(); ++position) {
    if (textio::upperAscii(a.at(position)) != textio::upperAscii(b.at(position))) return false;
  }
  return true;
}

// A locked file that is locked again without the user typing a name in between is treated as
// a file failure, so that the program never retries it endlessly.
bool lockPersists(Session& session) {
  RecoveryMemory& memory = session.recovery;
  const bool persists =
      memory.lockRetried && sameFileName(memory.lockedFile, session.runState.currentFile);
  memory.lockedFile = session.runState.currentFile;
  memory.lockRetried = !persists;
  return persists;
}

[[noreturn]] void retryLockedFile(Session& session) {
  session.channels.closeChannels({ReadChannel});
  printLine(session, " or file already open");
  session.console.setColours(7, 0);
  printLine(session, textio::concat(" ", session.runState.currentFile));
  resume(session, ResumePoint::Banner);
}

// The names to ask again: only the drill name when the drill file failed, both otherwise.
[[noreturn]] void askAgain(Session& session) {
  RunState& state = session.runState;
  session.channels.closeChannels({ReadChannel});
  session.console.setColours(7, 0);
  printLine(session, " ");
  if (state.currentFile.empty()) resume(session, ResumePoint::Banner);
  // Any of several drill files is a drill file that failed: the rack stays.
  const bool drillFailed = state.currentFile == state.drillName ||
                           std::find(state.drillNames.begin(), state.drillNames.end(),
                                     state.currentFile) != state.drillNames.end();
  if (!drillFailed) {
    state.rackName.clear();
    state.withoutRack = false;
  }
  state.drillName.clear();
  state.drillNames.clear();
  state.currentFile.clear();
  resume(session, ResumePoint::AskNames);
}

// A name that F- would read, refused by the 8.3 rule: the hint for after the end says so.
void noteNameBeyondShortNames(Session& session, ErrorCode code) {
  RunState& state = session.runState;
  if (code != textio::errors::BadFileName || state.excellonFormat) return;
  if (beyondShortNames(state.currentFile)) state.nameHint = beyondShortNamesHint(state.currentFile);
}

}  // namespace

void setUpErrorRecovery(Session& session) {
  loadErrorMessages(session.messages);
  session.trap.installErrorTrap([&session] { handleFailure(session); });
}

void handleFailure(Session& session) {
  const ErrorCode code = session.trap.currentErrorCode();
  session.console.tone(1000, 1.0f);
  if (session.runState.optionPhase == 1) {
    printLine(session, "Ung\x81ltige Parameter");
    session.trap.endProgram();
  }
  reportFailure(session, code);
  noteNameBeyondShortNames(session, code);
  const FailureGroup group = failureGroup(session.messages, code);
  if (group == FailureGroup::LockedFile && !lockPersists(session)) retryLockedFile(session);
  if (group != FailureGroup::Other) askAgain(session);
  printLine(session, "Progamm End");
  // The script of a conversion that failed keeps the old file.
  session.channels.closeChannels({ReadChannel, ScriptChannel, PictureChannel, SummaryChannel},
                                 textio::Closing::Abandon);
  session.trap.endProgram();
}

}  // namespace app
