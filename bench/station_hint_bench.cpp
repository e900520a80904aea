// What the board's verdict without F- costs the station's translation: a million holes of the
// station's own form (thousandths of an inch, rows of parts 100 apart, «INCH,TZ» as its files
// say), translated alone and with the verdict looked at ahead, in pairs.
//
//   station_hint_bench --benchmark_repetitions=11 --benchmark_report_aggregates_only=true
#include <benchmark/benchmark.h>

#include <cstdint>
#include <cstdio>
#include <string>

#include "app/drill.h"
#include "app/run_state.h"
#include "app/station_hint.h"
#include "tests/support/quiet_console.h"
#include "tests/support/readings.h"
#include "textio/input_source.h"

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

// Parts of 2 x 20 pins 100 apart, placed over a board of 8 by 6 inches, a tool change at every
// part.
std::string stationFile(std::int64_t holes) {
  std::string file = "M48\r\nINCH,TZ\r\nT01C0.0315\r\nT02C0.0394\r\nT03C0.1260\r\n%\r\n";
  std::int64_t written = 0;
  for (int part = 0; written < holes; ++part) {
    file += "T0" + std::to_string(1 + part % 3) + "\r\n";
    const int x0 = 500 + (part * 397) % 7000;
    const int y0 = 500 + (part * 211) % 5000;
    for (int pin = 0; pin < 40 && written < holes; ++pin, ++written) {
      char line[32];
      std::snprintf(line, sizeof line, "X%06dY%06d\r\n", x0 + (pin % 20) * 100,
                    y0 + (pin / 20) * 300);
      file += line;
    }
  }
  return file + "M30\r\n";
}

app::ToolTable rack() {
  app::ToolTable tools{};
  tools[1] = 0.8f;
  tools[2] = 1.0f;
  tools[3] = 3.2f;
  return tools;
}

void run(const std::string& file, bool verdict) {
  support::QuietConsole quiet({.inputStream = true});
  support::SameKey keys;
  const app::ToolTable tools = rack();
  textio::MemorySource source(file);
  textio::InputSource drill(source);
  if (verdict) {
    const std::optional<std::string> line =
        app::stationVerdictAhead(drill, textio::Text("BOARD.DRL"), tools);
    if (line) std::abort();  // the station's own file never gets it
  }
  CountingSink script;
  support::translateStation(drill, script, quiet.console, quiet.printer, keys, app::RunState{},
                            tools);
  benchmark::DoNotOptimize(script.bytes());
}

const std::string& millionHoles() {
  static const std::string file = stationFile(1'000'000);
  return file;
}

void BM_StationTranslation(benchmark::State& state) {
  const bool verdict = state.range(0) != 0;
  for (auto _ : state) run(millionHoles(), verdict);
}
// Arg 0: the translation alone; arg 1: with the verdict ahead. Interleaved repetitions keep the
// two under the same conditions.
BENCHMARK(BM_StationTranslation)->Arg(0)->Arg(1)->Unit(benchmark::kMillisecond);

// The verdict alone, on the first block of the same file.
void BM_StationVerdict(benchmark::State& state) {
  const app::ToolTable tools = rack();
  for (auto _ : state) {
    textio::MemorySource source(millionHoles());
    textio::InputSource drill(source);
    benchmark::DoNotOptimize(app::stationVerdictAhead(drill, textio::Text("BOARD.DRL"), tools));
  }
}
BENCHMARK(BM_StationVerdict)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
