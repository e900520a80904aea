// Writing 16 MB of script lines through the sink of a channel, byte by byte (writeChar) and in
// the short runs a print statement hands over (writeBytes), against a plain loop of write()
// calls of the channel's block size, side by side. The channel writes one block at a time as
// the plain loop does, so the difference is what the channel costs per byte. Run with
// --benchmark_repetitions=10 --benchmark_report_aggregates_only and compare the medians.
#include <benchmark/benchmark.h>
#include <fcntl.h>
#include <unistd.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <string_view>

#include "bench/bench_files.h"
#include "host/posix/posix_file_system.h"
#include "tests/support/quiet_console.h"
#include "textio/channels.h"

namespace {

constexpr std::size_t FileSize = 16u << 20;
// A hole line as the converter writes it, 29 bytes with its CR LF.
constexpr std::string_view Line = "Hole (  12.3450   67.8900);\r\n";

// The bytes to write: whole lines up to about FileSize.
const std::string& scriptBytes() {
  static const std::string bytes = [] {
    std::string text;
    while (text.size() + Line.size() <= FileSize) text += Line;
    return text;
  }();
  return bytes;
}

void plainWrite(benchmark::State& state) {
  const std::string& bytes = scriptBytes();
  for (auto _ : state) {
    const int fd = ::open("plain.scr", O_WRONLY | O_CREAT | O_TRUNC, 0644);
    constexpr std::size_t Block = textio::FileBlockSize;
    for (std::size_t at = 0; at < bytes.size(); at += Block) {
      const std::size_t size = std::min(Block, bytes.size() - at);
      if (::write(fd, bytes.data() + at, size) != static_cast<ssize_t>(size))
        state.SkipWithError("write");
    }
    ::close(fd);
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

// `piece` 0 hands over one byte per writeChar call; otherwise runs of the line's parts: the
// word, the two numbers and the tail, as a masked print does.
void channelWrite(benchmark::State& state, int piece) {
  support::StillClock clock;
  support::QuietConsole quiet({.clock = &clock});
  support::SameKey keys;
  host::PosixFileSystem files;
  textio::ChannelTable table(files, quiet.console, keys, quiet.output);
  const std::string& bytes = scriptBytes();
  for (auto _ : state) {
    table.openChannel(textio::Text("channel.scr"), 2, textio::ChannelMode::Write);
    textio::OutputSink& sink = table.selectOutputChannel(2);
    if (piece == 0) {
      for (char c : bytes) sink.writeChar(static_cast<std::uint8_t>(c));
    } else {
      const std::string_view all(bytes);
      for (std::size_t at = 0; at < all.size(); at += Line.size()) {
        sink.writeBytes(all.substr(at, 6));
        sink.writeBytes(all.substr(at + 6, 9));
        sink.writeBytes(all.substr(at + 15, 10));
        sink.writeBytes(all.substr(at + 25, 4));
      }
    }
    table.closeChannels({2});
  }
  state.SetBytesProcessed(static_cast<std::int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK(plainWrite)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(channelWrite, ByteByByte, 0)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(channelWrite, InRuns, 1)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  return bench::runInTemporaryDirectory(argc, argv);
}
