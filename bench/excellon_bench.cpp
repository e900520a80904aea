// The modern Excellon reading against the station's translation, per hole, on the same
// generated file: a header, then one hole per line with a tool change every few thousand lines.
//
//   excellon_bench [benchmark flags]   time per hole line of each (counter per_hole); the modern
//                                      reading with the format named and with F-AUTO
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <span>
#include <string>
#include <vector>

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

// Today's commonest form: a metric decimal file, rows of 1,000 holes 0.9 mm apart, «X…» alone on
// every seventh line, eight tools in turn (as bench/compare.sh writes it).
std::string decimalFile(std::int64_t holes) {
  std::string file = "M48\r\nMETRIC,TZ,000.000\r\n";
  char line[40];
  for (int tool = 1; tool <= 8; ++tool) {
    std::snprintf(line, sizeof line, "T%02dC%.2f\r\n", tool, 0.25 + 0.05 * tool);
    file += line;
  }
  file += "%\r\n";
  const std::int64_t perTool = (holes + 7) / 8;
  for (std::int64_t hole = 0; hole < holes; ++hole) {
    if (hole % perTool == 0) {
      std::snprintf(line, sizeof line, "T%02d\r\n", static_cast<int>(hole / perTool + 1));
      file += line;
    }
    const double x = static_cast<double>(hole % 1000) * 0.9 + 1.25;
    const double y = static_cast<double>(hole / 1000) * 0.9 + 2.35;
    if (hole % 7 == 6 && hole % 1000 != 0 && hole % perTool != 0) {
      std::snprintf(line, sizeof line, "X%.2f\r\n", x);
    } else {
      std::snprintf(line, sizeof line, "X%.2fY%.2f\r\n", x, y);
    }
    file += line;
  }
  return file + "M30\r\n";
}

// A script sink that only counts; it offers a block for lines laid out in place, as a disk
// file's channel does.
class CountingSink : public textio::OutputSink {
 public:
  std::span<char> lineRoom() override { return block_; }
  void placed(std::size_t bytes) override {
    placed_ += bytes;
    if (bytes > 0) column_ = 0;
  }
  void writeChar(std::uint8_t) override { ++column_; }
  void writeBytes(std::string_view bytes) override { column_ += static_cast<int>(bytes.size()); }
  int column() const override { return column_ & 0xFF; }
  int width() const override { return 0; }
  void lineEnd() override {
    ++lines_;
    column_ = 0;
  }
  std::uint64_t lines() const { return lines_ + placed_; }

 private:
  std::uint64_t lines_ = 0;
  std::uint64_t placed_ = 0;
  int column_ = 0;
  std::vector<char> block_ = std::vector<char>(256 * 1024);
};

app::ToolTable rackTools() {
  app::ToolTable tools{};
  tools[1] = 0.8f;
  tools[2] = 1.0f;
  tools[3] = 1.3f;
  return tools;
}

// `option`: the F- value of the modern reading; none for the translation. `decimal`: the
// metric decimal file; `runs`: whether runs of hole lines are laid out from their digits.
void readDrillFile(benchmark::State& state, const char* option, bool decimal = false,
                   bool runs = true) {
  const bool modern = option != nullptr;
  const std::int64_t holes = state.range(0);
  const std::string file = decimal ? decimalFile(holes) : excellonFile(holes);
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
      support::readDrillFile(drill, script, quiet.console, quiet.printer, keys, runState, tools,
                             runs);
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
// Today's commonest form, and the same with every hole line written from binary32 numbers.
void BM_ModernDecimal(benchmark::State& state) {
  readDrillFile(state, "AUTO", true);
}
void BM_ModernDecimalLineByLine(benchmark::State& state) {
  readDrillFile(state, "AUTO", true, false);
}
BENCHMARK(BM_Translation)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModernDecimal)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModernDecimalLineByLine)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModernReading)->Arg(1'000'000)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_ModernReadingAuto)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

}  // namespace

BENCHMARK_MAIN();
