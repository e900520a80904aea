// The board's verdict without "F-": where the station's reading of an Excellon file without a
// marker makes a board clearly worse than the modern reading does, exit status 2 and one line
// on standard error; the station's own files never get it. And the check lines of a modern
// reading on standard error.
#include "app/station_hint.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include "app/drill.h"
#include "tests/support/memory_sink.h"
#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"
#include "tests/support/quiet_console.h"
#include "tests/support/readings.h"
#include "tests/support/scripted_keys.h"

namespace {

namespace fx = support::fixture;
using support::ProgramHarness;

// A small board in the writer's units: two rows of ten pins a pitch apart (in file units),
// three mounting holes and a few vias; `number` writes a coordinate.
std::string board(const std::vector<std::string>& header, long pitch, long origin,
                  const char* number = "%06ld") {
  std::string text;
  for (const std::string& line : header) text += line + "\r\n";
  const auto hole = [&](long x, long y) {
    char line[64];
    std::snprintf(line, sizeof line, "X%sY%s\r\n", number, number);
    char filled[64];
    std::snprintf(filled, sizeof filled, line, x, y);
    text += filled;
  };
  for (int row = 0; row < 2; ++row) {
    for (int pin = 0; pin < 10; ++pin) hole(origin + pin * pitch, origin + row * 3 * pitch);
  }
  text += "T02\r\n";
  hole(origin / 3, origin / 3);
  hole(origin / 3 + 18 * pitch, origin / 3);
  hole(origin / 3, origin / 3 + 12 * pitch);
  text += "M30\r\n";
  return text;
}

std::optional<std::string> verdictOf(const std::string& drill) {
  app::ToolTable rack{};
  rack[1] = 0.8f;
  rack[2] = 3.2f;
  return app::stationVerdict(drill, textio::Text("BOARD.DRL"), rack);
}

const std::vector<std::string> inchHead = {"M48",        "INCH,TZ", "T01C0.0315",
                                           "T02C0.1260", "%",       "T01"};

TEST(StationVerdict, TodaysFilesWithoutAMarker) {
  struct Row {
    const char* name;
    std::string drill;
    const char* reading;  // the F- value the line names, or none
  };
  const Row rows[] = {
      // Inch 2.4 files: 100 mil is 1000, ten times the station's thousandths.
      {"INCH,TZ, 2.4", board(inchHead, 1000, 10000), "INCH,TZ,2.4"},
      {"the layout editor's M72", board({"M48", "M72", "T01C0.0315", "%", "T01"}, 1000, 10000),
       "INCH,TZ,2.4"},
      {"bare INCH, six digits", board({"M48", "INCH", "%", "T01"}, 1000, 10000), "INCH,TZ,2.4"},
      // Without diameters or a unit word, 1000 is 2.54 mm as inch 2.4 and 1 mm as metric 3.3:
      // the units stay open, and the board decides nothing.
      {"no header words at all", board({"%", "T01"}, 1000, 10000), nullptr},
      {"far from the origin", board(inchHead, 1000, 80000), "INCH,TZ,2.4"},
      // Millimetres 3.3 without a unit word: the station makes them 25.4 times as large.
      {"no format, metric diameters",
       board({"M48", "T01C0.8", "T02C3.2", "%", "T01"}, 2540, 30480, "%ld"), "METRIC,TZ,3.3"},
      // The station's own: thousandths of an inch, rows 100 apart.
      {"the station's thousandths", board(inchHead, 100, 1000), nullptr},
      {"the station's, no leading zeros", board(inchHead, 100, 1000, "%ld"), nullptr},
      {"the station's, no header words", board({"%", "T01"}, 100, 1000), nullptr},
      // Not decided, or not the station's to judge.
      {"two holes", "M48\r\nINCH,TZ\r\n%\r\nT01\r\nX010000Y010000\r\nX011000Y010000\r\nM30\r\n",
       nullptr},
      {"no % header: the translation writes zeros", board({"M48", "INCH,TZ", "T01"}, 1000, 10000),
       nullptr},
      {"a station header", board({"%%1000", "T01"}, 1000, 10000), nullptr},
      {"a marker says more", board({"M48", "METRIC,TZ", "%", "T01"}, 2540, 10160, "%ld"), nullptr},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.name);
    const std::optional<std::string> verdict = verdictOf(row.drill);
    if (!row.reading) {
      EXPECT_FALSE(verdict) << *verdict;
      continue;
    }
    ASSERT_TRUE(verdict);
    EXPECT_TRUE(verdict->starts_with("traxomat: BOARD.DRL is not read as meant without F-: "))
        << *verdict;
    EXPECT_NE(verdict->find(std::string("; as ") + row.reading + ", "), std::string::npos)
        << *verdict;
    EXPECT_NE(verdict->find("rows on 2.54 mm"), std::string::npos) << *verdict;
    EXPECT_TRUE(verdict->ends_with("convert with F-AUTO")) << *verdict;
  }
}

TEST(StationVerdict, TheLineSaysBothBoards) {
  EXPECT_EQ(verdictOf(board(inchHead, 1000, 10000)),
            "traxomat: BOARD.DRL is not read as meant without F-: as read, a board of 457 mm "
            "with no pin pitch; as INCH,TZ,2.4, 46 mm with rows on 2.54 mm; the script may be "
            "wrong: convert with F-AUTO");
}

// The station's own files never get the hint: the bundled examples, the program's fixture, and
// boards of the station's thousandths in many shapes: rows of parts on 100 and 50 mil, vias,
// mounting holes, one tool or several, placed at the origin or far from it, with and without
// leading zeros and header words.
TEST(StationVerdict, NeverOnTheStationsFiles) {
  for (const char* name : {"BOARD.DRL", "SM1000.DRL", "SM3000.DRL", "RACK.DRL"}) {
    std::ifstream in(std::string(TRAX_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    ASSERT_FALSE(bytes.str().empty()) << name;
    EXPECT_FALSE(verdictOf(bytes.str())) << name;
  }
  for (const auto& golden :
       std::filesystem::directory_iterator(std::string(TRAX_SOURCE_DIR) + "/tests/golden")) {
    std::ifstream in(golden.path(), std::ios::binary);
    std::stringstream bytes;
    bytes << in.rdbuf();
    EXPECT_FALSE(verdictOf(bytes.str())) << golden.path();
  }
  EXPECT_FALSE(verdictOf(std::string(fx::Board)));
  std::mt19937 random(23);
  const auto pick = [&](int n) { return static_cast<int>(random() % static_cast<unsigned>(n)); };
  int boards = 0;
  for (; boards < 400; ++boards) {
    std::string text = pick(2)   ? "M48\r\nINCH,TZ\r\nT01C0.0315\r\nT02C0.0400\r\n%\r\n"
                       : pick(2) ? "M48\r\n%\r\n"
                                 : "%\r\n";
    const char* number = pick(2) ? "X%06dY%06d\r\n" : "X%dY%d\r\n";
    const int origin = pick(3) == 0 ? 0 : 100 + pick(20000);
    const int parts = 1 + pick(12);
    for (int part = 0; part < parts; ++part) {
      text += "T0" + std::to_string(1 + pick(2)) + "\r\n";
      const int pitch = pick(3) == 0 ? 50 : 100;
      const int x0 = origin + pick(4000);
      const int y0 = origin + pick(3000);
      const int pins = 2 + pick(20);
      const int rows = 1 + pick(2);
      for (int row = 0; row < rows; ++row) {
        for (int pin = 0; pin < pins; ++pin) {
          char line[40];
          std::snprintf(line, sizeof line, number, x0 + pin * pitch, y0 + row * 300);
          text += line;
        }
      }
      for (int via = pick(6); via > 0; --via) {
        char line[40];
        std::snprintf(line, sizeof line, number, origin + pick(4000), origin + pick(3000));
        text += line;
      }
    }
    text += "M30\r\n";
    const std::optional<std::string> verdict = verdictOf(text);
    EXPECT_FALSE(verdict) << text << *verdict;
    if (verdict) break;
  }
  EXPECT_EQ(boards, 400);
}

// The same on the bytes waiting in a source: nothing consumed, and the translation after it
// writes what it writes without it.
TEST(StationVerdict, AheadOfTheTranslationConsumesNothing) {
  const std::string drill = board(inchHead, 1000, 10000);
  app::ToolTable rack{};
  rack[1] = 0.8f;
  const auto translate = [&](bool verdictFirst) {
    textio::MemorySource file(drill);
    textio::InputSource source(file);
    if (verdictFirst) {
      EXPECT_TRUE(app::stationVerdictAhead(source, textio::Text("BOARD.DRL"), rack));
    }
    support::QuietConsole quiet;
    support::MemorySink script;
    support::ScriptedKeys keys;
    support::translateStation(source, script, quiet.console, quiet.printer, keys, app::RunState{},
                              rack);
    return script.bytes();
  };
  EXPECT_EQ(translate(true), translate(false));
  // Only the bytes of the source's first block are looked at: behind a long comment prelude the
  // board is not seen, and nothing is said (a block of 32 KiB here, shorter than the evidence
  // the verdict takes at most).
  std::string prelude;
  for (int line = 0; line < 1500; ++line) prelude += "; a comment of the writer\r\n";
  const std::string late = prelude + drill;
  textio::MemorySource file(late);
  textio::InputSource source(file, 32 * 1024);
  EXPECT_FALSE(app::stationVerdictAhead(source, textio::Text("BOARD.DRL"), rack));
  EXPECT_TRUE(app::stationVerdict(late, textio::Text("BOARD.DRL"), rack)) << "all of it at hand";
}

TEST(CheckNotice, EachLineAfterTheDrillName) {
  EXPECT_EQ(app::checkNotice(textio::Text("board-PTH.drl"), {}), "");
  EXPECT_EQ(app::checkNotice(textio::Text("b.drl"), {"Check: a", "Check: b"}),
            "traxomat: b.drl: Check: a\ntraxomat: b.drl: Check: b");
  app::ReadingCounts counts;
  EXPECT_EQ(app::readingNotice(textio::Text("b.drl"), counts), "");
  counts.skippedLines = 1;
  EXPECT_EQ(app::readingNotice(textio::Text("b.drl"), counts),
            "traxomat: b.drl: 1 line skipped, shown on the console");
  counts.skippedLines = 3;
  counts.checkLines = {"Check: a"};
  EXPECT_EQ(app::readingNotice(textio::Text("b.drl"), counts),
            "traxomat: b.drl: 3 lines skipped, shown on the console\ntraxomat: b.drl: Check: a");
}

// The whole program: the verdict's exit status and line with the script as it always was; the
// check lines of a modern reading on standard error, the console as it was.
TEST(StationVerdictProgram, ExitStatusAndStandardError) {
  struct Row {
    std::string command;
    std::string drill;
    int status;
    std::string noticeStart;
  };
  const std::string today = board(inchHead, 1000, 10000);
  const std::string station = board(inchHead, 100, 1000);
  const Row rows[] = {
      {"r-rack.drl d-board.drl", today, 2,
       "traxomat: BOARD.DRL is not read as meant without F-: as read, a board of 457 mm"},
      {"r-rack.drl d-board.drl", station, 0, ""},
      // A failure of the translation stays (an X line without Y: 5), and the verdict follows.
      {"r-rack.drl d-board.drl", today.substr(0, today.find("M30")) + "X021000\r\nM30\r\n", 1,
       "traxomat: BOARD.DRL is not read as meant without F-: as read, a board of "},
      {"f-auto r-rack.drl d-board.drl", today, 0, ""},
      // The counts as the console prints them; read so, the station's rows crowd.
      {"f-inch,tz,2.4 r-rack.drl d-board.drl", station, 2,
       "traxomat: BOARD.DRL: Check: holes overlap"},
      {"f-auto r-rack.drl d-board.drl",
       "M48\r\nMETRIC\r\nT1C0.4\r\n%\r\nT1\r\nX10.0Y10.0\r\nX20.0Y10.0\r\nX30.0Y10.0\r\nM30\r\n", 2,
       "traxomat: BOARD.DRL: Check: T01 rack 0.8 mm, file 0.4 mm - is the rack meant for this "
       "board?"},
  };
  for (const Row& row : rows) {
    SCOPED_TRACE(row.command + "\n" + row.drill);
    ProgramHarness h;
    h.writeFile("RACK.DRL", "T01 0.80\r\nT02 3.20\r\n");
    h.writeFile("BOARD.DRL", row.drill);
    const support::ProgramRun run = h.run({.commandLine = row.command});
    EXPECT_EQ(run.exitStatus, row.status) << run.output;
    EXPECT_TRUE(run.notice.starts_with(row.noticeStart)) << run.notice;
    EXPECT_EQ(run.notice.empty(), row.noticeStart.empty()) << run.notice;
    if (!row.command.starts_with("f-")) {
      EXPECT_EQ(run.count("F-AUTO"), 0) << "the console stays as it was";
    }
    // Every check line of the console is on standard error, in order.
    std::string checks;
    for (std::size_t at = run.output.find("Check: "); at != std::string::npos;
         at = run.output.find("Check: ", at + 1)) {
      if (!checks.empty()) checks += '\n';
      checks += "traxomat: BOARD.DRL: " + run.output.substr(at, run.output.find('\r', at) - at);
    }
    if (!checks.empty()) {
      EXPECT_EQ(run.notice, checks);
    }
  }
}

}  // namespace

namespace {

// Several drill files into one script: the checks look at the whole board, and their lines on
// standard error follow the first drill file's name.
TEST(StationVerdictProgram, SeveralFilesSayTheirChecksOnce) {
  support::ProgramHarness h;
  h.writeFile("RACK.DRL", "T01 0.80\r\nT02 3.20\r\n");
  h.writeFile("PTH.DRL",
              "M48\r\nMETRIC\r\nT1C0.4\r\n%\r\nT1\r\nX10.0Y10.0\r\nX20.0Y10.0\r\nM30\r\n");
  h.writeFile("NPTH.DRL", "M48\r\nMETRIC\r\nT2C3.2\r\n%\r\nT2\r\nX3.0Y3.0\r\nX40.0Y3.0\r\nM30\r\n");
  const support::ProgramRun run = h.run({.commandLine = "f-auto r-rack.drl d-pth.drl d-npth.drl"});
  EXPECT_EQ(run.exitStatus, 2) << run.output;
  EXPECT_EQ(run.notice,
            "traxomat: PTH.DRL: Check: T01 rack 0.8 mm, file 0.4 mm - is the rack meant for this "
            "board?");
}

}  // namespace
