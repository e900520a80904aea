// Reading a 16 MB file byte by byte through the source of a channel, against a plain loop of
// read() calls of the channel's block size over the same file, side by side. The goal: the channel
// costs at most twice the plain loop. Run with --benchmark_repetitions=10
// --benchmark_report_aggregates_only and compare the medians.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>

#include "bench/bench_files.h"
#include "host/posix/posix_file_system.h"
#include "tests/support/quiet_console.h"
#include "textio/channels.h"

namespace {

namespace fs = std::filesystem;

constexpr std::size_t FileSize = 16u << 20;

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
    static unsigned char block[textio::FileBlockSize];
    for (ssize_t got; (got = ::read(fd, block, sizeof block)) > 0;) {
      for (ssize_t i = 0; i < got; ++i) sum += block[i];
    }
    ::close(fd);
    benchmark::DoNotOptimize(sum);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * FileSize));
}

void channelRead(benchmark::State& state, const char* name) {
  support::StillClock clock;
  support::QuietConsole quiet({.clock = &clock});
  support::SameKey keys;
  host::PosixFileSystem files;
  textio::ChannelTable table(files, quiet.console, keys, quiet.output);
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

int main(int argc, char** argv) {
  return bench::runInTemporaryDirectory(argc, argv, [] {
    writeDrillFile("crlf.drl", "X012345Y023456\r\n");
    writeDrillFile("lf.drl", "X012345Y0234567\n");
  });
}
