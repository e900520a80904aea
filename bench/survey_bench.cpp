// The hole survey behind the reading's checks: the first holes looked at whole (cells, drilled
// slots, overlaps), the later ones only sampled for the board's extent.
//
//   survey_bench [benchmark flags]   time per hole (counter per_hole)
#include <benchmark/benchmark.h>

#include <cstdint>
#include <vector>

#include "app/excellon/checks.h"

namespace {

// Holes of a board in inches on a 0.1 inch grid with some jitter, a new tool every 3000.
std::vector<float> boardHoles(std::int64_t holes) {
  std::vector<float> points;
  points.reserve(static_cast<std::size_t>(2 * holes));
  for (std::int64_t hole = 0; hole < holes; ++hole) {
    points.push_back(static_cast<float>(hole * 7919 % 25000) / 1000.0f);
    points.push_back(static_cast<float>(hole * 104729 % 18000) / 1000.0f);
  }
  return points;
}

void survey(benchmark::State& state) {
  const std::int64_t holes = state.range(0);
  const std::vector<float> points = boardHoles(holes);
  for (auto _ : state) {
    app::excellon::HoleSurvey survey;
    survey.begin(app::Units::Inch);
    for (std::int64_t hole = 0; hole < holes; ++hole) {
      if (hole % 3000 == 0) survey.tool(static_cast<int>(hole / 3000 % 3 + 1), 0.0315);
      survey.hole(&points[static_cast<std::size_t>(2 * hole)],
                  static_cast<std::uint64_t>(hole + 1));
    }
    benchmark::DoNotOptimize(survey.overlap());
    benchmark::DoNotOptimize(survey.extent());
  }
  state.counters["per_hole"] =
      benchmark::Counter(static_cast<double>(holes), benchmark::Counter::kIsIterationInvariantRate |
                                                         benchmark::Counter::kInvert);
}

}  // namespace

// All surveyed whole; then as many again only sampled; then a million.
BENCHMARK(survey)
    ->Arg(app::excellon::maxSurveyedHoles)
    ->Arg(2 * app::excellon::maxSurveyedHoles)
    ->Arg(1000000)
    ->Unit(benchmark::kMillisecond);

BENCHMARK_MAIN();
