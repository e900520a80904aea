// The modern Excellon reading against the station's translation, per hole, on the same
// generated file: a header, then one hole per line with a tool change every few thousand lines.
//
//   excellon_bench [benchmark flags]   time per hole line of each (counter per_hole); the modern
//                                      reading with the format named and with F-AUTO
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/drill.h"
#include "app/excellon/format.h"
#include "app/excellon/reading.h"
#include "app/run_state.h"
#include "tests/support/quiet_console.h"
#include "tests/support/readings.h"
#include "textio/input_source.h"

namespace {

constexpr std::int64_t holesPerTool = 3000;

// «X012345Y023456» lines: thousandths of an inch for the translation, inch 3.3 with trailing
// zeros kept for the modern reading, so both write the same holes.
std::string excellonFile(std::int64_t holes) {
  std::string file = "M48\r\nINCH,TZ\r\nT01C0.0315\r\nT02C0.0400\r\nT03C0.0500\r\n%\r\n";
  char line[40];
  for (std::int64_t hole = 0; hole < holes; ++hole) {
    if (hole % holesPerTool == 0) {
      std::snprintf(line, sizeof line, "T0%d\r\n", static_cast<int>(hole / holesPerTool % 3 + 1));
      file += line;
    }
    std::snprintf(line, sizeof line, "X%06dY%06d\r\n", static_cast<int>(hole * 7919 % 250000),
                  static_cast<int>(hole * 104729 % 180000));
    file += line;
  }
  return file + "M30\r\n";
}

// A script sink that only counts.
class CountingSink : public textio::OutputSink {
 public:
  void writeChar(std::uint8_t) override { ++column_; }
  void writeBytes(std::string_view bytes) override { column_ += static_cast<int>(bytes.size()); }
  int column() const override { return column_ & 0xFF; }
  int width() const override { return 0; }
  void lineEnd() override {
    ++lines_;
    column_ = 0;
  }
  std::uint64_t lines() const { return lines_; }

 private:
  std::uint64_t lines_ = 0;
  int column_ = 0;
};

app::ToolTable rackTools() {
  app::ToolTable tools{};
  tools[1] = 0.8f;
  tools[2] = 1.0f;
  tools[3] = 1.3f;
  return tools;
}

// `option`: the F- value of the modern reading; none for the translation.
void readDrillFile(benchmark::State& state, const char* option) {
  const bool modern = option != nullptr;
  const std::int64_t holes = state.range(0);
  const std::string file = excellonFile(holes);
  const app::ToolTable tools = rackTools();
  app::RunState runState;
  if (modern) runState.excellonFormat = app::parseFormatOption(option);
  for (auto _ : state) {
    support::QuietConsole quiet({.inputStream = true});
    support::SameKey keys;
    textio::MemorySource source(file);
    textio::InputSource drill(source);
    CountingSink script;
    if (modern) {
      support::readDrillFile(drill, script, quiet.console, quiet.printer, keys, runState, tools);
    } else {
      support::translateStation(drill, script, quiet.console, quiet.printer, keys, runState, tools);
    }
    benchmark::DoNotOptimize(script.lines());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
  state.counters["per_hole"] =
      benchmark::Counter(static_cast<double>(holes), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

void BM_Translation(benchmark::State& state) {
  readDrillFile(state, nullptr);
}
void BM_ModernReading(benchmark::State& state) {
  readDrillFile(state, "INCH,TZ,000.000");
}
// The file leaves its digit counts open: its first lines are looked at and read again.
void BM_ModernReadingAuto(benchmark::State& state) {
  readDrillFile(state, "AUTO");
}
BENCHMARK(BM_Translation)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModernReading)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModernReadingAuto)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
