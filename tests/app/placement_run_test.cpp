// The placement words, the picture and the summary through the whole program: what the script
// and the console say with each word, the fixed order, the units of a shift in a millimetre and
// an inch script, the script's field, bad words, and the two files beside the script.
#include <gtest/gtest.h>

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"

namespace {

namespace fx = support::fixture;
using support::ProgramHarness;

// Millimetres: a hole at (1 2) with T01 and one at (3 -4) with T02, then a slot of T02.
constexpr std::string_view MetricBoard =
    "M48\r\nMETRIC,TZ,000.000\r\n%\r\nT01\r\nX1000Y2000\r\nT02\r\nX3000Y-4000\r\n"
    "X1000Y1000G85X2000Y1000\r\nM30\r\n";
// Inches, four decimals: a hole at (0.1 0.2).
constexpr std::string_view InchBoard =
    "M48\r\nINCH,TZ,00.0000\r\n%\r\nT01\r\nX1000Y2000\r\nM30\r\n";

std::string scriptOf(std::string_view drillName, std::string_view placementText,
                     std::string_view grid, std::string_view body) {
  std::string script = "Text 'This Script file is converted with " + std::string(fx::Banner) +
                       "\r\nText 'from " + std::string(drillName) + "\r\nText 'EXCELLON format\r\n";
  if (!placementText.empty()) script += "Text '" + std::string(placementText) + "\r\n";
  script += "\r\n" + std::string(grid) + "\r\n" + std::string(body);
  return script + ";\r\nSET UNDO_LOG ON;\r\nWINDOW FIT;\r\n";
}

std::string metricBody(std::string_view h1, std::string_view h2, std::string_view wire) {
  return "Change Dril  0.8000;\r\nHole (" + std::string(h1) +
         ");\r\nChange Dril  1.0000;\r\nHole (" + std::string(h2) +
         ");\r\nLayer 46;\r\nSET WIRE_BEND 2;\r\nWire  1.0000 (" + std::string(wire) + ");\r\n";
}

support::ProgramRun convert(ProgramHarness& h, std::string_view board, const std::string& words) {
  h.writeFile("RACK.DRL", fx::Rack);
  h.writeFile("BOARD.DRL", board);
  return h.run({.commandLine = "f-auto r-rack.drl d-board.drl " + words});
}

// Each word alone and together: mirror, then turn, then shift, whatever the order of the words.
TEST(PlacementRun, EachWordAndTheFixedOrder) {
  struct Row {
    std::vector<std::string> orders;  // the same words in several orders
    const char* said;
    const char* h1;
    const char* h2;
    const char* wire;
  };
  const Row rows[] = {
      {{"m-x"},
       "Placement: mirror X",
       "  -1.0000    2.0000",
       "  -3.0000   -4.0000",
       "  -1.0000    1.0000) (  -2.0000    1.0000"},
      {{"m-y"},
       "Placement: mirror Y",
       "   1.0000   -2.0000",
       "   3.0000    4.0000",
       "   1.0000   -1.0000) (   2.0000   -1.0000"},
      {{"a-90"},
       "Placement: turn 90",
       "  -2.0000    1.0000",
       "   4.0000    3.0000",
       "  -1.0000    1.0000) (  -1.0000    2.0000"},
      {{"a-180"},
       "Placement: turn 180",
       "  -1.0000   -2.0000",
       "  -3.0000    4.0000",
       "  -1.0000   -1.0000) (  -2.0000   -1.0000"},
      {{"a-270"},
       "Placement: turn 270",
       "   2.0000   -1.0000",
       "  -4.0000   -3.0000",
       "   1.0000   -1.0000) (   1.0000   -2.0000"},
      {{"o-10,5mm"},
       "Placement: shift 10.0000 5.0000 mm",
       "  11.0000    7.0000",
       "  13.0000    1.0000",
       "  11.0000    6.0000) (  12.0000    6.0000"},
      // The lowest X is 1, the lowest Y -4.
      {{"o-zero"},
       "Placement: shift -1.0000 4.0000 mm",
       "   0.0000    6.0000",
       "   2.0000    0.0000",
       "   0.0000    5.0000) (   1.0000    5.0000"},
      // (1 2) mirrored (-1 2), turned (-2 -1), shifted (8 4).
      {{"m-x a-90 o-10,5mm", "o-10,5mm a-90 m-x", "a-90 o-10,5mm m-x"},
       "Placement: mirror X, turn 90, shift 10.0000 5.0000 mm",
       "   8.0000    4.0000",
       "  14.0000    2.0000",
       "   9.0000    4.0000) (   9.0000    3.0000"},
      {{"m-y a-270 o-zero", "o-zero m-y a-270"},
       "Placement: mirror Y, turn 270, shift 2.0000 3.0000 mm",
       "   0.0000    2.0000",
       "   6.0000    0.0000",
       "   1.0000    2.0000) (   1.0000    1.0000"},
  };
  for (const Row& row : rows) {
    for (const std::string& words : row.orders) {
      ProgramHarness h;
      const support::ProgramRun run = convert(h, MetricBoard, words);
      EXPECT_EQ(run.exitStatus, 0) << words << "\n" << run.output;
      EXPECT_EQ(h.readFile("BOARD.SCR"),
                scriptOf("BOARD.DRL", row.said, "Grid mm;", metricBody(row.h1, row.h2, row.wire)))
          << words;
      EXPECT_EQ(run.count(std::string(row.said) + "\r\n"), 1) << words << "\n" << run.output;
    }
  }
}

// A shift in each unit, in a millimetre and an inch script, to the script's four decimals.
TEST(PlacementRun, ShiftInEachUnitInEachScript) {
  struct Row {
    std::string_view board;
    const char* word;
    const char* said;
    const char* hole;
  };
  const Row rows[] = {
      {InchBoard, "o-1,1mm", "shift 0.0394 0.0394 inch", "   0.1394    0.2394"},
      {InchBoard, "o-1,-1mil", "shift 0.0010 -0.0010 inch", "   0.1010    0.1990"},
      {InchBoard, "o-0.5,0in", "shift 0.5000 0.0000 inch", "   0.6000    0.2000"},
      // A micrometre is below the inch script's last digit.
      {InchBoard, "o-1,60mic", "shift 0.0000 0.0024 inch", "   0.1000    0.2024"},
      {MetricBoard, "o-1,1mil", "shift 0.0254 0.0254 mm", "   1.0254    2.0254"},
      {MetricBoard, "o-0.5,0in", "shift 12.7000 0.0000 mm", "  13.7000    2.0000"},
      {MetricBoard, "o-1,-55mic", "shift 0.0010 -0.0550 mm", "   1.0010    1.9450"},
  };
  for (const Row& row : rows) {
    ProgramHarness h;
    const support::ProgramRun run = convert(h, row.board, row.word);
    EXPECT_EQ(run.exitStatus, 0) << row.word << "\n" << run.output;
    const std::string script = h.readFile("BOARD.SCR");
    EXPECT_NE(script.find("Text 'Placement: " + std::string(row.said) + "\r\n"), std::string::npos)
        << row.word << "\n"
        << script;
    EXPECT_NE(script.find("Hole (" + std::string(row.hole) + ");"), std::string::npos)
        << row.word << "\n"
        << script;
  }
}

// U-MM and U-INCH choose the grid whatever the file's unit.
TEST(PlacementRun, GridWords) {
  {
    ProgramHarness h;
    const support::ProgramRun run = convert(h, InchBoard, "u-mm");
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    EXPECT_EQ(h.readFile("BOARD.SCR"),
              scriptOf("BOARD.DRL", "Placement: grid mm", "Grid mm;",
                       "Change Dril  0.8000;\r\nHole (   2.5400    5.0800);\r\n"));
  }
  {
    ProgramHarness h;
    const support::ProgramRun run = convert(h, MetricBoard, "u-inch o-0,1in");
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    const std::string script = h.readFile("BOARD.SCR");
    EXPECT_NE(script.find("Text 'Placement: shift 0.0000 1.0000 inch, grid inch\r\n\r\nGrid inch;"),
              std::string::npos)
        << script;
    EXPECT_NE(script.find("Change Dril  0.0315;\r\nHole (   0.0394    1.0787);"), std::string::npos)
        << script;
  }
}

// The script's field judges what is written: a mirrored panel at X = 1000.5 mm leaves the field,
// and the console names O-ZERO; with O-ZERO it fits.
TEST(PlacementRun, BeyondTheFieldIsASkippedLine) {
  constexpr std::string_view Panel =
      "M48\r\nMETRIC,TZ,000.000\r\n%\r\nT01\r\nX1000500Y2000\r\nX990000Y2000\r\nM30\r\n";
  {
    ProgramHarness h;
    const support::ProgramRun run = convert(h, Panel, "m-x");
    EXPECT_EQ(run.exitStatus, 2) << run.output;
    EXPECT_EQ(run.count(">line 5: X1000500Y2000<?\r\n"), 1) << run.output;
    EXPECT_EQ(run.count("Placed beyond the script's field: O-ZERO puts the board at 0 0\r\n"), 1)
        << run.output;
    EXPECT_EQ(run.count("1 hole, 0 slots, 1 line skipped"), 1) << run.output;
  }
  {
    ProgramHarness h;
    const support::ProgramRun run = convert(h, Panel, "m-x o-zero");
    EXPECT_EQ(run.exitStatus, 0) << run.output;
    const std::string script = h.readFile("BOARD.SCR");
    EXPECT_NE(script.find("Hole (   0.0000    0.0000);\r\nHole (  10.5000    0.0000);"),
              std::string::npos)
        << script;
  }
}

// A bad value, a shift without its unit or a second word: "Ungültige Parameter", exit 1, and
// nothing written.
TEST(PlacementRun, BadWordsEndBeforeAnythingIsRead) {
  for (const char* words : {"o-10,5", "o-10mm", "a-45", "m-z", "u-cm", "a-90 a-180",
                            "o-zero o-1,1mm", "p- p-", "j-a j-b", "o-1e3,0mm"}) {
    ProgramHarness h;
    const support::ProgramRun run = convert(h, MetricBoard, words);
    EXPECT_EQ(run.exitStatus, 1) << words;
    EXPECT_EQ(run.count("Ung\x81ltige Parameter"), 1) << words << "\n" << run.output;
    EXPECT_EQ(h.files(), (std::vector<std::string>{"BOARD.DRL", "RACK.DRL"})) << words;
  }
}

// The picture and the summary change nothing of the script, and of the console only a line
// naming each; without the option the words are no options at all.
TEST(PlacementRun, PictureAndSummaryBesideTheScript) {
  ProgramHarness plain;
  const support::ProgramRun before = convert(plain, MetricBoard, "");
  ProgramHarness h;
  const support::ProgramRun run = convert(h, MetricBoard, "p- j-");
  EXPECT_EQ(run.exitStatus, 0);
  EXPECT_EQ(h.readFile("BOARD.SCR"), plain.readFile("BOARD.SCR"));
  std::string expected = before.output;
  const std::size_t tail = expected.find("F-AUTO R-RACK.DRL D-BOARD.DRL ");
  ASSERT_NE(tail, std::string::npos);
  expected.insert(tail + 30, "P- J-");
  expected += "Picture: BOARD.SVG\r\nSummary: BOARD.JSON\r\n";
  EXPECT_EQ(run.output, expected);
  EXPECT_EQ(h.files(), (std::vector<std::string>{"BOARD.DRL", "BOARD.JSON", "BOARD.SCR",
                                                 "BOARD.SVG", "RACK.DRL"}));
  const std::string svg = h.readFile("BOARD.SVG");
  EXPECT_TRUE(svg.starts_with("<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n<svg "));
  EXPECT_NE(svg.find("<circle cx=\"1\" cy=\"2\" r=\"0.4\"/>"), std::string::npos) << svg;
  EXPECT_NE(svg.find("<line x1=\"1\" y1=\"1\" x2=\"2\" y2=\"1\"/>"), std::string::npos) << svg;

  // Named: the extension added where the name has none.
  ProgramHarness named;
  EXPECT_EQ(convert(named, MetricBoard, "p-look j-out.txt").exitStatus, 0);
  EXPECT_TRUE(named.exists("LOOK.SVG"));
  EXPECT_TRUE(named.exists("OUT.TXT"));
}

// The rings of a picture: the circles of its group without fill.
std::vector<std::string> ringsOf(const std::string& svg) {
  std::vector<std::string> rings;
  const std::size_t group = svg.find("<g fill=\"none\" stroke=\"#000000\"");
  if (group == std::string::npos) return rings;
  const std::size_t end = svg.find("</g>", group);
  for (std::size_t at = svg.find("<circle ", group); at < end; at = svg.find("<circle ", at + 1)) {
    rings.push_back(svg.substr(at, svg.find('>', at) + 1 - at));
  }
  return rings;
}

// Holes of T01 (0.8 mm) a tenth of a millimetre apart, as a scale ten times too small reads a
// row: every one cuts into its neighbours, and each is ringed, up to a bound.
TEST(PlacementRun, ThePictureRingsTheOverlappingHoles) {
  struct Row {
    int holes;
    std::size_t rings;
  };
  for (const Row row : {Row{2, 2}, Row{30, 30}, Row{1500, 1000}}) {
    std::string board = "M48\r\nMETRIC,TZ,000.000\r\n%\r\nT01\r\n";
    for (int i = 0; i < row.holes; ++i) {
      board += 'X';
      board += std::to_string(1000 + 100 * i);
      board += "Y1000\r\n";
    }
    board += "M30\r\n";
    ProgramHarness h;
    convert(h, board, "p-");
    const std::vector<std::string> rings = ringsOf(h.readFile("BOARD.SVG"));
    EXPECT_EQ(rings.size(), row.rings) << row.holes << " holes";
    if (rings.size() < 2) continue;
    // The first pair found: the earlier hole, then the one that cuts into it.
    EXPECT_TRUE(rings[0].starts_with("<circle cx=\"1\" cy=\"1\" r=\"")) << rings[0];
    EXPECT_TRUE(rings[1].starts_with("<circle cx=\"1.1\" cy=\"1\" r=\"")) << rings[1];
  }
}

nlohmann::json summaryOf(const ProgramHarness& h, const char* name = "BOARD.JSON") {
  return nlohmann::json::parse(h.readFile(name));
}

TEST(SummaryRun, AModernFileEveryField) {
  ProgramHarness h;
  convert(h, MetricBoard, "j- m-x");
  const std::string text = h.readFile("BOARD.JSON");
  const nlohmann::json j = nlohmann::json::parse(text);
  EXPECT_EQ(j["version"], 1);
  ASSERT_EQ(j["files"].size(), 1u);
  const nlohmann::json& f = j["files"][0];
  EXPECT_EQ(f["name"], "BOARD.DRL");
  EXPECT_EQ(f["reading"], "modern");
  EXPECT_EQ(f["format"], "EXCELLON METRIC TZ 3.3 Format");
  EXPECT_EQ(f["units"], (nlohmann::json{{"value", "metric"}, {"from", "line 2"}}));
  EXPECT_EQ(f["zeros"], (nlohmann::json{{"value", "TZ"}, {"from", "line 2"}}));
  EXPECT_EQ(f["digits"], (nlohmann::json{{"value", "3.3"}, {"from", "line 2"}}));
  EXPECT_TRUE(f["skipped"].empty());
  ASSERT_EQ(j["tools"].size(), 2u);
  EXPECT_EQ(j["tools"][0], (nlohmann::json{{"file", 0},
                                           {"number", 1},
                                           {"diameter", 0.8},
                                           {"source", "rack"},
                                           {"fileDiameter", nullptr},
                                           {"holes", 1},
                                           {"slots", 0},
                                           {"plating", "unknown"}}));
  EXPECT_EQ(j["tools"][1]["slots"], 1);
  EXPECT_EQ(j["counts"],
            (nlohmann::json{{"holes", 2}, {"slots", 1}, {"arcs", 0}, {"skippedLines", 0}}));
  EXPECT_EQ(j["extent"], (nlohmann::json{{"minX", -3.0},
                                         {"minY", -4.0},
                                         {"maxX", -1.0},
                                         {"maxY", 2.0},
                                         {"width", 2.0},
                                         {"height", 6.0}}));
  EXPECT_EQ(j["placement"]["mirrorX"], true);
  EXPECT_EQ(j["placement"]["grid"], "mm");
  EXPECT_TRUE(j["checks"].empty());
  EXPECT_EQ(j["script"], "BOARD.SCR");
  EXPECT_EQ(j["status"], 0);
  // The same input, the same bytes.
  ProgramHarness again;
  convert(again, MetricBoard, "j- m-x");
  EXPECT_EQ(again.readFile("BOARD.JSON"), text);
}

TEST(SummaryRun, AStationFile) {
  ProgramHarness h;
  h.writeFile("RACK.DRL", fx::Rack);
  h.writeFile("SM.DRL", "%%1000\r\nT01\r\nX100Y200\r\nX300Y200\r\nM30\r\n");
  const support::ProgramRun run = h.run({.commandLine = "f-auto r-rack.drl d-sm.drl j- p-"});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  const nlohmann::json j = summaryOf(h, "SM.JSON");
  EXPECT_EQ(j["files"][0]["reading"], "station");
  EXPECT_EQ(j["files"][0]["format"], "SM1000 format");
  EXPECT_TRUE(j["files"][0]["units"].is_null());
  EXPECT_EQ(j["tools"][0]["diameter"], 0.8);
  EXPECT_EQ(j["tools"][0]["holes"], 2);
  EXPECT_EQ(j["counts"]["holes"], 2);
  EXPECT_EQ(j["extent"]["minX"], 1.0);
  EXPECT_EQ(j["extent"]["maxX"], 3.0);
  EXPECT_EQ(j["placement"]["grid"], "mm");
  EXPECT_EQ(j["script"], "SM.SCR");
  EXPECT_TRUE(h.exists("SM.SVG"));
}

TEST(SummaryRun, SkippedLinesAndChecks) {
  ProgramHarness h;
  // A line that cannot be converted, and two holes of different tools on one another.
  const support::ProgramRun run = convert(
      h,
      "M48\r\nMETRIC,TZ,000.000\r\nT01C1.0\r\nT02C1.0\r\n%\r\nT01\r\nX1000Y1000\r\nXABCY1\r\n"
      "T02\r\nX1200Y1000\r\nM30\r\n",
      "j- p-");
  EXPECT_EQ(run.exitStatus, 2) << run.output;
  const nlohmann::json j = summaryOf(h);
  ASSERT_EQ(j["files"][0]["skipped"].size(), 1u) << j.dump(2);
  EXPECT_EQ(j["files"][0]["skipped"][0]["line"], 8);
  EXPECT_EQ(j["files"][0]["skipped"][0]["text"], "XABCY1");
  EXPECT_EQ(j["counts"]["skippedLines"], 1);
  ASSERT_FALSE(j["checks"].empty()) << run.output;
  EXPECT_EQ(j["checks"][0].get<std::string>().rfind("Check: holes overlap", 0), 0u) << j["checks"];
  EXPECT_EQ(j["status"], 2);
  EXPECT_NE(h.readFile("BOARD.SVG").find("stroke=\"#000000\""), std::string::npos)
      << "the overlapping hole ringed";
}

// A name whose bytes are no UTF-8 still gives a summary of valid UTF-8.
TEST(SummaryRun, ANameWithOddBytes) {
  ProgramHarness h;
  h.writeFile("RACK.DRL", fx::Rack);
#ifdef _WIN32
  GTEST_SKIP() << "a Windows command line is UTF-16: it holds no byte that is not a character";
#endif
  // Byte 0xFC alone is no UTF-8; the host's names pass as bytes here.
  const std::string name = "B\xFCRD.DRL";
  h.writeFile(name, MetricBoard);
  const support::ProgramRun run = h.run({.commandLine = "f-auto r-rack.drl d-" + name + " j-"});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  std::string summaryName;
  for (const std::string& f : h.files()) {
    if (f.ends_with(".JSON")) summaryName = f;
  }
  ASSERT_FALSE(summaryName.empty());
  const nlohmann::json j = nlohmann::json::parse(h.readFile(summaryName));  // throws on bad UTF-8
  EXPECT_TRUE(j["files"][0]["name"].get<std::string>().starts_with("B"));
  EXPECT_TRUE(j["files"][0]["name"].get<std::string>().ends_with("RD.DRL"));
  // The byte as the glyph a UTF-8 terminal shows for it: 0xFC is U+207F.
  EXPECT_EQ(j["files"][0]["name"], "B\xE2\x81\xBFRD.DRL");
}

}  // namespace

namespace {

// A picture or summary named like the script, the drill file, the rack or the other is refused
// before anything is written: none replaces another.
TEST(PlacementRun, ExtrasNeverReplaceAnotherFile) {
  for (const char* words : {"p-board.scr", "j-board.drl", "p-rack.drl", "p-same.out j-same.out",
                            "p-Board.Scr", "p-./board.scr", "j-./rack.drl"}) {
    ProgramHarness h;
    h.writeFile("BOARD.SCR", "old script\r\n");
    const support::ProgramRun run = convert(h, MetricBoard, words);
    EXPECT_EQ(run.exitStatus, 1) << words << "\n" << run.output;
    EXPECT_EQ(run.count(" 55 File already open"), 1) << words << "\n" << run.output;
    EXPECT_EQ(h.readFile("BOARD.SCR"), "old script\r\n") << words;
    EXPECT_EQ(h.readFile("BOARD.DRL"), MetricBoard) << words;
    EXPECT_EQ(h.readFile("RACK.DRL"), fx::Rack) << words;
    EXPECT_EQ(h.files(), (std::vector<std::string>{"BOARD.DRL", "BOARD.SCR", "RACK.DRL"})) << words;
  }
}

}  // namespace

namespace {

// Millimetres, non-plated by its name: one hole of T03 at (20 -10).
constexpr std::string_view NonPlated =
    "M48\r\nMETRIC,TZ,000.000\r\nT03C3.0\r\n%\r\nT03\r\nX20000Y-10000\r\nM30\r\n";

// Several files: placed alike, O-ZERO from all of them, each file's lines in their place, one
// placement line; the summary lists every file and its tools.
TEST(PlacementRun, SeveralFilesInOneScript) {
  ProgramHarness h;
  h.writeFile("RACK.DRL", fx::Rack);
  h.writeFile("BOARD-PTH.DRL", MetricBoard);
  h.writeFile("BOARD-NPTH.DRL", NonPlated);
  const support::ProgramRun run =
      h.run({.commandLine = "f-auto r-rack.drl d-board-PTH.drl d-board-NPTH.drl o-zero j- p-"});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  // The lowest X is 1 (PTH), the lowest Y -10 (NPTH).
  EXPECT_EQ(run.count("Placement: shift -1.0000 10.0000 mm\r\n"), 1) << run.output;
  const std::string script = h.readFile("BOARD-PTH.SCR");
  const std::string expected =
      "Text 'from BOARD-PTH.DRL\r\nText 'EXCELLON format\r\n"
      "Text 'Placement: shift -1.0000 10.0000 mm\r\n\r\nGrid mm;\r\n"
      "Change Dril  0.8000;\r\nHole (   0.0000   12.0000);\r\n"
      "Change Dril  1.0000;\r\nHole (   2.0000    6.0000);\r\n"
      "Layer 46;\r\nSET WIRE_BEND 2;\r\nWire  1.0000 (   0.0000   11.0000) (   1.0000   "
      "11.0000);\r\n"
      "Text 'from BOARD-NPTH.DRL\r\nText 'EXCELLON format\r\n\r\n"
      "Change Dril  3.0000;\r\nHole (  19.0000    0.0000);\r\n;\r\n";
  EXPECT_NE(script.find(expected), std::string::npos) << script;
  const nlohmann::json j = summaryOf(h, "BOARD-PTH.JSON");
  ASSERT_EQ(j["files"].size(), 2u);
  EXPECT_EQ(j["files"][0]["name"], "BOARD-PTH.DRL");
  EXPECT_EQ(j["files"][1]["name"], "BOARD-NPTH.DRL");
  ASSERT_EQ(j["tools"].size(), 3u);
  EXPECT_EQ(j["tools"][2]["file"], 1);
  EXPECT_EQ(j["tools"][2]["number"], 3);
  EXPECT_EQ(j["tools"][2]["plating"], "non-plated");
  EXPECT_EQ(j["counts"]["holes"], 3);
  EXPECT_EQ(j["extent"]["minX"], 0.0);
  EXPECT_EQ(j["extent"]["minY"], 0.0);
  EXPECT_EQ(j["extent"]["maxX"], 19.0);
  EXPECT_EQ(j["placement"]["shift"]["y"], 10.0);
  const std::string svg = h.readFile("BOARD-PTH.SVG");
  EXPECT_NE(svg.find("<circle cx=\"19\" cy=\"0\" r=\"1.5\"/>"), std::string::npos) << svg;
}

// A station-form file among modern ones: pictured and summarized as its script holds it, not
// placed.
TEST(SummaryRun, AStationFileBesideAModernOne) {
  ProgramHarness h;
  h.writeFile("RACK.DRL", fx::Rack);
  h.writeFile("BOARD.DRL", MetricBoard);
  h.writeFile("SM.DRL", "%%1000\r\nT02\r\nX100Y200\r\nM30\r\n");
  const support::ProgramRun run =
      h.run({.commandLine = "f-auto r-rack.drl d-board.drl d-sm.drl j-"});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  const nlohmann::json j = summaryOf(h);
  ASSERT_EQ(j["files"].size(), 2u);
  EXPECT_EQ(j["files"][1]["reading"], "station");
  EXPECT_EQ(j["files"][1]["format"], "SM1000 format");
  EXPECT_EQ(j["tools"].back()["file"], 1);
  EXPECT_EQ(j["tools"].back()["diameter"], 1.0);
  EXPECT_EQ(j["tools"].back()["holes"], 1);
  EXPECT_EQ(j["counts"]["holes"], 3);
  EXPECT_EQ(j["extent"]["minY"], -4.0);
}

}  // namespace

namespace {

// A hole at (2 3) and a routed half circle from (0 0) to (10 0) counterclockwise about (5 0):
// it bulges down to (5 -5), below every point written.
constexpr std::string_view ArcBoard =
    "M48\r\nMETRIC,TZ,000.000\r\nT01C1.0\r\n%\r\nT01\r\nX2000Y3000\r\nG00X0Y0\r\nM15\r\n"
    "G03X10000Y0I5000J0\r\nM16\r\nM30\r\n";

// A mirror reverses the arc; O-ZERO counts its bulge.
TEST(PlacementRun, ArcsMirroredAndZeroedWithTheirBulge) {
  struct Row {
    const char* words;
    const char* said;
    const char* hole;
    const char* wire;
  };
  const Row rows[] = {
      {"m-x", "Placement: mirror X", "  -2.0000    3.0000",
       "   0.0000    0.0000) -180.0000 ( -10.0000    0.0000"},
      {"o-zero", "Placement: shift 0.0000 5.0000 mm", "   2.0000    8.0000",
       "   0.0000    5.0000) +180.0000 (  10.0000    5.0000"},
      {"m-x o-zero", "Placement: mirror X, shift 10.0000 5.0000 mm", "   8.0000    8.0000",
       "  10.0000    5.0000) -180.0000 (   0.0000    5.0000"},
      {"m-x m-y", "Placement: mirror X, mirror Y", "  -2.0000   -3.0000",
       "   0.0000    0.0000) +180.0000 ( -10.0000    0.0000"},
  };
  for (const Row& row : rows) {
    ProgramHarness h;
    const support::ProgramRun run = convert(h, ArcBoard, std::string(row.words) + " j-");
    EXPECT_EQ(run.exitStatus, 0) << row.words << "\n" << run.output;
    const std::string script = h.readFile("BOARD.SCR");
    EXPECT_NE(script.find("Text '" + std::string(row.said) + "\r\n"), std::string::npos)
        << row.words << "\n"
        << script;
    EXPECT_NE(script.find("Hole (" + std::string(row.hole) + ");"), std::string::npos)
        << row.words << "\n"
        << script;
    EXPECT_NE(script.find("Wire  0.8000 ROUND (" + std::string(row.wire) + ");"), std::string::npos)
        << row.words << "\n"
        << script;
    const nlohmann::json j = summaryOf(h);
    EXPECT_EQ(j["counts"]["arcs"], 1) << row.words;
  }
  ProgramHarness h;
  convert(h, ArcBoard, "o-zero j-");
  // The extent holds the bulge, at 0.
  EXPECT_EQ(summaryOf(h)["extent"]["minY"], 0.0);
  EXPECT_EQ(summaryOf(h)["extent"]["maxY"], 8.0);
}

}  // namespace

namespace {

// The station's formats convert as without the option: a placement is not applied to them,
// which is said, and the script needs a look.
TEST(PlacementRun, AStationFileIsNotPlaced) {
  constexpr std::string_view Station = "%%1000\r\nT01\r\nX100Y200\r\nM30\r\n";
  ProgramHarness plain;
  plain.writeFile("RACK.DRL", fx::Rack);
  plain.writeFile("SM.DRL", Station);
  EXPECT_EQ(plain.run({.commandLine = "f-auto r-rack.drl d-sm.drl"}).exitStatus, 0);
  ProgramHarness h;
  h.writeFile("RACK.DRL", fx::Rack);
  h.writeFile("SM.DRL", Station);
  const support::ProgramRun run = h.run({.commandLine = "f-auto r-rack.drl d-sm.drl m-x j-"});
  EXPECT_EQ(run.exitStatus, 2) << run.output;
  EXPECT_EQ(run.count("Placement: not applied to a station's file - its script as read\r\n"), 1)
      << run.output;
  EXPECT_EQ(h.readFile("SM.SCR"), plain.readFile("SM.SCR"));
  EXPECT_EQ(summaryOf(h, "SM.JSON")["status"], 2);
}

}  // namespace

namespace {

// With the picture and the summary, every call of the host's files failing in turn, for good:
// the picture and the summary never stand without the new script, each file is whole or not
// there (the one that failed keeps what was there before), and nothing is left behind.
TEST(PlacementRun, AFailingFileCallNeverLeavesAnExtraWithoutItsScript) {
  int calls = 0;
  {
    ProgramHarness h;
    support::TrackingFiles count;
    h.writeFile("RACK.DRL", fx::Rack);
    h.writeFile("BOARD.DRL", MetricBoard);
    ASSERT_EQ(
        h.run({.commandLine = "f-auto r-rack.drl d-board.drl p- j-", .files = &count}).exitStatus,
        0);
    calls = static_cast<int>(count.log().size());
  }
  ASSERT_GT(calls, 5);
  for (int nth = 1; nth <= calls; ++nth) {
    ProgramHarness h;
    support::FaultyFiles files;
    files.failNthOfAny(nth, host::FileError::DiskFull, support::FaultMode::Persistent);
    h.writeFile("RACK.DRL", fx::Rack);
    h.writeFile("BOARD.DRL", MetricBoard);
    h.writeFile("BOARD.SCR", "old\r\n");
    const support::ProgramRun run =
        h.run({.commandLine = "f-auto r-rack.drl d-board.drl p- j-", .files = &files});
    const std::vector<std::string> names = h.files();
    if (run.exitStatus == 0) {
      EXPECT_EQ(names, (std::vector<std::string>{"BOARD.DRL", "BOARD.JSON", "BOARD.SCR",
                                                 "BOARD.SVG", "RACK.DRL"}))
          << "call " << nth;
      continue;
    }
    const bool oldScript = h.readFile("BOARD.SCR") == "old\r\n";
    const bool picture = h.exists("BOARD.SVG");
    const bool summary = h.exists("BOARD.JSON");
    EXPECT_TRUE(oldScript || h.readFile("BOARD.SCR").ends_with("WINDOW FIT;\r\n")) << nth;
    if (oldScript) {
      EXPECT_FALSE(picture || summary) << "call " << nth << "\n" << run.output;
    }
    if (picture) {
      EXPECT_TRUE(h.readFile("BOARD.SVG").ends_with("</svg>\n")) << nth;
    }
    if (summary) {
      EXPECT_TRUE(nlohmann::json::accept(h.readFile("BOARD.JSON"))) << nth;
    }
    EXPECT_EQ(names.size(), 3u + (picture ? 1 : 0) + (summary ? 1 : 0))
        << "call " << nth << ": something left behind";
  }
}

}  // namespace
