// The summary of a conversion for batch use: JSON with its keys in a fixed order, lengths in
// millimetres, no time stamps and no absolute paths, so that two runs of the same files give
// the same bytes. Every text the program holds is code page 437; in the summary it is UTF-8,
// each byte as the glyph a UTF-8 terminal shows for it, so that no string is ever invalid.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/board_model.h"
#include "app/placement.h"

namespace app::summary {

// The version of the summary's layout: raised when a key changes its meaning or goes.
inline constexpr int version = 1;

// One part of a file's format and where it came from: «option», «line 3», «digits»,
// «geometry» or «default».
struct Setting {
  std::string value;
  std::string from;
};

struct Skipped {
  std::uint64_t line = 0;
  std::string text;  // the line as shown on the console
};

struct File {
  std::string name;     // as the user gave it
  std::string reading;  // «modern» or «station»
  std::string format;   // the console's format line
  std::optional<Setting> units;
  std::optional<Setting> zeros;
  std::optional<Setting> digits;
  std::vector<Skipped> skipped;
};

struct Tool {
  std::size_t file = 0;  // an index into Summary::files
  int number = 0;
  std::optional<double> diameter;      // written, in millimetres
  std::string source;                  // «rack», «file» or «none»
  std::optional<double> fileDiameter;  // the file's own, in millimetres
  std::uint64_t holes = 0;
  std::uint64_t slots = 0;
  std::string plating;  // «plated», «non-plated» or «unknown»
};

struct Summary {
  std::vector<File> files;
  std::vector<Tool> tools;
  std::uint64_t holes = 0;
  std::uint64_t slots = 0;
  std::uint64_t arcs = 0;  // among the slots
  std::uint64_t skippedLines = 0;
  board::Bounds extent;  // millimetres
  placement::Placement placement;
  placement::Point shift;           // the shift applied, in millimetres
  std::string grid;                 // «mm» or «inch»
  std::vector<std::string> checks;  // the console lines of the checks that failed
  std::string script;               // the script's name as written
  int status = 0;
};

// The whole file, ended by a line end (LF).
std::string summaryJson(const Summary& summary);

// Code page 437 bytes as UTF-8: every byte its glyph, byte 127 (a character without a byte)
// as "?"; the control bytes stay themselves (JSON escapes them).
std::string utf8Text(std::string_view cp437);

}  // namespace app::summary
