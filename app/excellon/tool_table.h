// The tools of a reading: the diameters the file gives its tools (in definitions and in writers'
// comments), the rack's over them, what the file says of their plating, their hits, and the
// table of the tools shown at the reading's end.
#pragma once

#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <unordered_map>
#include <unordered_set>
#include <vector>

#include "app/excellon/summary.h"
#include "app/run_state.h"

namespace app::excellon {

class Writer;

// The table lists at most this many tools (the rack's range); the hits of any further tool are
// summed up in one line.
constexpr std::size_t maxListedTools = MaxToolNumber + 1;

enum class Plating : std::uint8_t { Unknown, Plated, NonPlated };
enum class DiameterSource : std::uint8_t { Rack, File, None };

// What is known of one tool selected in the body.
struct ToolUse {
  std::uint64_t holes = 0;
  std::uint64_t slots = 0;
};

// What a writer's comment says of a tool: «;T01 Holesize 1. = 8.000000 … PLATED MILS
// Quantity = 12», «;Holesize 1 = 0.30480 METRIC».
struct HolesizeNote {
  int tool = 0;
  std::optional<double> millimetres;
  std::optional<Units> units;  // of the writer's unit word
  std::optional<std::uint64_t> quantity;
  Plating plating = Plating::Unknown;
};
std::optional<HolesizeNote> holesizeComment(std::string_view text);

// A line on the console keeps within this many columns.
constexpr std::size_t maxConsoleLine = 80;
// `line` with `tail` where the two fit one console line, else `line` alone.
std::string withinLine(std::string line, std::string_view tail);

// «T01», «T2000».
std::string toolName(int n);
// A diameter with four decimals, as the script writes them; a huge one in short form, so that a
// line stays within 80 columns.
std::string millimetreText(double value);

// «board-PTH.drl» and «board-NPTH.drl» name their plating as a word of the file's own name.
Plating platingOfName(std::string_view name);

class Tools {
 public:
  explicit Tools(const ToolTable& rack) : rack_(rack) {}

  // «T01C0.8»: the file's own diameter of a tool, in millimetres.
  void define(int n, double millimetres);
  // The rack's diameter where it has the tool, else the file's own (a definition, else a
  // writer's comment), in millimetres; absent where neither has one.
  std::optional<double> diameter(int n) const;
  // True the first time a tool without a diameter is asked about.
  bool firstTimeWithout(int n) { return withoutDiameter_.insert(n).second; }

  // A comment of the file (the text after its «;»): plating for the tools defined after it,
  // for the whole file, or a writer's note of a tool's size and hits.
  void comment(std::string_view text);
  // The drill file's name as given: «-PTH» or «-NPTH» in it says the plating of every tool.
  void fileName(std::string_view name) { namePlating_ = platingOfName(name); }

  // A tool selected in the body, with the hits written so far: the hits since the last
  // selection belong to the tool selected before. `close` gives the last tool its hits.
  void select(int n, const ReadingCounts& counts);
  void close(const ReadingCounts& counts);
  // The counts at the start of the file: those before belong to the files read before it.
  void startAt(const ReadingCounts& counts) {
    holesBefore_ = counts.holes;
    slotsBefore_ = counts.slots;
  }

  // The tools selected, by number, with their hits; the hits of tools beyond the table's bound.
  const std::map<int, ToolUse>& used() const { return used_; }
  const ToolUse& unlisted() const { return unlisted_; }

  DiameterSource source(int n) const;
  std::optional<double> rackDiameter(int n) const;
  // The file's own diameter: its definition, else a writer's comment.
  std::optional<double> fileDiameter(int n) const;
  Plating plating(int n) const;
  // The hits of the tools as writers' comments state them, by number.
  std::map<int, std::uint64_t> statedQuantities() const;

 private:
  struct FileTool {
    std::optional<double> defined;
    std::optional<double> noted;  // a writer's comment
    std::optional<std::uint64_t> quantity;
    Plating plating = Plating::Unknown;
  };
  const FileTool* fileTool(int n) const;
  ToolUse& use(int n);

  const ToolTable& rack_;
  std::unordered_map<int, FileTool> fileTools_;
  std::unordered_set<int> withoutDiameter_;
  Plating pendingPlating_ = Plating::Unknown;  // for the tools defined from here on
  Plating filePlating_ = Plating::Unknown;     // «TF.FileFunction»
  Plating namePlating_ = Plating::Unknown;
  std::map<int, ToolUse> used_;
  ToolUse unlisted_;
  std::optional<int> current_;
  std::uint64_t holesBefore_ = 0;
  std::uint64_t slotsBefore_ = 0;
};

// The table of the tools on the console, before the count line, and a line where a writer's
// comment states other hits than were read (which makes the reading need a look).
void showToolTable(const ReadingSummary& summary, Writer& writer);

// The tools of one of several drill files read into one script.
struct FileTools {
  std::string name;  // the file's own name, without its directory
  const Tools& tools;
};
// «T01: 12 hits in the file's comment, 10 read» for the first tool whose writer's comment
// states other hits, with the number of such tools where there are more.
void quantityLine(const Tools& tools, Writer& writer);
// One table for several files, with a file column.
void showToolTables(const std::vector<FileTools>& files, Writer& writer);
// A rack tool that overrides file diameters differing from file to file: the rack is probably
// another board's, or the files number their tools apart. One check line.
void rackAcrossFiles(const std::vector<FileTools>& files, Writer& writer);

}  // namespace app::excellon
