// Everything one run of the converter works with: the services it is written against and the
// program-wide values that survive a resumption.
#pragma once

#include <cstdint>
#include <string_view>

#include "app/messages.h"
#include "app/run_state.h"
#include "host/keys.h"
#include "textio/channels.h"
#include "textio/console.h"
#include "textio/print.h"
#include "textio/text.h"
#include "textio/trap.h"

namespace app {

// What the recovery remembers between failures, so that a locked file that stays locked is not
// retried endlessly.
struct RecoveryMemory {
  textio::Text lockedFile;   // the file of the last locked-file failure
  bool lockRetried = false;  // it was retried without the user typing a name since
};

struct Session {
  textio::Console& console;
  textio::Printer& printer;
  textio::ChannelTable& channels;
  host::KeySource& keys;
  textio::ErrorTrap& trap;
  // The text after the program name as the host hands it over; the banner section reads the
  // command tail from it each time it runs.
  std::string_view commandLine{};
  RunState runState{};
  ToolTable toolTable{};
  ErrorMessageTable messages{};
  RecoveryMemory recovery{};
};

// The channels of a conversion: the rack and then the drill file are read on one, the script
// is written on the other.
inline constexpr std::int16_t ReadChannel = 1;
inline constexpr std::int16_t ScriptChannel = 2;
// With "P-" and "J-": the picture and the summary, written once the script is, on channels far
// from those of the drill files (the later ones of several follow the script's).
inline constexpr std::int16_t PictureChannel = 254;
inline constexpr std::int16_t SummaryChannel = 255;

// One console line: the text and its line end.
inline void printLine(Session& session, const textio::Text& text) {
  session.printer.printText(text, textio::ItemSeparator::LineEnd);
}

}  // namespace app
