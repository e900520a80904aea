// What a script holds, for its picture and its summary: every hole, slot and arc as written,
// in millimetres, with the tool that made it, and the holes a check found.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace app::board {

struct Hole {
  float x = 0;
  float y = 0;
  std::uint32_t tool = 0;  // an index into Model::tools
};

struct Slot {
  float x1 = 0;
  float y1 = 0;
  float x2 = 0;
  float y2 = 0;
  std::uint32_t tool = 0;
};

// An arc of at most 180 degrees either way, positive counterclockwise.
struct Arc {
  float x1 = 0;
  float y1 = 0;
  float x2 = 0;
  float y2 = 0;
  float sweep = 0;
  std::uint32_t tool = 0;
};

struct Tool {
  std::uint32_t file = 0;  // an index into Model::files
  int number = 0;
  double diameter = 0;  // millimetres, as written
  std::uint64_t holes = 0;
  std::uint64_t slots = 0;  // arcs among them
};

struct Ring {
  float x = 0;
  float y = 0;
  float radius = 0;  // millimetres
};

struct Model {
  std::vector<std::string> files;  // the drill files' own names, in the order read
  std::uint32_t file = 0;          // the one being read: its tools are its own
  std::vector<Tool> tools;
  std::vector<Hole> holes;
  std::vector<Slot> slots;
  std::vector<Arc> arcs;
  std::vector<Ring> rings;  // the holes a check found

  // The tool of number `number` and diameter `diameter` in the file being read, added the
  // first time.
  std::uint32_t tool(int number, double diameter) {
    for (std::uint32_t i = 0; i < tools.size(); ++i) {
      if (tools[i].file == file && tools[i].number == number && tools[i].diameter == diameter) {
        return i;
      }
    }
    tools.push_back({file, number, diameter, 0, 0});
    return static_cast<std::uint32_t>(tools.size() - 1);
  }
  void hole(float x, float y, std::uint32_t t) {
    holes.push_back({x, y, t});
    ++tools[t].holes;
  }
  void slot(float x1, float y1, float x2, float y2, std::uint32_t t) {
    slots.push_back({x1, y1, x2, y2, t});
    ++tools[t].slots;
  }
  void arc(float x1, float y1, float x2, float y2, float sweep, std::uint32_t t) {
    arcs.push_back({x1, y1, x2, y2, sweep, t});
    ++tools[t].slots;
  }
};

// The box around every hole centre, slot end and arc path (its bulge included), millimetres.
struct Bounds {
  double minX = 0;
  double minY = 0;
  double maxX = 0;
  double maxY = 0;
  bool empty = true;
};
Bounds bounds(const Model& model);

}  // namespace app::board
