// Loading and saving the largest shipped map (Frontier: 64 x 64 cells, four players, 20 buildings
// and 220 units) through Mission::loadFile and Mission::saveFile, with the game's own types read
// from data/ once before the measuring starts. Saving includes the flush to the disk and the
// rename over the old file. Logging is off, as in the game unless its settings turn it on.
#include <benchmark/benchmark.h>

#include <filesystem>
#include <memory>

#include "engine/CheckFile.h"
#include "engine/GenericUI.h"
#include "game/GameTestKit.h"
#include "standin.h"

namespace {
namespace fs = std::filesystem;

// The game's data folder as the program folder: the types and their pictures come from there.
class DataFolder {
 public:
  DataFolder() {
    standin::selectBackend(standin::Backend::Headless);
    standin::reset();
    standin::captureDebugOutput(true);
    dir.enter();  // the saves land in a temporary folder
    standin::setModulePath(standin::fromUtf8(std::string(TVN_DATA_DIR) + "/bench"));
    sys = std::make_unique<TestSys>();
    sys->attachRenderer(&renderer);
    sys->setUI(&ui);
    ui.setIntVar(L"Logging", 0);
    loadCheckFile();
    map = standin::fromUtf8(std::string(TVN_DATA_DIR) + "/maps/frontier.bim");
    out = dir.folder() + L"frontier.sav";
    std::unique_ptr<Mission> warm(Mission::loadFile(map.c_str(), nullptr));  // reads the types
    ok = warm != nullptr;
  }
  ~DataFolder() {
    unitTypes.deleteAll();
    buildingTypes.deleteAll();
    freeCheckFile();
    sys->setUI(nullptr);
    sys->renderer = nullptr;
  }

  TempDir dir;
  CountingRenderer renderer;
  GenericUI ui;
  std::unique_ptr<TestSys> sys;
  std::wstring map, out;
  bool ok = false;
};

void BM_LoadFrontier(benchmark::State& state) {
  DataFolder data;
  if (!data.ok) state.SkipWithError("frontier.bim does not load");
  for (auto _ : state) {
    std::unique_ptr<Mission> m(Mission::loadFile(data.map.c_str(), nullptr));
    benchmark::DoNotOptimize(m.get());
  }
}
BENCHMARK(BM_LoadFrontier)->Unit(benchmark::kMillisecond);

void BM_SaveFrontier(benchmark::State& state) {
  DataFolder data;
  std::unique_ptr<Mission> m(Mission::loadFile(data.map.c_str(), nullptr));
  if (!m) state.SkipWithError("frontier.bim does not load");
  GameTrailer trailer{1, 12};
  for (auto _ : state)
    if (!m->saveFile(data.out.c_str(), &trailer)) state.SkipWithError("the save failed");
}
BENCHMARK(BM_SaveFrontier)->Unit(benchmark::kMillisecond);
}  // namespace

BENCHMARK_MAIN();
