// For benchmarks on real files: their main runs them in a fresh temporary directory.
//
//   int main(int argc, char** argv) {
//     return bench::runInTemporaryDirectory(argc, argv, [] { writeDrillFile("crlf.drl"); });
//   }
#pragma once

#include <benchmark/benchmark.h>

#include <cstdio>
#include <exception>
#include <functional>

#include "tests/support/temp_dir.h"

namespace bench {

// Runs the registered benchmarks with a fresh temporary directory as the working directory,
// after `prepare` has written the files they use there; the directory is removed at the end.
// Returns the exit status for main: 1 when the directory could not be made.
inline int runInTemporaryDirectory(int argc, char** argv,
                                   const std::function<void()>& prepare = {}) {
  try {
    const support::TempDir directory("traxbench.");
    const support::WorkingDirectory inside(directory.path());
    if (prepare) prepare();
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
  } catch (const std::exception& failure) {
    std::fprintf(stderr, "%s\n", failure.what());
    return 1;
  }
  return 0;
}

}  // namespace bench
