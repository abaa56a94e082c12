// The main of a benchmark over the game's shipped data: the headless stand-in, the source tree's
// data folder as the program folder, the game's log in the temporary folder (not in the tree),
// and one fixture made before and destroyed after the benchmarks run.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "standin.h"

template <class Fixture>
int runOnShippedData(int argc, char** argv, const char* name, Fixture*& current) {
  std::filesystem::current_path(std::filesystem::temp_directory_path());
  standin::selectBackend(standin::Backend::Headless);
  standin::reset();
  standin::captureDebugOutput(true);
  standin::setModulePath(standin::fromUtf8(std::string(TVN_SOURCE_DIR) + "/data/" + name));
  benchmark::Initialize(&argc, argv);
  {
    Fixture fixture;
    current = &fixture;
    benchmark::RunSpecifiedBenchmarks();
    current = nullptr;
  }
  benchmark::Shutdown();
  return 0;
}
