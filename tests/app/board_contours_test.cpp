// Board contours and cutouts in the habits of several writers, read with F- through the whole
// program, alone and as plated and non-plated pairs in one run. Every hole and wire of the
// script is compared with the path worked out here from the file's own numbers: the ends, the
// centre, the sweep from atan2 in binary64, a wire per half circle at most; each chain's wires
// meet byte for byte, and each sweep has the sign of its G02 or G03.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <numbers>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"

namespace {

namespace fx = support::fixture;

struct P {
  double x = 0;
  double y = 0;
};

bool operator==(const P& a, const P& b) {
  return a.x == b.x && a.y == b.y;
}

// A point written in inches, in a script whose grid is millimetres.
P inMm(double x, double y) {
  return {x * 25.4, y * 25.4};
}

// A point written in millimetres, in a script whose grid is inches.
P inInch(double x, double y) {
  return {x / 25.4, y / 25.4};
}

// What the script must draw, in its order: a hole, a straight cut, or an arc from its start to
// its end round its centre; in the script's grid.
struct Piece {
  enum class Kind { Hole, Cut, Clockwise, Counterclockwise };
  Kind kind;
  P from;  // a hole's place
  P to{};
  P centre{};
};

Piece hole(P at) {
  return {Piece::Kind::Hole, at};
}
Piece cut(P from, P to) {
  return {Piece::Kind::Cut, from, to};
}
// G02.
Piece cw(P from, P to, P centre) {
  return {Piece::Kind::Clockwise, from, to, centre};
}
// G03.
Piece ccw(P from, P to, P centre) {
  return {Piece::Kind::Counterclockwise, from, to, centre};
}

// A line of the script that draws: a hole, or a wire with its sweep (empty when straight).
struct Drawn {
  bool hole = false;
  std::string from;  // «(  10.0000   10.0000)»
  std::string sweep;
  std::string to;
  std::string line;
};

std::vector<Drawn> drawnIn(const std::string& script) {
  std::vector<Drawn> drawn;
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    if (!line.empty() && line.back() == '\r') line.pop_back();
    const bool isHole = line.starts_with("Hole (");
    if (!isHole && !line.starts_with("Wire ")) continue;
    const std::size_t open = line.find('(');
    const std::size_t close = line.find(')', open);
    Drawn d{isHole, line.substr(open, close + 1 - open), "", "", line};
    if (!isHole) {
      const std::size_t again = line.find('(', close);
      d.to = line.substr(again, line.find(')', again) + 1 - again);
      if (line.find(" ROUND ") != std::string::npos) {
        d.sweep = line.substr(close + 2, again - close - 3);
      }
    }
    drawn.push_back(d);
  }
  return drawn;
}

P pointOf(const std::string& text) {
  P p;
  EXPECT_EQ(std::sscanf(text.c_str(), "(%lf %lf)", &p.x, &p.y), 2) << text;
  return p;
}

// One wire or hole as worked out here.
struct Expected {
  bool hole = false;
  P from;
  P to;
  std::optional<double> sweep;  // degrees, positive counterclockwise
  bool counterclockwise = false;
};

constexpr double degreesPerRadian = 180 / std::numbers::pi;

// The turn from start to end round the centre in the arc's own sense: more than 0, at most a
// whole circle, which is where start and end are one point.
double sweepOf(const Piece& arc) {
  const double start = std::atan2(arc.from.y - arc.centre.y, arc.from.x - arc.centre.x);
  const double end = std::atan2(arc.to.y - arc.centre.y, arc.to.x - arc.centre.x);
  double degrees = (end - start) * degreesPerRadian;
  if (arc.kind == Piece::Kind::Counterclockwise) {
    if (arc.from == arc.to) return 360;
    while (degrees <= 0) degrees += 360;
  } else {
    if (arc.from == arc.to) return -360;
    while (degrees >= 0) degrees -= 360;
  }
  return degrees;
}

// The wires of the pieces: an arc whose sweep is written as more than 180.0000 is two of half
// the sweep each, meeting on the circle halfway.
std::vector<Expected> expectedOf(const std::vector<Piece>& pieces) {
  std::vector<Expected> wires;
  for (const Piece& piece : pieces) {
    if (piece.kind == Piece::Kind::Hole) {
      wires.push_back({true, piece.from, piece.from, {}, false});
      continue;
    }
    if (piece.kind == Piece::Kind::Cut) {
      wires.push_back({false, piece.from, piece.to, {}, false});
      continue;
    }
    const bool counterclockwise = piece.kind == Piece::Kind::Counterclockwise;
    const double sweep = sweepOf(piece);
    if (std::abs(sweep) < 180.00005) {
      wires.push_back({false, piece.from, piece.to, sweep, counterclockwise});
      continue;
    }
    const double radius = std::hypot(piece.from.x - piece.centre.x, piece.from.y - piece.centre.y);
    const double halfway =
        std::atan2(piece.from.y - piece.centre.y, piece.from.x - piece.centre.x) +
        sweep / 2 / degreesPerRadian;
    const P middle{piece.centre.x + radius * std::cos(halfway),
                   piece.centre.y + radius * std::sin(halfway)};
    wires.push_back({false, piece.from, middle, sweep / 2, counterclockwise});
    wires.push_back({false, middle, piece.to, sweep / 2, counterclockwise});
  }
  return wires;
}

// The script's last digit; its numbers are binary32 rounded to it.
constexpr double lastDigit = 0.0001;

void expectNear(const P& written, const P& expected, const std::string& what) {
  EXPECT_NEAR(written.x, expected.x, lastDigit) << what;
  EXPECT_NEAR(written.y, expected.y, lastDigit) << what;
}

// Each wire and hole of the script against the pieces, and the chains: where a piece starts at
// the end of the one before, the script writes that point alike in both lines.
void expectDrawn(const std::string& script, const std::vector<Piece>& pieces,
                 const std::string& feature) {
  const std::vector<Drawn> drawn = drawnIn(script);
  const std::vector<Expected> expected = expectedOf(pieces);
  ASSERT_EQ(drawn.size(), expected.size()) << feature << "\n" << script;
  for (std::size_t k = 0; k < drawn.size(); ++k) {
    const Drawn& d = drawn[k];
    const Expected& e = expected[k];
    const std::string what = feature + ", line " + std::to_string(k) + ": " + d.line;
    ASSERT_EQ(d.hole, e.hole) << what;
    expectNear(pointOf(d.from), e.from, what);
    if (e.hole) continue;
    expectNear(pointOf(d.to), e.to, what);
    ASSERT_EQ(d.sweep.empty(), !e.sweep.has_value()) << what;
    if (!e.sweep) continue;
    // Always signed, four decimals, never beyond a half circle, the sign of G02 or G03.
    ASSERT_EQ(d.sweep.size() - d.sweep.find('.'), 5u) << what;
    EXPECT_EQ(d.sweep[0], e.counterclockwise ? '+' : '-') << what;
    const double degrees = std::strtod(d.sweep.c_str(), nullptr);
    EXPECT_NEAR(degrees, *e.sweep, lastDigit) << what;
    EXPECT_LE(std::abs(degrees), 180) << what;
    EXPECT_GT(std::abs(degrees), 0) << what;
  }
  for (std::size_t k = 1; k < drawn.size(); ++k) {
    if (drawn[k].hole || drawn[k - 1].hole || !(expected[k].from == expected[k - 1].to)) continue;
    EXPECT_EQ(drawn[k].from, drawn[k - 1].to) << feature << ": the chain breaks at line " << k;
  }
}

struct Board {
  const char* writer;                                      // whose habits the files follow
  std::vector<std::pair<std::string, std::string>> files;  // "\n" becomes CR LF
  std::string commandLine;
  std::vector<Piece> pieces;
  std::vector<std::string> console;  // in this order, CR LF for "\n"
  int exitStatus = 0;
};

void runBoards(const std::vector<Board>& boards) {
  for (const Board& board : boards) {
    support::ProgramHarness h;
    for (const auto& [name, text] : board.files) h.writeFile(name, fx::crlf(text));
    const support::ProgramRun run = h.run({.commandLine = board.commandLine});
    EXPECT_EQ(run.exitStatus, board.exitStatus) << board.writer << "\n" << run.output;
    EXPECT_EQ(run.output.find(">line "), std::string::npos) << board.writer << "\n" << run.output;
    std::size_t at = 0;
    for (const std::string& text : board.console) {
      const std::size_t found = run.output.find(fx::crlf(text), at);
      EXPECT_NE(found, std::string::npos) << board.writer << ": " << text << "\n" << run.output;
      if (found != std::string::npos) at = found + text.size();
    }
    const std::string& first = board.files.front().first;
    const std::string script = h.readFile(first.substr(0, first.find('.')) + ".SCR");
    expectDrawn(script, board.pieces, board.writer);
  }
}

// The rounded rectangle of two boards below: 40 by 20 mm from (100, 50), corners of 2 mm,
// milled counterclockwise from the bottom edge.
const std::vector<Piece> roundedRectangle = {
    cut({102, 50}, {138, 50}), ccw({138, 50}, {140, 52}, {138, 52}),
    cut({140, 52}, {140, 68}), ccw({140, 68}, {138, 70}, {138, 68}),
    cut({138, 70}, {102, 70}), ccw({102, 70}, {100, 68}, {102, 68}),
    cut({100, 68}, {100, 52}), ccw({100, 52}, {102, 50}, {102, 52}),
};

std::vector<Piece> joined(std::vector<Piece> a, const std::vector<Piece>& b) {
  a.insert(a.end(), b.begin(), b.end());
  return a;
}

TEST(BoardContours, OneFileEachWritersHabits) {
  runBoards({
      {"decimal millimetres, the contour by I and J, G05 and two holes after it",
       {{"EDGE.DRL",
         "M48\n; DRILL file {KiCad 7.0.10}\n; FORMAT={-:-/ absolute / metric / decimal}\n"
         "FMAT,2\nMETRIC\nT1C2.000\nT2C3.200\n%\nG90\nG05\nT1\nG00X102.0Y50.0\nM15\n"
         "G01X138.0Y50.0\nG03X140.0Y52.0I0.0J2.0\nG01X140.0Y68.0\nG03X138.0Y70.0I-2.0J0.0\n"
         "G01X102.0Y70.0\nG03X100.0Y68.0I0.0J-2.0\nG01X100.0Y52.0\nG03X102.0Y50.0I2.0J0.0\n"
         "M16\nG05\nT2\nX110.0Y60.0\nX130.0Y60.0\nM30\n"}},
       "f-auto r- d-edge.drl",
       joined(roundedRectangle, {hole({110, 60}), hole({130, 60})}),
       {"2 holes, 8 slots (4 arcs)\n"}},
      {"inches 2.4 TZ, clockwise by A, M17 as the lift, an oval of two half circles the second "
       "one modal, G05 and a hole",
       {{"ROUT.DRL",
         "M48\nINCH,TZ\nT01C0.0394\n%\nT01\nG00X0Y1000\nM15\nG01Y9000\nG02X1000Y10000A1000\n"
         "G01X19000\nG02X20000Y9000A1000\nG01Y1000\nG02X19000Y0A1000\nG01X1000\n"
         "G02X0Y1000A1000\nM17\nG00X5000Y5000\nM15\nG02X7000Y5000A1000\nX5000Y5000A1000\nM17\n"
         "G05\nX15000Y5000\nM30\n"}},
       "f-auto r- d-rout.drl",
       {cut({0, .1}, {0, .9}), cw({0, .9}, {.1, 1}, {.1, .9}), cut({.1, 1}, {1.9, 1}),
        cw({1.9, 1}, {2, .9}, {1.9, .9}), cut({2, .9}, {2, .1}), cw({2, .1}, {1.9, 0}, {1.9, .1}),
        cut({1.9, 0}, {.1, 0}), cw({.1, 0}, {0, .1}, {.1, .1}), cw({.5, .5}, {.7, .5}, {.6, .5}),
        cw({.7, .5}, {.5, .5}, {.6, .5}), hole({1.5, .5})},
       {"EXCELLON INCH TZ 2.4 Format\n", "1 hole, 10 slots (6 arcs)\n"}},
      {"inches 2.4 LZ by I and J: a slot cutout with X or Y alone, a whole circle by I alone, a "
       "major arc, an oval at 45 degrees",
       {{"CUTS.DRL",
         "M48\n;FILE_FORMAT=2:4\nINCH,LZ\nT01C0.0315\n%\nT01\nG00X01Y01\nM15\nG01X02\n"
         "G03Y015J0025\nG01X01\nG03Y01J-0025\nM16\nG00X03Y0125\nM15\nG02I0025\nM16\n"
         "G00X04Y01\nM15\nG03X0425Y0125I0025\nM16\nG00X002971Y031404\nM15\n"
         "G03X003971Y032404I0005J0005\nG01X001971Y034404\nG03X000971Y033404I-0005J-0005\n"
         "G01X002971Y031404\nM16\nG05\nM30\n"}},
       "f-auto r- d-cuts.drl",
       {cut({1, 1}, {2, 1}), ccw({2, 1}, {2, 1.5}, {2, 1.25}), cut({2, 1.5}, {1, 1.5}),
        ccw({1, 1.5}, {1, 1}, {1, 1.25}), cw({3, 1.25}, {3, 1.25}, {3.25, 1.25}),
        ccw({4, 1}, {4.25, 1.25}, {4.25, 1}),
        ccw({.2971, 3.1404}, {.3971, 3.2404}, {.3471, 3.1904}),
        cut({.3971, 3.2404}, {.1971, 3.4404}),
        ccw({.1971, 3.4404}, {.0971, 3.3404}, {.1471, 3.3904}),
        cut({.0971, 3.3404}, {.2971, 3.1404})},
       {"EXCELLON INCH LZ 2.4 Format\n", "0 holes, 10 slots (6 arcs)\n"}},
      {"decimal millimetres, the tool lowered by M14 (a depth-controlled contour) as by M15",
       {{"DEPTH.DRL",
         "M48\nMETRIC\nT1C2.000\n%\nT1\nG00X102.0Y50.0\nM14\nG01X138.0Y50.0\n"
         "G03X140.0Y52.0I0.0J2.0\nG01X140.0Y68.0\nG03X138.0Y70.0I-2.0J0.0\nG01X102.0Y70.0\n"
         "G03X100.0Y68.0I0.0J-2.0\nG01X100.0Y52.0\nG03X102.0Y50.0I2.0J0.0\nM17\nG05\n"
         "X110.0Y60.0\nM30\n"}},
       "f-auto r- d-depth.drl",
       joined(roundedRectangle, {hole({110, 60})}),
       {"1 hole, 8 slots (4 arcs)\n"}},
      {"millimetres 3.3 LZ, moved by G93, incremental after G91, by A and by I or J alone",
       {{"OFFSET.DRL",
         "M48\nMETRIC,LZ,000.000\nT01C1.0\n%\nG93X100Y050\nT01\nG00X002Y000\nM15\nG91\n"
         "G01X036\nG03X002Y002A002\nG01Y016\nG03X-002Y002A002\nG01X-036\nG03X-002Y-002J-002\n"
         "G01Y-016\nG03X002Y-002I002\nM16\nG90\nG05\nM30\n"}},
       "f-auto r- d-offset.drl",
       roundedRectangle,
       {"EXCELLON METRIC LZ 3.3 Format\n", "0 holes, 8 slots (4 arcs)\n"}},
  });
}

// Fillets whose writer rounded the start, the centre's offsets and the end each to the last
// digit: the centre's distances to start and end disagree by more than one digit, as rounding
// alone makes them, and each is still the arc the file means. With decimal points, the last
// digit is the writer's, a decimal fewer than the format's default.
TEST(BoardContours, ArcsRoundedByTheirWriter) {
  runBoards({
      {"decimal millimetres",
       {{"FILLETS.DRL",
         "M48\nMETRIC\nT01C1.0\n%\nT01\nG00X54.311Y54.482\nM15\nG03X59.348Y52.334I3.086J0.255\n"
         "M16\nG00X53.382Y56.507\nM15\nG02X57.264Y55.672I1.749J-1.307\nM16\n"
         "G00X28.719Y59.119\nM15\nG03X30.469Y62.606I-0.632J2.499\nM16\nM30\n"}},
       "f-auto r- d-fillets.drl",
       {ccw({54.311, 54.482}, {59.348, 52.334}, {54.311 + 3.086, 54.482 + 0.255}),
        cw({53.382, 56.507}, {57.264, 55.672}, {53.382 + 1.749, 56.507 - 1.307}),
        ccw({28.719, 59.119}, {30.469, 62.606}, {28.719 - 0.632, 59.119 + 2.499})},
       {"0 holes, 3 slots (3 arcs)\n"}},
      {"inches 2.4 LZ",
       {{"FILLETS.DRL",
         "M48\n;FILE_FORMAT=2:4\nINCH,LZ\nT01C0.04\n%\nT01\nG00X007145Y002398\nM15\n"
         "G03X009348Y002517I001085J000377\nM16\nG00X01938Y006313\nM15\n"
         "G03X020663Y007381I000085J001204\nM16\nG00X005643Y002943\nM15\n"
         "G03X006584Y003087I000439J000282\nM16\nG00X038301Y017062\nM15\n"
         "G02X038526Y016243I000225J-000378\nM16\nM30\n"}},
       "f-auto r- d-fillets.drl",
       {ccw({.7145, .2398}, {.9348, .2517}, {.7145 + .1085, .2398 + .0377}),
        ccw({1.938, .6313}, {2.0663, .7381}, {1.938 + .0085, .6313 + .1204}),
        ccw({.5643, .2943}, {.6584, .3087}, {.5643 + .0439, .2943 + .0282}),
        cw({3.8301, 1.7062}, {3.8526, 1.6243}, {3.8301 + .0225, 1.7062 - .0378})},
       {"0 holes, 4 slots (4 arcs)\n"}},
      {"decimal millimetres of two decimals: the writer's last digit is a hundredth",
       {{"FILLETS.DRL",
         "M48\nMETRIC\nT01C1.0\n%\nT01\nG00X12.39Y51.61\nM15\nG02X8.33Y55.38I-0.13J3.93\n"
         "M16\nG00X30.97Y25.88\nM15\nG02X28.29Y25.26I-1.44J0.11\nM16\nG00X28.80Y46.93\n"
         "M15\nG03X28.22Y47.60I-0.48J0.17\nM16\nM30\n"}},
       "f-auto r- d-fillets.drl",
       {cw({12.39, 51.61}, {8.33, 55.38}, {12.39 - 0.13, 51.61 + 3.93}),
        cw({30.97, 25.88}, {28.29, 25.26}, {30.97 - 1.44, 25.88 + 0.11}),
        ccw({28.80, 46.93}, {28.22, 47.60}, {28.80 - 0.48, 46.93 + 0.17})},
       {"0 holes, 3 slots (3 arcs)\n"}},
      {"decimal inches of three decimals",
       {{"FILLETS.DRL",
         "M48\nINCH\nT01C0.04\n%\nT01\nG00X1.477Y0.418\nM15\nG03X1.589Y0.362I0.075J0.011\n"
         "M16\nG00X2.230Y1.022\nM15\nG03X2.237Y1.045I-0.051J0.027\nM16\nG00X1.851Y2.230\n"
         "M15\nG02X1.668Y2.307I-0.067J0.097\nM16\nM30\n"}},
       "f-auto r- d-fillets.drl",
       {ccw({1.477, .418}, {1.589, .362}, {1.477 + .075, .418 + .011}),
        ccw({2.230, 1.022}, {2.237, 1.045}, {2.230 - .051, 1.022 + .027}),
        cw({1.851, 2.230}, {1.668, 2.307}, {1.851 - .067, 2.230 + .097})},
       {"0 holes, 3 slots (3 arcs)\n"}},
  });
}

// Half circles whose three points lie exactly on a line of the file's numbers, at angles where
// binary64 makes the turn a hair more than 180 degrees: each is one wire of 180.0000.
TEST(BoardContours, HalfCirclesAtAnyAngleAreOneWireEach) {
  runBoards({
      {"inches 2.4 LZ, half circles by I and J at odd angles",
       {{"OVALS.DRL",
         "M48\n;FILE_FORMAT=2:4\nINCH,LZ\nT01C0.0394\n%\nT01\nG00X030611Y034281\nM15\n"
         "G03X031211Y033481I0003J-0004\nM16\nG00X033753Y001301\nM15\n"
         "G03X033253Y001801I-00025J00025\nM16\nG00X030971Y019229\nM15\n"
         "G02X030263Y019937I-000354J000354\nM16\nG00X008732Y00982\nM15\n"
         "G02X009332Y00902I0003J-0004\nM16\nM30\n"}},
       "f-auto r- d-ovals.drl",
       {ccw({3.0611, 3.4281}, {3.1211, 3.3481}, {3.0911, 3.3881}),
        ccw({3.3753, .1301}, {3.3253, .1801}, {3.3503, .1551}),
        cw({3.0971, 1.9229}, {3.0263, 1.9937}, {3.0617, 1.9583}),
        cw({.8732, .982}, {.9332, .902}, {.9032, .942})},
       {"0 holes, 4 slots (4 arcs)\n"}},
  });
}

// Plated holes in millimetres and the non-plated ones in inches, with a routed oval and a
// circle, tools numbered alike (T1 in both) and apart (T2, T3); in either order, and with a
// contour file as the third.
const std::string Plated =
    "M48\n;Layer_Color=9474304\n;FILE_FORMAT=3:3\nMETRIC,LZ\n;TYPE=PLATED\nT1F00S00C0.800\n"
    "T2F00S00C1.000\n%\nT01\nX010000Y010000\nX01254Y010000\nT02\nX020Y010\nM30\n";
const std::string NonPlated =
    "M48\n;Layer_Color=9474304\n;FILE_FORMAT=2:4\nINCH,LZ\n;TYPE=NON_PLATED\nT1F00S00C0.1250\n"
    "T3F00S00C0.0787\n%\nT01\nX01Y01\nT03\nG00X02Y005\nM15\nG03X025Y005A0025\n"
    "G03X02Y005A0025\nM16\nG00X03Y005\nM15\nG02I0025\nM16\nG05\nM30\n";
const std::string Contour =
    "M48\n;FORMAT={-:-/ absolute / metric / decimal}\nMETRIC\nT1C2.000\n%\nT1\nG00X102.0Y50.0\n"
    "M15\nG01X138.0Y50.0\nG03X140.0Y52.0A2.0\nG01X140.0Y68.0\nG03X138.0Y70.0A2.0\n"
    "G01X102.0Y70.0\nG03X100.0Y68.0A2.0\nG01X100.0Y52.0\nG03X102.0Y50.0A2.0\nM16\nM30\n";

TEST(BoardContours, PlatedAndNonPlatedInOneRun) {
  const std::vector<Piece> plated = {hole({10, 10}), hole({12.54, 10}), hole({20, 10})};
  const std::vector<Piece> nonPlated = {hole(inMm(1, 1)),
                                        ccw(inMm(2, .5), inMm(2.5, .5), inMm(2.25, .5)),
                                        ccw(inMm(2.5, .5), inMm(2, .5), inMm(2.25, .5)),
                                        cw(inMm(3, .5), inMm(3, .5), inMm(3.25, .5))};
  const std::vector<Piece> nonPlatedInInches = {hole({1, 1}), ccw({2, .5}, {2.5, .5}, {2.25, .5}),
                                                ccw({2.5, .5}, {2, .5}, {2.25, .5}),
                                                cw({3, .5}, {3, .5}, {3.25, .5})};
  const std::string table =
      "File         Tool   diameter mm  from   file's own    holes   slots  plating\n";
  runBoards({
      {"plated first: the grid in millimetres",
       {{"PTH.DRL", Plated}, {"NPTH.DRL", NonPlated}},
       "f-auto r- d-pth.drl d-npth.drl",
       joined(plated, nonPlated),
       {"Drill file PTH.DRL\nEXCELLON METRIC LZ 3.3 Format\n",
        "Drill file NPTH.DRL\nEXCELLON INCH LZ 2.4 Format\n",
        table + "PTH.DRL      T01         0.8000  file                     2       0  plated\n"
                "PTH.DRL      T02         1.0000  file                     1       0  plated\n"
                "NPTH.DRL     T01         3.1750  file                     1       0  non-plated\n"
                "NPTH.DRL     T03         1.9990  file                     0       3  non-plated\n"
                "4 holes, 3 slots (3 arcs) in 2 files\n"}},
      {"non-plated first: the grid in inches",
       {{"NPTH.DRL", NonPlated}, {"PTH.DRL", Plated}},
       "f-auto r- d-npth.drl d-pth.drl",
       joined(nonPlatedInInches,
              {hole(inInch(10, 10)), hole(inInch(12.54, 10)), hole(inInch(20, 10))}),
       {"4 holes, 3 slots (3 arcs) in 2 files\n"}},
      {"a station's own file (SM1000, hundredths of a millimetre) beside the plated one: its "
       "holes counted with the others",
       {{"PTH.DRL", Plated}, {"STATION.DRL", "%%1000\nT01\nX6000Y6000\nX7000Y6000\nM30\n"}},
       "f-auto r- d-pth.drl d-station.drl",
       joined(plated, {hole({60, 60}), hole({70, 60})}),
       {"Drill file STATION.DRL\nSM1000 Format\n", "5 holes, 0 slots in 2 files\n"}},
      {"with the board's contour as a third file",
       {{"PTH.DRL", Plated}, {"NPTH.DRL", NonPlated}, {"OUTLINE.DRL", Contour}},
       "f-auto r- d-pth.drl d-npth.drl d-outline.drl",
       joined(joined(plated, nonPlated), roundedRectangle),
       {"OUTLINE.DRL  T01         2.0000  file                     0       8\n",
        "4 holes, 11 slots (7 arcs) in 3 files\n"}},
  });
}

// The checks look at the board's files together: a non-plated hole at the very place of a plated
// one, or cutting into it, overlaps it; one file drilling a place twice does not.
TEST(BoardContours, APlatedAndANonPlatedHoleAtOnePlace) {
  const std::vector<Piece> plated = {hole({10, 10}), hole({12.54, 10}), hole({20, 10})};
  const auto nonPlated = [](std::string_view first) {
    return "M48\n;TYPE=NON_PLATED\nINCH,TZ\n;FILE_FORMAT=2:4\nT5C0.1260\n%\nT5\n" +
           std::string(first) + "\nX39370Y39370\nM30\n";
  };
  const std::string overlap = "Check: holes overlap (T05 at ";
  runBoards({
      {"at the very place (within the script's last digit)",
       {{"PTH.DRL", Plated}, {"NPTH.DRL", nonPlated("X3937Y3937")}},
       "f-auto r- d-pth.drl d-npth.drl",
       joined(plated, {hole(inMm(.3937, .3937)), hole(inMm(3.937, 3.937))}),
       {overlap + "10.0000 10.0000) - is the scale right?\n5 holes, 0 slots in 2 files\n"},
       2},
      {"half a millimetre off",
       {{"PTH.DRL", Plated}, {"NPTH.DRL", nonPlated("X4134Y3937")}},
       "f-auto r- d-pth.drl d-npth.drl",
       joined(plated, {hole(inMm(.4134, .3937)), hole(inMm(3.937, 3.937))}),
       {overlap + "10.5004 10.0000) - is the scale right?\n"},
       2},
      {"one file drilling its place twice, beside the other",
       {{"PTH.DRL", Plated.substr(0, Plated.size() - 4) + "X010000Y010000\nM30\n"},
        {"NPTH.DRL", nonPlated("X39370Y0")}},
       "f-auto r- d-pth.drl d-npth.drl",
       joined(plated, {hole({10, 10}), hole(inMm(3.937, 0)), hole(inMm(3.937, 3.937))}),
       {"6 holes, 0 slots in 2 files\n\n"}},
  });
}

// A board without non-plated holes: its second file is empty, or a header alone. A file that hit
// nothing has no format that could put a hole at the wrong scale: no check, nothing to look at.
TEST(BoardContours, AnEmptyFileBesideAPlatedOne) {
  const std::vector<Piece> plated = {hole({10, 10}), hole({12.54, 10}), hole({20, 10})};
  runBoards({
      {"an empty second file",
       {{"PTH.DRL", Plated}, {"NPTH.DRL", ""}},
       "f-auto r- d-pth.drl d-npth.drl",
       plated,
       {"Drill file NPTH.DRL\nFile ", "3 holes, 0 slots in 2 files\n\n"}},
      {"an empty first file",
       {{"NPTH.DRL", ""}, {"PTH.DRL", Plated}},
       "f-auto r- d-npth.drl d-pth.drl",
       plated,
       {"3 holes, 0 slots in 2 files\n\n"}},
      {"a header without units and no holes",
       {{"PTH.DRL", Plated}, {"NPTH.DRL", "M48\nT1C3.0\n%\nM30\n"}},
       "f-auto r- d-pth.drl d-npth.drl",
       plated,
       {"3 holes, 0 slots in 2 files\n\n"}},
  });
}

}  // namespace
