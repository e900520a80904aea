// Routed arcs of the modern reading: the geometry on its own, then drill files through the whole
// program, the exact curved wires, the lines that stay skipped and the count line.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <optional>
#include <sstream>
#include <string>
#include <string_view>
#include <vector>

#include "app/excellon/arcs.h"
#include "app/script.h"
#include "tests/support/program_fixtures.h"
#include "tests/support/program_harness.h"

namespace {

namespace fx = support::fixture;
using app::excellon::Arc;
using app::excellon::ArcEnds;
using app::excellon::Point;
using app::excellon::Turn;

constexpr Turn cw = Turn::Clockwise;
constexpr Turn ccw = Turn::Counterclockwise;

TEST(ArcGeometry, SweepCentreAndTheArcsThatCannotBeDrawn) {
  struct Row {
    const char* feature;
    ArcEnds ends;
    // A value here sends the row to arcByRadius, an empty one to arcByCentre, which takes i and j
    // as offsets from the start: start (10, 10) with i = 0 and j = 10 gives the centre (10, 20).
    std::optional<double> radius;  // the A form, else I and J
    double i = 0;
    double j = 0;
    std::optional<double> sweep;  // absent: not drawn
    Point centre{};
  };
  const Point a{10, 10};
  const Point b{20, 20};
  // A chord from (10, 10) to (20, 20) with radius 10 has two possible centres, (10, 20) and (20,
  // 10), and the turn decides between them. The 0.001 in the ends is the tolerance: for a half
  // chord of 5, radius 4.9995 is short by 0.0005 and is drawn, 4.998 is short by 0.002 and is
  // refused. In the same way a start radius of 5 goes with an end radius of 5.0005 but not with
  // 5.002.
  const Row rows[] = {
      {"A counterclockwise: the shorter arc, centre to the left",
       {a, b, ccw, false, 0.001},
       10,
       0,
       0,
       90,
       {10, 20}},
      {"A clockwise: the shorter arc, centre to the right",
       {a, b, cw, false, 0.001},
       10,
       0,
       0,
       -90,
       {20, 10}},
      {"I/J counterclockwise, minor", {a, b, ccw, false, 0.001}, {}, 0, 10, 90, {10, 20}},
      {"I/J clockwise round the same centre: major",
       {a, b, cw, false, 0.001},
       {},
       0,
       10,
       -270,
       {10, 20}},
      {"I/J a full circle counterclockwise", {a, a, ccw, true, 0.001}, {}, 5, 0, 360, {15, 10}},
      {"I/J a full circle clockwise is -360, not 0",
       {a, a, cw, true, 0.001},
       {},
       5,
       0,
       -360,
       {15, 10}},
      {"A with start = end", {a, a, ccw, true, 0.001}, 5, 0, 0, {}, {}},
      {"A negative", {a, b, ccw, false, 0.001}, -10, 0, 0, {}, {}},
      {"A short of the half chord by less than the last digit: a half circle",
       {a, {20, 10}, cw, false, 0.001},
       4.9995,
       0,
       0,
       -180,
       {15, 10}},
      {"A short of the half chord beyond the last digit",
       {a, {20, 10}, cw, false, 0.001},
       4.998,
       0,
       0,
       {},
       {}},
      {"I and J both zero", {a, b, ccw, false, 0.001}, {}, 0, 0, {}, {}},
      {"radii that disagree beyond the last digit",
       {a, {20.002, 10}, ccw, false, 0.001},
       {},
       5,
       0,
       {},
       {}},
      {"radii that disagree within it",
       {a, {20.0005, 10}, ccw, false, 0.001},
       {},
       5,
       0,
       180,
       {15, 10}},
  };
  for (const Row& row : rows) {
    const std::optional<Arc> arc = row.radius ? app::excellon::arcByRadius(row.ends, *row.radius)
                                              : app::excellon::arcByCentre(row.ends, row.i, row.j);
    // An assertion, not an expectation: if one side is empty and the other is not, the comparisons
    // below would read through an empty optional.
    ASSERT_EQ(arc.has_value(), row.sweep.has_value()) << row.feature;
    if (!arc) continue;
    EXPECT_NEAR(arc->sweep, *row.sweep, 1e-9) << row.feature;
    EXPECT_NEAR(arc->centre.x, row.centre.x, 1e-9) << row.feature;
    EXPECT_NEAR(arc->centre.y, row.centre.y, 1e-9) << row.feature;
  }
}

// An arc of more than half a circle becomes two wires of equal sweep, joined at a point found by
// turning from the start about the centre. The extremes are the topmost, bottommost, leftmost and
// rightmost points of the circle that the arc passes between its ends.
TEST(ArcGeometry, WiresOfHalfTheSweepAndTheExtremesInside) {
  const std::optional<Arc> major = app::excellon::arcByCentre({{10, 10}, {20, 20}, cw}, 0, 10);
  ASSERT_TRUE(major);
  const app::excellon::ArcWires wires = app::excellon::wiresOf(*major);
  EXPECT_EQ(wires.count, 2);
  EXPECT_DOUBLE_EQ(wires.sweep, -135);
  // Turning 135 degrees clockwise from the bottom of the circle, at 270 degrees, leads to 135
  // degrees, the upper left diagonal: about (2.9289, 27.0711). The program test with J10. expects
  // the same point in its script.
  EXPECT_NEAR(wires.middle.x, 10 - 10 * std::sqrt(0.5), 1e-12);
  EXPECT_NEAR(wires.middle.y, 20 + 10 * std::sqrt(0.5), 1e-12);
  Point extremes[4];
  // Clockwise from the bottom over the left and the top to the right: left and top inside.
  ASSERT_EQ(app::excellon::extremesOf(*major, extremes), 2);
  // The order is not the order of travel: the top comes first, although a clockwise arc from the
  // bottom passes the left point before it.
  EXPECT_NEAR(extremes[0].y, 30, 1e-12);
  EXPECT_NEAR(extremes[1].x, 0, 1e-12);

  const std::optional<Arc> circle =
      app::excellon::arcByCentre({{10, 10}, {10, 10}, cw, true}, 5, 0);
  ASSERT_TRUE(circle);
  const app::excellon::ArcWires halves = app::excellon::wiresOf(*circle);
  EXPECT_EQ(halves.count, 2);
  // Compared exactly, without a tolerance: the middle of a whole circle is the point opposite the
  // start, 2 * 15 - 10 = 20, and a rounding error left by a sine or cosine would show here.
  EXPECT_EQ(halves.sweep, -180);
  EXPECT_EQ(halves.middle.x, 20);
  EXPECT_EQ(halves.middle.y, 10);
  EXPECT_EQ(app::excellon::extremesOf(*circle, extremes), 3);  // the start is one of them
  // The text has four decimals, so 0.00005 is the boundary. Below it the sweep would read 0.0000
  // and the text is empty, which makes the wire a straight one; from there on the sign is written,
  // a plus included.
  EXPECT_EQ(app::sweepText(0.00004), "");
  EXPECT_EQ(app::sweepText(-0.00004), "");
  EXPECT_EQ(app::sweepText(-0.00005), "-0.0001");
  EXPECT_EQ(app::sweepText(90), "+90.0000");
  EXPECT_EQ(app::sweepText(-180), "-180.0000");
}

std::string scriptOf(std::string_view body) {
  return "Text 'This Script file is converted with " + std::string(fx::Banner) +
         "\r\nText 'from BOARD.DRL\r\n" +
         fx::crlf("Text 'EXCELLON format\n\nGrid mm;\nChange Dril  0.8000;\n" + std::string(body)) +
         ";\r\nSET UNDO_LOG ON;\r\nWINDOW FIT;\r\n";
}

// The lines of a script that are wires, each its two points as written and its sweep's text
// (empty for a straight wire).
struct WrittenWire {
  std::string from;
  std::string sweep;
  std::string to;
};
// Finds the wires by their fixed layout and passes over holes, layer lines and settings. The wires
// keep the order of the script, which the closed chain test relies on.
std::vector<WrittenWire> wiresIn(const std::string& script) {
  std::vector<WrittenWire> wires;
  std::istringstream lines(script);
  for (std::string line; std::getline(lines, line);) {
    if (!line.starts_with("Wire ")) continue;
    const std::size_t open = line.find('(');
    const std::size_t close = line.find(')', open);
    const std::size_t again = line.find('(', close);
    WrittenWire wire{line.substr(open, close + 1 - open), "",
                     line.substr(again, line.find(')', again) + 1 - again)};
    if (line.find(" ROUND ") != std::string::npos) {
      // Two characters are skipped after the closing parenthesis and the space before the next one
      // is left off. In ') +90.0000 (' the parentheses are 11 apart, which leaves 11 - 3 = 8
      // characters for the sweep.
      wire.sweep = line.substr(close + 2, again - close - 3);
    }
    wires.push_back(wire);
  }
  return wires;
}

// The editor's own rule: a curved wire's sweep has its sign and four decimals, is not zero and
// never reaches a whole circle; here none turns more than half of one.
void expectDrawableSweeps(const std::string& script, const char* feature) {
  for (const WrittenWire& wire : wiresIn(script)) {
    if (wire.sweep.empty()) continue;
    ASSERT_TRUE(wire.sweep[0] == '+' || wire.sweep[0] == '-') << feature << ": " << wire.sweep;
    // The point and four decimals make five characters: +90.0000 has length 8 with its point at
    // index 3.
    ASSERT_EQ(wire.sweep.size() - wire.sweep.find('.'), 5u) << feature << ": " << wire.sweep;
    const double degrees = std::strtod(wire.sweep.c_str(), nullptr);
    EXPECT_NE(degrees, 0) << feature;
    EXPECT_LE(std::abs(degrees), 180) << feature;
  }
}

struct Row {
  const char* feature;
  std::string drill;  // "\n" becomes CR LF
  std::string body;   // the script after the tool change; the milling layer's lines in front
                      // of a first line that is a wire go without saying
  std::string said;   // the skipped lines and the count line, as the console shows them
  int exitStatus = 0;
};

void runRows(const std::vector<Row>& rows) {
  for (const Row& row : rows) {
    support::ProgramHarness h;
    h.writeFile("RACK.DRL", fx::Rack);  // T01 0.8 mm
    h.writeFile("BOARD.DRL", fx::crlf(row.drill));
    const support::ProgramRun run = h.run({.commandLine = "f-auto r-rack.drl d-board.drl"});
    EXPECT_EQ(run.exitStatus, row.exitStatus) << row.feature << "\n" << run.output;
    // Searched for and not compared as a whole, so a row gives just the part of the console it is
    // about. A leading line break in the text pins the start of the count line, so that '0 holes'
    // cannot match inside '10 holes'.
    EXPECT_NE(run.output.find(fx::crlf(row.said)), std::string::npos) << row.feature << "\n"
                                                                      << run.output;
    const std::string script = h.readFile("BOARD.SCR");
    // The layer lines stand ahead of the first wire. A body that begins with a wire gets them
    // here; one that begins with a hole must spell them out where its first wire follows, as the
    // row with the tiny circle does.
    const bool milled = row.body.starts_with("Wire ");
    EXPECT_EQ(script, scriptOf((milled ? "Layer 46;\nSET WIRE_BEND 2;\n" : "") + row.body))
        << row.feature;
    expectDrawableSweeps(script, row.feature);
  }
}

// Metric with decimal points, the last digit a thousandth; lines 5 and 6 start a route at
// (10, 10) and lower the tool, so that the first arc is line 7.
const std::string toolHead = "Tool   diameter mm  from   file's own    holes   slots  plating\n";
const std::string route = "M48\nMETRIC,TZ,000.000\n%\nT01\nG00X10.Y10.\nM15\n";

TEST(ModernReadingArcs, CurvedWiresAndTheArcsThatStaySkipped) {
  // One arc is one slot in the count even where it takes two wires in the script.
  const std::string chord = "\n0 holes, 1 slot (1 arc)\n";
  runRows({
      {"A counterclockwise", route + "G03X20.Y20.A10.\nM16\nM30\n",
       "Wire  0.8000 ROUND (  10.0000   10.0000) +90.0000 (  20.0000   20.0000);\n",
       "T01         0.8000  rack                     0       1" + chord},
      {"A clockwise", route + "G02X20.Y20.A10.\nM16\nM30\n",
       "Wire  0.8000 ROUND (  10.0000   10.0000) -90.0000 (  20.0000   20.0000);\n", chord},
      {"I/J counterclockwise, a minor arc", route + "G03X20.Y20.I0J10.\nM16\nM30\n",
       "Wire  0.8000 ROUND (  10.0000   10.0000) +90.0000 (  20.0000   20.0000);\n", chord},
      {"I/J clockwise round the same centre: a major arc in two halves, J alone",
       route + "G02X20.Y20.J10.\nM16\nM30\n",
       "Wire  0.8000 ROUND (  10.0000   10.0000) -135.0000 (   2.9289   27.0711);\n"
       "Wire  0.8000 ROUND (   2.9289   27.0711) -135.0000 (  20.0000   20.0000);\n",
       chord},
      {"I/J counterclockwise, a major arc", route + "G03X20.Y20.I10.J0\nM16\nM30\n",
       "Wire  0.8000 ROUND (  10.0000   10.0000) +135.0000 (  27.0711    2.9289);\n"
       "Wire  0.8000 ROUND (  27.0711    2.9289) +135.0000 (  20.0000   20.0000);\n",
       chord},
      {"a full circle counterclockwise: two half circles", route + "G03X10.Y10.I5.J0\nM16\nM30\n",
       "Wire  0.8000 ROUND (  10.0000   10.0000) +180.0000 (  20.0000   10.0000);\n"
       "Wire  0.8000 ROUND (  20.0000   10.0000) +180.0000 (  10.0000   10.0000);\n",
       chord},
      {"a full circle clockwise, its end only named by I", route + "G02I5.\nM16\nM30\n",
       "Wire  0.8000 ROUND (  10.0000   10.0000) -180.0000 (  20.0000   10.0000);\n"
       "Wire  0.8000 ROUND (  20.0000   10.0000) -180.0000 (  10.0000   10.0000);\n",
       chord},
      {"a sweep near a whole circle: two wires just short of half of one",
       route + "G03X10.Y10.001I5.J0\nM16\nM30\n",
       "Wire  0.8000 ROUND (  10.0000   10.0000) +179.9943 (  20.0000    9.9995);\n"
       "Wire  0.8000 ROUND (  20.0000    9.9995) +179.9943 (  10.0000   10.0010);\n",
       chord},
      {"A short of the half chord within the last digit: a half circle",
       route + "G02X20.Y10.A4.9995\nM16\nM30\n",
       "Wire  0.8000 ROUND (  10.0000   10.0000) -180.0000 (  20.0000   10.0000);\n", chord},
      {"radii that differ within the last digit", route + "G03X20.0005Y10.I5.J0\nM16\nM30\n",
       "Wire  0.8000 ROUND (  10.0000   10.0000) +180.0000 (  20.0005   10.0000);\n", chord},
      {"a sweep that rounds to 0 is a straight wire", route + "G03X20.Y10.A20000000.\nM16\nM30\n",
       "Wire  0.8000 (  10.0000   10.0000) (  20.0000   10.0000);\n", chord},
      {"what cannot be drawn safely: skipped lines, the point still follows the file",
       route + "G03X10.Y10.A5.\nG03X20.Y10.A-5.\nG03X30.Y10.A4.998\nG03X20.Y10.I0J0\nG03X30.Y10.\n"
               "G03X20.002Y10.I-5.J0\nG01X25.Y10.\nM16\nM30\n",
       "Wire  0.8000 (  20.0020   10.0000) (  25.0000   10.0000);\n",
       ">line 7: G03X10.Y10.A5.<?\n>line 8: G03X20.Y10.A-5.<?\n>line 9: G03X30.Y10.A4.998<?\n"
       ">line 10: G03X20.Y10.I0J0<?\n>line 11: G03X30.Y10.<?\n>line 12: G03X20.002Y10.I-5.J0<?\n" +
           toolHead +
           "T01         0.8000  rack                     0       1\n"
           "0 holes, 1 slot, 6 lines skipped\n",
       2},
  });
}

// From 9980 with I10. the middle would be 10000, one digit more than the script's number field
// holds, while I9. gives 9998. In the inch row A0.5 becomes 12.7 mm and the start stays at (10,
// 10) mm. In the G93 row the current point (10, 10) has become (110, 60) when the first arc
// starts, and the relative ends add to that; J-10. still counts from the arc's own start.
TEST(ModernReadingArcs, ModesOffsetsAndIncrementalEnds) {
  // In the last row a cut back to its own start has no length, and a circle of radius 0.00002 has
  // its middle at 10.00004, which is written 10.0000 like its start. Both become holes on one
  // centre, hence the line about a hole written twice.
  runRows({
      {"a whole circle whose middle point the script cannot show is skipped",
       "M48\nMETRIC,TZ,000.000\n%\nT01\nG00X9980.Y10.\nM15\nG03I10.\nG03I9.\nM16\nM30\n",
       "Wire  0.8000 ROUND (9980.0000   10.0000) +180.0000 (9998.0000   10.0000);\n"
       "Wire  0.8000 ROUND (9998.0000   10.0000) +180.0000 (9980.0000   10.0000);\n",
       ">line 7: G03I10.<?\n" + toolHead +
           "T01         0.8000  rack                     0       1\n"
           "0 holes, 1 slot (1 arc), 1 line skipped\n",
       2},
      {"arcs are modal like G01, each with its own radius",
       route + "G03X20.Y20.A10.\nX30.Y10.A10.\nM16\nM30\n",
       "Wire  0.8000 ROUND (  10.0000   10.0000) +90.0000 (  20.0000   20.0000);\n"
       "Wire  0.8000 ROUND (  20.0000   20.0000) +90.0000 (  30.0000   10.0000);\n",
       "\n0 holes, 2 slots (2 arcs)\n"},
      {"with the tool up an arc only moves the point",
       route + "G03X20.Y20.A10.\nM16\nG03X30.Y10.A10.\nM15\nG01X40.\nM16\nM30\n",
       "Wire  0.8000 ROUND (  10.0000   10.0000) +90.0000 (  20.0000   20.0000);\n"
       "Wire  0.8000 (  30.0000   10.0000) (  40.0000   10.0000);\n",
       "\n0 holes, 2 slots (1 arc)\n"},
      {"an arc in drill mode is skipped, and drilling goes on",
       "M48\nMETRIC,TZ,000.000\n%\nT01\nX5.Y5.\nG02X10.Y10.A5.\nX6.Y6.\nM30\n",
       "Hole (   5.0000    5.0000);\nHole (   6.0000    6.0000);\n",
       ">line 6: G02X10.Y10.A5.<?\n" + toolHead +
           "T01         0.8000  rack                     2       0\n"
           "2 holes, 0 slots, 1 line skipped\n",
       2},
      {"after M72 the ends, A, I and J are inches, converted into the grid's millimetres",
       route + "M72\nG03X1.Y1.A0.5\nG03X2.Y1.I0.5J0\nM16\nM30\n",
       "Wire  0.8000 ROUND (  10.0000   10.0000) +118.0599 (  25.4000   25.4000);\n"
       "Wire  0.8000 ROUND (  25.4000   25.4000) +180.0000 (  50.8000   25.4000);\n",
       "\n0 holes, 2 slots (2 arcs)\n"},
      {"G93 and G91 move the ends, never A, I or J",
       route + "G93X100.Y50.\nG91\nG03X10.Y10.A10.\nG02X10.Y-10.I0J-10.\nM16\nM30\n",
       "Wire  0.8000 ROUND ( 110.0000   60.0000) +90.0000 ( 120.0000   70.0000);\n"
       "Wire  0.8000 ROUND ( 120.0000   70.0000) -90.0000 ( 130.0000   60.0000);\n",
       "\n0 holes, 2 slots (2 arcs)\n"},
      {"a cut, a circle within the script's last digit and a slot whose ends are one point are "
       "holes",
       route + "G01X10.Y10.\nG03I0.00002\nM16\nG05\nX1.Y1.G85X1.Y1.\nX2.Y2.G85X3.Y2.\nM30\n",
       "Hole (  10.0000   10.0000);\nHole (  10.0000   10.0000);\nHole (   1.0000    1.0000);\n"
       "Layer 46;\nSET WIRE_BEND 2;\n"
       "Wire  0.8000 (   2.0000    2.0000) (   3.0000    2.0000);\n",
       "T01         0.8000  rack                     3       1\n"
       "1 hit is the same hole written twice, the first T01 at 10.0000 10.0000\n"
       "3 holes, 1 slot\n"},
  });
}

// A board's rounded contour, its straight sides and corners in turn, incremental and moved by
// an offset: the wires form a closed chain, each end written as the next one's start.
TEST(ModernReadingArcs, ARoundedContourIsAClosedChain) {
  // The offset puts the start at (101.27, 50), and after G91 the steps add up to zero, so the last
  // corner ends where the first side began. The corners use the A form and the I/J form in turn,
  // which makes both meet in one chain.
  const std::string drill =
      "M48\nMETRIC,TZ,000.000\n%\nT01\nG93X100.Y50.\nG00X1.27Y0\nM15\nG91\n"
      "G01X45.72\nG03X1.27Y1.27A1.27\nG01Y25.4\nG03X-1.27Y1.27I-1.27J0\n"
      "G01X-45.72\nG03X-1.27Y-1.27A1.27\nG01Y-25.4\nG03X1.27Y-1.27I1.27J0\n"
      "M16\nG90\nM30\n";
  runRows(
      {{"rounded rectangle", drill,
        "Wire  0.8000 ( 101.2700   50.0000) ( 146.9900   50.0000);\n"
        "Wire  0.8000 ROUND ( 146.9900   50.0000) +90.0000 ( 148.2600   51.2700);\n"
        "Wire  0.8000 ( 148.2600   51.2700) ( 148.2600   76.6700);\n"
        "Wire  0.8000 ROUND ( 148.2600   76.6700) +90.0000 ( 146.9900   77.9400);\n"
        "Wire  0.8000 ( 146.9900   77.9400) ( 101.2700   77.9400);\n"
        "Wire  0.8000 ROUND ( 101.2700   77.9400) +90.0000 ( 100.0000   76.6700);\n"
        "Wire  0.8000 ( 100.0000   76.6700) ( 100.0000   51.2700);\n"
        "Wire  0.8000 ROUND ( 100.0000   51.2700) +90.0000 ( 101.2700   50.0000);\n",
        "T01         0.8000  rack                     0       8\n0 holes, 8 slots (4 arcs)\n"}});

  support::ProgramHarness h;
  h.writeFile("RACK.DRL", fx::Rack);
  h.writeFile("BOARD.DRL", fx::crlf(drill));
  h.run({.commandLine = "f-auto r-rack.drl d-board.drl"});
  const std::vector<WrittenWire> wires = wiresIn(h.readFile("BOARD.SCR"));
  // Stops on a wrong number of wires, because the loop below closes a chain of whatever length it
  // finds and would pass an empty script without one comparison.
  ASSERT_EQ(wires.size(), 8u);
  for (std::size_t k = 0; k < wires.size(); ++k) {
    // The remainder joins the last wire to the first: for k = 7 the next index is 8 % 8 = 0.
    // Comparing the written text catches ends that differ by one in the last decimal, as sums of
    // incremental steps can.
    EXPECT_EQ(wires[k].to, wires[(k + 1) % wires.size()].from) << "wire " << k;
  }
}

// In trace mode each curved wire is shown as it is written and waits for Enter.
TEST(ModernReadingArcs, TraceModeShowsEachCurvedWire) {
  support::ProgramHarness h;
  h.writeFile("RACK.DRL", fx::Rack);
  h.writeFile("BOARD.DRL", fx::crlf(route + "G02I5.\nM16\nM30\n"));
  const support::ProgramRun run =
      h.run({.commandLine = "t-# f-auto r-rack.drl d-board.drl", .keys = {"\r\r"}});
  EXPECT_EQ(run.exitStatus, 0) << run.output;
  // Both Enters must have been used up, one for each half of the circle; one left over would mean
  // that a wire went by without waiting.
  EXPECT_EQ(run.keysLeft, 0);
  EXPECT_NE(
      run.output.find(
          "Wire  0.8000 ROUND (  10.0000   10.0000) -180.0000 (  20.0000   10.0000);\r\n? \r\n"
          "Wire  0.8000 ROUND (  20.0000   10.0000) -180.0000 (  10.0000   10.0000);\r\n? \r\n"),
      std::string::npos)
      << run.output;
}

// The checks see how far an arc reaches, not only its ends: over the top of its circle, an arc
// makes a board of a hole and the arc more than a metre across; a little lower, it does not.
TEST(ModernReadingArcs, TheChecksSeeHowFarAnArcReaches) {
  // The arc runs clockwise on a circle of radius 150 about (0, 0), from y = 106.066 up to 150 and
  // down again. With the hole at -880 the board spans 880 + 150 = 1030 mm, although the ends alone
  // would give 986.066, below the metre. With the hole at -840 it is 990 mm and no check line
  // appears.
  for (const char* hole : {"X0Y-880.", "X0Y-840."}) {
    support::ProgramHarness h;
    h.writeFile("RACK.DRL", fx::Rack);
    h.writeFile("BOARD.DRL", fx::crlf("M48\nMETRIC,TZ,000.000\n%\nT01\n" + std::string(hole) +
                                      "\nG00X-106.066Y106.066\nM15\nG02X106.066Y106.066A150.\n"
                                      "M16\nM30\n"));
    const support::ProgramRun run = h.run({.commandLine = "f-auto r-rack.drl d-board.drl"});
    const bool beyond = std::string_view(hole) == "X0Y-880.";
    EXPECT_EQ(run.exitStatus, beyond ? 2 : 0) << run.output;
    EXPECT_EQ(run.output.find("Check: board 1030 mm across") != std::string::npos, beyond)
        << run.output;
  }
}

}  // namespace
