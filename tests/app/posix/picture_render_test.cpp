// The picture as a browser sees it: parsed as XML, rendered by a real SVG renderer at 10 pixels
// a millimetre, and looked at pixel by pixel where the holes, the slot and the arc lie.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/picture.h"
#include "app/placement.h"
#include "tests/support/memory_sink.h"
#include "tests/support/temp_dir.h"

namespace app::picture {
namespace {

// Follows from the 254 passed to the renderer, as 254 / 25.4 = 10. The two must change together,
// or at() looks at the wrong pixels.
constexpr double pixelsPerMillimetre = 10;  // 254 dots an inch

bool have(const char* program) {
  const std::string command = std::string("command -v ") + program + " >/dev/null 2>&1";
  return std::system(command.c_str()) == 0;
}

// What a command prints, with its exit status.
std::string output(const std::string& command, int& status) {
  std::string text;
  FILE* pipe = popen(command.c_str(), "r");
  if (pipe == nullptr) {
    // Keeps a pipe that never opened from passing as success, since callers test for zero.
    status = -1;
    return text;
  }
  char buffer[4096];
  std::size_t n = 0;
  while ((n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0) text.append(buffer, n);
  // pclose waits for the command to end and returns its wait status, which is not the bare exit
  // code. Zero still means that it exited with 0.
  status = pclose(pipe);
  return text;
}

// The -1 defaults match no real colour, so a pixel for which the output ran out cannot pass as
// black.
struct Rgb {
  int r = -1;
  int g = -1;
  int b = -1;
  bool operator==(const Rgb&) const = default;
};

// Expects the form #rrggbb and skips the first character: #ff8000 becomes (255 128 0).
Rgb hex(std::string_view colour) {
  return {std::stoi(std::string(colour.substr(1, 2)), nullptr, 16),
          std::stoi(std::string(colour.substr(3, 2)), nullptr, 16),
          std::stoi(std::string(colour.substr(5, 2)), nullptr, 16)};
}

// Lets googletest print a colour readably when a comparison fails.
std::ostream& operator<<(std::ostream& out, const Rgb& c) {
  return out << "(" << c.r << " " << c.g << " " << c.b << ")";
}

constexpr Rgb white{255, 255, 255};

// The board rendered, with the colour of the pixels at board points (millimetres, Y upwards).
class Rendered {
 public:
  // Writes the picture to memory, saves it in dir and has it rendered to a PNG beside it. The
  // directory must outlive this object, because at() reads the PNG later. The frame comes from the
  // same model, so board points can be mapped to pixels.
  Rendered(const board::Model& model, const std::filesystem::path& dir) : frame_(frameOf(model)) {
    support::MemorySink sink;
    writePicture(model, sink);
    svg_ = sink.bytes();
    support::writeFile(dir / "BOARD.SVG", svg_);
    png_ = dir / "BOARD.PNG";
    int status = 0;
    output("rsvg-convert -d 254 -p 254 -o '" + png_.string() + "' '" +
               (dir / "BOARD.SVG").string() + "' 2>&1",
           status);
    // The ASSERT macros cannot be used in a constructor, so the object exists even after a
    // refusal.
    EXPECT_EQ(status, 0) << "rsvg-convert refused the picture";
  }

  // Looks up all points with a single run of the script and returns the colours in the order of
  // the points.
  std::vector<Rgb> at(const std::vector<placement::Point>& points) const {
    std::string command =
        "python3 '" TRAX_SOURCE_DIR "/tests/support/png_pixels.py' '" + png_.string() + "'";
    for (const placement::Point& p : points) {
      // Takes the pixel that contains the point: 158.75 belongs to pixel 158, where rounding alone
      // would give 159. Rows count downwards from the top edge, hence top minus y below.
      const long x = std::lround(std::floor((p.x - frame_.left) * pixelsPerMillimetre));
      const long y = std::lround(std::floor((frame_.top - p.y) * pixelsPerMillimetre));
      command += ' ';
      command += std::to_string(x);
      command += ',';
      command += std::to_string(y);
    }
    int status = 0;
    std::istringstream lines(output(command, status));
    EXPECT_EQ(status, 0);
    int width = 0;
    int height = 0;
    lines >> width >> height;
    // A frame need not be a whole number of pixels wide, so one pixel of difference is allowed.
    EXPECT_NEAR(width, frame_.width * pixelsPerMillimetre, 1.0) << "1:1 in millimetres";
    EXPECT_NEAR(height, frame_.height * pixelsPerMillimetre, 1.0);
    std::vector<Rgb> colours;
    for (std::size_t i = 0; i < points.size(); ++i) {
      Rgb c;
      int alpha = 0;
      // Alpha is not compared, but it has to be read to keep the next point's numbers in step.
      lines >> c.r >> c.g >> c.b >> alpha;
      colours.push_back(c);
    }
    return colours;
  }
  const std::string& svg() const { return svg_; }

 private:
  Frame frame_;
  std::string svg_;
  std::filesystem::path png_;
};

// Two holes of 1 mm, a slot of 2 mm, a half circle of 1 mm counterclockwise from (30 5) to
// (40 5), bulging down to (35 0); the second hole ringed by a check.
board::Model sampleBoard(const placement::Transform& t) {
  board::Model m;
  // Points are placed in double precision and narrowed to float only when they enter the model.
  const auto p = [&t](double x, double y) { return t.apply(placement::Point{x, y}); };
  // The order of the tools matters: the tests expect palette[0] for the holes, palette[1] for the
  // slot and palette[2] for the arc. The cutter is as wide as the small drill but has its own
  // number, and so its own colour.
  const std::uint32_t small = m.tool(1, 1.0);
  const std::uint32_t wide = m.tool(2, 2.0);
  const std::uint32_t cutter = m.tool(3, 1.0);
  for (const auto& h : {p(5, 5), p(15, 5)}) {
    m.hole(static_cast<float>(h.x), static_cast<float>(h.y), small);
  }
  const auto a = p(5, 15);
  const auto b = p(25, 15);
  m.slot(static_cast<float>(a.x), static_cast<float>(a.y), static_cast<float>(b.x),
         static_cast<float>(b.y), wide);
  // The arc goes through t.arc as a whole, because a mirror must also reverse its sweep and moving
  // the two ends would not do that.
  const placement::Arc arc = t.arc(placement::Arc{{30, 5}, {40, 5}, 180});
  m.arc(static_cast<float>(arc.start.x), static_cast<float>(arc.start.y),
        static_cast<float>(arc.end.x), static_cast<float>(arc.end.y), static_cast<float>(arc.sweep),
        cutter);
  const auto ringed = p(15, 5);
  m.rings.push_back({static_cast<float>(ringed.x), static_cast<float>(ringed.y), 0.5f});
  return m;
}

class PictureRender : public ::testing::Test {
 protected:
  void SetUp() override {
    // A skip in SetUp keeps the test body from running, so a machine without these tools reports
    // skipped tests and not failures.
    if (!have("rsvg-convert") || !have("python3")) {
      GTEST_SKIP() << "rsvg-convert or python3 missing here; CI installs them";
    }
  }
  support::TempDir dir_{"traxsvg."};
};

TEST_F(PictureRender, IsWellFormedXmlWithOneElementPerHit) {
  const Rendered r(sampleBoard(placement::Transform({}, Units::Metric)), dir_.path());
  int status = 0;
  // ElementTree puts the namespace in braces before the tag, which is why the expected text below
  // starts that way.
  const std::string counts = output(
      "python3 -c \"import sys, xml.etree.ElementTree as E; r = E.parse(sys.argv[1]).getroot(); "
      "ns = '{http://www.w3.org/2000/svg}'; "
      "print(r.tag, r.get('width'), len(r.findall('.//' + ns + 'circle')), "
      "len(r.findall('.//' + ns + 'line')), len(r.findall('.//' + ns + 'path')))\" '" +
          (dir_.path() / "BOARD.SVG").string() + "'",
      status);
  ASSERT_EQ(status, 0) << counts;
  // Circles: two holes, a ring, three swatches of the legend; paths: the arc and the scale bar.
  const Frame f = frameOf(sampleBoard(placement::Transform({}, Units::Metric)));
  // The comparison is by text, so the picture must write its width just as a stream does by
  // default, with up to six significant digits.
  std::ostringstream width;
  width << f.width;
  EXPECT_EQ(counts, "{http://www.w3.org/2000/svg}svg " + width.str() + "mm 6 1 2\n");
}

TEST_F(PictureRender, HolesSlotAndArcWhereTheyAre) {
  const Rendered r(sampleBoard(placement::Transform({}, Units::Metric)), dir_.path());
  const Rgb hole = hex(palette[0]);
  const Rgb slot = hex(palette[1]);
  const Rgb arc = hex(palette[2]);
  const std::vector<Rgb> seen = r.at({
      {5, 5},
      {15, 5},
      {10, 5},
      {5.8, 5},  // holes and beside them
      {5, 15},
      {15, 15},
      {25, 15},
      {15, 16.5},  // along the slot, its round ends, beside it
      {35, 0},
      {30, 5},
      {40, 5},
      {35, 10},     // the arc's bulge, its ends, where it does not go
      {35, 5},      // its centre
      {15.875, 5},  // the ring about the second hole
  });
  EXPECT_EQ(seen[0], hole);
  EXPECT_EQ(seen[1], hole);
  EXPECT_EQ(seen[2], white);
  // This point is 0.8 mm from the centre of a hole whose radius is 0.5 mm.
  EXPECT_EQ(seen[3], white);
  EXPECT_EQ(seen[4], slot);
  EXPECT_EQ(seen[5], slot);
  EXPECT_EQ(seen[6], slot);
  // The slot reaches 1 mm to either side of its centre line, and this point is 1.5 mm above it.
  EXPECT_EQ(seen[7], white);
  EXPECT_EQ(seen[8], arc) << "a counterclockwise arc from left to right bulges down";
  EXPECT_EQ(seen[9], arc);
  EXPECT_EQ(seen[10], arc);
  // An arc drawn with the wrong direction would bulge up through this point, (35 10).
  EXPECT_EQ(seen[11], white);
  EXPECT_EQ(seen[12], white);
  // The point is 0.875 mm from the centre, outside the hole itself. Only darkness is asked for,
  // below mid grey on average, as a line's edge may be blended with the white.
  EXPECT_LT(seen[13].r + seen[13].g + seen[13].b, 3 * 128) << seen[13] << " ring";
}

TEST_F(PictureRender, MirroredAndTurnedBoards) {
  const Rgb hole = hex(palette[0]);
  const Rgb slot = hex(palette[1]);
  const Rgb arc = hex(palette[2]);
  {
    placement::Placement mirror;
    mirror.mirrorX = true;
    // A directory of its own, so a failed rendering cannot be hidden by an earlier BOARD.PNG. It
    // is declared before the rendering and so outlives it.
    support::TempDir d("traxsvg.");
    const Rendered r(sampleBoard(placement::Transform(mirror, Units::Metric)), d.path());
    // The sample points with x negated: a hole, the gap between the holes, the middle of the slot,
    // the arc's bulge, and the side where the arc does not go.
    const std::vector<Rgb> seen = r.at({{-5, 5}, {-10, 5}, {-15, 15}, {-35, 0}, {-35, 10}});
    EXPECT_EQ(seen[0], hole);
    EXPECT_EQ(seen[1], white);
    EXPECT_EQ(seen[2], slot);
    EXPECT_EQ(seen[3], arc) << "mirrored, the arc runs clockwise and still bulges down";
    EXPECT_EQ(seen[4], white);
  }
  {
    placement::Placement turn;
    turn.turn = 90;
    support::TempDir d("traxsvg.");
    const Rendered r(sampleBoard(placement::Transform(turn, Units::Metric)), d.path());
    // (x y) goes to (-y x).
    const std::vector<Rgb> seen = r.at({{-5, 5}, {-5, 15}, {-15, 15}, {0, 35}, {-10, 35}});
    EXPECT_EQ(seen[0], hole);
    EXPECT_EQ(seen[1], hole);
    EXPECT_EQ(seen[2], slot);
    // The bulge at (35 0) goes to (0 35), while the empty side at (35 10) goes to (-10 35).
    EXPECT_EQ(seen[3], arc) << "turned, the bulge points right";
    EXPECT_EQ(seen[4], white);
  }
}

}  // namespace
}  // namespace app::picture
