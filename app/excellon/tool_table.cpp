/*
 * Collects what a drill file and the rack say about each tool, charges the hits to the tools, and
 * prints the result as console tables and check lines. Comments and definitions fill one record
 * per tool number; selections in the body fill a separate map of hits, from differences between
 * running totals. The tables join the two by number when they are printed, so the last tool must
 * have been closed by then. Lookups go from the more specific source to the more general one.
 */
#include "app/excellon/tool_table.h"

#include <cmath>
#include <cstdio>
#include <string>
#include <vector>

#include "app/excellon/lines.h"
#include "app/excellon/numbers.h"
#include "app/excellon/writer.h"
#include "textio/text.h"

namespace app::excellon {

namespace {

// A file's diameter this close to the one written is the same drill (0.0315 in is 0.8001 mm).
constexpr double sameDiameter = 0.005;

std::string upperCopy(std::string_view text) {
  std::string upper(text);
  for (char& c : upper) c = static_cast<char>(textio::upperAscii(c));
  return upper;
}

bool isWordChar(char c) {
  return isDigit(c) || (c >= 'A' && c <= 'Z') || c == '_';
}

// The words of an upper-cased comment: runs of letters, digits and «_».
std::vector<std::string_view> wordsOf(std::string_view text) {
  // The views point into the caller's text, which must outlive them. A point or «=» ends a word,
  // so «= 8.000000 MILS» gives 8, 000000 and MILS.
  std::vector<std::string_view> words;
  std::size_t i = 0;
  while (i < text.size()) {
    while (i < text.size() && !isWordChar(text[i])) ++i;
    const std::size_t start = i;
    while (i < text.size() && isWordChar(text[i])) ++i;
    if (i > start) words.push_back(text.substr(start, i - start));
  }
  return words;
}

std::optional<std::uint64_t> countValue(std::string_view text) {
  // Eighteen digits stay below 10^18, so the sum cannot overflow 64 bits; longer text is refused,
  // not cut.
  if (text.empty() || text.size() > 18) return std::nullopt;
  std::uint64_t value = 0;
  for (char c : text) {
    if (!isDigit(c)) return std::nullopt;
    value = value * 10 + static_cast<std::uint64_t>(c - '0');
  }
  return value;
}

// The number that stands after the «=» at `from`: «= 8.000000».
std::optional<double> valueAfterEquals(std::string_view text, std::size_t from) {
  const std::size_t equals = text.find('=', from);
  if (equals == std::string_view::npos) return std::nullopt;
  std::size_t start = equals + 1;
  while (start < text.size() && isBlank(text[start])) ++start;
  std::size_t end = start;
  while (end < text.size() && isNumberChar(text[end])) ++end;
  return plainValue(text.substr(start, end - start));
}

// Millimetres per unit of a writer's unit word; 0 for any other word.
double unitWord(std::string_view word) {
  if (word == "MILS" || word == "MIL") return MillimetresPerInch / 1000;
  if (word == "METRIC" || word == "MM") return 1;
  if (word == "INCH" || word == "INCHES") return MillimetresPerInch;
  return 0;
}

Plating platingWord(std::string_view word) {
  if (word == "PLATED" || word == "PTH") return Plating::Plated;
  if (word == "NON_PLATED" || word == "NONPLATED" || word == "NPTH") return Plating::NonPlated;
  return Plating::Unknown;
}

// «TF.FileFunction,Plated,1,2,PTH» and «TA.AperFunction,NonPlated,NPTH,…»: the first field
// after the attribute's name.
Plating attributePlating(std::string_view upper, std::string_view name) {
  // The name must be followed directly by a comma, so a longer attribute name that merely begins
  // the same way is not taken for this one.
  const std::size_t at = upper.find(name);
  if (at == std::string_view::npos) return Plating::Unknown;
  std::string_view rest = upper.substr(at + name.size());
  if (!rest.starts_with(",")) return Plating::Unknown;
  rest.remove_prefix(1);
  rest = rest.substr(0, rest.find(','));
  if (rest == "PLATED") return Plating::Plated;
  if (rest == "NONPLATED") return Plating::NonPlated;
  return Plating::Unknown;
}

}  // namespace

std::optional<HolesizeNote> holesizeComment(std::string_view text) {
  const std::string upper = upperCopy(text);
  constexpr std::string_view key = "HOLESIZE";
  const std::size_t at = upper.find(key);
  // Where the key is absent, `at` is npos and this search finds nothing either, so both can be
  // tested together below.
  const std::size_t equals = upper.find('=', at);
  if (at == std::string::npos || equals == std::string::npos) return std::nullopt;
  // «Holesize 1. =»: the tool's number stands between the word and the «=».
  const std::vector<std::string_view> number =
      wordsOf(std::string_view(upper).substr(at + key.size(), equals - at - key.size()));
  // Exactly one whole number may stand there: «1.» passes as the word 1, while «1.5» gives two
  // words and is refused.
  if (number.size() != 1 || !countValue(number[0])) return std::nullopt;
  HolesizeNote note;
  // Clamped before the cast, so a huge number cannot wrap round to the number of a real tool; it
  // becomes one past maxCode.
  note.tool = static_cast<int>(std::min<std::uint64_t>(*countValue(number[0]), maxCode + 1));
  const std::vector<std::string_view> words = wordsOf(std::string_view(upper).substr(equals));
  double unit = 0;
  // The first unit word and the first plating word win. The count is the word right after
  // QUANTITY, because the «=» between them is no word character.
  for (std::size_t i = 0; i < words.size(); ++i) {
    if (unit == 0) unit = unitWord(words[i]);
    if (note.plating == Plating::Unknown) note.plating = platingWord(words[i]);
    if (words[i] == "QUANTITY" && i + 1 < words.size()) note.quantity = countValue(words[i + 1]);
  }
  const std::optional<double> size = valueAfterEquals(upper, equals);
  // Without a unit word the size is not taken: the file's unit need not be the writer's.
  if (size && *size > 0 && unit > 0) note.millimetres = *size * unit;
  // Mils count as inch here, since only the metric words give a factor of exactly 1.
  if (unit > 0) note.units = unit == 1 ? Units::Metric : Units::Inch;
  return note;
}

Plating platingOfName(std::string_view name) {
  // Only the part after the last separator is looked at, so a directory called «x-PTH» says
  // nothing about the file.
  const std::size_t separator = name.find_last_of("/\\");
  const std::string own =
      upperCopy(separator == std::string_view::npos ? name : name.substr(separator + 1));
  const std::pair<std::string_view, Plating> words[] = {{"-NPTH", Plating::NonPlated},
                                                        {"-PTH", Plating::Plated}};
  for (const auto& [word, plating] : words) {
    for (std::size_t at = own.find(word); at != std::string::npos; at = own.find(word, at + 1)) {
      const std::size_t end = at + word.size();
      // The word must end here: «board-PTH.drl» and «board-PTH_2.drl» match, «board-PTHX.drl» does
      // not. An underscore counts as a word character elsewhere, hence its own test. A rejected
      // match only moves the search on to the next occurrence.
      if (end == own.size() || !isWordChar(own[end]) || own[end] == '_') return plating;
    }
  }
  return Plating::Unknown;
}

std::string toolName(int n) {
  char name[16];
  std::snprintf(name, sizeof name, "T%02d", n);
  return name;
}

std::string withinLine(std::string line, std::string_view tail) {
  // The tail is added whole or not at all, so a line never ends in half a remark. The line itself
  // is not shortened.
  if (line.size() + tail.size() <= maxConsoleLine) line.append(tail);
  return line;
}

std::string millimetreText(double value) {
  char text[32];
  // 0.8 gives 0.8000, and 12345.6 gives 1.235e+04. With fixed decimals a very large value would
  // run past the buffer and be cut.
  std::snprintf(text, sizeof text, std::abs(value) < 1e4 ? "%.4f" : "%.4g", value);
  return text;
}

void Tools::define(int n, double millimetres) {
  FileTool& tool = fileTools_[n];
  tool.defined = millimetres;
  // An unknown pending plating must not wipe out what a comment has already said of this tool.
  if (pendingPlating_ != Plating::Unknown) tool.plating = pendingPlating_;
}

const Tools::FileTool* Tools::fileTool(int n) const {
  const auto found = fileTools_.find(n);
  return found == fileTools_.end() ? nullptr : &found->second;
}

std::optional<double> Tools::rackDiameter(int n) const {
  // The range is tested before the table is indexed. Written as not greater than zero, the last
  // test also turns away a NaN.
  if (n < 0 || n > MaxToolNumber || !(rack_[static_cast<std::size_t>(n)] > 0)) {
    return std::nullopt;
  }
  return rack_[static_cast<std::size_t>(n)];
}

std::optional<double> Tools::fileDiameter(int n) const {
  const FileTool* tool = fileTool(n);
  if (tool == nullptr) return std::nullopt;
  // A definition outranks a comment whichever came first, because the two are stored apart.
  return tool->defined ? tool->defined : tool->noted;
}

std::optional<double> Tools::diameter(int n) const {
  if (const std::optional<double> rack = rackDiameter(n)) return rack;
  return fileDiameter(n);
}

DiameterSource Tools::source(int n) const {
  // Must keep the same order as diameter(), or the table would name the wrong source beside a
  // diameter.
  if (rackDiameter(n)) return DiameterSource::Rack;
  return fileDiameter(n) ? DiameterSource::File : DiameterSource::None;
}

Plating Tools::plating(int n) const {
  const FileTool* tool = fileTool(n);
  // What is said of the tool itself comes before the file's attribute, and that before the file's
  // name.
  if (tool != nullptr && tool->plating != Plating::Unknown) return tool->plating;
  return filePlating_ != Plating::Unknown ? filePlating_ : namePlating_;
}

std::map<int, std::uint64_t> Tools::statedQuantities() const {
  std::map<int, std::uint64_t> stated;
  for (const auto& [n, tool] : fileTools_) {
    if (tool.quantity) stated[n] = *tool.quantity;
  }
  return stated;
}

void Tools::comment(std::string_view text) {
  const std::string upper = upperCopy(trimmed(text));
  // The pending plating stays in force for later definitions until another comment replaces it;
  // nothing sets it back to unknown.
  if (upper == "TYPE=PLATED") pendingPlating_ = Plating::Plated;
  if (upper == "TYPE=NON_PLATED") pendingPlating_ = Plating::NonPlated;
  if (const Plating aperture = attributePlating(upper, "TA.APERFUNCTION");
      aperture != Plating::Unknown) {
    pendingPlating_ = aperture;
  }
  if (const Plating file = attributePlating(upper, "TF.FILEFUNCTION"); file != Plating::Unknown) {
    filePlating_ = file;
  }
  if (const std::optional<HolesizeNote> note = holesizeComment(text)) {
    FileTool& tool = fileTools_[note->tool];
    // Only the parts the note states are stored, so a second comment on the same tool adds to the
    // first instead of clearing it.
    if (note->millimetres) tool.noted = note->millimetres;
    if (note->quantity) tool.quantity = note->quantity;
    if (note->plating != Plating::Unknown) tool.plating = note->plating;
  }
}

ToolUse& Tools::use(int n) {
  // Once the map is full, a new number shares the one unlisted entry, while tools already listed
  // go on getting their own hits.
  if (used_.size() >= maxListedTools && !used_.contains(n)) return unlisted_;
  return used_[n];
}

void Tools::select(int n, const ReadingCounts& counts) {
  // Must come before current_ changes, since the hits up to now belong to the old tool. With
  // totals of 10 holes when T01 is selected and 25 when T02 is, T01 gets 15.
  close(counts);
  current_ = n;
  // Makes the entry at once, so a tool that is selected but never hits still gets a row, as long
  // as there is room for it.
  use(n);
}

void Tools::close(const ReadingCounts& counts) {
  if (current_) {
    ToolUse& tool = use(*current_);
    // The totals must not fall between calls, because an unsigned difference would wrap to a huge
    // count.
    tool.holes += counts.holes - holesBefore_;
    tool.slots += counts.slots - slotsBefore_;
  } else if (counts.holes + counts.slots > holesBefore_ + slotsBefore_) {
    // Hits before any tool was selected: listed as tool 0.
    ToolUse& none = use(0);
    none.holes += counts.holes - holesBefore_;
    none.slots += counts.slots - slotsBefore_;
  }
  // Moving the base up makes a repeated close add nothing.
  holesBefore_ = counts.holes;
  slotsBefore_ = counts.slots;
}

namespace {

std::string row(std::string_view tool, std::string_view diameter, std::string_view source,
                std::string_view own, std::string_view holes, std::string_view slots,
                std::string_view plating) {
  char text[160];
  // The precisions are needed because a string_view has no terminating zero. The fixed columns
  // take 56 characters, and «non-plated» makes that 66.
  std::snprintf(text, sizeof text, "%-5.*s%13.*s  %-4.*s%13.*s%9.*s%8.*s  %.*s",
                static_cast<int>(tool.size()), tool.data(), static_cast<int>(diameter.size()),
                diameter.data(), static_cast<int>(source.size()), source.data(),
                static_cast<int>(own.size()), own.data(), static_cast<int>(holes.size()),
                holes.data(), static_cast<int>(slots.size()), slots.data(),
                static_cast<int>(plating.size()), plating.data());
  std::string line(text);
  // Drops the blanks left by an empty plating cell; for a row of blanks npos + 1 is 0, which
  // clears it.
  line.erase(line.find_last_not_of(' ') + 1);
  return line;
}

std::string_view sourceName(DiameterSource source) {
  switch (source) {
    case DiameterSource::Rack:
      return "rack";
    case DiameterSource::File:
      return "file";
    case DiameterSource::None:
      break;
  }
  return "none";
}

std::string_view platingName(Plating plating) {
  switch (plating) {
    case Plating::Plated:
      return "plated";
    case Plating::NonPlated:
      return "non-plated";
    case Plating::Unknown:
      break;
  }
  return "";
}

// One tool's row: the diameter written and its source, the file's own where it differs.
std::string toolRow(const Tools& tools, int n, const ToolUse& use) {
  // A tool without a diameter shows as 0.0000 with the source «none».
  const double written = tools.diameter(n).value_or(0);
  const std::optional<double> file = tools.fileDiameter(n);
  std::string own;
  // Against a rack drill of 0.8000, a file's 0.8001 is left blank and 0.9000 is shown. Where the
  // file itself is the source, the two are equal and the cell stays empty.
  if (file && std::abs(*file - written) > sameDiameter) own = millimetreText(*file);
  return row(toolName(n), millimetreText(written), sourceName(tools.source(n)), own,
             std::to_string(use.holes), std::to_string(use.slots), platingName(tools.plating(n)));
}

}  // namespace

void quantityLine(const Tools& tools, Writer& writer) {
  std::string first;
  std::size_t differing = 0;
  for (const auto& [n, stated] : tools.statedQuantities()) {
    const auto use = tools.used().find(n);
    // A tool that a comment counts but the body never selects has 0 hits read, and so differs
    // unless the comment says 0 too.
    const std::uint64_t read =
        use == tools.used().end() ? 0 : use->second.holes + use->second.slots;
    if (stated == read) continue;
    // The map runs in number order, so the lowest differing tool is spelled out and the others are
    // only counted.
    if (differing++ == 0) {
      first = toolName(n) + ": " + std::to_string(stated) + " hits in the file's comment, " +
              std::to_string(read) + " read";
    }
  }
  if (differing == 0) return;
  writer.needsLook(
      withinLine(first, differing > 1 ? " (" + std::to_string(differing) + " tools differ)" : ""));
}

void showToolTable(const ReadingSummary& summary, Writer& writer) {
  const Tools& tools = summary.tools;
  // With no tool selected there is no table, but stated hits still have to be compared with the
  // none that were read.
  if (tools.used().empty()) return quantityLine(tools, writer);
  writer.consoleLine(row("Tool", "diameter mm", "from", "file's own", "holes", "slots", "plating"));
  for (const auto& [n, use] : tools.used()) writer.consoleLine(toolRow(tools, n, use));
  const ToolUse& rest = tools.unlisted();
  if (rest.holes + rest.slots > 0) {
    writer.consoleLine("other tools: " + std::to_string(rest.holes) +
                       (rest.holes == 1 ? " hole, " : " holes, ") + std::to_string(rest.slots) +
                       (rest.slots == 1 ? " slot" : " slots"));
  }
  quantityLine(tools, writer);
}

namespace {

// The file column: the file's own name, cut to its width.
constexpr std::size_t fileColumn = 12;

std::string fileCell(std::string_view name) {
  std::string cell(name.substr(0, fileColumn));
  // One wider than the cut, so a blank always parts the name from the tool. With a 66-character
  // row this makes 79, within the console's 80.
  cell.resize(fileColumn + 1, ' ');
  return cell;
}

}  // namespace

void showToolTables(const std::vector<FileTools>& files, Writer& writer) {
  bool any = false;
  // The heading is printed once, and only if at least one file has a row to put under it.
  for (const FileTools& file : files) any = any || !file.tools.used().empty();
  if (any) {
    writer.consoleLine(fileCell("File") + row("Tool", "diameter mm", "from", "file's own", "holes",
                                              "slots", "plating"));
  }
  for (const FileTools& file : files) {
    for (const auto& [n, use] : file.tools.used()) {
      writer.consoleLine(fileCell(file.name) + toolRow(file.tools, n, use));
    }
    const ToolUse& rest = file.tools.unlisted();
    if (rest.holes + rest.slots > 0) {
      writer.consoleLine(fileCell(file.name) + "other tools: " + std::to_string(rest.holes) +
                         (rest.holes == 1 ? " hole, " : " holes, ") + std::to_string(rest.slots) +
                         (rest.slots == 1 ? " slot" : " slots"));
    }
  }
}

// Compares, for each rack tool, the diameter of the first file that gives one with those of the
// files after it. Files are not compared among themselves beyond that, and only the first
// difference is spelled out.
void rackAcrossFiles(const std::vector<FileTools>& files, Writer& writer) {
  struct Seen {
    std::string file;
    double millimetres = 0;
  };
  std::map<int, Seen> first;
  std::unordered_set<int> told;
  std::string line;
  std::size_t differing = 0;
  for (const FileTools& file : files) {
    for (const auto& [n, use] : file.tools.used()) {
      // Tool 0 is passed over because it also gathers the hits made before any selection. Without
      // a rack diameter nothing is overridden, so there is nothing to report.
      if (n == 0 || file.tools.source(n) != DiameterSource::Rack) continue;
      const std::optional<double> own = file.tools.fileDiameter(n);
      if (!own) continue;
      // try_emplace leaves an existing entry alone, so the first file's diameter stays the
      // reference.
      const auto [seen, fresh] = first.try_emplace(n, Seen{file.name, *own});
      if (fresh || told.contains(n) || std::abs(seen->second.millimetres - *own) <= sameDiameter) {
        continue;
      }
      // Remembered so that a tool differing in several files counts once in the number of tools.
      told.insert(n);
      if (differing++ == 0) {
        line = "Check: " + toolName(n) + " rack " +
               millimetreText(file.tools.rackDiameter(n).value_or(0)) + " mm, files " +
               millimetreText(seen->second.millimetres) + " mm " +
               seen->second.file.substr(0, fileColumn) + ", " + millimetreText(*own) + " mm " +
               file.name.substr(0, fileColumn);
      }
    }
  }
  if (differing == 0) return;
  writer.needsLook(
      withinLine(line, differing > 1 ? " (" + std::to_string(differing) + " tools)" : ""));
}

}  // namespace app::excellon
