// Reading Excellon coordinate lines the way the drill translation does: one character for the
// line's letter, then the rest of the line as a text field. Reports the time per line and the
// heap allocations per line once the source is running (expected: none).
#include <benchmark/benchmark.h>

#include <cstddef>
#include <cstdlib>
#include <new>
#include <string>

#include "textio/fields.h"
#include "textio/input_source.h"

namespace {

std::size_t allocations = 0;

}  // namespace

// Counts every allocation of the program; the pairs below only forward to malloc and free.
#pragma GCC diagnostic push
#pragma GCC diagnostic ignored "-Wmismatched-new-delete"
void* operator new(std::size_t size) {
  ++allocations;
  if (void* p = std::malloc(size == 0 ? 1 : size)) return p;
  throw std::bad_alloc();
}
void operator delete(void* p) noexcept {
  std::free(p);
}
void operator delete(void* p, std::size_t) noexcept {
  std::free(p);
}

namespace {

std::string xLines(std::int64_t lines) {
  std::string file;
  for (std::int64_t i = 0; i < lines; ++i) file += "X012345Y023456\r\n";
  return file;
}

void BM_ReadXLines(benchmark::State& state) {
  const std::int64_t lines = state.range(0);
  const std::string file = xLines(lines);
  std::size_t steadyAllocations = 0;
  for (auto _ : state) {
    textio::MemorySource memory(file);
    textio::InputSource source(memory);
    // The first line sets the field buffer up; from then on nothing should allocate.
    benchmark::DoNotOptimize(textio::readChar(source));
    benchmark::DoNotOptimize(textio::readTextField(source));
    const std::size_t before = allocations;
    for (std::int64_t i = 1; i < lines; ++i) {
      textio::Text letter = textio::readChar(source);
      textio::Text rest = textio::readTextField(source);
      benchmark::DoNotOptimize(letter);
      benchmark::DoNotOptimize(rest);
    }
    steadyAllocations += allocations - before;
    if (!textio::atEnd(source)) state.SkipWithError("lines left unread");
  }
  state.SetItemsProcessed(state.iterations() * lines);
  state.counters["time/line"] =
      benchmark::Counter(static_cast<double>(lines), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
  state.counters["allocs/line"] =
      static_cast<double>(steadyAllocations) / static_cast<double>(state.iterations() * lines);
}
BENCHMARK(BM_ReadXLines)->Arg(4096);

}  // namespace

BENCHMARK_MAIN();
