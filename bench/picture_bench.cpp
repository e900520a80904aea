// The picture and the summary of a board of a million holes: the time to write each into
// memory and the size of the SVG (counter svg_bytes, and bytes per hole).
#include <benchmark/benchmark.h>

#include <cstdint>
#include <string>

#include "app/picture.h"
#include "app/summary_json.h"

namespace {

class CountingSink : public textio::OutputSink {
 public:
  void writeChar(std::uint8_t) override { ++bytes_; }
  void writeBytes(std::string_view bytes) override { bytes_ += bytes.size(); }
  int column() const override { return 0; }
  int width() const override { return 0; }
  void lineEnd() override { bytes_ += 2; }
  std::uint64_t bytes() const { return bytes_; }

 private:
  std::uint64_t bytes_ = 0;
};

// A panel of 1000 x 1000 holes at a 0.5 mm pitch (a ball grid's vias), four tools in bands.
app::board::Model millionHoles() {
  app::board::Model m;
  const std::uint32_t tools[] = {m.tool(1, 0.2), m.tool(2, 0.3), m.tool(3, 0.8), m.tool(4, 1.0)};
  m.holes.reserve(1000000);
  for (int row = 0; row < 1000; ++row) {
    for (int column = 0; column < 1000; ++column) {
      m.hole(static_cast<float>(column * 0.5 + 0.1234), static_cast<float>(row * 0.5 + 0.0567),
             tools[row / 250]);
    }
  }
  m.slot(0, -5, 499.5, -5, tools[3]);
  m.arc(0, -5, 0, 505, 180, tools[3]);
  return m;
}

void BM_PictureOfAMillionHoles(benchmark::State& state) {
  const app::board::Model model = millionHoles();
  std::uint64_t size = 0;
  for (auto _ : state) {
    CountingSink sink;
    app::picture::writePicture(model, sink);
    size = sink.bytes();
    benchmark::DoNotOptimize(size);
  }
  state.counters["svg_bytes"] = static_cast<double>(size);
  state.counters["bytes_per_hole"] = static_cast<double>(size) / 1e6;
}
BENCHMARK(BM_PictureOfAMillionHoles)->Unit(benchmark::kMillisecond);

void BM_ExtentOfAMillionHoles(benchmark::State& state) {
  const app::board::Model model = millionHoles();
  for (auto _ : state) benchmark::DoNotOptimize(app::board::bounds(model));
}
BENCHMARK(BM_ExtentOfAMillionHoles)->Unit(benchmark::kMillisecond);

void BM_SummaryOfFourTools(benchmark::State& state) {
  app::summary::Summary s;
  s.files.push_back({"PANEL.DRL", "modern", "EXCELLON METRIC LZ 3.3 Format", {}, {}, {}, {}});
  for (int t = 1; t <= 4; ++t)
    s.tools.push_back({0, t, 0.1 * t, "file", 0.1 * t, 250000, 0, "plated"});
  s.holes = 1000000;
  for (auto _ : state) benchmark::DoNotOptimize(app::summary::summaryJson(s));
}
BENCHMARK(BM_SummaryOfFourTools)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
