#include "app/excellon_reader.h"

#include <array>
#include <bit>
#include <cmath>
#include <cstring>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>

#include "app/digit_words.h"
#include "app/drill.h"
#include "textio/line_editor.h"
#include "textio/text.h"
#include "textio/trap.h"

namespace app {

using textio::ItemSeparator;
using textio::Text;

namespace {

constexpr double MillimetresPerInch = 25.4;
// How often the reading looks for an interruption from outside, in lines.
constexpr std::uint64_t interruptPollLines = 1024;
// A line is kept up to this length; the rest of a longer one is dropped and the line is not
// converted.
constexpr std::size_t maxLineLength = 1024;
// Lines shown on the console are cut to this length.
constexpr std::size_t maxShownLength = 200;
// Beyond these a number is taken as unreadable: no drill file means them, and they keep every
// value finite in binary32.
constexpr int maxNumberDigits = 18;
constexpr double maxMagnitude = 1e15;
constexpr int maxCode = 32767;

// ---------------------------------------------------------------------------------------------
// Lines

// Hands out the lines of a drill file without their line ends (CR LF, LF or CR), counting them.
// A line that lies whole in the source's buffer is handed out as a view into it, valid until
// the next line is asked for. While recording, every byte taken is kept as well, so that it
// can be read again.
class LineReader {
 public:
  explicit LineReader(textio::InputSource& source) : source_(source) {}

  // The next line into `line`; false at the end of the file.
  bool next(std::string_view& line);
  std::uint64_t number() const { return number_; }
  bool overlong() const { return overlong_; }

  void stopRecording() {
    recording_ = false;
    recorded_.clear();
    recorded_.shrink_to_fit();
  }
  const std::string& recorded() const { return recorded_; }

  // The bytes waiting in the source's buffer, and a line of them taken with its line end, for
  // a reading in place; only after recording stopped.
  std::string_view waiting() const { return source_.buffered(); }
  void skipLine(std::size_t length) {
    source_.skipBuffered(length);
    ++number_;
  }

 private:
  static bool endsRun(char c) { return c == '\r' || c == '\n' || c == '\x1a'; }
  bool nextSlowly(std::string& line);
  void take(std::string& line, std::string_view bytes) {
    if (recording_) recorded_.append(bytes);
    const std::size_t room = maxLineLength - std::min(maxLineLength, line.size());
    if (bytes.size() > room) overlong_ = true;
    line.append(bytes.substr(0, room));
  }
  void recordByte(int byte) {
    if (recording_) recorded_.push_back(static_cast<char>(byte));
  }

  textio::InputSource& source_;
  std::uint64_t number_ = 0;
  bool overlong_ = false;
  bool recording_ = true;
  std::string recorded_;
  std::string spill_;  // a line that crosses the end of the buffer
};

bool LineReader::next(std::string_view& line) {
  overlong_ = false;
  const std::string_view run = source_.buffered();
  std::size_t n = 0;
  while (n < run.size() && !endsRun(run[n])) ++n;
  // The plain case: the line and its whole line end are in the buffer.
  if (!recording_ && n + 1 < run.size() && n <= maxLineLength && run[n] != '\x1a') {
    const std::size_t ending = run[n] == '\r' && run[n + 1] == '\n' ? 2 : 1;
    line = run.substr(0, n);
    source_.skipBuffered(n + ending);
    ++number_;
    return true;
  }
  spill_.clear();
  const bool found = nextSlowly(spill_);
  line = spill_;
  return found;
}

bool LineReader::nextSlowly(std::string& line) {
  bool any = false;
  for (;;) {
    // The run of ordinary bytes waiting in the buffer is taken at once; a line end and byte 26
    // go through nextByte, which knows whether byte 26 ends the file.
    const std::string_view run = source_.buffered();
    std::size_t n = 0;
    while (n < run.size() && !endsRun(run[n])) ++n;
    if (n > 0) {
      take(line, run.substr(0, n));
      source_.skipBuffered(n);
      any = true;
    }
    const int byte = source_.nextByte();
    if (byte == textio::InputSource::End) {
      if (!any) return false;
      ++number_;
      return true;
    }
    if (byte == '\r' || byte == '\n') {
      recordByte(byte);
      if (byte == '\r') {
        const int following = source_.nextByte();
        if (following == '\n') {
          recordByte(following);
        } else if (following != textio::InputSource::End) {
          source_.pushBack();
        }
      }
      ++number_;
      return true;
    }
    const char c = static_cast<char>(byte);
    take(line, std::string_view(&c, 1));
    any = true;
  }
}

// Gives the recorded start of a file again and then the rest of it.
class ReplaySource : public textio::ByteSource {
 public:
  ReplaySource(std::string_view start, textio::InputSource& rest) : start_(start), rest_(rest) {}
  std::size_t read(std::uint8_t* buffer, std::size_t size) override {
    std::size_t filled = 0;
    while (filled < size && !start_.empty()) {
      buffer[filled++] = static_cast<std::uint8_t>(start_.front());
      start_.remove_prefix(1);
    }
    while (filled < size) {
      const int byte = rest_.nextByte();
      if (byte == textio::InputSource::End) break;
      buffer[filled++] = static_cast<std::uint8_t>(byte);
    }
    return filled;
  }

 private:
  std::string_view start_;
  textio::InputSource& rest_;
};

bool isBlank(char c) {
  return c == ' ' || c == '\t';
}

std::string_view trimmed(std::string_view text) {
  while (!text.empty() && isBlank(text.front())) text.remove_prefix(1);
  while (!text.empty() && isBlank(text.back())) text.remove_suffix(1);
  return text;
}

// The words of a line without its blanks, in upper case.
void squeeze(std::string_view line, std::string& out) {
  out.clear();
  for (char c : line) {
    if (!isBlank(c)) out.push_back(textio::upperAscii(c));
  }
}

// «%%1000» and «%%3000» open the station's own formats (blanks after the first "%" allowed).
bool isStationHeader(std::string_view line) {
  line = trimmed(line);
  if (line.empty() || line.front() != '%') return false;
  const std::string_view rest = trimmed(line.substr(1));
  return rest == "%1000" || rest == "%3000";
}

// ---------------------------------------------------------------------------------------------
// Numbers

bool isDigit(char c) {
  return c >= '0' && c <= '9';
}

bool isNumberChar(char c) {
  return isDigit(c) || c == '.' || c == '+' || c == '-';
}

// Powers of ten in binary64, exact up to 10^22; the exponents here stay within
// maxNumberDigits (at most 18 digits, at most 9 integer or decimal digits in a format).
constexpr std::array<double, maxNumberDigits + 1> powersOfTen = [] {
  std::array<double, maxNumberDigits + 1> powers{};
  double power = 1;
  for (double& p : powers) {
    p = power;
    power *= 10;
  }
  return powers;
}();

// digits * 10^exponent with one multiplication or division by a power of ten, so that the
// result is the nearest binary64 for up to 15 digits.
double scaled(std::uint64_t digits, int exponent) {
  const double value = static_cast<double>(digits);
  const double power = powersOfTen[static_cast<std::size_t>(std::abs(exponent))];
  return exponent >= 0 ? value * power : value / power;
}

// The digits from `p` on into `digits`, counting them; stops at the first other character.
// More than 19 digits wrap around, which the caller refuses by their count.
void scanDigits(const char*& p, const char* end, std::uint64_t& digits, int& count) {
  const char* const start = p;
  for (; p != end; ++p) {
    const unsigned digit = static_cast<unsigned>(*p - '0');
    if (digit >= 10) break;
    digits = digits * 10 + digit;
  }
  count += static_cast<int>(p - start);
}

// A coordinate in the file's unit, scanned from `p` up to the first character that cannot
// continue it. With a point it is taken as written; without one, leading zeros kept means the
// digits begin with the integer digits (2.4: «0125» -> 01.25), trailing zeros kept (or
// neither) that the last digits are the decimals (2.4: «12500» -> 1.25). False when there is
// no numeral at `p`.
bool scanCoordinate(const char*& p, const char* end, const SettledFormat& format, double& value) {
  bool negative = false;
  if (p != end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  std::uint64_t digits = 0;
  int count = 0;
  scanDigits(p, end, digits, count);
  int exponent =
      format.zeros == Zeros::Leading ? format.digits.integer - count : -format.digits.decimal;
  if (p != end && *p == '.') {
    const int integerDigits = count;
    scanDigits(++p, end, digits, count);
    exponent = integerDigits - count;
  }
  if (count == 0 || count > maxNumberDigits) return false;
  const double magnitude = scaled(digits, exponent);
  if (!(magnitude <= maxMagnitude)) return false;
  value = negative ? -magnitude : magnitude;
  return true;
}

// How a run of 1 to 7 digits without sign or point is scaled in a format, by its count: the
// power of ten it is multiplied or divided by, as scanCoordinate scales it.
//
// The binary32 of that value can be had in single precision: the digits (below 2^24) and
// the power (up to 10^10) are exact there, a product is exact in binary64 (below 10^15) and
// rounded once either way, and for a quotient the two roundings through binary64 give what
// one rounding gives (checked for every number of up to seven digits over 10^1 to 10^10).
class DigitScale {
 public:
  explicit DigitScale(const SettledFormat& format) {
    for (int count = 1; count < 8; ++count) {
      const int exponent =
          format.zeros == Zeros::Leading ? format.digits.integer - count : -format.digits.decimal;
      const int magnitude = std::abs(exponent);
      if (magnitude > maxNumberDigits) {
        usable_ = false;
        return;
      }
      power_[count] = powersOfTen[static_cast<std::size_t>(magnitude)];
      singlePower_[count] = static_cast<float>(power_[count]);
      divides_[count] = exponent < 0;
      singleExact_ = singleExact_ && magnitude <= 10;
      // The largest number of `count` digits must stay within range.
      usable_ = usable_ && (divides_[count] ||
                            (powersOfTen[static_cast<std::size_t>(count)] - 1) * power_[count] <=
                                maxMagnitude);
    }
  }
  // Whether every run of 1 to 7 digits is scaled here; scanCoordinate takes them otherwise.
  bool usable() const { return usable_; }
  double operator()(const DigitWord& digits) const {
    const double value = static_cast<double>(digits.value);
    const double power = power_[digits.count];
    return divides_[digits.count] ? value / power : value * power;
  }
  // The same value rounded to binary32; only where singleExact().
  float single(const DigitWord& digits) const {
    const float value = static_cast<float>(digits.value);
    const float power = singlePower_[digits.count];
    return divides_[digits.count] ? value / power : value * power;
  }
  bool singleExact() const { return singleExact_; }

 private:
  double power_[8] = {};
  float singlePower_[8] = {};
  bool divides_[8] = {};
  bool singleExact_ = true;
  bool usable_ = true;
};

// A whole text as a coordinate; false when it holds anything else.
bool coordinateValue(std::string_view text, const SettledFormat& format, double& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  return scanCoordinate(p, end, format, value) && p == end;
}

// A value as written («1.5», «8»), for diameters.
std::optional<double> plainValue(std::string_view text) {
  const SettledFormat asWritten{Units::Inch, Zeros::Trailing, DigitCounts{1, 0}};
  double value = 0;
  if (!coordinateValue(text, asWritten, value)) return std::nullopt;
  return value;
}

// A G, M, T or R number: digits only, up to 32767.
std::optional<int> codeValue(std::string_view text) {
  if (text.empty() || text.size() > 5) return std::nullopt;
  int value = 0;
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + (c - '0');
  }
  if (value > maxCode) return std::nullopt;
  return value;
}

// «2:4», «2.4» -> 2.4 at the front of `text`; absent otherwise.
std::optional<DigitCounts> digitPair(std::string_view text) {
  text = trimmed(text);
  if (text.size() < 3 || !isDigit(text[0]) || (text[1] != ':' && text[1] != '.') ||
      !isDigit(text[2])) {
    return std::nullopt;
  }
  if (text.size() > 3 && isDigit(text[3])) return std::nullopt;
  const DigitCounts counts{text[0] - '0', text[2] - '0'};
  if (counts.integer == 0) return std::nullopt;
  return counts;
}

// ---------------------------------------------------------------------------------------------
// Words of a line

struct Word {
  char letter;
  std::string_view value;
};

constexpr int maxWords = 24;

// «X1.5Y-2G85X3Y4» -> X 1.5, Y -2, G 85, X 3, Y 4. False when the line holds anything but
// letters followed by numbers.
bool splitWords(std::string_view line, std::array<Word, maxWords>& words, int& count) {
  count = 0;
  std::size_t i = 0;
  while (i < line.size()) {
    const char letter = line[i];
    if (letter < 'A' || letter > 'Z' || count == maxWords) return false;
    const std::size_t start = ++i;
    while (i < line.size() && isNumberChar(line[i])) ++i;
    words[static_cast<std::size_t>(count++)] = {letter, line.substr(start, i - start)};
  }
  return true;
}

// Header and machine words that change nothing a script shows.
bool isQuietStatement(std::string_view line) {
  static constexpr std::string_view prefixes[] = {"FMAT,", "VER,",  "DETECT,", "ATC,",  "BLKD,",
                                                  "SBK,",  "TCST,", "AFS",     "OSTOP", "RSB",
                                                  "R,",    "M47",   "CP,",     "NCSET"};
  for (std::string_view prefix : prefixes) {
    if (line.starts_with(prefix)) return true;
  }
  return false;
}

struct Point {
  double x = 0;
  double y = 0;
};

// The X and Y of one point on a line, as written.
struct PointWords {
  std::string_view x;
  std::string_view y;
  bool hasX = false;
  bool hasY = false;
  bool any() const { return hasX || hasY; }
};

// What one body line asks for, collected before anything is done.
struct LinePlan {
  PointWords first;
  PointWords second;  // after G85
  bool slot = false;
  bool offset = false;                       // G93
  std::optional<int> motion;                 // G00 to G03
  bool drillMode = false;                    // G05, G81
  std::optional<bool> incremental;           // G90, G91
  std::optional<Units> units;                // M71, M72
  std::optional<bool> header;                // M48 opens, M95 closes
  std::optional<bool> toolDownBefore;        // M15, M16, M17 in front of the coordinates
  std::optional<bool> toolDownAfter;         // behind them
  std::optional<int> repeats;                // R
  std::optional<int> tool;                   // T
  std::optional<std::string_view> diameter;  // C after T
  bool end = false;                          // M30
  bool unknown = false;                      // a word the reading does not know
  bool unreadable = false;                   // a number it cannot read
  bool hasCoordinates() const { return first.any() || second.any() || slot; }
};

// ---------------------------------------------------------------------------------------------
// The reading

class ExcellonReader {
 public:
  ExcellonReader(textio::OutputSink& script, textio::Console& console, textio::Printer& printer,
                 host::KeySource& keys, const RunState& runState, const ToolTable& toolTable)
      : script_(script),
        console_(console),
        printer_(printer),
        keys_(keys),
        trace_(runState.traceMode != 0),
        option_(*runState.excellonFormat),
        toolTable_(toolTable) {}

  // Reads the lines from `lines`, beginning with `first` (already taken from it).
  ReadingCounts run(LineReader& lines, std::string_view first);

 private:
  void line(std::string_view text, const LineReader& lines);
  void comment(std::string_view text);
  void unitsStatement(std::string_view squeezed, std::string_view shown);
  bool plainPoint(const char*& p, const char* end, Point& to);
  bool placePoint(const double* values, const bool* given, Point& to);
  std::size_t quickPoint(const char* start, const char* end, Point& to, float* written);
  // Whether quickPoint may take the next line: drilling, the body started and the format
  // settled in the grid's unit, with a digit scale for it.
  bool quickLines() const {
    return !routing_ && started_ && settled_ && settled_->units == grid_ && digitScale_->usable();
  }
  bool plainHole(std::string_view line);
  bool plainHoleInPlace(LineReader& lines);
  // Every so many lines, an interruption from outside ends the program.
  void pollInterruption() {
    if (lineNumber_ % interruptPollLines == 0 && keys_.interruptPending()) {
      textio::interruptProgram();
    }
  }
  void bodyLine(std::string_view squeezed, std::string_view shown);
  LinePlan plan(std::string_view squeezed) const;
  void planWord(const Word& word, LinePlan& plan, bool& inSecond) const;
  void carryOut(const LinePlan& plan, std::string_view shown);
  std::optional<Point> target(const Point& from, const PointWords& words, bool incremental);
  void motion(const Point& to, std::string_view shown);
  void repeat(int count, const PointWords& step, std::string_view shown);
  void defineTool(int n, std::string_view diameter, std::string_view shown);
  void selectTool(int n);
  double diameterOf(int n);
  void hole(const Point& at);
  void holeNumbers(const Point& at, float* written) const;
  void holeLine(const float* written);
  void slot(const Point& from, const Point& to);
  void printWire(const float* values);

  void start();
  const SettledFormat& format();
  double unitFactor(Units from) const;
  void notUnderstood(std::string_view shown);
  void skipped(std::string_view shown);
  void consoleLine(std::string_view text) {
    printer_.printText(Text(text), ItemSeparator::LineEnd);
  }
  void scriptLine(const Text& text);
  void traceWait() {
    if (trace_) textio::inputText(console_, keys_, Text(), false);
  }

  textio::OutputSink& script_;
  textio::Console& console_;
  textio::Printer& printer_;
  host::KeySource& keys_;
  const bool trace_;
  const ExcellonFormat option_;
  const ToolTable& toolTable_;

  ExcellonFormat file_;
  std::optional<SettledFormat> settled_;  // absent after the file's format changed
  std::optional<DigitScale> digitScale_;  // that of settled_ while it is there
  std::uint64_t lineNumber_ = 0;
  bool header_ = false;
  bool started_ = false;  // the format line and the grid are written
  Units grid_ = Units::Inch;
  bool incremental_ = false;
  bool routing_ = false;  // after G00 to G03, until G05
  int routeMotion_ = 0;
  bool toolDown_ = false;
  bool ended_ = false;
  bool layerWritten_ = false;
  Point position_;
  Point offset_;
  double toolWidth_ = 0;                           // in the grid's unit
  std::unordered_map<int, double> fileDiameters_;  // millimetres, by tool number
  std::unordered_set<std::string> shown_;
  std::unordered_set<int> toolsWithoutDiameter_;
  ReadingCounts counts_;
  bool sawContent_ = false;

  const Text toolChangeMask_{"Change Dril ##.####;"};
  const Text holeMask_{"Hole (####.#### ####.####);"};
  const Text wireMask_{"Wire ##.#### (####.#### ####.####) (####.#### ####.####);"};
  // The hole and wire masks split once: their script lines go out as one run each, the same
  // bytes as the print statement of the mask.
  const textio::MaskedLine holeLine_{holeMask_};
  const textio::MaskedLine wireLine_{wireMask_};
  std::string squeezed_;
};

ReadingCounts ExcellonReader::run(LineReader& lines, std::string_view first) {
  std::string_view text = first;
  bool have = true;
  while (have && !ended_) {
    lineNumber_ = lines.number();
    pollInterruption();
    line(text, lines);
    // The lines of most files are read where they stand, as long as they come.
    while (!ended_ && plainHoleInPlace(lines)) {
    }
    have = lines.next(text);
  }
  if (!started_ && sawContent_) start();
  std::string count = std::to_string(counts_.holes) +
                      (counts_.holes == 1 ? " hole, " : " holes, ") +
                      std::to_string(counts_.slots) + (counts_.slots == 1 ? " slot" : " slots");
  if (counts_.skippedLines > 0) {
    count += ", " + std::to_string(counts_.skippedLines) +
             (counts_.skippedLines == 1 ? " line skipped" : " lines skipped");
  }
  consoleLine(count);
  return counts_;
}

void ExcellonReader::line(std::string_view text, const LineReader& lines) {
  const std::string_view shown = trimmed(text);
  if (shown.empty()) return;
  sawContent_ = true;
  if (lines.overlong()) {
    squeeze(shown.substr(0, maxShownLength), squeezed_);
    const bool coordinates = squeezed_.find_first_of("XY") != std::string::npos;
    return coordinates ? skipped(shown) : notUnderstood(shown);
  }
  if (shown.front() == ';') return comment(shown.substr(1));
  if (plainHole(shown)) return;
  squeeze(shown, squeezed_);
  // A comment may also stand behind the words of a line.
  const std::string_view words = std::string_view(squeezed_).substr(0, squeezed_.find(';'));
  if (words.empty()) return;
  if (words == "M48") {
    header_ = true;
  } else if (words == "%" || words == "M95") {
    header_ = false;
  } else if (words.starts_with("INCH") || words.starts_with("METRIC")) {
    unitsStatement(words, shown);
  } else if (words == "ICI" || words == "ICI,ON") {
    incremental_ = true;
  } else if (words == "ICI,OFF") {
    incremental_ = false;
  } else if (!isQuietStatement(words)) {
    bodyLine(words, shown);
  }
}

// «;FILE_FORMAT=2:4», «;FORMAT={3:3/ absolute / metric / suppress trailing zeros}»,
// «; Format  : 2.4 / Absolute / Inch / …» state the format; other comments say nothing.
void ExcellonReader::comment(std::string_view text) {
  std::string words;
  for (char c : text) words.push_back(textio::upperAscii(c));
  std::string_view rest;
  if (const std::size_t at = words.find("FILE_FORMAT="); at != std::string::npos) {
    rest = std::string_view(words).substr(at + 12);
  } else if (const std::size_t brace = words.find("FORMAT={"); brace != std::string::npos) {
    rest = std::string_view(words).substr(brace + 8);
  } else if (const std::size_t name = words.find("FORMAT"); name != std::string::npos) {
    rest = trimmed(std::string_view(words).substr(name + 6));
    if (rest.empty() || rest.front() != ':') return;
    rest.remove_prefix(1);
  } else {
    return;
  }
  ExcellonFormat stated;
  stated.digits = digitPair(rest);
  if (rest.find("METRIC") != std::string_view::npos) stated.units = Units::Metric;
  if (rest.find("INCH") != std::string_view::npos) stated.units = Units::Inch;
  if (rest.find("SUPPRESS TRAILING") != std::string_view::npos ||
      rest.find("TRAILING ZEROS SUPPRESSED") != std::string_view::npos) {
    stated.zeros = Zeros::Leading;
  }
  if (rest.find("SUPPRESS LEADING") != std::string_view::npos ||
      rest.find("LEADING ZEROS SUPPRESSED") != std::string_view::npos) {
    stated.zeros = Zeros::Trailing;
  }
  if (stated.units) file_.units = stated.units;
  if (stated.zeros) file_.zeros = stated.zeros;
  if (stated.digits) file_.digits = stated.digits;
  settled_.reset();
}

// «INCH», «METRIC,LZ», «METRIC,TZ,000.000»: whatever the line states is taken.
void ExcellonReader::unitsStatement(std::string_view words, std::string_view shown) {
  std::optional<ExcellonFormat> stated = parseFormatOption(words);
  if (!stated) {
    // The parts in another order, or some of another kind: each part that is known counts.
    stated = ExcellonFormat{};
    bool allKnown = true;
    std::size_t start = 0;
    while (start <= words.size()) {
      const std::size_t comma = std::min(words.find(',', start), words.size());
      const std::string_view part = words.substr(start, comma - start);
      if (part == "INCH" || part == "METRIC") {
        stated->units = part == "INCH" ? Units::Inch : Units::Metric;
      } else if (part == "LZ" || part == "TZ") {
        stated->zeros = part == "LZ" ? Zeros::Leading : Zeros::Trailing;
      } else if (const std::optional<DigitCounts> digits = parseDigitPattern(part)) {
        stated->digits = digits;
      } else {
        allKnown = false;
      }
      start = comma + 1;
    }
    if (!stated->units) stated->units = words.starts_with("INCH") ? Units::Inch : Units::Metric;
    if (!allKnown) notUnderstood(shown);
  }
  file_.units = stated->units;
  if (stated->zeros) file_.zeros = stated->zeros;
  if (stated->digits) file_.digits = stated->digits;
  settled_.reset();
}

// The X and Y words of the line of most files, «X012345Y023456» while drilling, from `p` on
// up to the first character that is neither: the point they name. False where the general way
// must read the line (a word twice, a number it cannot read, a point out of range, no word at
// all, a routed path); nothing is changed then but the start of the body.
bool ExcellonReader::plainPoint(const char*& p, const char* end, Point& to) {
  if (routing_) return false;
  const SettledFormat& settled = format();
  double values[2] = {0, 0};
  bool given[2] = {false, false};
  while (p != end) {
    const int axis = *p == 'X' ? 0 : *p == 'Y' ? 1 : -1;
    if (axis < 0) break;
    if (given[axis] || !scanCoordinate(++p, end, settled, values[axis])) return false;
    given[axis] = true;
  }
  if (!given[0] && !given[1]) return false;
  return placePoint(values, given, to);
}

// Where the values of a plain line put the drill: in the grid's unit, absolute or added to
// where it stands, each axis not given kept. False when the point is out of range.
bool ExcellonReader::placePoint(const double* values, const bool* given, Point& to) {
  if (!started_) start();
  const double factor = unitFactor(format().units);
  to = position_;
  double* const coordinates[2] = {&to.x, &to.y};
  for (int axis = 0; axis < 2; ++axis) {
    if (!given[axis]) continue;
    double& coordinate = *coordinates[axis];
    const double value = factor == 1.0 ? values[axis] : values[axis] * factor;
    coordinate = incremental_ ? coordinate + value : value;
    if (!(std::abs(coordinate) <= maxMagnitude)) return false;
  }
  return true;
}

// The commonest line of all, «X012345Y023456» and its line end with 18 bytes or more waiting:
// both numbers of 1 to 7 digits, each looked at a word at a time and taken as scanCoordinate
// takes it. The point, the numbers of its hole line and the length of the line with its line
// end; 0 for any other line.
std::size_t ExcellonReader::quickPoint(const char* start, const char* end, Point& to,
                                       float* written) {
  if constexpr (std::endian::native == std::endian::little) {
    if (end - start < 18 || start[0] != 'X' || !quickLines()) return 0;
    const DigitWord x = leadingDigitsOfWord(start + 1);
    if (x.count == 0 || start[1 + x.count] != 'Y') return 0;
    const char* const second = start + 2 + x.count;
    const DigitWord y = leadingDigitsOfWord(second);
    const char* const ending = second + y.count;
    if (y.count == 0 || (*ending != '\r' && *ending != '\n')) return 0;
    const DigitScale& scale = *digitScale_;
    to = {scale(x), scale(y)};
    if (incremental_) {
      // Seven digits stay far within range; added up they may not.
      to = {position_.x + to.x, position_.y + to.y};
      if (!(std::abs(to.x) <= maxMagnitude) || !(std::abs(to.y) <= maxMagnitude)) return 0;
    }
    if (!incremental_ && offset_.x == 0 && offset_.y == 0 && scale.singleExact()) {
      // The hole line does not wait for the binary64 values (an offset of zero adds nothing).
      written[0] = scale.single(x);
      written[1] = scale.single(y);
    } else {
      holeNumbers(to, written);
    }
    return static_cast<std::size_t>(ending - start) +
           (ending[0] == '\r' && ending[1] == '\n' ? 2 : 1);
  }
  return 0;
}

// A whole line of plain X and Y words: the hole. False for anything else, which the general
// way reads (and reports where it must).
bool ExcellonReader::plainHole(std::string_view line) {
  const char* p = line.data();
  const char* const end = p + line.size();
  Point to;
  if (!plainPoint(p, end, to) || p != end) return false;
  position_ = to;
  hole(to);
  return true;
}

// The next line read in place when it is a plain hole line lying whole in the buffer with its
// line end (CR LF, LF or CR): it is counted, polled for an interruption and drilled as the
// general way would. Anything else consumes nothing and returns false.
bool ExcellonReader::plainHoleInPlace(LineReader& lines) {
  const std::string_view waiting = lines.waiting();
  const char* const start = waiting.data();
  const char* const end = start + waiting.size();
  Point to;
  float written[2];
  std::size_t length = quickPoint(start, end, to, written);
  if (length == 0) {
    const char* p = start;
    if (!plainPoint(p, end, to) || end - p < 2 || (*p != '\r' && *p != '\n')) return false;
    length = static_cast<std::size_t>(p - start) + (p[0] == '\r' && p[1] == '\n' ? 2 : 1);
    holeNumbers(to, written);
  }
  lines.skipLine(length);
  lineNumber_ = lines.number();
  pollInterruption();
  position_ = to;
  holeLine(written);
  return true;
}

void ExcellonReader::bodyLine(std::string_view words, std::string_view shown) {
  const LinePlan wanted = plan(words);
  if (wanted.unknown || wanted.unreadable) {
    return wanted.hasCoordinates() ? skipped(shown) : notUnderstood(shown);
  }
  carryOut(wanted, shown);
}

LinePlan ExcellonReader::plan(std::string_view words) const {
  LinePlan plan;
  std::array<Word, maxWords> split;
  int count = 0;
  if (!splitWords(words, split, count)) {
    plan.unknown = true;
    // A line with a coordinate among what cannot be read still counts as skipped.
    for (std::size_t i = 0; i + 1 < words.size(); ++i) {
      const char c = words[i];
      const char n = words[i + 1];
      if ((c == 'X' || c == 'Y') && (isDigit(n) || n == '-' || n == '+' || n == '.')) {
        plan.first.hasX = true;
      }
    }
    return plan;
  }
  bool inSecond = false;
  for (int i = 0; i < count; ++i) planWord(split[static_cast<std::size_t>(i)], plan, inSecond);
  return plan;
}

void ExcellonReader::planWord(const Word& word, LinePlan& plan, bool& inSecond) const {
  PointWords& point = inSecond ? plan.second : plan.first;
  const std::optional<int> code = codeValue(word.value);
  switch (word.letter) {
    case 'X':
      point.x = word.value;
      point.hasX = true;
      return;
    case 'Y':
      point.y = word.value;
      point.hasY = true;
      return;
    case 'C':
      if (!plan.tool) break;
      plan.diameter = word.value;
      return;
    case 'F':
    case 'S':
    case 'B':
    case 'H':
    case 'Z':
    case 'A':
    case 'I':
    case 'J':
      return;  // feeds, speeds, hit counts, depths and arc data change nothing written
    default:
      break;
  }
  if (!code) {
    plan.unreadable = true;
    return;
  }
  const bool beforeCoordinates = !plan.first.any() && !plan.second.any();
  switch (word.letter) {
    case 'T':
      plan.tool = *code;
      return;
    case 'R':
      plan.repeats = *code;
      return;
    case 'G':
      switch (*code) {
        case 0:
        case 1:
        case 2:
        case 3:
          plan.motion = *code;
          return;
        case 5:
        case 81:
          plan.drillMode = true;
          return;
        case 85:
          plan.slot = true;
          inSecond = true;
          return;
        case 90:
          plan.incremental = false;
          return;
        case 91:
          plan.incremental = true;
          return;
        case 93:
          plan.offset = true;
          return;
        case 40:
        case 41:
        case 42:
          return;  // cutter compensation: the wire is the path
        default:
          break;
      }
      break;
    case 'M':
      switch (*code) {
        case 15:
          (beforeCoordinates ? plan.toolDownBefore : plan.toolDownAfter) = true;
          return;
        case 16:
        case 17:
          (beforeCoordinates ? plan.toolDownBefore : plan.toolDownAfter) = false;
          return;
        case 30:
          plan.end = true;
          return;
        case 71:
          plan.units = Units::Metric;
          return;
        case 72:
          plan.units = Units::Inch;
          return;
        case 48:
          plan.header = true;
          return;
        case 95:
          plan.header = false;
          return;
        case 0:
        case 6:
        case 8:
        case 9:
          return;
        default:
          break;
      }
      break;
    default:
      break;
  }
  plan.unknown = true;
}

void ExcellonReader::carryOut(const LinePlan& plan, std::string_view shown) {
  if (plan.units) {
    file_.units = plan.units;
    settled_.reset();
  }
  if (plan.header) header_ = *plan.header;
  if (plan.incremental) incremental_ = *plan.incremental;
  if (plan.tool) {
    if (plan.diameter) defineTool(*plan.tool, *plan.diameter, shown);
    if (!header_) selectTool(*plan.tool);
  }
  if (plan.drillMode) {
    routing_ = false;
    toolDown_ = false;
  }
  if (plan.motion) {
    routing_ = true;
    routeMotion_ = *plan.motion;
  }
  if (plan.toolDownBefore) toolDown_ = *plan.toolDownBefore;
  if (plan.offset) {
    const std::optional<Point> at = target(Point{}, plan.first, false);
    if (!at) return skipped(shown);
    offset_ = *at;
  } else if (plan.repeats) {
    repeat(*plan.repeats, plan.first, shown);
  } else if (plan.slot) {
    const std::optional<Point> from = target(position_, plan.first, incremental_);
    const std::optional<Point> to = from ? target(*from, plan.second, incremental_) : std::nullopt;
    if (!to || !plan.second.any()) return skipped(shown);
    slot(*from, *to);
    position_ = *to;
  } else if (plan.first.any()) {
    const std::optional<Point> to = target(position_, plan.first, incremental_);
    if (!to) return skipped(shown);
    motion(*to, shown);
  }
  if (plan.toolDownAfter) toolDown_ = *plan.toolDownAfter;
  if (plan.end) ended_ = true;
}

// The point a line's coordinates name, in the grid's unit and before the offset; what a line
// leaves out stays as it was. Absent when a number cannot be read.
std::optional<Point> ExcellonReader::target(const Point& from, const PointWords& words,
                                            bool incremental) {
  if (!started_) start();
  const SettledFormat& settled = format();
  const double factor = unitFactor(settled.units);
  Point to = from;
  const auto place = [&](std::string_view text, double& coordinate) {
    double value = 0;
    if (!coordinateValue(text, settled, value)) return false;
    coordinate = (incremental ? coordinate : 0) + value * factor;
    return std::abs(coordinate) <= maxMagnitude;
  };
  if (words.hasX && !place(words.x, to.x)) return std::nullopt;
  if (words.hasY && !place(words.y, to.y)) return std::nullopt;
  return to;
}

// A bare point: a hole while drilling; on a routed path a move, a straight cut while the tool
// is down, or an arc, which is not converted.
void ExcellonReader::motion(const Point& to, std::string_view shown) {
  const Point from = position_;
  position_ = to;
  if (!routing_) return hole(to);
  if (routeMotion_ == 2 || routeMotion_ == 3) return skipped(shown);
  if (routeMotion_ == 1 && toolDown_) slot(from, to);
}

// «R5X1000»: the last hit five more times, each moved by the step.
void ExcellonReader::repeat(int count, const PointWords& step, std::string_view shown) {
  const std::optional<Point> moved = target(Point{}, step, true);
  if (!moved) return skipped(shown);
  for (int i = 0; i < count; ++i) {
    position_.x += moved->x;
    position_.y += moved->y;
    hole(position_);
  }
}

// «T01C0.8»: a diameter in the file's unit, kept in millimetres.
void ExcellonReader::defineTool(int n, std::string_view diameter, std::string_view shown) {
  const std::optional<double> value = plainValue(diameter);
  if (!value || *value < 0) return notUnderstood(shown);
  const double inch = format().units == Units::Inch ? MillimetresPerInch : 1.0;
  fileDiameters_[n] = *value * inch;
}

// The rack's diameter where it has the tool, else the file's own; in the grid's unit.
double ExcellonReader::diameterOf(int n) {
  double millimetres = 0;
  if (n <= MaxToolNumber && toolTable_[static_cast<std::size_t>(n)] > 0) {
    millimetres = toolTable_[static_cast<std::size_t>(n)];
  } else if (const auto defined = fileDiameters_.find(n); defined != fileDiameters_.end()) {
    millimetres = defined->second;
  } else if (toolsWithoutDiameter_.insert(n).second) {
    std::string notice = "Tool ";
    notice += std::to_string(n);
    notice += ": no diameter";
    consoleLine(notice);
  }
  return grid_ == Units::Inch ? millimetres / MillimetresPerInch : millimetres;
}

// «T01» -> «Change Dril  0.0315;»; «T0» takes the tool away and writes nothing.
void ExcellonReader::selectTool(int n) {
  if (n == 0) return;
  start();
  toolWidth_ = diameterOf(n);
  const float width = static_cast<float>(toolWidth_);
  if (trace_) {
    printer_.setNumberMask("Drill T##");
    printer_.printInteger(static_cast<std::int16_t>(n), ItemSeparator::Adjacent);
    printer_.endStatement();
    printer_.printText("=", ItemSeparator::Adjacent);
    printer_.setNumberMask("##.####");
    printer_.printSingle(width, ItemSeparator::LineEnd);
  }
  printer_.select(script_);
  printer_.setNumberMask(toolChangeMask_);
  printer_.printSingle(width, ItemSeparator::LineEnd);
}

// The five numbers of a wire as one print statement, to the sink selected.
void ExcellonReader::printWire(const float* values) {
  printer_.setNumberMask(wireMask_);
  for (int i = 0; i < 5; ++i) {
    printer_.printSingle(values[i], i < 4 ? ItemSeparator::Adjacent : ItemSeparator::LineEnd);
  }
}

void ExcellonReader::hole(const Point& at) {
  float written[2];
  holeNumbers(at, written);
  holeLine(written);
}

// The numbers of the hole line of a point: with the offset, in binary32.
void ExcellonReader::holeNumbers(const Point& at, float* written) const {
  written[0] = static_cast<float>(at.x + offset_.x);
  written[1] = static_cast<float>(at.y + offset_.y);
}

// «Hole (  12.3450   23.4560);», counted; in trace mode shown as well, and waited on.
void ExcellonReader::holeLine(const float* written) {
  if (holeLine_.usable()) {
    holeLine_.write(script_, written);
  } else {
    printer_.select(script_);
    printer_.setNumberMask(holeMask_);
    printer_.printSingle(written[0], ItemSeparator::Adjacent);
    printer_.printSingle(written[1], ItemSeparator::LineEnd);
  }
  ++counts_.holes;
  if (trace_) {
    printer_.setNumberMask(holeMask_);
    printer_.printSingle(written[0], ItemSeparator::Adjacent);
    printer_.printSingle(written[1], ItemSeparator::LineEnd);
    traceWait();
  }
}

// A slot is milled: a wire of the tool's width on the milling layer.
void ExcellonReader::slot(const Point& from, const Point& to) {
  if (!layerWritten_) {
    scriptLine("Layer 46;");
    layerWritten_ = true;
  }
  const float values[] = {static_cast<float>(toolWidth_), static_cast<float>(from.x + offset_.x),
                          static_cast<float>(from.y + offset_.y),
                          static_cast<float>(to.x + offset_.x),
                          static_cast<float>(to.y + offset_.y)};
  if (wireLine_.usable()) {
    wireLine_.write(script_, values);
  } else {
    printer_.select(script_);
    printWire(values);
  }
  if (trace_) printWire(values);
  ++counts_.slots;
  traceWait();
}

// Before the first line of the body: the format on the console, the grid in the script, in
// the unit the file has at that point.
void ExcellonReader::start() {
  if (started_) return;
  started_ = true;
  grid_ = format().units;
  consoleLine(formatLine(format()));
  scriptLine("Text 'EXCELLON format");
  scriptLine(Text());
  scriptLine(grid_ == Units::Inch ? "Grid inch;" : "Grid mm;");
}

const SettledFormat& ExcellonReader::format() {
  if (!settled_) {
    settled_ = settle(option_, file_);
    digitScale_.emplace(*settled_);
  }
  return *settled_;
}

double ExcellonReader::unitFactor(Units from) const {
  if (from == grid_) return 1.0;
  return from == Units::Inch ? MillimetresPerInch : 1.0 / MillimetresPerInch;
}

// Shown once for each text.
void ExcellonReader::notUnderstood(std::string_view shown) {
  shown = shown.substr(0, maxShownLength);
  if (!shown_.insert(std::string(shown)).second) return;
  std::string echo = ">";
  echo.append(shown);
  echo += "<?";
  consoleLine(echo);
}

// «>line 17: G02X…<?»: a line with coordinates that is not converted.
void ExcellonReader::skipped(std::string_view shown) {
  ++counts_.skippedLines;
  std::string echo = ">line ";
  echo += std::to_string(lineNumber_);
  echo += ": ";
  echo.append(shown.substr(0, maxShownLength));
  echo += "<?";
  consoleLine(echo);
}

void ExcellonReader::scriptLine(const Text& text) {
  printer_.select(script_);
  printer_.printText(text, ItemSeparator::LineEnd);
}

}  // namespace

ReadingCounts readExcellon(textio::InputSource& drill, textio::OutputSink& script,
                           textio::Console& console, textio::Printer& printer,
                           host::KeySource& keys, const RunState& runState,
                           const ToolTable& toolTable) {
  LineReader lines(drill);
  std::string_view first;
  bool have = lines.next(first);
  while (have && trimmed(first).empty()) have = lines.next(first);
  if (have && isStationHeader(first)) {
    // The station's own formats: its translation reads them, from the first byte on.
    ReplaySource replay(lines.recorded(), drill);
    textio::InputSource again(replay);
    translateDrill(again, script, console, printer, keys, runState, toolTable);
    return {.stationFormat = true};
  }
  lines.stopRecording();
  ExcellonReader reader(script, console, printer, keys, runState, toolTable);
  if (!have) first = {};
  // Some writers put the UTF-8 byte order mark in front of the first line.
  if (first.starts_with("\xEF\xBB\xBF")) first.remove_prefix(3);
  return reader.run(lines, first);
}

}  // namespace app
