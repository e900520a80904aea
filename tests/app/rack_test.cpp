/*
 * Feeds short rack texts from memory to app::readRack and checks what it stores in the tool table,
 * which error number it ends with and what it prints. Every case builds a fresh RackScan, because
 * run() writes into tables and a console that live as long as the object. A test calls run() or
 * failure() first and only then looks at changed() or consoleText().
 */
#include "app/rack.h"

#include <gtest/gtest.h>

#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/errors.h"
#include "tests/support/memory_sink.h"

namespace {

// One rack scan over bytes in memory. Every table entry starts at 7 so that entries the rack
// does not name can be told from entries it set to 0.
struct RackScan {
  // The order of these members matters: console is built from consoleBytes and printer from
  // console, and members are initialised in the order they are declared.
  support::MemoryStream consoleBytes;
  textio::Console console{support::streamConsole(consoleBytes)};
  textio::Printer printer{console};
  app::RunState runState;
  app::ToolTable tools;

  RackScan() { tools.fill(7.0f); }

  void run(std::string_view rackBytes) {
    textio::MemorySource file(rackBytes);
    textio::InputSource rack(file);
    app::readRack(rack, printer, runState, tools);
  }
  // Entries stored before the error stay in tools, so changed() still shows them afterwards.
  int failure(std::string_view rackBytes) {
    return support::errorOf([&] { run(rackBytes); });
  }
  // The entries that differ from the start value.
  std::map<int, float> changed() const {
    std::map<int, float> entries;
    for (int n = 0; n <= app::MaxToolNumber; ++n) {
      // A diameter of exactly 7 would look untouched here, so a case must not use it.
      if (tools[n] != 7.0f) entries[n] = tools[n];
    }
    return entries;
  }
  std::string consoleText() {
    // The flush comes first so that text still held by the console reaches consoleBytes.
    console.flush();
    return consoleBytes.bytes();
  }
};

TEST(ReadRack, EntriesAndWhatTheyStore) {
  struct Case {
    const char* name;
    std::string rack;
    std::map<int, float> changed;
  };
  // One character ends the digits and counts as the separator; blanks and tabs after it are
  // skipped. In "T01 =0.8" the blank is the separator, so the field begins with "=" and entry 1
  // becomes 0.
  const std::vector<Case> cases = {
      {"a blank separator", "T01 0.80\r\n", {{1, 0.8f}}},
      {"a comma separator", "T5,1.2\r\n", {{5, 1.2f}}},
      {"an equals separator", "T12=1.5\r\n", {{12, 1.5f}}},
      {"a tab separator", "T01\t0.8\r\n", {{1, 0.8f}}},
      {"a colon separator", "T01:0.8\r\n", {{1, 0.8f}}},
      {"blanks after the separator", "T01=   0.8\r\n", {{1, 0.8f}}},
      {"a blank and a tab after the separator", "T01= \t0.8\r\n", {{1, 0.8f}}},
      {"a second character after the separator", "T01 =0.8\r\n", {{1, 0.0f}}},
      {"a unit behind the diameter", "T3 0.5mm\r\n", {{3, 0.5f}}},
      {"the highest tool", "T2000 3.2\r\n", {{2000, 3.2f}}},
      {"several entries, one per line",
       "T01 0.8\r\nT02 1.0\r\nT03 1.3\r\n",
       {{1, 0.8f}, {2, 1.0f}, {3, 1.3f}}},
      {"a later entry overwrites", "T01 0.8\r\nT1 0.9\r\n", {{1, 0.9f}}},
      {"the last entry without a line end", "T01 0.8", {{1, 0.8f}}},
      // "o" is the digits, the second "o" the separator, "ls" the diameter field.
      {"a heading Tools", "Tools\r\nT01 0.8\r\n", {{0, 0.0f}, {1, 0.8f}}},
      {"lower-case t starts no entry", "t01 0.8\r\n", {}},
      {"no T at all", "Rack for board 1\r\n1 0.8\r\n", {}},
      // The line end ends the digits; the field takes «T02» from the next line.
      {"an entry without a diameter", "T01\r\nT02 0.9\r\n", {{1, 0.0f}}},
      {"the text ends at Ctrl+Z", "T01 0.8\r\n\x1AT02 0.9\r\n", {{1, 0.8f}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    RackScan scan;
    scan.run(c.rack);
    EXPECT_EQ(scan.changed(), c.changed);
    EXPECT_EQ(scan.consoleText(), "");
  }
}

TEST(ReadRack, FailuresKeepTheEntriesReadBefore) {
  struct Failure {
    const char* name;
    std::string rack;
    int error;
    std::map<int, float> changed;
  };
  // Error 62 comes when the text ends too early: "T01 " fails and leaves entry 1 alone, though
  // "T01 0.8" without a line end is complete. 2001 and -5 give 9, while 99999 gives 6.
  const std::vector<Failure> failures = {
      {"an empty rack", "", 62, {}},
      {"a rack of Ctrl+Z alone", "\x1A", 62, {}},
      {"the end right after T", "T01 0.8\r\nT", 62, {{1, 0.8f}}},
      {"the end inside the digits", "T01 0.8\r\nT1", 62, {{1, 0.8f}}},
      {"the end before the diameter", "T01 ", 62, {}},
      {"a negative tool number", "T01 0.8\r\nT-5 1.0\r\n", 9, {{1, 0.8f}}},
      {"a tool number above 2000", "T2001 1.0\r\n", 9, {}},
      {"a tool number beyond 16 bits", "T99999 1.0\r\n", 6, {}},
  };
  for (const Failure& f : failures) {
    SCOPED_TRACE(f.name);
    RackScan scan;
    EXPECT_EQ(scan.failure(f.rack), f.error);
    EXPECT_EQ(scan.changed(), f.changed);
  }
}

TEST(ReadRack, TraceModeShowsEveryEntry) {
  RackScan scan;
  scan.runState.traceMode = 1;
  scan.run("Tools\r\nT01 0.80\r\nT5,1.2\r\n");
  // The trace shows the tool digits as read ("01", "o") but the diameter as a number, so 0.80
  // appears as ".8".
  EXPECT_EQ(scan.consoleText(), support::crlfLines({"T=o = 0 ", "T=01 = .8 ", "T=5 = 1.2 "}));
}

}  // namespace
