// The picture of a script: an SVG drawing 1:1 in millimetres with Y upwards. Each hole a
// filled circle of its diameter, each slot and arc a stroke of its tool's width with round
// ends, a colour per tool, a legend (tool, diameter, holes, slots), the board's extent and a
// 10 mm scale bar, the holes a check found ringed. One element per hole and nothing more, so
// that a board of a million holes stays a file a browser opens.
#pragma once

#include <array>
#include <string_view>

#include "app/board_model.h"
#include "textio/output_sink.h"

namespace app::picture {

// Colours that stay apart for the common colour-vision deficiencies (Okabe and Ito), black
// left out for the rings and the legend's text; tools beyond them take them again in turn.
inline constexpr std::array<std::string_view, 7> palette{"#E69F00", "#56B4E9", "#009E73", "#F0E442",
                                                         "#0072B2", "#D55E00", "#CC79A7"};

// The colour of the tool at `index` in the model's tools.
inline std::string_view toolColour(std::size_t index) {
  return palette[index % palette.size()];
}

// The blank space around the board's outermost hits, in millimetres, beyond their radius.
inline constexpr double margin = 2.0;

// The drawing's box in millimetres: its left edge, its top edge (the highest Y: Y grows
// upwards), its width and height, the legend below the board included.
struct Frame {
  double left = 0;
  double top = 0;
  double width = 0;
  double height = 0;
};
Frame frameOf(const board::Model& model);

// Writes the whole SVG file to `out` in runs of bytes, lines ended by LF.
void writePicture(const board::Model& model, textio::OutputSink& out);

}  // namespace app::picture
