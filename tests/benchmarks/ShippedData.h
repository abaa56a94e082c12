// The main of a benchmark over the game's shipped data: the headless stand-in, a temporary program
// folder of links to the source tree's data (the game's log lands there, not in the tree), and one
// fixture made before and destroyed after the benchmarks run.
#pragma once

#include <benchmark/benchmark.h>

#include <filesystem>
#include <string>

#include "standin.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

template <class Fixture>
int runOnShippedData(int argc, char** argv, const char* name, Fixture*& current) {
  standin::selectBackend(standin::Backend::Headless);
  standin::reset();
  standin::captureDebugOutput(true);
  TempDir folder;
  linkProgramData(folder);
  standin::setModulePath(folder.folder() + standin::fromUtf8(name));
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
