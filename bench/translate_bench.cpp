// Translation speed and memory on a generated Excellon file: tool changes every few thousand
// lines, one hole per line.
//
//   translate_bench [benchmark flags]   time per hole line (counter per_hole)
//   translate_bench --rss HOLES         translates HOLES holes generated on the fly and prints
//                                       the process's maximum resident set size
#include <benchmark/benchmark.h>
#include <sys/resource.h>

#include <algorithm>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>

#include "app/drill.h"
#include "app/run_state.h"
#include "tests/support/quiet_console.h"
#include "tests/support/readings.h"
#include "textio/input_source.h"

namespace {

constexpr std::int64_t holesPerTool = 3000;

// The drill file, produced line by line: a header, then holes with a tool change every
// `holesPerTool` holes, then «M30».
class ExcellonLines {
 public:
  explicit ExcellonLines(std::int64_t holes) : holes_(holes) {}

  // The next line with its line end, or an empty view after «M30».
  std::string_view next() {
    if (hole_ == -1) {
      hole_ = 0;
      return "M48\r\nINCH,TZ\r\nT01C0.0315\r\nT02C0.0400\r\nT03C0.0500\r\n%\r\n";
    }
    if (hole_ == holes_) {
      ++hole_;
      return "M30\r\n";
    }
    if (hole_ > holes_) return {};
    if (hole_ % holesPerTool == 0 && !toolWritten_) {
      toolWritten_ = true;
      std::snprintf(line_, sizeof line_, "T0%d\r\n",
                    static_cast<int>(hole_ / holesPerTool % 3 + 1));
      return line_;
    }
    toolWritten_ = false;
    const int x = static_cast<int>(hole_ * 7919 % 250000);
    const int y = static_cast<int>(hole_ * 104729 % 180000);
    ++hole_;
    const int n = std::snprintf(line_, sizeof line_, "X%06dY%06d\r\n", x, y);
    return std::string_view(line_, static_cast<std::size_t>(n));
  }

 private:
  std::int64_t holes_;
  std::int64_t hole_ = -1;
  bool toolWritten_ = false;
  char line_[40];
};

std::string excellonFile(std::int64_t holes) {
  std::string file;
  ExcellonLines lines(holes);
  for (std::string_view line = lines.next(); !line.empty(); line = lines.next()) file += line;
  return file;
}

// Hands out the generated file block by block without ever holding all of it.
class GeneratedSource : public textio::ByteSource {
 public:
  explicit GeneratedSource(std::int64_t holes) : lines_(holes) {}
  std::size_t read(std::uint8_t* buffer, std::size_t size) override {
    std::size_t filled = 0;
    while (filled < size) {
      if (pending_.empty()) pending_ = lines_.next();
      if (pending_.empty()) break;
      const std::size_t n = std::min(size - filled, pending_.size());
      std::memcpy(buffer + filled, pending_.data(), n);
      pending_.remove_prefix(n);
      filled += n;
    }
    return filled;
  }

 private:
  ExcellonLines lines_;
  std::string_view pending_;
};

// A script sink that only counts, so that memory stays flat whatever the file's length.
class CountingSink : public textio::OutputSink {
 public:
  void writeChar(std::uint8_t) override {
    ++bytes_;
    ++column_;
  }
  void writeBytes(std::string_view bytes) override {
    bytes_ += bytes.size();
    column_ += static_cast<int>(bytes.size());
  }
  int column() const override { return column_ & 0xFF; }
  int width() const override { return 0; }
  void lineEnd() override {
    bytes_ += 2;
    column_ = 0;
  }
  std::uint64_t bytes() const { return bytes_; }

 private:
  std::uint64_t bytes_ = 0;
  int column_ = 0;
};

// One translation of `file` into `script`.
void translate(textio::ByteSource& file, CountingSink& script) {
  support::QuietConsole quiet({.inputStream = true});
  support::SameKey keys;
  app::RunState runState;
  app::ToolTable tools{};
  tools[1] = 0.8f;
  tools[2] = 1.0f;
  tools[3] = 1.3f;
  textio::InputSource drill(file);
  support::translateStation(drill, script, quiet.console, quiet.printer, keys, runState, tools);
}

void BM_TranslateExcellon(benchmark::State& state) {
  const std::int64_t holes = state.range(0);
  const std::string file = excellonFile(holes);
  for (auto _ : state) {
    textio::MemorySource source(file);
    CountingSink script;
    translate(source, script);
    benchmark::DoNotOptimize(script.bytes());
  }
  state.SetBytesProcessed(state.iterations() * static_cast<std::int64_t>(file.size()));
  // Seconds per hole line, shown with an SI prefix («470.9ns»).
  state.counters["per_hole"] =
      benchmark::Counter(static_cast<double>(holes), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}
BENCHMARK(BM_TranslateExcellon)->Arg(1'000'000)->Unit(benchmark::kMillisecond);

int reportMaxRss(std::int64_t holes) {
  GeneratedSource source(holes);
  CountingSink script;
  translate(source, script);
  rusage usage{};
  getrusage(RUSAGE_SELF, &usage);
  std::printf("holes %lld script bytes %llu max RSS %ld KiB\n", static_cast<long long>(holes),
              static_cast<unsigned long long>(script.bytes()), usage.ru_maxrss);
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc == 3 && std::strcmp(argv[1], "--rss") == 0) {
    return reportMaxRss(std::strtoll(argv[2], nullptr, 10));
  }
  benchmark::Initialize(&argc, argv);
  if (benchmark::ReportUnrecognizedArguments(argc, argv)) return 1;
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  return 0;
}
