// Reading a 16 MB file byte by byte through the source of a channel, against a plain loop of
// 512-byte read() calls over the same file, side by side. The goal: the channel costs at most
// twice the plain loop. Run with --benchmark_repetitions=10 --benchmark_report_aggregates_only
// and compare the medians.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <stdlib.h>
#include <unistd.h>

#include <cstdint>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>

#include "host/keys.h"
#include "host/posix_file_system.h"
#include "textio/channels.h"
#include "textio/console.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t FileSize = 16u << 20;

struct StillClock : host::Clock {
  std::int64_t nowMicros() override { return 0; }
  void sleepUntil(std::int64_t) override {}
};
struct NoKeys : host::KeySource {
  host::Key readKey() override { return {host::KeyName::EndOfInput, 0}; }
  void discardTypeAhead() override {}
  bool interruptPending() override { return false; }
};
struct NoOutput : host::ByteStream {
  void write(std::string_view) override {}
  void flush() override {}
};

// A drill file of 16-byte lines, with CR LF or with bare LF line ends.
void writeDrillFile(const fs::path& path, const char* line) {
  std::ofstream out(path, std::ios::binary);
  const std::string text(line);
  for (std::size_t written = 0; written < FileSize; written += text.size()) out << text;
}

void plainRead(benchmark::State& state, const char* name) {
  for (auto _ : state) {
    const int fd = ::open(name, O_RDONLY);
    unsigned sum = 0;
    unsigned char block[512];
    for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;) {
      for (ssize_t i = 0; i < got; ++i) sum += block[i];
    }
    ::close(fd);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize));
}

void channelRead(benchmark::State& state, const char* name) {
  StillClock clock;
  NoKeys keys;
  NoOutput output;
  textio::ConsoleSetup setup;
  setup.outputStream = true;
  setup.clock = &clock;
  setup.output = &output;
  textio::Console console(setup);
  host::PosixFileSystem files;
  textio::ChannelTable table(files, console, keys, output);
  for (auto _ : state) {
    table.openChannel(textio::Text(name), 1, textio::ChannelMode::Read);
    textio::InputSource& source = table.selectInputChannel(1);
    unsigned sum = 0;
    for (int b; (b = source.nextByte()) != textio::InputSource::End;)
      sum += static_cast<unsigned>(b);
    table.closeChannels({1});
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize));
}

BENCHMARK_CAPTURE(plainRead, CrLfFile, "crlf.drl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(channelRead, CrLfFile, "crlf.drl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(plainRead, BareLfFile, "lf.drl")->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(channelRead, BareLfFile, "lf.drl")->Unit(benchmark::kMillisecond);

}  // namespace

// The files live in a temporary directory that is the working directory while the benchmarks
// run, and are removed at the end.
int main(int argc, char** argv) {
  char name[] = "/tmp/traxbench.XXXXXX";
  if (mkdtemp(name) == nullptr) return 1;
  const fs::path directory = name;
  const fs::path previous = fs::current_path();
  fs::current_path(directory);
  writeDrillFile("crlf.drl", "X012345Y023456\r\n");
  writeDrillFile("lf.drl", "X012345Y0234567\n");
  benchmark::Initialize(&argc, argv);
  benchmark::RunSpecifiedBenchmarks();
  benchmark::Shutdown();
  fs::current_path(previous);
  fs::remove_all(directory);
  return 0;
}
