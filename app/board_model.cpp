/*
 * Folds the model's holes, slots and arcs into one box; tool diameters and check rings do not
 * widen it.
 */
#include "app/board_model.h"

#include "app/placement.h"

namespace app::board {

Bounds bounds(const Model& model) {
  placement::Extent extent;
  for (const Hole& h : model.holes) extent.point({h.x, h.y});
  for (const Slot& s : model.slots) {
    extent.point({s.x1, s.y1});
    extent.point({s.x2, s.y2});
  }
  for (const Arc& a : model.arcs) extent.arc({{a.x1, a.y1}, {a.x2, a.y2}, a.sweep});
  // With nothing added, the default Bounds keeps `empty` true, which tells its zeros from a real
  // box at the origin.
  if (extent.empty()) return {};
  return {extent.low().x, extent.low().y, extent.high().x, extent.high().y, false};
}

}  // namespace app::board
