// The picture's text, without a renderer: the legend's names escaped for XML, each tool after
// its file's name where there are several files, one element per hit.
#include "app/picture.h"

#include <gtest/gtest.h>

#include "tests/support/memory_sink.h"

namespace app::picture {
namespace {

std::string pictureOf(const board::Model& model) {
  support::MemorySink sink;
  writePicture(model, sink);
  return sink.bytes();
}

std::size_t count(const std::string& text, std::string_view what) {
  std::size_t n = 0;
  for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1)) {
    ++n;
  }
  return n;
}

TEST(Picture, LegendNamesEscapedAndOneElementPerHit) {
  board::Model m;
  m.files = {"A&B<1>.DRL", "C\x01.DRL"};
  m.file = 0;
  const std::uint32_t first = m.tool(1, 0.8);
  m.file = 1;
  const std::uint32_t second = m.tool(1, 3.0);
  for (int i = 0; i < 100; ++i) m.hole(static_cast<float>(i), 0, first);
  m.hole(5, 5, second);
  m.slot(0, 10, 20, 10, second);
  m.arc(0, 20, 10, 20, -90, second);
  const std::string svg = pictureOf(m);
  EXPECT_NE(svg.find(">A&amp;B&lt;1&gt;.DRL T01  0.8000 mm, 100 holes, 0 slots</text>"),
            std::string::npos)
      << svg;
  EXPECT_NE(svg.find(">C?.DRL T01  3.0000 mm, 1 hole, 2 slots</text>"), std::string::npos) << svg;
  // 101 holes and two legend swatches; one line, two paths (the arc and the scale bar).
  EXPECT_EQ(count(svg, "<circle "), 103u);
  EXPECT_EQ(count(svg, "<line "), 1u);
  EXPECT_EQ(count(svg, "<path "), 2u);
  // Clockwise: the sweep flag 0; a quarter circle of radius 5 * sqrt(2).
  EXPECT_NE(svg.find("<path d=\"M0 20A7.0711 7.0711 0 0 0 10 20\"/>"), std::string::npos) << svg;
  EXPECT_EQ(pictureOf(m), svg) << "the same board, the same bytes";
}

TEST(Picture, AnEmptyBoardIsStillAPicture) {
  const std::string svg = pictureOf(board::Model{});
  EXPECT_NE(svg.find("No holes, no slots"), std::string::npos);
  EXPECT_TRUE(svg.ends_with("</svg>\n"));
}

}  // namespace
}  // namespace app::picture
