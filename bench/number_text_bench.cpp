// The leading number of the pieces a drill translation converts: coordinates of six digits with
// their leading zeros, the tool number after a "T", and a few other common shapes.
#include <benchmark/benchmark.h>

#include <string>
#include <string_view>
#include <vector>

#include "textio/number_text.h"

namespace {

// Coordinates as the generated Excellon file writes them: «012345», «181000».
std::vector<std::string> coordinates(int count) {
  std::vector<std::string> texts;
  for (int i = 0; i < count; ++i) {
    std::string digits = std::to_string(i * 7919 % 250000);
    texts.push_back(std::string(6 - digits.size(), '0') + digits);
  }
  return texts;
}

void BM_LeadingNumber(benchmark::State& state, std::vector<std::string> texts) {
  std::size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(textio::leadingNumberOf(texts[i]));
    if (++i == texts.size()) i = 0;
  }
}

BENCHMARK_CAPTURE(BM_LeadingNumber, coordinates, coordinates(4096));
BENCHMARK_CAPTURE(BM_LeadingNumber, mixed,
                  std::vector<std::string>{"012345", "2", "0.8", " 1.25", "-3.5E2", "0.03937008",
                                           "12.3450", "1000"});
BENCHMARK_CAPTURE(BM_LeadingNumber, long_fraction,
                  std::vector<std::string>{"0.123456789012345678", "3.14159265358979323846"});

}  // namespace

BENCHMARK_MAIN();
