// What the placement words, the picture and the summary cost the modern reading of a million
// holes: the reading as it is, with the board kept for P- and J-, with a mirror (every point
// placed), with O-ZERO (the body held until the end), and the whole of P- and J- (the board
// kept, then the SVG and the JSON written into memory). Compare the medians with the first.
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

#include "app/convert.h"
#include "app/excellon/capture.h"
#include "app/picture.h"
#include "app/run_state.h"
#include "app/summary_json.h"
#include "tests/support/quiet_console.h"
#include "tests/support/readings.h"
#include "textio/input_source.h"

namespace {

constexpr std::int64_t holes = 1'000'000;

// The same board as the reading's own benchmark: inch 3.3, a tool change every 3000 holes.
std::string excellonFile() {
  std::string file = "M48\r\nINCH,TZ\r\nT01C0.0315\r\nT02C0.0400\r\nT03C0.0500\r\n%\r\n";
  char line[40];
  for (std::int64_t hole = 0; hole < holes; ++hole) {
    if (hole % 3000 == 0) {
      std::snprintf(line, sizeof line, "T0%d\r\n", static_cast<int>(hole / 3000 % 3 + 1));
      file += line;
    }
    std::snprintf(line, sizeof line, "X%06dY%06d\r\n", static_cast<int>(hole * 7919 % 250000),
                  static_cast<int>(hole * 104729 % 180000));
    file += line;
  }
  return file + "M30\r\n";
}

// Counts the script's bytes; offers room for lines in place, as a channel's block does.
class CountingSink : public textio::OutputSink {
 public:
  std::span<char> lineRoom() override { return block_; }
  void placed(std::size_t bytes) override { bytes_ += bytes; }
  void writeChar(std::uint8_t) override { ++bytes_; }
  void writeBytes(std::string_view bytes) override { bytes_ += bytes.size(); }
  int column() const override { return 0; }
  int width() const override { return 0; }
  void lineEnd() override { bytes_ += 2; }
  std::uint64_t bytes() const { return bytes_; }

 private:
  std::uint64_t bytes_ = 0;
  std::vector<char> block_ = std::vector<char>(256 * 1024);
};

enum class Extra { None, Keep, Mirror, Zero, PictureAndSummary };

void read(benchmark::State& state, Extra extra) {
  static const std::string file = excellonFile();
  app::ToolTable tools{};
  tools[1] = 0.8f;
  tools[2] = 1.0f;
  tools[3] = 1.3f;
  app::RunState runState;
  runState.excellonFormat = app::parseFormatOption("INCH,TZ,000.000");
  for (auto _ : state) {
    support::QuietConsole quiet({.inputStream = true});
    support::SameKey keys;
    textio::MemorySource source(file);
    textio::InputSource drill(source);
    CountingSink script;
    app::excellon::Capture capture;
    capture.keepHits = extra == Extra::Keep || extra == Extra::PictureAndSummary;
    capture.placement.mirrorX = extra == Extra::Mirror;
    capture.placement.zero = extra == Extra::Zero;
    app::ScriptWriter writer(script, quiet.printer);
    const app::ReadingCounts counts =
        app::readDrill(drill, writer,
                       support::contextOf(quiet.console, quiet.printer, keys, runState),
                       runState.excellonFormat, "BENCH.DRL", tools, nullptr,
                       extra == Extra::None ? nullptr : &capture)
            .counts;
    if (extra == Extra::PictureAndSummary) {
      CountingSink svg;
      app::picture::writePicture(capture.model, svg);
      app::summary::Summary s;
      s.tools = capture.tools;
      s.holes = counts.holes;
      s.extent = app::board::bounds(capture.model);
      benchmark::DoNotOptimize(svg.bytes());
      benchmark::DoNotOptimize(app::summary::summaryJson(s));
    }
    benchmark::DoNotOptimize(script.bytes());
  }
  state.counters["per_hole"] =
      benchmark::Counter(static_cast<double>(holes), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_Reading(benchmark::State& state) {
  read(state, Extra::None);
}
void BM_ReadingKeepingTheBoard(benchmark::State& state) {
  read(state, Extra::Keep);
}
void BM_ReadingMirrored(benchmark::State& state) {
  read(state, Extra::Mirror);
}
void BM_ReadingZeroed(benchmark::State& state) {
  read(state, Extra::Zero);
}
void BM_ReadingWithPictureAndSummary(benchmark::State& state) {
  read(state, Extra::PictureAndSummary);
}
BENCHMARK(BM_Reading)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadingKeepingTheBoard)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadingMirrored)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadingZeroed)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ReadingWithPictureAndSummary)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
