// Formatting script lines: one hole line through "Hole (####.#### ####.####);" into memory, and
// the free format of a binary32 for comparison. The time per iteration is the time per line;
// the counter allocs_per_line must stay 0 once the mask is cached.
#include <benchmark/benchmark.h>

#include <array>
#include <atomic>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string_view>

#include "textio/console.h"
#include "textio/print.h"

namespace {

std::atomic<long> allocations{0};

// Kept out of line so that the compiler does not pair a `new` with `free` and warn.
[[gnu::noinline]] void release(void* block) noexcept {
  std::free(block);
}

}  // namespace

void* operator new(std::size_t size) {
  allocations.fetch_add(1, std::memory_order_relaxed);
  if (void* block = std::malloc(size == 0 ? 1 : size)) return block;
  throw std::bad_alloc();
}
void operator delete(void* block) noexcept {
  release(block);
}
void operator delete(void* block, std::size_t) noexcept {
  release(block);
}

namespace {

// An output channel in memory: unlimited width, a preallocated buffer emptied per line.
class MemorySink : public textio::OutputSink {
 public:
  void writeChar(std::uint8_t byte) override {
    if (used_ == Size) used_ = 0;
    buffer_[used_++] = static_cast<char>(byte);
    column_ = byte == 13 ? 0 : column_ + (byte >= 32 ? 1 : 0);
  }
  void writeBytes(std::string_view bytes) override {
    if (used_ + bytes.size() > Size) used_ = 0;  // never reached: a line is far shorter
    std::memcpy(buffer_.data() + used_, bytes.data(), bytes.size());
    used_ += bytes.size();
    column_ += static_cast<int>(bytes.size());
  }
  int column() const override { return column_; }
  int width() const override { return 0; }
  void lineEnd() override {
    if (used_ + 2 > Size) used_ = 0;
    std::memcpy(buffer_.data() + used_, "\r\n", 2);
    used_ += 2;
    column_ = 0;
  }
  void reset() { used_ = 0; }
  std::size_t used() const { return used_; }

 private:
  static constexpr std::size_t Size = 256;
  std::array<char, Size> buffer_{};
  std::size_t used_ = 0;
  int column_ = 0;
};

// Coordinates as the drill translation hands them over: integers times a binary32 factor.
std::array<float, 1024> coordinates() {
  std::array<float, 1024> values{};
  for (std::size_t i = 0; i < values.size(); ++i) {
    values[i] = static_cast<float>((i * 7919) % 99999) * (i % 2 == 0 ? 0.001f : 0.01f);
  }
  return values;
}

// One hole line: the mask set again (found in the cache), two coordinates, the line end.
void printHoleLine(textio::Printer& printer, MemorySink& sink, const textio::Text& mask, float x,
                   float y) {
  sink.reset();
  printer.select(sink);
  printer.setNumberMask(mask);
  printer.printSingle(x, textio::ItemSeparator::Adjacent);
  printer.printSingle(y, textio::ItemSeparator::LineEnd);
}

void holeLine(benchmark::State& state) {
  textio::Console console(textio::ConsoleSetup{.outputStream = true});
  textio::Printer printer(console);
  MemorySink sink;
  const textio::Text mask("Hole (####.#### ####.####);");
  const auto values = coordinates();
  std::size_t next = 0;
  for (auto _ : state) {
    printHoleLine(printer, sink, mask, values[next], values[next + 1]);
    next = (next + 2) & (values.size() - 1);
    benchmark::DoNotOptimize(sink.used());
  }
  // Outside the timing: the allocations of 1000 lines in the steady state.
  const long before = allocations.load();
  for (std::size_t line = 0; line < 1000; ++line) {
    printHoleLine(printer, sink, mask, values[(2 * line) & 1023], values[(2 * line + 1) & 1023]);
  }
  state.counters["allocs_per_line"] = static_cast<double>(allocations.load() - before) / 1000.0;
}
BENCHMARK(holeLine);

void freeFormatSingle(benchmark::State& state) {
  const auto values = coordinates();
  std::size_t next = 0;
  char text[32];
  for (auto _ : state) {
    benchmark::DoNotOptimize(textio::freeFormatSingle(values[next], text));
    next = (next + 1) & (values.size() - 1);
  }
}
BENCHMARK(freeFormatSingle);

void decimalOfSingle(benchmark::State& state) {
  const auto values = coordinates();
  std::size_t next = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(textio::decimalOf(values[next]));
    next = (next + 1) & (values.size() - 1);
  }
}
BENCHMARK(decimalOfSingle);

}  // namespace

BENCHMARK_MAIN();
