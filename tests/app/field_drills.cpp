/*
 * Builds made-up drill boards from a seeded generator and writes them as drill files in many
 * dialects, together with the hole positions a reader should find in them. makeBoard turns a kind
 * and the state of a Random into a Board in millimetres, whose hits name their tools by number,
 * counted from 1 in the list of diameters. writeDrill passes the board through a Writer, which
 * rounds coordinates to the file's form and records the rounded positions, back in millimetres, as
 * the truth. The header may state another form than the one the body uses, when a lie is asked
 * for. The builders draw from the Random they are given, so the order of their draws decides which
 * board a seed gives.
 */
#include "tests/app/field_drills.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <string_view>

namespace field {

// The state moves on by a fixed constant and the mixing below works on a copy, so the nth number
// depends on the seed and n alone. Unsigned arithmetic wraps, which the algorithm relies on.
std::uint64_t Random::next() {
  // splitmix64: the same numbers from the same seed with every compiler and library.
  std::uint64_t z = (state_ += 0x9E3779B97F4A7C15ull);
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ull;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBull;
  return z ^ (z >> 31);
}

// Keeps the upper 53 bits, as many as a double holds exactly, and divides by 2^53. The fraction is
// at least 0 and below 1, so the result starts at low and stops short of high, apart from
// rounding.
double Random::between(double low, double high) {
  return low + (high - low) * static_cast<double>(next() >> 11) / 9007199254740992.0;
}

namespace {

constexpr double Pin = 2.54;

// Each position is computed from the start, not from the hit before it, so rounding errors do not
// add up along a long row.
void row(Board& board, int tool, double x, double y, int pins, double dx, double dy) {
  for (int i = 0; i < pins; ++i) board.hits.push_back({tool, x + dx * i, y + dy * i});
}

// A DIP: one row up, the other back, 7.62 mm apart.
void dip(Board& board, int tool, double x, double y, int pins) {
  row(board, tool, x, y, pins / 2, Pin, 0);
  // The second row starts above the last pin of the first: with 14 pins that is x + 2.54 * 6 = x +
  // 15.24, and the negative step leads back to x.
  row(board, tool, x + Pin * (pins / 2 - 1), y + 7.62, pins / 2, -Pin, 0);
}

// Goes round the rectangle, so that successive holes share an edge and no move crosses the
// diagonal.
void corners(Board& board, int tool, double width, double height, double inset) {
  board.hits.push_back({tool, inset, inset});
  board.hits.push_back({tool, width - inset, inset});
  board.hits.push_back({tool, width - inset, height - inset});
  board.hits.push_back({tool, inset, height - inset});
}

// Parts are placed on a 0.635 mm (25 mil) grid, as most boards are.
double onGrid(double millimetres) {
  return std::round(millimetres / 0.635) * 0.635;
}

// Gives 42 hits, with tool 1 coming back for the resistors after tool 2, so the file selects it
// twice. Several other builders start from this board and rely on its having exactly three tools:
// what they append is tool 4.
Board throughHole(Random& random) {
  Board board{{0.8, 1.0, 3.2}, {}};
  const double width = onGrid(random.between(40, 120));
  const double height = onGrid(random.between(30, 80));
  dip(board, 1, onGrid(width * 0.2), onGrid(height * 0.3), 14);
  dip(board, 1, onGrid(width * 0.5), onGrid(height * 0.3), 8);
  row(board, 2, onGrid(width * 0.15), onGrid(height * 0.75), 10, Pin, 0);
  for (int i = 0; i < 3; ++i) {  // resistors, 10.16 mm between their legs
    const double x = onGrid(width * 0.7) + 2.54 * i;
    row(board, 1, x, onGrid(height * 0.2), 2, 0, 10.16);
  }
  corners(board, 3, width, height, 3.5);
  return board;
}

Board smd(Random& random) {
  Board board{{0.3, 1.0, 3.2}, {}};
  // The draw is used directly as an index, so the argument of below has to match the number of
  // pitches in the list.
  const double pitch = std::vector<double>{0.65, 0.8, 1.0, 1.27}[random.below(4)];
  const double width = onGrid(random.between(30, 100));
  const double height = onGrid(random.between(25, 60));
  for (int r = 0; r < 4; ++r) row(board, 1, width * 0.3, height * 0.4 + pitch * r, 6, pitch, 0);
  for (int i = 0; i < 12; ++i) {  // stitching vias scattered
    // Braces evaluate their elements from left to right, so x is drawn before y with every
    // compiler. As plain function arguments the two draws could swap, and one seed would give
    // different boards.
    board.hits.push_back({1, random.between(2, width - 2), random.between(2, height - 2)});
  }
  row(board, 2, onGrid(width * 0.1), onGrid(height * 0.8), 6, Pin, 0);
  corners(board, 3, width, height, 3.0);
  return board;
}

// Tool 2 comes first in the hits, so the body opens with a tool other than the first one defined.
Board tiny(Random& random) {
  Board board{{0.3, 0.9}, {}};
  const double pitch = random.below(2) ? 2.54 : 2.0;
  row(board, 2, 2.0, 8.0, 4, pitch, 0);
  row(board, 1, 3.0, 3.0, 3, 1.0, 0);
  board.hits.push_back({1, 8.5, 5.5});
  return board;
}

Board large(Random& random) {
  Board board{{1.0, 1.1, 4.0}, {}};
  const double width = 400, height = onGrid(random.between(150, 300));
  row(board, 1, 20, 20, 20, Pin, 0);
  row(board, 1, 20, 22.54, 20, Pin, 0);
  row(board, 2, 300, 100, 8, 5.08, 0);
  corners(board, 3, width, height, 5.0);
  return board;
}

Board single(Random& random) {
  return {{3.2}, {{1, onGrid(random.between(5, 60)), onGrid(random.between(5, 60))}}};
}

Board slot(Random& random) {
  Board board{{0.8, 1.0}, {}};
  const double x = onGrid(random.between(10, 30));
  row(board, 1, x, 10, 20, Pin, 0);
  row(board, 2, x, 20, 5, 0.5, 0);  // a 1 mm tool stepped 0.5 mm: a 3 mm slot
  return board;
}

// Switches 19.05 mm apart (a 4 mm centre hole, two 1.5 mm pins), a diode beside each, a
// controller's two rows of pins; a few switches have an alternative position 1.5 mm over,
// whose holes cut into the first ones.
Board keyboard(Random& random) {
  Board board{{4.0, 1.5, 0.8}, {}};
  const int columns = 10 + random.below(5);
  const int rows = 4;
  std::vector<std::pair<double, double>> centres;
  for (int r = 0; r < rows; ++r) {
    for (int c = 0; c < columns; ++c) {
      // 19.05 mm is exactly 30 grid steps, so snapping moves all centres by the same amount, 12 to
      // 12.065, and the pitch between switches survives.
      centres.emplace_back(onGrid(12 + 19.05 * c), onGrid(12 + 19.05 * r));
    }
  }
  const int alternatives = 3 + random.below(4);
  for (int i = 0; i < alternatives; ++i) {
    // Copies the pair instead of binding to it, because emplace_back may move the vector's
    // storage. The index reaches at most 5 * 5 + 2 = 27 with six alternatives, inside the 40
    // switches of the smallest board.
    const auto [x, y] = centres[static_cast<std::size_t>(i * 5 + 2)];
    centres.emplace_back(x + 1.5, y);
  }
  // One loop for each tool keeps the tool's holes together, so the file needs a single selection
  // for each. Alternatives get a centre hole and pins like the others.
  for (const auto& [x, y] : centres) board.hits.push_back({1, x, y});
  for (const auto& [x, y] : centres) {
    board.hits.push_back({2, x - 3.81, y + 2.54});
    board.hits.push_back({2, x + 2.54, y + 5.08});
  }
  // Stops at the regular switches, which come first in the list; the alternatives appended after
  // them get no diode.
  for (std::size_t i = 0; i < static_cast<std::size_t>(rows * columns); ++i) {
    row(board, 3, centres[i].first + 8.89, centres[i].second - 3.81, 2, 0, 7.62);
  }
  row(board, 3, 12, 12 + 19.05 * rows, 12, Pin, 0);
  row(board, 3, 12, 12 + 19.05 * rows + 15.24, 12, Pin, 0);
  return board;
}

Board doubled(Random& random) {
  Board board = throughHole(random);
  for (int i = 0; i < 3; ++i) {  // a via written again 0.01 mm over
    // Taken by value, since the insert below shifts the elements and may reallocate. The originals
    // are at 2, 7 and 12 and the copies go in at 3, 9 and 15, so zero, one and two other hits lie
    // between a hole and its double. All of them fall among the first DIP's holes, so no tool
    // change is added.
    const Hit hit = board.hits[static_cast<std::size_t>(2 + 5 * i)];
    board.hits.insert(board.hits.begin() + 3 + 6 * i, {hit.tool, hit.x + 0.01, hit.y});
  }
  return board;
}

Board bigHole(Random& random) {
  Board board = throughHole(random);
  board.diameters.push_back(16.0);
  double maxX = 0;
  for (const Hit& hit : board.hits) maxX = std::max(maxX, hit.x);
  // At 15 mm beyond the rightmost centre, the 8 mm radius leaves 7 mm, more than the radius of any
  // other hole on the board.
  board.hits.push_back({4, maxX + 15, 20});
  return board;
}

Board microvias(Random& random) {
  Board board{{0.1, 0.8}, {}};
  const double x = onGrid(random.between(5, 20));
  for (int r = 0; r < 5; ++r) row(board, 1, x, x + 0.4 * r, 5, 0.4, 0);
  row(board, 2, x, x + 10, 8, Pin, 0);
  return board;
}

// Nothing is drawn here, so every seed gives the same board. Tools 1 and 2 alternate through the
// 18 units, which makes the body select them again for each unit.
Board metrePanel(Random& random) {
  Board board{{0.8, 1.0, 3.2, 3.0}, {}};
  for (int j = 0; j < 6; ++j) {
    for (int i = 0; i < 3; ++i) {
      const double x = 20 + 160.0 * j;
      const double y = 20 + 160.0 * i;
      row(board, 1, x, y, 10, Pin, 0);
      row(board, 1, x, y + 7.62, 10, Pin, 0);
      row(board, 2, x + 40, y, 4, 0, 5.08);
    }
  }
  corners(board, 3, 990, 520, 5.0);
  (void)random;
  return board;
}

Board onePerTool(Random& random) {
  Board board{{0.6, 0.8, 1.0, 1.3, 2.0, 3.2}, {}};
  const double y = onGrid(random.between(5, 40));
  for (int tool = 1; tool <= 6; ++tool) {
    // Odd tools sit 5.08 mm higher than even ones, which makes the path zigzag. The tool number
    // also sets the x position, so the loop bound has to follow the list of diameters.
    board.hits.push_back({tool, onGrid(8.0 * tool + random.between(0, 3)), y + 5.08 * (tool % 2)});
  }
  return board;
}

Board nibbled(Random& random) {
  Board board = throughHole(random);
  // Has the same diameter as tool 2 but a number of its own, so the file defines two tools of one
  // size.
  board.diameters.push_back(1.0);
  double maxY = 0;
  for (const Hit& hit : board.hits) maxY = std::max(maxY, hit.y);
  row(board, 4, 10, maxY + 8, 8, 0.3, 0);  // a 3.1 mm slot nibbled from 1 mm hits
  return board;
}

Board panel(Random& random) {
  Board one = throughHole(random);
  Board board{one.diameters, {}};
  board.diameters.push_back(2.0);
  // The source board measures at most about 120 by 80 mm, so these steps leave some 10 mm between
  // neighbouring copies.
  const double width = 130, height = 90;  // the sub-board with its gap
  for (int i = 0; i < 2; ++i) {
    for (int j = 0; j < 3; ++j) {
      for (const Hit& hit : one.hits) {
        board.hits.push_back({hit.tool, hit.x + width * j + 5, hit.y + height * i + 5});
      }
    }
  }
  corners(board, 4, width * 3 + 10, height * 2 + 10, 2.5);
  return board;
}

Board centred(Random& random) {
  Board board = throughHole(random);
  double minX = 1e9, maxX = -1e9, minY = 1e9, maxY = -1e9;
  for (const Hit& hit : board.hits) {
    minX = std::min(minX, hit.x), maxX = std::max(maxX, hit.x);
    minY = std::min(minY, hit.y), maxY = std::max(maxY, hit.y);
  }
  for (Hit& hit : board.hits) {
    // The midpoint is snapped before it is subtracted, so holes on the grid stay on it. The board
    // is then centred to within half a grid step, and about half of its coordinates become
    // negative.
    hit.x -= onGrid((minX + maxX) / 2);
    hit.y -= onGrid((minY + maxY) / 2);
  }
  return board;
}

Board offset(Random& random) {
  Board board = throughHole(random);
  // Whole grid steps again, so the shift leaves the spacing and the grid as they were.
  const double dx = onGrid(random.between(100, 250));
  const double dy = onGrid(random.between(100, 200));
  for (Hit& hit : board.hits) hit.x += dx, hit.y += dy;
  return board;
}

Board terminals(Random& random) {
  Board board{{1.3, 1.0, 3.0}, {}};
  const double width = onGrid(random.between(50, 150));
  row(board, 1, 10, 10, 6, 5.08, 0);
  row(board, 1, 10, 30, 4, 3.81, 0);
  row(board, 2, 40, 20, 3, 0, 5.08);
  corners(board, 3, width, 50, 4.0);
  return board;
}

Board bga(Random& random) {
  Board board{{0.2, 0.5}, {}};
  const double x = onGrid(random.between(5, 20));
  for (int r = 0; r < 6; ++r) row(board, 1, x + 0.25, x + 0.25 + 0.5 * r, 6, 0.5, 0);
  for (int i = 0; i < 4; ++i) board.hits.push_back({2, x + 8.0 * i, x + 10});
  return board;
}

}  // namespace

// The switch has no default, so a compiler that warns about unhandled enumerators points out a new
// kind here and in makeBoard. The return after it serves values outside the enumeration.
const char* kindName(BoardKind kind) {
  switch (kind) {
    case BoardKind::ThroughHole:
      return "through-hole";
    case BoardKind::Smd:
      return "smd";
    case BoardKind::Tiny:
      return "tiny";
    case BoardKind::Large:
      return "large";
    case BoardKind::Single:
      return "single";
    case BoardKind::Slot:
      return "slot";
    case BoardKind::Panel:
      return "panel";
    case BoardKind::Centred:
      return "centred";
    case BoardKind::Offset:
      return "offset";
    case BoardKind::Terminals:
      return "terminals";
    case BoardKind::Bga:
      return "bga";
    case BoardKind::Keyboard:
      return "keyboard";
    case BoardKind::Doubled:
      return "doubled";
    case BoardKind::BigHole:
      return "big-hole";
    case BoardKind::Microvias:
      return "microvias";
    case BoardKind::MetrePanel:
      return "metre-panel";
    case BoardKind::OnePerTool:
      return "one-per-tool";
    case BoardKind::Nibbled:
      return "nibbled";
  }
  return "?";
}

Board makeBoard(BoardKind kind, Random& random) {
  switch (kind) {
    case BoardKind::ThroughHole:
      return throughHole(random);
    case BoardKind::Smd:
      return smd(random);
    case BoardKind::Tiny:
      return tiny(random);
    case BoardKind::Large:
      return large(random);
    case BoardKind::Single:
      return single(random);
    case BoardKind::Slot:
      return slot(random);
    case BoardKind::Panel:
      return panel(random);
    case BoardKind::Centred:
      return centred(random);
    case BoardKind::Offset:
      return offset(random);
    case BoardKind::Terminals:
      return terminals(random);
    case BoardKind::Bga:
      return bga(random);
    case BoardKind::Keyboard:
      return keyboard(random);
    case BoardKind::Doubled:
      return doubled(random);
    case BoardKind::BigHole:
      return bigHole(random);
    case BoardKind::Microvias:
      return microvias(random);
    case BoardKind::MetrePanel:
      return metrePanel(random);
    case BoardKind::OnePerTool:
      return onePerTool(random);
    case BoardKind::Nibbled:
      return nibbled(random);
  }
  // Reached for a value that is no listed kind; the result is a board without tools or hits.
  return {};
}

namespace {

double inUnit(double millimetres, const Form& form) {
  return form.inch ? millimetres / 25.4 : millimetres;
}

std::string fixed(double value, int decimals) {
  char text[64];
  std::snprintf(text, sizeof text, "%.*f", decimals, value);
  return text;
}

// A coordinate in the form, and the value it stands for (in the file's unit).
std::string coordinate(double millimetres, const Form& form, const Habit& habit, double& written) {
  // The value is first rounded to whole steps of the last decimal, and text and written both come
  // from those steps, so they cannot disagree. With 12.7 mm in a metric form of 3 and 3 digits the
  // steps are 12700: «0127» with leading zeros kept, «12700» with trailing ones.
  const bool trimPoints = habit.trimPoints;
  const double value = inUnit(millimetres, form);
  const long long steps = std::llround(value * std::pow(10, form.decimal));
  written = static_cast<double>(steps) / std::pow(10, form.decimal);
  // Taken from the rounded steps, so a tiny negative value that rounds to zero is written without
  // a minus sign.
  const std::string sign = steps < 0 ? "-" : "";
  if (form.points && habit.wholeNumbers && written == std::round(written)) {
    return std::to_string(std::llround(written));  // «X10», as %g writes it
  }
  if (form.points) {
    std::string text = fixed(std::abs(written), form.decimal);
    if (trimPoints) {
      // «12.7», «3.0»: the point stays, with one decimal at least.
      while (text.back() == '0' && text[text.size() - 2] != '.') text.pop_back();
    }
    return sign + text;
  }
  std::string digits = std::to_string(std::llabs(steps));
  // The number must have its full width before zeros are dropped. With trailing zeros gone, a
  // reader counts the digits from the left, and «0127» means 12.7 only because its leading zero is
  // there. Both loops leave one digit, so zero becomes «0».
  const std::size_t width = static_cast<std::size_t>(form.integer + form.decimal);
  if (digits.size() < width) digits.insert(0, width - digits.size(), '0');
  if (form.kept == Kept::Leading) {
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
  } else if (form.kept == Kept::Trailing) {
    while (digits.size() > 1 && digits.front() == '0') digits.erase(0, 1);
  }
  return sign + digits;
}

std::string diameterText(double millimetres, const Form& form, Tools tools) {
  const double value = inUnit(millimetres, form);
  // Zeros fill the integer part up to the form's width: 0.8 mm with 3 and 3 digits becomes
  // «000.800». Without a decimal point find returns npos, which is not below the width, and
  // nothing is inserted.
  if (tools == Tools::Padded) {
    std::string text = fixed(value, form.decimal);
    const std::size_t point = text.find('.');
    if (point < static_cast<std::size_t>(form.integer)) {
      text.insert(0, static_cast<std::size_t>(form.integer) - point, '0');
    }
    return text;
  }
  // An inch needs the extra decimal: 0.8 mm is 0.0315 in.
  return fixed(value, form.inch ? 4 : 3);
}

std::string toolName(int tool, Tools tools) {
  const bool padded = tools != Tools::Short && tools != Tools::InBody;
  std::string name(padded && tool < 10 ? "T0" : "T");
  name += std::to_string(tool);
  return name;
}

// The search goes on behind the inserted value, so a value that contains the key is not replaced
// again.
std::string replaced(std::string text, std::string_view key, const std::string& value) {
  for (std::size_t at = text.find(key); at != std::string::npos; at = text.find(key, at)) {
    text.replace(at, key.size(), value);
    at += value.size();
  }
  return text;
}

// The header's form, as a lie makes it.
Form told(const Form& form, Lie lie) {
  Form header = form;
  if (lie == Lie::Zeros) header.kept = form.kept == Kept::Leading ? Kept::Trailing : Kept::Leading;
  if (lie == Lie::Units) header.inch = !form.inch;
  // 3.3 digits are announced as 3.2. The form needs at least one decimal here, because filled uses
  // the count as the length of a string.
  if (lie == Lie::Digits) header.decimal = form.decimal - 1;
  return header;
}

// Fills the placeholders of a header template; text without any passes through unchanged. For a
// metric form with 3 and 3 digits and trailing zeros kept, {ZEROS} gives TZ, {PATTERN} 000.000,
// {COUNTS} 3.3 and {COLON} 3:3. No value contains a brace, so the order of the replacements does
// not matter.
std::string filled(const char* line, const Form& form) {
  const std::string pattern = std::string(static_cast<std::size_t>(form.integer), '0') + "." +
                              std::string(static_cast<std::size_t>(form.decimal), '0');
  const std::string counts = std::to_string(form.integer) + "." + std::to_string(form.decimal);
  std::string text = line;
  text = replaced(text, "{UNIT}", form.inch ? "INCH" : "METRIC");
  text = replaced(text, "{MUNIT}", form.inch ? "M72" : "M71");
  text = replaced(text, "{ZEROS}", form.kept == Kept::Leading ? "LZ" : "TZ");
  text = replaced(text, "{PATTERN}", pattern);
  text = replaced(text, "{COUNTS}", counts);
  text = replaced(text, "{COLON}", replaced(counts, ".", ":"));
  text = replaced(text, "{LONGUNIT}", form.inch ? "Inch" : "Metric");
  text = replaced(text, "{KEPT}", form.kept == Kept::Leading ? "Leading" : "Trailing");
  return text;
}

// Takes the form the body really uses, not the one in the header, so the option is right even for
// a file whose header lies. Coordinates with a decimal point need the unit alone.
std::string namedFormat(const Form& form) {
  std::string option = form.inch ? "INCH" : "METRIC";
  if (form.points) return option;
  option += form.kept == Kept::Leading ? ",LZ," : ",TZ,";
  option += std::string(static_cast<std::size_t>(form.integer), '0') + "." +
            std::string(static_cast<std::size_t>(form.decimal), '0');
  return option;
}

// Collects the text of one file. Templates are filled from header_, everything else is written
// from form_, and this split is what makes a lie show in the header alone. The form and the habit
// are held by reference and must outlive the writer.
class Writer {
 public:
  Writer(const Form& form, const Habit& habit, Lie lie)
      : form_(form), header_(told(form, lie)), habit_(habit) {}
  void line(const std::string& text) { text_ += text + (habit_.crlf ? "\r\n" : "\n"); }
  void lines(const std::vector<const char*>& templates) {
    for (const char* text : templates) line(filled(text, header_));
  }
  void toolDefinitions(const Board& board);
  void body(const Board& board, std::vector<Hit>& truth);
  std::string text() const { return text_; }
  // Millimetres in one unit of the file; the truth is multiplied by it, since it is kept in
  // millimetres whatever the file uses.
  double unit() const { return form_.inch ? 25.4 : 1.0; }

 private:
  void hit(const Hit& hit, std::vector<Hit>& truth);
  std::size_t run(const Board& board, std::size_t from) const;

  const Form& form_;
  const Form header_;
  const Habit& habit_;
  std::string text_;
};

// Tools::InBody and Tools::None write nothing here: the first puts each diameter on the selection
// line in body, the second gives none at all. The two comment styles state their own unit,
// millimetres or mils, whatever the form's unit is; 0.8 mm becomes 31.496063 mils.
void Writer::toolDefinitions(const Board& board) {
  for (std::size_t i = 0; i < board.diameters.size(); ++i) {
    const int tool = static_cast<int>(i) + 1;
    const std::string diameter = diameterText(board.diameters[i], form_, habit_.tools);
    switch (habit_.tools) {
      case Tools::Short:
      case Tools::Padded:
        line(toolName(tool, habit_.tools) + "C" + diameter);
        break;
      case Tools::Feeds:
        line(toolName(tool, habit_.tools) + "F00S00C" + diameter);
        break;
      case Tools::Comments:
        line(";Holesize " + std::to_string(tool) + " = " + fixed(board.diameters[i], 5) +
             " METRIC");
        break;
      case Tools::Mils: {
        const auto hits = std::count_if(board.hits.begin(), board.hits.end(),
                                        [&](const Hit& hit) { return hit.tool == tool; });
        line(std::string(";") + toolName(tool, habit_.tools) + " Holesize " + std::to_string(tool) +
             ". = " + fixed(board.diameters[i] / 0.0254, 6) +
             " Tolerance = +0.000000/-0.000000 PLATED MILS Quantity = " + std::to_string(hits));
        break;
      }
      case Tools::InBody:
      case Tools::None:
        break;
    }
  }
}

// The hits from `from` on of one tool at one step, where the habit writes repeats: at least
// four, each a written step from the one before.
std::size_t Writer::run(const Board& board, std::size_t from) const {
  if (!habit_.repeats || form_.points) return 1;
  // Measures the step between hit i and the next in whole units of the last written decimal,
  // because rounding can make an even pitch uneven. At four inch decimals 0.4 mm is 157.48 units,
  // so positions from 2000 run 2157, 2315, 2472 and the steps differ. Integers also compare
  // without floating-point noise.
  const auto stepOf = [&](std::size_t i) {
    double x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    coordinate(board.hits[i].x, form_, habit_, x0);
    coordinate(board.hits[i].y, form_, habit_, y0);
    coordinate(board.hits[i + 1].x, form_, habit_, x1);
    coordinate(board.hits[i + 1].y, form_, habit_, y1);
    return std::make_pair(std::llround((x1 - x0) * std::pow(10, form_.decimal)),
                          std::llround((y1 - y0) * std::pow(10, form_.decimal)));
  };
  std::size_t end = from + 1;
  // The bounds test has to come first, because stepOf(end - 1) reads the hit at end.
  while (end < board.hits.size() && board.hits[end].tool == board.hits[from].tool &&
         stepOf(end - 1) == stepOf(from)) {
    ++end;
  }
  // Counts the first hit too, so ten equal pins give 10. Shorter runs return 1 and their hits are
  // written one by one.
  return end - from >= 4 ? end - from : 1;
}

void Writer::body(const Board& board, std::vector<Hit>& truth) {
  // Tools count from 1, so the first hit selects its tool in any case.
  int tool = 0;
  for (std::size_t i = 0; i < board.hits.size();) {
    const Hit& first = board.hits[i];
    if (first.tool != tool) {
      tool = first.tool;
      std::string select = toolName(tool, habit_.tools);
      if (habit_.tools == Tools::InBody) {
        select += 'C';
        select +=
            diameterText(board.diameters[static_cast<std::size_t>(tool - 1)], form_, habit_.tools);
      }
      line(select);
    }
    const std::size_t hits = run(board, i);
    // Must come before the repeat, which takes its starting point from the position this call adds
    // to truth.
    hit(first, truth);
    if (hits > 1) {
      // «R7X2540»: the step in the coordinate form, the hits at the written steps.
      const Hit& second = board.hits[i + 1];
      const long long scale = std::llround(std::pow(10, form_.decimal));
      const double x0 = truth.back().x / unit(), y0 = truth.back().y / unit();
      double x1 = 0, y1 = 0;
      coordinate(second.x, form_, habit_, x1);
      coordinate(second.y, form_, habit_, y1);
      // Rounding to whole steps removes the noise of the subtraction, so an axis that stands still
      // gives exactly 0 and is left out of the repeat.
      const double dx = static_cast<double>(std::llround((x1 - x0) * scale)) / scale;
      const double dy = static_cast<double>(std::llround((y1 - y0) * scale)) / scale;
      double ignored = 0;
      std::string repeat = std::string("R") + std::to_string(hits - 1);
      // coordinate expects millimetres, hence the factor. Ten pins 2.54 mm apart, with three
      // decimals and trailing zeros kept, give «R9X2540»: the hits after the first, then the step.
      if (dx != 0) repeat += std::string("X") + coordinate(dx * unit(), form_, habit_, ignored);
      if (dy != 0) repeat += std::string("Y") + coordinate(dy * unit(), form_, habit_, ignored);
      line(repeat);
      for (std::size_t k = 1; k < hits; ++k) {
        // The positions follow from the written step, as a reader adds them up. They have to be in
        // truth before the next hit, which compares itself with the last one there.
        truth.push_back({tool, (x0 + dx * static_cast<double>(k)) * unit(),
                         (y0 + dy * static_cast<double>(k)) * unit()});
      }
    }
    i += hits;
  }
}

void Writer::hit(const Hit& hit, std::vector<Hit>& truth) {
  double x = 0, y = 0;
  const std::string xs = coordinate(hit.x, form_, habit_, x);
  const std::string ys = coordinate(hit.y, form_, habit_, y);
  // A modal file leaves out an axis that has not changed since the last hit, even across a tool
  // change. The first hit has nothing before it and is written in full.
  const bool full = !habit_.modal || truth.empty();
  // Compares rounded positions, since those are what a reader remembers. If a repeat left a
  // difference in the last bit, the axis is merely written once more.
  const bool newX = full || x * unit() != truth.back().x;
  const bool newY = full || y * unit() != truth.back().y;
  std::string hitLine;
  // X is also written when neither axis changed, because a hit on the same spot would otherwise
  // leave an empty line and be lost.
  if (newX || !newY) hitLine.append("X").append(xs);
  if (newY) hitLine.append("Y").append(ys);
  line(hitLine);
  truth.push_back({hit.tool, x * unit(), y * unit()});
}

}  // namespace

// The order of the steps is the order of the sections in the file. The notes, the opening and the
// closing are written as they stand; the three template lists are filled from the header's form.
DrillFile writeDrill(const Board& board, const Form& form, const Habit& habit, Lie lie) {
  Writer writer(form, habit, lie);
  for (int i = 0; i < habit.prelude; ++i) {
    writer.line(std::string(";") + std::to_string(i + 1) + " of the writer's notes on this board");
  }
  // Splits the opening at its newlines so that each line gets the line ending of the habit. A
  // newline at the very end adds no empty line, and an empty opening writes nothing.
  for (std::string_view rest = habit.opening; !rest.empty();) {
    const std::size_t end = rest.find('\n');
    writer.line(std::string(rest.substr(0, end)));
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
  }
  writer.lines(habit.before);
  writer.toolDefinitions(board);
  writer.lines(habit.after);
  // An empty closing means that no line is written; the pointer itself must be valid.
  if (*habit.closing) writer.line(habit.closing);
  writer.lines(habit.bodyStart);
  DrillFile file;
  writer.body(board, file.truth);
  writer.line("M30");
  file.text = writer.text();
  file.option = namedFormat(form);
  return file;
}

// Lists the sizes in millimetres with two decimals, whatever unit the drill file uses, under the
// tool numbers of the board: 0.8 as the first diameter gives «T01 0.80».
std::string rackFor(const Board& board) {
  std::string rack;
  for (std::size_t i = 0; i < board.diameters.size(); ++i) {
    char line[32];
    std::snprintf(line, sizeof line, "T%02zu %.2f\r\n", i + 1, board.diameters[i]);
    rack += line;
  }
  return rack;
}

}  // namespace field
