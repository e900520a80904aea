/*
 * Draws a board model as an SVG file. The layout comes first: from the board's bounds, the widest
 * tool and the longest legend line it settles the box, the font and the row height that the later
 * writers share. Strokes, holes and rings are written in board coordinates inside a group that
 * flips Y; the legend follows outside it, so that its text is not mirrored. All text passes
 * through one buffer that reaches the sink in runs.
 */
#include "app/picture.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <string>
#include <vector>

#include "app/placement.h"

namespace app::picture {

namespace {

// Bytes are handed on in runs of about this size.
constexpr std::size_t runSize = 1 << 16;

class Out {
 public:
  // The 256 bytes beyond a run leave room for the piece that crosses the limit, since the size is
  // checked after the text is added.
  explicit Out(textio::OutputSink& sink) : sink_(sink) { text_.reserve(runSize + 256); }
  // Nothing is flushed here: text still in the buffer is lost unless flush() is called after the
  // last piece.
  ~Out() = default;
  Out& operator<<(std::string_view text) {
    text_ += text;
    if (text_.size() >= runSize) flush();
    return *this;
  }
  // A length in millimetres: four decimals at most, trailing zeros left out.
  Out& operator<<(double value) {
    std::array<char, 64> buffer{};
    const double rounded = std::round(value * 10000.0) / 10000.0;
    // The test for 0 also holds for -0, so a value such as -0.00001, rounded to -0, is written as
    // 0.
    auto [end, error] = std::to_chars(buffer.data(), buffer.data() + buffer.size(),
                                      rounded == 0 ? 0.0 : rounded, std::chars_format::fixed, 4);
    if (error != std::errc()) return *this << "0";
    while (end[-1] == '0') --end;
    // The loop above stops at the point at the latest, so 10.0000 becomes "10." and then "10",
    // while 2.5000 becomes "2.5".
    if (end[-1] == '.') --end;
    return *this << std::string_view(buffer.data(), static_cast<std::size_t>(end - buffer.data()));
  }
  Out& operator<<(std::uint64_t value) { return *this << std::to_string(value); }
  void flush() {
    sink_.writeBytes(text_);
    text_.clear();
  }

 private:
  textio::OutputSink& sink_;
  std::string text_;
};

// Keeps its trailing zeros, unlike the lengths of the drawing: 0.8 with 4 decimals gives "0.8000".
// A number too long for the buffer gives "?".
std::string fixed(double value, int decimals) {
  std::array<char, 64> buffer{};
  const double scale = std::pow(10.0, decimals);
  const double rounded = std::round(value * scale) / scale;
  const auto [end, error] =
      std::to_chars(buffer.data(), buffer.data() + buffer.size(), rounded == 0 ? 0.0 : rounded,
                    std::chars_format::fixed, decimals);
  return error == std::errc() ? std::string(buffer.data(), end) : std::string("?");
}

// «T01  0.8000 mm, 8 holes, 0 slots», after the file's name where there are several files.
std::string toolLabel(const board::Model& model, const board::Tool& tool) {
  std::string label;
  // The index is checked before it is used; a tool whose file is not in the list goes without a
  // name.
  if (model.files.size() > 1 && tool.file < model.files.size()) {
    label = model.files[tool.file] + " ";
  }
  label += tool.number >= 0 && tool.number < 10 ? "T0" : "T";
  label += std::to_string(tool.number);
  label += "  ";
  label += fixed(tool.diameter, 4);
  label += " mm, ";
  label += std::to_string(tool.holes);
  label += tool.holes == 1 ? " hole, " : " holes, ";
  label += std::to_string(tool.slots);
  label += tool.slots == 1 ? " slot" : " slots";
  return label;
}

// The hits of each tool in turn, by their index in the model.
template <typename Hit>
std::vector<std::vector<std::uint32_t>> byTool(const std::vector<Hit>& hits, std::size_t tools) {
  std::vector<std::vector<std::uint32_t>> lists(tools);
  // A hit's tool must be an index below the number of tools, as it picks the list directly. Within
  // a list the hits keep the model's order.
  for (std::uint32_t i = 0; i < hits.size(); ++i) lists[hits[i].tool].push_back(i);
  return lists;
}

// A text of the legend as XML character data: "&" and "<" escaped, every other byte as it is
// (names come as UTF-8).
std::string escaped(std::string_view text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') {
      out += "&amp;";
    } else if (c == '<') {
      out += "&lt;";
    } else if (c == '>') {
      out += "&gt;";
    } else if (static_cast<unsigned char>(c) < 0x20) {
      out += '?';  // no control byte in XML 1.0
    } else {
      out += c;
    }
  }
  return out;
}

// `top` and `boardBottom` have Y upwards, as the board has; code that writes outside the flipped
// group negates them.
struct Layout {
  double left = 0;
  double top = 0;  // the highest Y of the board's box; the picture's top edge is at -top
  double width = 0;
  double height = 0;
  double boardBottom = 0;  // the lowest Y of the board's box
  double font = 0;
  double row = 0;
};

Layout layout(const board::Model& model, const board::Bounds& b) {
  double reach = 0;
  // Half the widest tool is added on every side, whether or not that tool has hits, so that a hit
  // centred on the edge of the board is not cut off.
  for (const board::Tool& t : model.tools) reach = std::max(reach, t.diameter / 2);
  const double pad = reach + margin;
  // An empty board counts as the single point 0 0, which still gives a box with a positive size
  // for the legend to hang below.
  const double minX = b.empty ? 0 : b.minX;
  const double maxX = b.empty ? 0 : b.maxX;
  const double minY = b.empty ? 0 : b.minY;
  const double maxY = b.empty ? 0 : b.maxY;
  Layout l;
  l.left = minX - pad;
  l.top = maxY + pad;
  l.boardBottom = minY - pad;
  const double boardWidth = maxX - minX + 2 * pad;
  const double boardHeight = maxY - minY + 2 * pad;
  // A sixtieth of the longer side, within limits: 180 mm gives a font of 3 and rows of 4.8, 60 mm
  // is raised from 1 to 1.5, and 900 mm is cut from 15 to 12.
  l.font = std::clamp(std::max(boardWidth, boardHeight) / 60, 1.5, 12.0);
  l.row = l.font * 1.6;
  // The legend's lines run to some 45 characters, or its longest tool's; a character is about
  // 0.6 of the font size.
  std::size_t longest = 45;
  // Three more characters, 1.8 font sizes, cover the 1.4 by which a label is set in behind its
  // dot. The length is in bytes, so a name with multibyte UTF-8 characters can only make the box
  // wider.
  for (const board::Tool& t : model.tools)
    longest = std::max(longest, toolLabel(model, t).size() + 3);
  // With a font of 3 and 45 characters the legend needs 3 * (2 + 27) = 87 mm, so a narrower board
  // gets a picture wider than itself.
  l.width = std::max(boardWidth, l.font * (2 + 0.6 * static_cast<double>(longest)));
  // Below the tools the legend takes three more rows, the last for the scale bar; the other 1.5
  // rows are blank space. Two tools at a row of 4.8 add 4.8 * 6.5 = 31.2 mm. A line added to the
  // legend needs its row here too.
  l.height = boardHeight + l.row * (static_cast<double>(model.tools.size()) + 4.5);
  return l;
}

void writeHoles(Out& out, const board::Model& model) {
  const auto lists = byTool(model.holes, model.tools.size());
  for (std::size_t t = 0; t < lists.size(); ++t) {
    if (lists[t].empty()) continue;
    const double r = model.tools[t].diameter / 2;
    // The colour stands once on the group, which keeps each hole's element short.
    out << "<g fill=\"" << toolColour(t) << "\">\n";
    for (const std::uint32_t i : lists[t]) {
      const board::Hole& h = model.holes[i];
      out << "<circle cx=\"" << double{h.x} << "\" cy=\"" << double{h.y} << "\" r=\"" << r
          << "\"/>\n";
    }
    out << "</g>\n";
  }
}

void writeStrokes(Out& out, const board::Model& model) {
  const auto slots = byTool(model.slots, model.tools.size());
  const auto arcs = byTool(model.arcs, model.tools.size());
  for (std::size_t t = 0; t < model.tools.size(); ++t) {
    if (slots[t].empty() && arcs[t].empty()) continue;
    // The round ends reach half the width beyond the end points, as a round tool does: a 1 mm tool
    // routed from X 0 to X 10 covers -0.5 to 10.5.
    out << "<g fill=\"none\" stroke=\"" << toolColour(t) << "\" stroke-width=\""
        << model.tools[t].diameter << "\" stroke-linecap=\"round\">\n";
    for (const std::uint32_t i : slots[t]) {
      const board::Slot& s = model.slots[i];
      out << "<line x1=\"" << double{s.x1} << "\" y1=\"" << double{s.y1} << "\" x2=\""
          << double{s.x2} << "\" y2=\"" << double{s.y2} << "\"/>\n";
    }
    for (const std::uint32_t i : arcs[t]) {
      const board::Arc& a = model.arcs[i];
      // The path holds no centre, just the ends, the radius and two flags: the long way round for
      // a sweep beyond 180, and the direction from its sign. From 1 0 to 0 1 with a sweep of 90
      // the radius is 1 and the flags are 0 and 1.
      const double r = placement::arcRadius({{a.x1, a.y1}, {a.x2, a.y2}, a.sweep});
      // Inside the group that turns Y upwards, the positive angle of SVG's sweep flag is
      // counterclockwise, as the script's sweep is.
      out << "<path d=\"M" << double{a.x1} << " " << double{a.y1} << "A" << r << " " << r << " 0 "
          << (std::abs(a.sweep) > 180 ? "1 " : "0 ") << (a.sweep > 0 ? "1 " : "0 ") << double{a.x2}
          << " " << double{a.y2} << "\"/>\n";
    }
    out << "</g>\n";
  }
}

void writeRings(Out& out, const board::Model& model, const Layout& l) {
  if (model.rings.empty()) return;
  // The line grows with the font, so rings stay visible on a large board. With a font of 3 it is
  // 0.375 wide and lies 0.75 outside the ring's own radius, which leaves a gap around the hole.
  const double width = l.font / 8;
  out << "<g fill=\"none\" stroke=\"#000000\" stroke-width=\"" << width << "\">\n";
  for (const board::Ring& ring : model.rings) {
    out << "<circle cx=\"" << double{ring.x} << "\" cy=\"" << double{ring.y} << "\" r=\""
        << double{ring.radius} + 2 * width << "\"/>\n";
  }
  out << "</g>\n";
}

void writeLegend(Out& out, const board::Model& model, const board::Bounds& b, const Layout& l) {
  const double x = l.left + l.font;
  // Y grows downwards here, so the board's lower edge is at -boardBottom and the first baseline
  // one row below it.
  double y = -l.boardBottom + l.row;
  out << "<g font-family=\"sans-serif\" font-size=\"" << l.font << "\" fill=\"#000000\">\n";
  for (std::size_t t = 0; t < model.tools.size(); ++t) {
    out << "<circle cx=\"" << x + l.font * 0.4 << "\" cy=\"" << y - l.font * 0.35 << "\" r=\""
        << l.font * 0.4 << "\" fill=\"" << toolColour(t) << "\"/>\n";
    out << "<text x=\"" << x + l.font * 1.4 << "\" y=\"" << y << "\">"
        << escaped(toolLabel(model, model.tools[t])) << "</text>\n";
    y += l.row;
  }
  // Both branches move down two rows in all, so the scale bar falls on the same row as the
  // layout's height allows for.
  if (b.empty) {
    out << "<text x=\"" << x << "\" y=\"" << y << "\">No holes, no slots</text>\n";
    y += 2 * l.row;
  } else {
    out << "<text x=\"" << x << "\" y=\"" << y << "\">Extent " << fixed(b.maxX - b.minX, 4) << " x "
        << fixed(b.maxY - b.minY, 4) << " mm</text>\n";
    y += l.row;
    out << "<text x=\"" << x << "\" y=\"" << y << "\">X " << fixed(b.minX, 4) << " to "
        << fixed(b.maxX, 4) << ", Y " << fixed(b.minY, 4) << " to " << fixed(b.maxY, 4)
        << " mm</text>\n";
    y += l.row;
  }
  // The scale bar: 10 mm with a tick at each end.
  const double tick = l.font * 0.4;
  // Down one tick, 10 to the right, up one tick; a unit is a millimetre here, so the 10 must not
  // scale with the font.
  out << "<path d=\"M" << x << " " << y - tick << "v" << tick << "h10v" << -tick
      << "\" fill=\"none\" stroke=\"#000000\" stroke-width=\"" << l.font / 10 << "\"/>\n";
  out << "<text x=\"" << x + 10 + l.font * 0.5 << "\" y=\"" << y << "\">10 mm</text>\n";
  out << "</g>\n";
}

}  // namespace

// Runs the same layout as writePicture, so the box agrees with the one in the file, apart from the
// rounding to four decimals there.
Frame frameOf(const board::Model& model) {
  const Layout l = layout(model, board::bounds(model));
  return {l.left, l.top, l.width, l.height};
}

void writePicture(const board::Model& model, textio::OutputSink& sink) {
  const board::Bounds b = board::bounds(model);
  const Layout l = layout(model, b);
  Out out(sink);
  // The width and height in mm repeat the numbers of the viewBox, which makes one unit one
  // millimetre. Changing one without the other would lose the 1:1 scale.
  out << "<?xml version=\"1.0\" encoding=\"UTF-8\"?>\n"
      << "<svg xmlns=\"http://www.w3.org/2000/svg\" width=\"" << l.width << "mm\" height=\""
      << l.height << "mm\" viewBox=\"" << l.left << " " << -l.top << " " << l.width << " "
      << l.height << "\">\n"
      << "<rect x=\"" << l.left << "\" y=\"" << -l.top << "\" width=\"" << l.width << "\" height=\""
      << l.height << "\" fill=\"#FFFFFF\"/>\n"
      << "<g transform=\"scale(1,-1)\">\n";
  // Later elements cover earlier ones: holes lie over strokes, and rings come last so that neither
  // hides them.
  writeStrokes(out, model);
  writeHoles(out, model);
  writeRings(out, model, l);
  out << "</g>\n";
  writeLegend(out, model, b, l);
  out << "</svg>\n";
  out.flush();
}

}  // namespace app::picture
