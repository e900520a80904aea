// The whole board in one run with F-: the words of the tail, each an option, and several drill
// files read into one script, seen through the whole program.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"

namespace {

namespace fx = support::fixture;
using support::ProgramHarness;

// Plated holes in millimetres on a 2.54 mm pitch, and non-plated ones in inches.
constexpr std::string_view Plated =
    "M48\r\nMETRIC\r\nT01C0.8\r\n%\r\nT01\r\nX10.0Y10.0\r\nX12.54Y10.0\r\nX15.08Y10.0\r\nM30\r\n";
constexpr std::string_view NonPlated =
    "M48\r\nINCH\r\nT01C0.125\r\n%\r\nT01\r\nX1.0Y1.0\r\nX2.0Y1.0\r\nM30\r\n";
// The same non-plated holes with an arc where the tool drills: a skipped line.
constexpr std::string_view NonPlatedWithArc =
    "M48\r\nINCH\r\nT01C0.125\r\n%\r\nT01\r\nX1.0Y1.0\r\nX2.0Y1.0\r\nG02X2.0Y2.0A1.0\r\nM30\r\n";
// Mounting holes of another tool number, in millimetres.
constexpr std::string_view Mounting =
    "M48\r\nMETRIC\r\nT05C3.2\r\n%\r\nT05\r\nX40.0Y40.0\r\nM30\r\n";
// The station's own form: hundredths of a millimetre.
constexpr std::string_view Station = "%%1000\r\nT01\r\nX6000Y6000\r\nM30\r\n";

const std::string Ungueltig = "Ung\x81ltige Parameter\r\n";

// The directory's scripts: none may be written by a run that fails.
std::vector<std::string> scripts(const ProgramHarness& h) {
  std::vector<std::string> found;
  for (const std::string& name : h.files()) {
    if (name.ends_with(".SCR") || name.ends_with(".scr")) found.push_back(name);
  }
  return found;
}

// Every word of the tail with F- is an option; what is none, or a second of a word that may
// stand once, ends the run before anything is read or written.
TEST(TailWords, AnythingButAnOptionIsInvalid) {
  for (const char* commandLine : {
           "f-auto r- d-plated.drl x-1",         // an unknown word
           "f-auto r- d-plated.drl plated.drl",  // a name without its marker
           "f-auto r- db-plated.drl",            // a misspelled d-
           "f-auto r- d_plated.drl",             // another
           "f-auto f-metric r- d-plated.drl",    // a second F-
           "f-auto r- r-rack.drl d-plated.drl",  // a second R-
           "f-auto r- d-plated.drl s-a s-b",     // a second S-
           "f-auto t-# t-# r- d-plated.drl",     // trace mode twice
           "f-auto t-#1 r- d-plated.drl",        // trace mode with a value
           "f-auto r- d-plated.drl d-",          // a D- without a file
           "f-auto r- d-plated.drl s-",          // an S- without a name
           "f-auto r- d-plated.drl a-90 a-180",  // a turn twice
           "f-auto r- d-plated.drl m-x m-x",     // a mirror twice on one axis
       }) {
    ProgramHarness h;
    h.writeFile("RACK.DRL", fx::Rack);
    h.writeFile("PLATED.DRL", Plated);
    const support::ProgramRun run = h.run({.commandLine = commandLine});
    EXPECT_EQ(run.exitStatus, 1) << commandLine;
    EXPECT_TRUE(run.output.ends_with("\r\n" + Ungueltig)) << commandLine << "\n" << run.output;
    EXPECT_EQ(run.count("drill file ="), 0) << commandLine << ": nothing asked";
    EXPECT_TRUE(scripts(h).empty()) << commandLine;
  }
}

// Without F- the tail is read as it always was: a word that is no option is dropped.
TEST(TailWords, WithoutTheOptionAWordThatIsNoneIsDropped) {
  ProgramHarness h;
  support::withBoard(h);
  const support::ProgramRun run = h.run({.commandLine = "r-rack.drl d-board.drl x-1 o-zero"});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  EXPECT_EQ(h.readFile("BOARD.SCR"), fx::boardScript("BOARD.DRL"));
}

// An R- word with nothing after it, anywhere in the tail, means no rack: a batch run needs no
// answer at the prompt. S- names the script.
TEST(TailWords, EmptyRackWordAndScriptName) {
  struct Row {
    const char* commandLine;
    const char* script;
  };
  for (const Row& row : {
           Row{"f-auto r- d-plated.drl", "PLATED.SCR"},
           Row{"f-auto d-plated.drl r-", "PLATED.SCR"},
           Row{"f-auto r- d-plated.drl s-board", "BOARD.SCR"},
           Row{"f-auto s-board.txt r- d-plated.drl", "BOARD.TXT"},
       }) {
    ProgramHarness h;
    h.writeFile("PLATED.DRL", Plated);
    const support::ProgramRun run = h.run({.commandLine = row.commandLine});
    EXPECT_EQ(run.exitStatus, 0) << row.commandLine << "\n" << run.output;
    EXPECT_EQ(run.count(fx::RackPrompt), 0) << row.commandLine;
    std::vector<std::string> expected{"PLATED.DRL", row.script};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(h.files(), expected) << row.commandLine;
    EXPECT_TRUE(run.output.ends_with(fx::closingLines(row.script))) << row.commandLine;
    EXPECT_NE(h.readFile(row.script).find("Hole (  15.0800   10.0000);"), std::string::npos);
  }
}

// Several D- files into one script.
struct BoardRow {
  const char* edge;
  const char* commandLine;
  std::vector<std::pair<const char*, std::string_view>> files;
  int exitStatus;
  std::vector<std::string> console;  // in this order in the console
  std::vector<std::string> script;   // in this order in PLATED.SCR; empty: no script at all
  std::string notice{};              // for standard error, where given
};

TEST(BoardFiles, SeveralDrillFilesIntoOneScript) {
  const std::string head = "Text 'This Script file is converted with " + std::string(fx::Banner);
  const BoardRow rows[] = {
      {"two files of different units: the second in the first one's grid",
       "f-auto r- d-plated.drl d-nplated.drl",
       {{"PLATED.DRL", Plated}, {"NPLATED.DRL", NonPlated}},
       0,
       {"Drill file PLATED.DRL", "EXCELLON METRIC", "Drill file NPLATED.DRL", "EXCELLON INCH",
        "File         Tool   diameter mm  from   file's own    holes   slots  plating",
        "PLATED.DRL   T01         0.8000  file                     3       0",
        "NPLATED.DRL  T01         3.1750  file                     2       0",
        "5 holes, 0 slots in 2 files\r\n"},
       {head, "Text 'from PLATED.DRL", "Text 'EXCELLON format", "Grid mm;", "Change Dril  0.8000;",
        "Hole (  15.0800   10.0000);",
        "Text 'from NPLATED.DRL\r\nText 'EXCELLON format\r\n\r\nChange Dril  3.1750;",
        "Hole (  50.8000   25.4000);", ";\r\nSET UNDO_LOG ON;\r\nWINDOW FIT;\r\n"}},
      {"a rack tool over file diameters that differ from file to file",
       "f-auto r-rack.drl d-plated.drl d-nplated.drl",
       {{"RACK.DRL", fx::Rack}, {"PLATED.DRL", Plated}, {"NPLATED.DRL", NonPlated}},
       2,
       {"PLATED.DRL   T01         0.8000  rack",
        "NPLATED.DRL  T01         0.8000  rack       3.1750        2       0",
        "Check: T01 rack 0.8000 mm, files 0.8000 mm PLATED.DRL, 3.1750 mm NPLATED.DRL\r\n",
        "5 holes, 0 slots in 2 files"},
       {"Change Dril  0.8000;", "Hole (  15.0800   10.0000);", "Text 'from NPLATED.DRL",
        "Change Dril  0.8000;", "Hole (  50.8000   25.4000);"}},
      {"the first file clean, the second with a skipped line",
       "f-auto r- d-plated.drl d-nplated.drl",
       {{"PLATED.DRL", Plated}, {"NPLATED.DRL", NonPlatedWithArc}},
       2,
       {"Drill file NPLATED.DRL", ">line 8: G02X2.0Y2.0A1.0<?",
        "5 holes, 0 slots in 2 files, 1 line skipped"},
       {"Text 'from NPLATED.DRL", "Hole (  50.8000   25.4000);"}},
      {"the second file's digits undecided and a line skipped: said under its own name",
       "f-auto r- d-plated.drl d-undecid.drl",
       {{"PLATED.DRL", Plated},
        {"UNDECID.DRL",
         "M48\r\nT01C0.0315\r\n%\r\nT01\r\nX1000Y1000\r\nX2000Y1000\r\nX10000Y1000\r\n"
         "XZZY1\r\nM30\r\n"}},
       2,
       {"Drill file UNDECID.DRL", ">line 8: XZZY1<?", "Checks of UNDECID.DRL:\r\n",
        "Check: digits not in the file nor clear from the board - use F- (for all files)\r\n",
        "6 holes, 0 slots in 2 files, 1 line skipped"},
       {"Text 'from UNDECID.DRL"},
       "traxomat: UNDECID.DRL: 1 line skipped, shown on the console\n"
       "traxomat: UNDECID.DRL: Check: digits not in the file nor clear from the board - use "
       "F-INCH,TZ,2.3 or F-INCH,TZ,2.4"},
      {"a station-form file beside a modern one: read as the station reads it",
       "f-auto r- d-plated.drl d-station.drl",
       {{"PLATED.DRL", Plated}, {"STATION.DRL", Station}},
       0,
       {"Drill file PLATED.DRL", "Drill file STATION.DRL", "SM1000 Format",
        "4 holes, 0 slots in 2 files"},
       {"Text 'from STATION.DRL", "Text 'SM1000 format", "Grid mm;",
        "Hole (  60.0000   60.0000);"}},
      {"three files",
       "f-auto r- d-plated.drl d-nplated.drl d-mount.drl",
       {{"PLATED.DRL", Plated}, {"NPLATED.DRL", NonPlated}, {"MOUNT.DRL", Mounting}},
       0,
       {"Drill file MOUNT.DRL", "MOUNT.DRL    T05         3.2000  file                     1",
        "6 holes, 0 slots in 3 files"},
       {"Text 'from MOUNT.DRL", "Change Dril  3.2000;", "Hole (  40.0000   40.0000);"}},
      {"a missing second file: its failure, nothing written",
       "f-auto r- d-plated.drl d-gone.drl",
       {{"PLATED.DRL", Plated}},
       1,
       {fx::fileFailure(" 53 File not found", "GONE.DRL")},
       {}},
      {"the same file twice",
       "f-auto r- d-plated.drl d-./plated.drl",
       {{"PLATED.DRL", Plated}},
       1,
       {fx::fileFailure(" 55 File already open", "./PLATED.DRL")},
       {}},
  };
  for (const BoardRow& row : rows) {
    ProgramHarness h;
    for (const auto& [name, bytes] : row.files) h.writeFile(name, bytes);
    const support::ProgramRun run = h.run({.commandLine = row.commandLine});
    EXPECT_EQ(run.exitStatus, row.exitStatus) << row.edge << "\n" << run.output;
    if (!row.notice.empty()) {
      EXPECT_EQ(run.notice, row.notice) << row.edge;
    }
    std::size_t at = 0;
    for (const std::string& line : row.console) {
      const std::size_t found = run.output.find(line, at);
      EXPECT_NE(found, std::string::npos) << row.edge << ": " << line << "\n" << run.output;
      if (found != std::string::npos) at = found + line.size();
    }
    if (row.script.empty()) {
      EXPECT_TRUE(scripts(h).empty()) << row.edge;
      continue;
    }
    EXPECT_EQ(scripts(h), std::vector<std::string>{"PLATED.SCR"}) << row.edge;
    const std::string script = h.readFile("PLATED.SCR");
    EXPECT_EQ(run.count("Drill file "), static_cast<int>(row.files.size()) -
                                            (std::string_view(row.files[0].first) == "RACK.DRL"))
        << row.edge;
    at = 0;
    for (const std::string& line : row.script) {
      const std::size_t found = script.find(line, at);
      EXPECT_NE(found, std::string::npos) << row.edge << ": " << line << "\n" << script;
      if (found != std::string::npos) at = found + line.size();
    }
    EXPECT_EQ(script.find("Layer 46;"), std::string::npos) << row.edge;
  }
}

// The grid is written once, in the first file's unit; where a station file between sets its own,
// the next file of the modern reading sets the script's grid again.
TEST(BoardFiles, TheGridAgainAfterAStationFile) {
  ProgramHarness h;
  h.writeFile("NPLATED.DRL", NonPlated);
  h.writeFile("STATION.DRL", Station);
  h.writeFile("PLATED.DRL", Plated);
  const support::ProgramRun run =
      h.run({.commandLine = "f-auto r- d-nplated.drl d-station.drl d-plated.drl"});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  const std::string script = h.readFile("NPLATED.SCR");
  const std::string expected =
      "Text 'from NPLATED.DRL\r\nText 'EXCELLON format\r\n\r\nGrid inch;\r\n"
      "Change Dril  0.1250;\r\nHole (   1.0000    1.0000);\r\nHole (   2.0000    1.0000);\r\n"
      "Text 'from STATION.DRL\r\nText 'SM1000 format\r\n\r\nGrid mm;\r\n"
      "Change Dril  0.0000;\r\nHole (  60.0000   60.0000);\r\n"
      "Text 'from PLATED.DRL\r\nText 'EXCELLON format\r\n\r\nGrid inch;\r\n"
      "Change Dril  0.0315;\r\nHole (   0.3937    0.3937);\r\n";
  EXPECT_NE(script.find(expected), std::string::npos) << script;
}

// One file named twice through a link is refused as well, before anything is written.
TEST(BoardFiles, TheSameFileThroughALinkIsRefused) {
  ProgramHarness h;
  h.writeFile("PLATED.DRL", Plated);
  std::filesystem::create_hard_link(h.directory() / "PLATED.DRL", h.directory() / "LINK.DRL");
  const support::ProgramRun run = h.run({.commandLine = "f-auto r- d-plated.drl d-link.drl"});
  EXPECT_EQ(run.exitStatus, 1);
  EXPECT_NE(run.output.find(fx::fileFailure(" 55 File already open", "LINK.DRL")),
            std::string::npos)
      << run.output;
  EXPECT_TRUE(scripts(h).empty());
}

// A slot in any file puts the milling layer once before the first wire of the script.
TEST(BoardFiles, OneLayerLineForTheWiresOfEveryFile) {
  ProgramHarness h;
  const std::string_view slots =
      "M48\r\nMETRIC\r\nT02C1.0\r\n%\r\nT02\r\nX1.0Y1.0G85X3.0Y1.0\r\nM30\r\n";
  h.writeFile("A.DRL", slots);
  h.writeFile("B.DRL",
              std::string(slots.substr(0, slots.size() - 5)) + "X9.0Y9.0G85X9.0Y12.0\r\nM30\r\n");
  const support::ProgramRun run = h.run({.commandLine = "f-auto r- d-a.drl d-b.drl"});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  const std::string script = h.readFile("A.SCR");
  const auto count = [&script](std::string_view text) {
    int n = 0;
    for (std::size_t at = script.find(text); at != std::string::npos;
         at = script.find(text, at + 1))
      ++n;
    return n;
  };
  EXPECT_EQ(count("Layer 46;"), 1) << script;
  EXPECT_EQ(count("Wire "), 3) << script;
  EXPECT_NE(run.output.find("0 holes, 3 slots in 2 files"), std::string::npos) << run.output;
}

}  // namespace
