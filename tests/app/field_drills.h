// Drill files as today's writers write them, made from boards of realistic geometry: each board
// (its holes in millimetres) is written in one form (units, the zeros kept, digit counts or
// decimal points) with one writer's habits of header, comments and tool definitions. What was
// written is kept as well: the true positions, to the resolution of the form.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace field {

// A fixed sequence of numbers from a seed, the same on every host.
class Random {
 public:
  explicit Random(std::uint64_t seed) : state_(seed) {}
  std::uint64_t next();
  double between(double low, double high);
  int below(int n) { return static_cast<int>(next() % static_cast<std::uint64_t>(n)); }

 private:
  std::uint64_t state_;
};

struct Hit {
  int tool;  // 1-based
  double x;  // millimetres
  double y;
};

struct Board {
  std::vector<double> diameters;  // millimetres, tool n at n - 1
  std::vector<Hit> hits;
};

enum class BoardKind {
  ThroughHole,  // DIPs and headers at 2.54 mm, resistors, mounting holes in the corners
  Smd,          // vias at 0.6 .. 1.27 mm pitch, a header, mounting holes
  Tiny,         // a 10 mm board
  Large,        // a 400 mm board, few connectors
  Single,       // one hole
  Slot,         // a slot drilled as overlapping hits beside a header
  Panel,        // 2 x 3 small boards with tooling holes
  Centred,      // the origin in the middle of the board: negative coordinates
  Offset,       // the board far from the origin, where the page of the layout put it
  Terminals,    // terminal blocks at 5.08 and 3.81 mm, 1.3 mm holes
  Bga,          // 0.2 mm vias under a 0.5 mm ball grid, a few test points
  Keyboard,     // switches at 19.05 mm with alternative positions: pairs of holes that overlap
  Doubled,      // a through-hole board with a few hits of one tool written twice 0.01 mm apart
  BigHole,      // one 16 mm hole among 0.8 mm drills
  Microvias,    // 0.1 mm laser vias at 0.4 mm beside a header
  MetrePanel,   // a panel of a metre with small boards and tooling holes
  OnePerTool,   // a single hole for each of six tools
  Nibbled,      // a slot nibbled from hits beside the parts of a board
};
const char* kindName(BoardKind kind);
Board makeBoard(BoardKind kind, Random& random);

// Which zeros a number without a point keeps.
enum class Kept { Leading, Trailing, Both };

struct Form {
  bool inch;
  Kept kept;
  int integer;
  int decimal;
  bool points;  // coordinates written with a decimal point (then `kept` and the counts only
                // shape the tools' padding)
};

enum class Tools {
  Short,     // T1C0.8 in the header
  Feeds,     // T01F00S00C0.0315 in the header
  Padded,    // T01C000.80000: the diameter in the coordinate format
  InBody,    // T1C0.8 where the tool is first selected
  Comments,  // ;Holesize 1 = 0.80000 METRIC, the header only selects
  Mils,      // ;T01 Holesize 1. = 31.496063 PLATED MILS Quantity = 12, the header only selects
  None,      // tools selected, no diameter anywhere
};

// What a header may say wrongly: the zero form swapped, the other unit word, the decimals of
// its digit counts one fewer. The numbers stay as the form writes them.
enum class Lie { None, Zeros, Units, Digits };

// A writer's habits: the lines around the tools of its header, with the placeholders {UNIT}
// (INCH / METRIC), {MUNIT} (M72 / M71), {ZEROS} (LZ / TZ), {PATTERN} (00.0000), {COUNTS}
// (2.4), {COLON} (2:4), {LONGUNIT} (Inch / Metric), {KEPT} (Leading / Trailing); an empty
// list and no opening is a file with nothing but coordinates.
struct Habit {
  const char* name;
  std::vector<const char*> before;  // after the opening, before the tools
  std::vector<const char*> after;   // after the tools, up to the end of the header
  const char* opening;              // "M48", "%\nM48", "" (none)
  const char* closing;              // "%", "M95", "" (none)
  Tools tools;
  bool crlf;
  bool trimPoints;                       // «X12.7» rather than «X12.700»
  bool modal = false;                    // a value that did not change is left out
  std::vector<const char*> bodyStart{};  // after the header, before the first tool
  bool repeats = false;       // a run of hits at one step written as the first and «R4X…»
  bool wholeNumbers = false;  // with points, a whole value written without one («X10», %g)
  int prelude = 0;            // comment lines before everything else
};

struct DrillFile {
  std::string text;
  std::vector<Hit> truth;  // the hits as written, in millimetres
  std::string option;      // the "F-" value that names the form
};

DrillFile writeDrill(const Board& board, const Form& form, const Habit& habit, Lie lie = Lie::None);

// The rack a user keeps for the board: every tool's diameter in millimetres.
std::string rackFor(const Board& board);

}  // namespace field
