// The script name beside the drill file, and the converter's failure messages.
#include "app/convert.h"

#include <gtest/gtest.h>

#include <set>

#include "app/messages.h"

namespace {

TEST(DeriveScriptName, NamingTable) {
  struct Row {
    const char* drill;
    const char* script;
  };
  const Row rows[] = {
      {"BOARD.DRL", "BOARD.SCR"},      // a 5-character base drops the extension
      {"BOARDS.DRL", "BOARDDRL.SCR"},  // a longer base: 5 characters + extension
      {"C:\\PCB\\MAINBOARD.DRL", "C:\\PCB\\MAINBDRL.SCR"},
      {"C:\\PCB\\TOP", "C:\\PCB\\TOP.SCR"},                // no extension
      {"CONTROLLER", "CONTR.SCR"},                         // no dot, long base
      {"C:\\PCB.V2\\BOARD.DRL", "C:\\PCB.V2\\BOARD.SCR"},  // a dot in the directory part
      {"BOARDS.DRILL", "BOARDDRILL.SCR"},                  // refused later by the name rules
      {"MAINBOARDS", "MAINB.SCR"},
      {"board.drl", "board.SCR"},  // typed letters keep their case
      {"X.SCR", "X.SCR"},          // the same name as the drill file
      {"A.B.C", "A.SCR"},          // the first dot after the directory
      {"BOARDS.", "BOARD.SCR"},    // an empty extension
      {"", ".SCR"},
      {"DIR\\", "DIR\\.SCR"},
      // "/" separates directories as "\" does, so the script lands beside the drill file.
      {"examples/BOARD.DRL", "examples/BOARD.SCR"},
      {"/home/pcb/MAINBOARD.DRL", "/home/pcb/MAINBDRL.SCR"},
      {"a.b/TOP", "a.b/TOP.SCR"},
      {"x\\y/z\\LONGNAME.D", "x\\y/z\\LONGND.SCR"},  // the last of either separator counts
  };
  for (const Row& row : rows) {
    EXPECT_EQ(app::deriveScriptName(row.drill).str(), row.script) << row.drill;
  }
}

// The messages are shown letter for letter, typos included.
TEST(ErrorMessages, TableKeepsItsWording) {
  app::ErrorMessageTable table;
  app::loadErrorMessages(table);
  struct Row {
    textio::ErrorCode code;
    const char* text;
  };
  const Row rows[] = {
      {1, "NEXT without FOR"},
      {5, "Illegal function call ***"},
      {13, "type mismatch"},
      {15, "String to long"},
      {26, "FOR without NEXT2"},
      {49, "Undefined user function"},
      {53, "File not found"},
      {62, "Input past end"},
      {67, "To many files"},
      {68, "Device Unavailable"},
      {76, "Path not Found"},
      // Numbers without an entry.
      {77, "Unprintable error"},
      {255, "Unprintable error"},
      {0, "Unprintable error"},
      {-3, "Unprintable error"},
  };
  for (const Row& row : rows) {
    EXPECT_EQ(app::errorMessage(table, row.code).str(), row.text) << row.code;
  }
  for (int code = 1; code < app::ErrorMessageCount; ++code) {
    EXPECT_FALSE(table[static_cast<std::size_t>(code)].text.empty()) << code;
  }
}

// The group decides how the recovery goes on: 70 alone is a locked file, eleven numbers are file
// failures, everything else (numbers without an entry too) ends the program.
TEST(ErrorMessages, EachNumberHasItsFailureGroup) {
  app::ErrorMessageTable table;
  app::loadErrorMessages(table);
  const std::set<int> fileFailures{52, 53, 55, 58, 61, 63, 64, 71, 72, 75, 76};
  for (int code = -1; code <= 300; ++code) {
    app::FailureGroup expected = app::FailureGroup::Other;
    if (code == 70) expected = app::FailureGroup::LockedFile;
    if (fileFailures.count(code) != 0) expected = app::FailureGroup::FileFailure;
    EXPECT_EQ(app::failureGroup(table, static_cast<textio::ErrorCode>(code)), expected) << code;
  }
}

}  // namespace
