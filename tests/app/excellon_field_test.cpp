// Drill files in the forms and with the habits of today's writers, boards of realistic
// geometry, read through the whole program: with the format named every hole is where it was
// written; with F-AUTO alone every hole is, or the run says which part it took as a default (or
// ends with exit status 2).
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <iterator>
#include <string>
#include <vector>

#include "tests/app/field_drills.h"
#include "tests/support/program_harness.h"

namespace {

using field::BoardKind;
using field::Form;
using field::Habit;
using field::Hit;
using field::Kept;
using field::Tools;

// Turns a table of drill-file habits into files of boards whose hole places are known, converts
// each file through the whole program, and compares the script with those places. readTheField
// walks habit, number form and kind of board; readBoth converts each file twice, once with the
// format named and once with "auto"; run does one conversion and compare judges its script. One
// random source feeds the boards in the order of that walk, so moving or adding a case may change
// the boards of those after it. The verdicts on the "auto" readings collect in one Tally per
// habit.
constexpr Kept L = Kept::Leading;
constexpr Kept T = Kept::Trailing;
constexpr Kept B = Kept::Both;

constexpr Form Inch(Kept kept, int integer, int decimal) {
  return {true, kept, integer, decimal, false};
}
constexpr Form Metric(Kept kept, int integer, int decimal) {
  return {false, kept, integer, decimal, false};
}
// With points on, formName gives these two by unit alone, as "inch points" and "metric points",
// and leaves out the zero form and the counts.
constexpr Form InchPoints{true, T, 2, 4, true};
constexpr Form MetricPoints{false, T, 3, 3, true};

// One habit with the forms it is tried in. A case with an empty form list would convert nothing
// and still report a tally of zeros.
struct Case {
  Habit habit;
  std::vector<Form> forms;
};

// Every writer's habit below is one seen in the field; each is tried in the forms it is found
// with, on every kind of board.
const std::vector<Case>& cases() {
  static const std::vector<Case> all = {
      {{"decimal points, drill-file comment, function attribute",
        {";DRILL file {board 7.0.1} date 2026-12-01T10:00:00",
         ";FORMAT={-:-/ absolute / "
         "metric / decimal}",
         "; #@! TF.FileFunction,Plated,1,2,PTH", "FMAT,2", "{UNIT}"},
        {},
        "M48",
        "%",
        Tools::Short,
        false,
        false},
       {MetricPoints, InchPoints}},
      {{"decimal points trimmed, nothing but the unit line",
        {"{UNIT}"},
        {},
        "M48",
        "%",
        Tools::Short,
        true,
        true},
       {MetricPoints, InchPoints}},
      {{"decimal points, no header, tools in the body", {}, {}, "", "%", Tools::InBody, true, true},
       {MetricPoints, InchPoints}},
      {{"FILE_FORMAT comment and units with zeros",
        {";FILE_FORMAT={COLON}", "{UNIT},{ZEROS}"},
        {},
        "M48",
        "%",
        Tools::Short,
        true,
        false},
       {Inch(T, 2, 4), Inch(L, 2, 5), Metric(L, 3, 3), Metric(T, 4, 4)}},
      {{"format comment with words, type comment, feeds and speeds",
        {"; Format  : {COUNTS} / Absolute / {LONGUNIT} / {KEPT}", ";TYPE=PLATED", "VER,1", "FMAT,2",
         "ICI,OFF"},
        {},
        "M48",
        "%",
        Tools::Feeds,
        true,
        false},
       {Inch(T, 2, 4), Inch(L, 2, 4), Metric(L, 3, 3), Metric(T, 3, 3)}},
      {{"digit pattern on the unit line",
        {"{UNIT},{ZEROS},{PATTERN}"},
        {},
        "M48",
        "%",
        Tools::Feeds,
        true,
        false},
       {Inch(L, 2, 4), Metric(T, 3, 3), Metric(L, 4, 4), Inch(T, 3, 3)}},
      {{"digit counts on the unit line",
        {"{UNIT},{ZEROS},{COUNTS}"},
        {},
        "M48",
        "%",
        Tools::Short,
        false,
        false},
       {Inch(T, 2, 4), Metric(L, 3, 5)}},
      {{"M72 / M71 with the zero form",
        {"{MUNIT},{ZEROS}"},
        {},
        "M48",
        "%",
        Tools::Short,
        true,
        false},
       {Inch(T, 2, 4), Metric(T, 3, 3), Metric(L, 3, 3), Inch(L, 2, 5)}},
      {{"M72 / M71 alone", {"{MUNIT}"}, {}, "M48", "%", Tools::Short, true, false},
       {Inch(T, 2, 4), Inch(L, 2, 4), Metric(T, 3, 3), Metric(L, 4, 3)}},
      {{"units and zero form, no digits",
        {"{UNIT},{ZEROS}"},
        {},
        "M48",
        "%",
        Tools::Short,
        true,
        false},
       {Inch(T, 2, 3), Inch(T, 2, 5), Inch(L, 2, 5), Metric(T, 3, 4), Metric(L, 4, 4),
        Metric(T, 3, 5), Metric(L, 4, 3), Metric(T, 2, 4)}},
      {{"units alone", {"{UNIT}"}, {}, "M48", "%", Tools::Short, false, false},
       {Inch(T, 2, 4), Inch(L, 2, 4), Inch(T, 3, 3), Metric(T, 3, 3), Metric(L, 3, 3),
        Metric(T, 4, 4), Metric(B, 3, 3), Inch(B, 2, 4)}},
      {{"diameters padded like coordinates, units after them",
        {},
        {"{UNIT}"},
        "M48",
        "%",
        Tools::Padded,
        true,
        false},
       {Inch(T, 2, 4), Metric(L, 3, 5), Metric(T, 3, 3), Inch(L, 2, 5)}},
      {{"percent before and after M48, sizes in comments",
        {";DRILL FILE {board.brd} date 12/25/26 10:00", "{UNIT},{ZEROS}"},
        {},
        "%\nM48",
        "%",
        Tools::Comments,
        true,
        false},
       {Inch(T, 2, 4), Metric(L, 3, 3)}},
      {{"header ended by M95, tools of the non-plated holes",
        {";TYPE=NON_PLATED", "{UNIT},{ZEROS}"},
        {},
        "M48",
        "M95",
        Tools::Short,
        false,
        false},
       {Inch(L, 2, 4), Metric(T, 3, 3)}},
      {{"no header at all, tools in the body", {}, {}, "", "%", Tools::InBody, true, false},
       {Inch(T, 2, 4), Inch(L, 2, 4), Metric(T, 3, 3), Metric(L, 3, 3), Inch(T, 2, 5)}},
      {{"nothing but coordinates", {}, {}, "", "", Tools::None, false, false},
       {Inch(T, 2, 4), Inch(L, 2, 4), Metric(T, 3, 3), Metric(L, 3, 3)}},
      {{"values that did not change left out, G90 and G05 after the header",
        {"{UNIT}"},
        {},
        "M48",
        "%",
        Tools::Short,
        true,
        false,
        true,
        {"G90", "G05"}},
       {Inch(T, 2, 4), Inch(L, 2, 4), Metric(L, 3, 3), Metric(T, 4, 4), Inch(T, 2, 5)}},
      {{"values that did not change left out, nothing stated",
        {},
        {},
        "M48",
        "%",
        Tools::Short,
        false,
        false,
        true},
       {Inch(T, 2, 4), Inch(L, 2, 4), Metric(L, 3, 3), Metric(T, 3, 3)}},
      {{"header with nothing but tools", {}, {}, "M48", "%", Tools::Short, false, false},
       {Inch(T, 2, 4), Inch(L, 2, 4), Metric(T, 3, 3), Metric(L, 3, 3), Metric(L, 4, 4),
        Inch(T, 3, 3)}},
      {{"runs of hits written as repeats, units and zeros",
        {"{UNIT},{ZEROS}"},
        {},
        "M48",
        "%",
        Tools::Short,
        true,
        false,
        false,
        {},
        true},
       {Inch(T, 2, 4), Inch(T, 2, 5), Inch(L, 2, 4), Metric(T, 3, 3), Metric(L, 3, 3)}},
      {{"runs of hits written as repeats, nothing stated",
        {},
        {},
        "M48",
        "%",
        Tools::Short,
        true,
        false,
        false,
        {},
        true},
       {Inch(T, 2, 4), Inch(L, 2, 4), Metric(T, 3, 3), Metric(L, 3, 3)}},
      {{"decimal points, whole values without one (%g)",
        {"{UNIT}"},
        {},
        "M48",
        "%",
        Tools::Short,
        false,
        true,
        false,
        {},
        false,
        true},
       {MetricPoints, InchPoints}},
      {{"two thousand lines of notes before the header",
        {"{UNIT},{ZEROS}"},
        {},
        "M48",
        "%",
        Tools::Short,
        true,
        false,
        false,
        {},
        false,
        false,
        2000},
       {Inch(T, 2, 3), Inch(T, 2, 4), Metric(L, 3, 3), Metric(T, 3, 3)}},
      {{"incremental switched on and off again in the header",
        {"{UNIT},{ZEROS}", "ICI,ON", "ICI,OFF"},
        {},
        "M48",
        "%",
        Tools::Short,
        true,
        false},
       {Inch(T, 2, 4), Metric(T, 3, 3), Metric(L, 3, 3)}},
      {{"sizes in MILS comments, no unit word", {}, {}, "M48", "%", Tools::Mils, true, false},
       {Inch(T, 2, 4), Inch(L, 2, 4), Inch(T, 2, 5)}},
      {{"sizes in METRIC comments, no unit word", {}, {}, "M48", "%", Tools::Comments, true, false},
       {Metric(T, 3, 3), Metric(L, 3, 3), Metric(T, 4, 4)}},
  };
  return all;
}

constexpr BoardKind Kinds[] = {BoardKind::ThroughHole, BoardKind::Smd,        BoardKind::Tiny,
                               BoardKind::Large,       BoardKind::Single,     BoardKind::Slot,
                               BoardKind::Panel,       BoardKind::Centred,    BoardKind::Offset,
                               BoardKind::Terminals,   BoardKind::Bga,        BoardKind::Keyboard,
                               BoardKind::Doubled,     BoardKind::BigHole,    BoardKind::Microvias,
                               BoardKind::MetrePanel,  BoardKind::OnePerTool, BoardKind::Nibbled};

struct Outcome {
  int exitStatus = -1;
  std::string origins;
  bool right = false;
  std::string fault;  // the first hole out of place
  std::string check;  // the first check line
};

// The script's holes against the true ones: each within 0.003 mm, or 0.0001 in on an inch grid.
void compare(const std::string& script, const std::vector<Hit>& truth, Outcome& outcome) {
  // The true places are in millimetres while the script counts in its own grid, so its values are
  // scaled before they are compared. On an inch grid one unit of the fourth decimal is 0.00254 mm;
  // the added 1e-9 keeps binary rounding from failing a hole that is off by just that much.
  const bool inch = script.find("Grid inch;") != std::string::npos;
  const double unit = inch ? 25.4 : 1.0;
  const double tolerance = inch ? 0.0001 * 25.4 + 1e-9 : 0.003;
  std::size_t n = 0;
  // Holes are matched by position in the script, the n-th line with the n-th true hole, so holes
  // in another order count as out of place.
  for (std::size_t at = script.find("Hole ("); at != std::string::npos;
       at = script.find("Hole (", at + 1), ++n) {
    double x = 0, y = 0;
    // The bound on n has to be tested here, before truth[n] is read below.
    if (std::sscanf(script.c_str() + at, "Hole (%lf %lf);", &x, &y) != 2 || n >= truth.size()) {
      outcome.fault = "hole " + std::to_string(n) + " unreadable or extra";
      return;
    }
    // Each axis is held to the tolerance by itself. A digit count wrong by one is far outside it:
    // 10000 is 1.0 in read as 2.4 but 0.1 in read as 2.5, which is 22.86 mm off.
    if (std::abs(x * unit - truth[n].x) > tolerance ||
        std::abs(y * unit - truth[n].y) > tolerance) {
      outcome.fault = "hole " + std::to_string(n) + " at " + std::to_string(x * unit) + " " +
                      std::to_string(y * unit) + " for " + std::to_string(truth[n].x) + " " +
                      std::to_string(truth[n].y);
      return;
    }
  }
  // Catches a script that stops early, where every hole it does have is in place.
  if (n != truth.size()) {
    outcome.fault = std::to_string(n) + " holes of " + std::to_string(truth.size());
    return;
  }
  outcome.right = true;
}

Outcome run(const std::string& option, const std::string& rack, const field::DrillFile& drill) {
  support::ProgramHarness h;
  h.writeFile("RACK.DRL", rack);
  h.writeFile("BOARD.DRL", drill.text);
  const support::ProgramRun result =
      h.run({.commandLine = "f-" + option + " r-rack.drl d-board.drl"});
  Outcome outcome;
  outcome.exitStatus = result.exitStatus;
  if (const std::size_t check = result.output.find("Check: "); check != std::string::npos) {
    outcome.check = result.output.substr(check, result.output.find("\r\n", check) - check);
  }
  const std::size_t at = result.output.find("units: ");
  if (at != std::string::npos) {
    outcome.origins = result.output.substr(at, result.output.find("\r\n", at) - at);
  }
  compare(h.readFile("BOARD.SCR"), drill.truth, outcome);
  return outcome;
}

// This text becomes part of the label that TRAX_FIELD_DUMP must match, for example "inch 2.4 TZ"
// or "metric 3.3 full".
std::string formName(const Form& form) {
  std::string name = form.inch ? "inch " : "metric ";
  if (form.points) return name + "points";
  name += std::to_string(form.integer) + "." + std::to_string(form.decimal);
  return name + (form.kept == L ? " LZ" : form.kept == T ? " TZ" : " full");
}

// How the reading came out: right at exit status 0, right but asking for a look, wrong and
// asking for one, wrong behind 0 (which must never be).
struct Tally {
  int right0 = 0;
  int right2 = 0;
  int wrong2 = 0;
  int wrong0 = 0;
  void count(const Outcome& outcome) {
    const bool looked = outcome.exitStatus != 0;
    ++(outcome.right ? (looked ? right2 : right0) : (looked ? wrong2 : wrong0));
  }
  void add(const Tally& other) {
    right0 += other.right0;
    right2 += other.right2;
    wrong2 += other.wrong2;
    wrong0 += other.wrong0;
  }
};

bool reporting() {
  return std::getenv("TRAX_FIELD_REPORT") != nullptr;
}

// With the report asked for (TRAX_FIELD_REPORT=1), the tally of each writer's habit.
void report(const std::string& what, const Tally& tally) {
  if (!reporting()) return;
  std::printf("%-62s right0 %4d right2 %4d wrong2 %4d wrong0 %d\n", what.c_str(), tally.right0,
              tally.right2, tally.wrong2, tally.wrong0);
}

// Which rack the user gives: the board's own, or one kept for another board (the station's
// bundled rack: 0.8, 1.0, 3.2, 1.3 mm), which the file's own diameters must outweigh.
enum class RackKind { Own, Another };

// compare looks at hole places and not at diameters, so a foreign rack shows up in these tests
// only if it sways how the coordinates are read.
std::string rackOf(RackKind kind, const field::Board& board) {
  return kind == RackKind::Own ? field::rackFor(board)
                               : "T01 0.80\r\nT02 1.00\r\nT03 3.20\r\nT04 1.30\r\n";
}

// One file read with its format named (always right) and with F-AUTO (right, or said).
void readBoth(const std::string& what, const std::string& rack, const field::DrillFile& drill,
              Tally& named, Tally& automatic) {
  if (const char* dump = std::getenv("TRAX_FIELD_DUMP"); dump && what == dump) {
    std::printf("%s", drill.text.c_str());
  }
  const Outcome withOption = run(drill.option, rack, drill);
  EXPECT_TRUE(withOption.right) << what << " named " << drill.option << ": " << withOption.fault;
  if (withOption.exitStatus != 0 && reporting()) {
    std::printf("  named at 2: %s\n", what.c_str());
  }
  named.count(withOption);

  const Outcome guessed = run("auto", rack, drill);
  // A wrong reading ends with exit status 2; only a single hole, which no geometry can tell,
  // is left at 0 with its defaults said.
  const bool singleHole = what.ends_with(", single");
  const bool said = guessed.exitStatus == 2 ||
                    (singleHole && guessed.origins.find("default") != std::string::npos);
  if (!guessed.right && !said && reporting()) {
    std::printf("  wrong at 0: %s: %s: %s\n", what.c_str(), guessed.origins.c_str(),
                guessed.fault.c_str());
  }
  automatic.count(guessed);
  if (guessed.right && guessed.exitStatus != 0 && reporting()) {
    std::printf("  right at 2: %s: %s\n", what.c_str(), guessed.check.c_str());
  }
  if (singleHole && !guessed.right && said && guessed.exitStatus == 0) {
    --automatic.wrong0;  // said as a default: a single hole tells nothing
    ++automatic.wrong2;
  }
  EXPECT_TRUE(guessed.right || said) << what << ": " << guessed.origins << ": " << guessed.fault;
}

// A header that lies: with F-AUTO the file's statement stands, and the run must ask for a
// look wherever what it read is wrong.
void readLying(const std::string& what, const std::string& rack, const field::DrillFile& drill,
               Tally& lying) {
  if (const char* dump = std::getenv("TRAX_FIELD_DUMP"); dump && what == dump) {
    std::printf("%s", drill.text.c_str());
  }
  const Outcome guessed = run("auto", rack, drill);
  lying.count(guessed);
  if (!guessed.right && guessed.exitStatus == 0 && reporting()) {
    std::printf("  lie wrong at 0: %s: %s: %s\n", what.c_str(), guessed.origins.c_str(),
                guessed.fault.c_str());
  }
}

// Every case of the table on every kind of board (more boards of each kind with
// TRAX_FIELD_ROUNDS=n, to look further than the table); every fourth board also with a header
// that lies.
void readTheField(RackKind rackKind, std::uint64_t seed) {
  field::Random random(seed);
  const char* asked = std::getenv("TRAX_FIELD_ROUNDS");
  const int rounds = asked ? std::max(1, std::atoi(asked)) : 1;
  Tally named, automatic, lying;
  int boards = 0;
  for (const Case& c : cases()) {
    Tally tally;
    for (const Form& form : c.forms) {
      for (int round = 0; round < rounds * static_cast<int>(std::size(Kinds)); ++round) {
        const BoardKind kind = Kinds[round % std::size(Kinds)];
        const field::Board board = field::makeBoard(kind, random);
        const std::string what =
            std::string(c.habit.name) + ", " + formName(form) + ", " + field::kindName(kind);
        readBoth(what, rackOf(rackKind, board), field::writeDrill(board, form, c.habit), named,
                 tally);
        ++boards;
        // A header's lie shows only on a board with rows of parts to judge it by: not on a
        // single hole, a hole per tool, a board of eight holes; nor on fields of vias at 0.4 or
        // 0.5 mm, which are as pitched read at ten times (4.0, 5.0 mm) or in the other unit
        // (1.016, 1.27 mm).
        const bool judged = kind != BoardKind::Single && kind != BoardKind::OnePerTool &&
                            kind != BoardKind::Tiny && kind != BoardKind::Microvias &&
                            kind != BoardKind::Bga;
        const bool states = (!c.habit.before.empty() || !c.habit.after.empty()) && judged;
        if (states && ++boards % 4 == 0) {
          const field::Lie lie = static_cast<field::Lie>(1 + random.below(3));
          readLying(what + ", lying", rackOf(rackKind, board),
                    field::writeDrill(board, form, c.habit, lie), lying);
        }
      }
    }
    report(c.habit.name, tally);
    automatic.add(tally);
  }
  report("all boards, format named", named);
  report("all boards, F-AUTO", automatic);
  report("headers that lie, F-AUTO", lying);
  EXPECT_EQ(named.wrong0 + named.wrong2, 0);
  EXPECT_EQ(automatic.wrong0, 0);
  // Where both readings give rows on a pitch with their holes apart (a lie about the zero form
  // where the shorter numbers show neither zero, or one that maps 2.54 mm rows onto 1.0 mm),
  // the board cannot tell: the statement stands, and a few lies stay unseen. They are kept
  // below one in fifty here, and listed with TRAX_FIELD_REPORT=1.
  const int lies = lying.right0 + lying.right2 + lying.wrong2 + lying.wrong0;
  EXPECT_LE(lying.wrong0 * 50, lies);
}

TEST(ReadingInTheField, WithTheBoardsOwnRack) {
  readTheField(RackKind::Own, 20261225);
}

TEST(ReadingInTheField, WithAnotherBoardsRack) {
  readTheField(RackKind::Another, 20261225);
}

// A fresh seed (TRAX_FIELD_SEED=n) for boards never looked at while the reading was built.
TEST(ReadingInTheField, WithAFreshSeed) {
  const char* seed = std::getenv("TRAX_FIELD_SEED");
  readTheField(RackKind::Own, seed ? std::strtoull(seed, nullptr, 10) : 20270103);
}

}  // namespace
