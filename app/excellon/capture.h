// What a reading keeps beyond its script when the placement words, the picture or the summary
// ask for it: the placement to apply, every hit as written (in millimetres) for the picture, and
// the file's format, tools, skipped lines and checks for the summary. Absent, the reading keeps
// nothing and writes exactly as it always has.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "app/board_model.h"
#include "app/placement.h"
#include "app/summary_json.h"

namespace app::excellon {

// The skipped lines a summary lists at most; the count goes on beyond.
constexpr std::size_t maxKeptSkipped = 1000;

struct Capture {
  placement::Placement placement;
  bool keepHits = false;  // the picture or the summary wants the board

  // Filled by the reading.
  board::Model model;
  std::vector<summary::File> files;  // the one being read last
  std::vector<summary::Tool> tools;
  std::optional<Units> grid;
  placement::Point shift;         // the shift applied, in the grid's unit
  std::uint64_t beyondField = 0;  // points the placement put beyond the script's field
  // While a station-form file is translated: its script lines are seen for the board.
  bool stationLines = false;
  bool unplaced = false;  // a station-form file was left where the placement would move it
  std::uint64_t stationHoles = 0;

  // A drill file begins: its tools are its own in the picture, named by its own name there.
  void startFile(std::string_view ownName) {
    model.file = static_cast<std::uint32_t>(model.files.size());
    model.files.push_back(summary::utf8Text(ownName));
  }
};

}  // namespace app::excellon
