/*
 * Checks how a board is placed: words are parsed into a Placement, a Transform built from it and a
 * grid moves points and arcs, an Extent measures the reach of geometry, and placementLine reports
 * the result as text. Where words are the input, they go through placementOf, and the outcome is
 * compared with coordinates worked out by hand. A shift to zero needs two passes: the oriented
 * geometry is gathered in an Extent first, and zeroAt then fixes the shift that apply and
 * placementLine use.
 */
#include "app/placement.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <array>
#include <cmath>
#include <string>
#include <vector>

namespace app::placement {
namespace {

// Feeds the words from left to right into one Placement, so their effects add up. A word that is
// not taken fails the running test by name, but the remaining words are still read.
Placement placementOf(const std::vector<std::string>& words) {
  Placement p;
  for (const std::string& w : words) EXPECT_EQ(takeWord(w, p), Word::Taken) << w;
  return p;
}

TEST(PlacementWords, EachWordAndItsValue) {
  Placement p = placementOf({"M-X"});
  EXPECT_TRUE(p.mirrorX);
  EXPECT_FALSE(p.mirrorY);
  EXPECT_EQ(placementOf({"M-Y"}).mirrorY, true);
  EXPECT_EQ(placementOf({"A-90"}).turn, 90);
  EXPECT_EQ(placementOf({"A-180"}).turn, 180);
  EXPECT_EQ(placementOf({"A-270"}).turn, 270);
  EXPECT_TRUE(placementOf({"O-ZERO"}).zero);
  EXPECT_EQ(placementOf({"U-MM"}).grid, Units::Metric);
  EXPECT_EQ(placementOf({"U-INCH"}).grid, Units::Inch);
  struct ShiftCase {
    const char* word;
    double x;
    double y;
    LengthUnit unit;
  };
  // The comma separates x from y and the unit follows y directly: O--3.5,+2MIL gives x -3.5 and y
  // 2 in mils. A point may lack digits on one side, as in .5 and 7. here. The numbers stay in the
  // word's own unit at this stage.
  for (const ShiftCase& c : std::array<ShiftCase, 6>{{
           {"O-10,5MM", 10, 5, LengthUnit::Millimetre},
           {"O-0.5,0IN", 0.5, 0, LengthUnit::Inch},
           {"O--3.5,+2MIL", -3.5, 2, LengthUnit::Mil},
           {"O-.5,7.MIC", 0.5, 7, LengthUnit::Micron},
           {"O--0,-0MM", 0, 0, LengthUnit::Millimetre},
           {"O-1234.5678,-0.0001MM", 1234.5678, -0.0001, LengthUnit::Millimetre},
       }}) {
    const Placement s = placementOf({c.word});
    // Stops the test when no shift was stored, because the lines below dereference it.
    ASSERT_TRUE(s.shift) << c.word;
    // Compared exactly: the parsed number must be the same double the compiler makes of the
    // literal, down to the last bit.
    EXPECT_EQ(s.shift->x, c.x) << c.word;
    EXPECT_EQ(s.shift->y, c.y) << c.word;
    // -0 equals 0, so the comparison above cannot tell them apart and the sign bit has to. The row
    // O--0,-0MM is the one that gets here.
    if (c.x == 0) {
      EXPECT_FALSE(std::signbit(s.shift->x)) << c.word << " keeps no -0";
    }
    EXPECT_EQ(s.shift->unit, c.unit) << c.word;
  }
  // Words meant for someone else give Other rather than Invalid and leave the placement as it was.
  // MX has no hyphen, so it is not a mirror word either.
  Placement none;
  EXPECT_EQ(takeWord("R-RACK.DRL", none), Word::Other);
  EXPECT_EQ(takeWord("D-BOARD.DRL", none), Word::Other);
  EXPECT_EQ(takeWord("MX", none), Word::Other);
  EXPECT_FALSE(none.any());
}

TEST(PlacementWords, BadValuesAndSecondWordsAreInvalid) {
  // The letter and hyphen already claim these words, so a bad value is Invalid and not Other. A
  // turn must be spelled exactly, which rules out A-90.0. A shift needs two plain decimal numbers
  // and a known unit: exponents, INF, NAN and the 17-digit number are refused.
  for (const char* word : {"M-",         "M-Z",
                           "M-XY",       "A-",
                           "A-45",       "A-90.0",
                           "A--90",      "A-360",
                           "O-",         "O-10,5",
                           "O-10MM",     "O-10,5CM",
                           "O-,5MM",     "O-10,MM",
                           "O-A,5MM",    "O-1E3,0MM",
                           "O-INF,0MM",  "O-NAN,0MM",
                           "O-1,2,3MM",  "O-1..2,0MM",
                           "O--,0MM",    "O-12345678901234567,0MM",
                           "O-ZERO,0MM", "U-",
                           "U-CM",       "U-MIL"}) {
    Placement p;
    EXPECT_EQ(takeWord(word, p), Word::Invalid) << word;
  }
  // Each setting can be given once, even when the second word repeats the same value. O-ZERO and a
  // shift in numbers exclude each other in either order.
  const std::vector<std::vector<std::string>> seconds{
      {"M-X", "M-X"},        {"A-90", "A-90"},      {"A-90", "A-180"},      {"O-ZERO", "O-ZERO"},
      {"O-ZERO", "O-1,1MM"}, {"O-1,1MM", "O-ZERO"}, {"O-1,1MM", "O-2,2MM"}, {"U-MM", "U-INCH"},
  };
  for (const auto& words : seconds) {
    Placement p;
    EXPECT_EQ(takeWord(words[0], p), Word::Taken);
    EXPECT_EQ(takeWord(words[1], p), Word::Invalid) << words[0] << " " << words[1];
  }
}

// Mirror, then turn, then shift, whatever the order of the words.
TEST(PlacementTransform, FixedOrderWhateverTheWords) {
  struct Case {
    std::vector<std::string> words;
    Point expected;  // where (3 1) goes in a millimetre script
  };
  // A turn of 90 takes (x y) to (-y x), and one of 270 takes it to (y -x). The last row therefore
  // runs (3 1), mirrored (3 -1), turned (-1 -3), shifted (0 -4).
  const std::vector<Case> cases{
      {{}, {3, 1}},
      {{"M-X"}, {-3, 1}},
      {{"M-Y"}, {3, -1}},
      {{"M-X", "M-Y"}, {-3, -1}},
      {{"A-90"}, {-1, 3}},
      {{"A-180"}, {-3, -1}},
      {{"A-270"}, {1, -3}},
      {{"O-10,5MM"}, {13, 6}},
      // Mirrored first: (-3 1), then turned: (-1 -3), then shifted.
      {{"M-X", "A-90", "O-10,5MM"}, {9, 2}},
      {{"M-Y", "A-270", "O-1,-1MM"}, {0, -4}},
  };
  for (const Case& c : cases) {
    std::vector<std::string> words = c.words;
    // next_permutation returns false after the last order in sorting sequence, so only a sorted
    // start reaches every order. Three words give six runs, and the empty list still gets one.
    std::sort(words.begin(), words.end());
    do {
      const Transform t(placementOf(words), Units::Metric);
      const Point p = t.apply(Point{3, 1});
      std::string said;
      for (const std::string& w : words) said += w + " ";
      EXPECT_DOUBLE_EQ(p.x, c.expected.x) << said;
      EXPECT_DOUBLE_EQ(p.y, c.expected.y) << said;
    } while (std::next_permutation(words.begin(), words.end()));
  }
}

TEST(PlacementTransform, AMirrorReversesEveryArc) {
  const Arc quarter{{10, 0}, {0, 10}, 90};  // counterclockwise about (0 0)
  struct Case {
    std::vector<std::string> words;
    Arc expected;
  };
  // A single mirror flips the sign of the sweep, and a second one flips it back. In the last row
  // the mirror still comes first although A-90 is written first: the start goes from (10 0) to
  // (-10 0) and then to (0 -10).
  const std::vector<Case> cases{
      {{"M-X"}, {{-10, 0}, {0, 10}, -90}},          {{"M-Y"}, {{10, 0}, {0, -10}, -90}},
      {{"M-X", "M-Y"}, {{-10, 0}, {0, -10}, 90}},   {{"A-90"}, {{0, 10}, {-10, 0}, 90}},
      {{"A-90", "M-X"}, {{0, -10}, {-10, 0}, -90}},
  };
  for (const Case& c : cases) {
    const Transform t(placementOf(c.words), Units::Metric);
    const Arc a = t.arc(quarter);
    EXPECT_DOUBLE_EQ(a.start.x, c.expected.start.x) << c.words[0];
    EXPECT_DOUBLE_EQ(a.start.y, c.expected.start.y) << c.words[0];
    EXPECT_DOUBLE_EQ(a.end.x, c.expected.end.x) << c.words[0];
    EXPECT_DOUBLE_EQ(a.end.y, c.expected.end.y) << c.words[0];
    EXPECT_EQ(a.sweep, c.expected.sweep) << c.words[0];
    // The arc's centre stays where the mirror and turn put the old one: (0 0).
    const Point centre = arcCentre(a);
    // The centre ties the sweep's sign to the ends. With M-X and an unflipped sweep the ends would
    // still be right, but the centre would land at (-10 10).
    EXPECT_NEAR(centre.x, 0, 1e-9) << c.words[0];
    EXPECT_NEAR(centre.y, 0, 1e-9) << c.words[0];
  }
}

TEST(PlacementExtent, ArcsCountWithTheirBulge) {
  struct Case {
    Arc arc;
    Point low;
    Point high;
  };
  // An arc's box covers its ends and also each point in between where the path turns back along an
  // axis. In the last row the ends lie at y -1.4142 on a circle of radius 2, so the low y is -2
  // while the high y stays at the ends.
  const std::vector<Case> cases{
      // A half circle from (0 0) to (10 0) counterclockwise goes below, through (5 -5).
      {{{0, 0}, {10, 0}, 180}, {0, -5}, {10, 0}},
      // Clockwise it goes above.
      {{{0, 0}, {10, 0}, -180}, {0, 0}, {10, 5}},
      // A quarter from (10 0) to (0 10) about (0 0) turns at neither axis between its ends.
      {{{10, 0}, {0, 10}, 90}, {0, 0}, {10, 10}},
      // The same quarter clockwise runs about (10 10): its path stays within its ends' box too.
      {{{10, 0}, {0, 10}, -90}, {0, 0}, {10, 10}},
      // A quarter through the lowest point of its circle: about (0 0) from 225 to 315 degrees.
      {{{-std::sqrt(0.5) * 2, -std::sqrt(0.5) * 2}, {std::sqrt(0.5) * 2, -std::sqrt(0.5) * 2}, 90},
       {-std::sqrt(0.5) * 2, -2},
       {std::sqrt(0.5) * 2, -std::sqrt(0.5) * 2}},
  };
  for (const Case& c : cases) {
    // A new Extent for each arc, as it accumulates whatever it is given.
    Extent e;
    e.arc(c.arc);
    EXPECT_NEAR(e.low().x, c.low.x, 1e-9);
    EXPECT_NEAR(e.low().y, c.low.y, 1e-9);
    EXPECT_NEAR(e.high().x, c.high.x, 1e-9);
    EXPECT_NEAR(e.high().y, c.high.y, 1e-9);
  }
}

TEST(PlacementExtent, ZeroPutsTheLowestXAndYAtZero) {
  Placement p = placementOf({"O-ZERO"});
  Transform t(p, Units::Metric);
  Extent e;
  // The extent has to hold mirrored and turned but unshifted coordinates, since the shift is
  // derived from it. Everything that counts must be added before zeroAt.
  e.point(t.orient({3, 4}));
  e.point(t.orient({7, 2}));
  // The arc below the lowest hole: half circle under its chord from (2 3) to (8 3).
  e.arc({t.orient({2, 3}), t.orient({8, 3}), 180});
  t.zeroAt(e);
  // The lowest x is 2, the start of the arc, and not the hole at 3.
  EXPECT_DOUBLE_EQ(t.shift().x, -2);
  EXPECT_DOUBLE_EQ(t.shift().y, 0);  // 3 - 3: the bulge reaches 0
  EXPECT_EQ(placementLine(p, t, Units::Metric), "Placement: shift -2.0000 0.0000 mm");

  // Mirrored first, then the lowest point of the mirrored board.
  Placement m = placementOf({"O-ZERO", "M-X"});
  Transform tm(m, Units::Metric);
  Extent em;
  em.point(tm.orient({3, 4}));
  em.point(tm.orient({7, 2}));
  tm.zeroAt(em);
  // Mirrored, the points are (-3 4) and (-7 2), so the low corner (-7 2) gives the shift 7 -2. It
  // takes (7 2) to exactly (0 0).
  EXPECT_EQ(tm.apply(Point{7, 2}).x, 0);
  EXPECT_EQ(tm.apply(Point{7, 2}).y, 0);
  EXPECT_EQ(placementLine(m, tm, Units::Metric), "Placement: mirror X, shift 7.0000 -2.0000 mm");
}

TEST(PlacementTransform, ShiftInEachUnitInEachGrid) {
  struct Case {
    const char* word;
    Units grid;
    const char* line;
  };
  // The unit of the word and the grid of the script are independent, so the shift is converted
  // between them: 1 mm is 1/25.4 = 0.0394 inch, and 5 mil is 0.005 inch or 0.127 mm. In the last
  // row y is about -0.00004 inch, and it must print without a minus sign.
  for (const Case& c : std::array<Case, 8>{{
           {"O-1,2MM", Units::Metric, "Placement: shift 1.0000 2.0000 mm"},
           {"O-1,2MM", Units::Inch, "Placement: shift 0.0394 0.0787 inch"},
           {"O-1,-2IN", Units::Metric, "Placement: shift 25.4000 -50.8000 mm"},
           {"O-1,-2IN", Units::Inch, "Placement: shift 1.0000 -2.0000 inch"},
           {"O-5,1MIL", Units::Metric, "Placement: shift 0.1270 0.0254 mm"},
           {"O-5,1MIL", Units::Inch, "Placement: shift 0.0050 0.0010 inch"},
           {"O-50,-1MIC", Units::Metric, "Placement: shift 0.0500 -0.0010 mm"},
           // A micrometre is below the inch script's last digit: it rounds to nothing.
           {"O-50,-1MIC", Units::Inch, "Placement: shift 0.0020 0.0000 inch"},
       }}) {
    const Placement p = placementOf({c.word});
    const Transform t(p, c.grid);
    EXPECT_EQ(placementLine(p, t, c.grid), c.line) << c.word;
  }
}

TEST(PlacementLine, SaysEveryWordInTheFixedOrder) {
  // The words come in the reverse of the order in which the line reports them.
  const Placement p = placementOf({"O--3.5,-3.5MM", "A-90", "M-X"});
  EXPECT_EQ(placementLine(p, Transform(p, Units::Metric), Units::Metric),
            "Placement: mirror X, turn 90, shift -3.5000 -3.5000 mm");
  const Placement q = placementOf({"U-INCH", "M-Y", "M-X"});
  EXPECT_EQ(placementLine(q, Transform(q, Units::Inch), Units::Inch),
            "Placement: mirror X, mirror Y, grid inch");
  // A grid word alone sets the units without moving the board, yet it still counts as a word
  // given.
  EXPECT_FALSE(placementOf({"U-MM"}).moves());
  EXPECT_TRUE(placementOf({"U-MM"}).any());
}

}  // namespace
}  // namespace app::placement
