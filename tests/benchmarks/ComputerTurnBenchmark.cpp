// One computer player's whole turn on the shipped 64 x 64 map "Frontier" (four players, about 220
// units), with the pacing removed: the screen draws nothing and its waits take no time, the clock
// is virtual, the battle window is off. Goal: a median of at most 20 ms. Beside the time, what the
// turn did: movement ranges built, paths laid, sight recomputed for every player, fights, frames.
//
//   build/tests/benchmarks/computer_turn_benchmark --benchmark_repetitions=9
#include <benchmark/benchmark.h>

#include <cstdio>
#include <filesystem>
#include <memory>

#include "ai/AIPlayer.h"
#include "crt.h"
#include "engine/CheckFile.h"
#include "engine/GenericUI.h"
#include "game/Game.h"
#include "game/Mission.h"
#include "game/RuleCounters.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "standin.h"
#include "tools/matchrun/MatchView.h"
#include "tools/support/Windowless.h"

namespace {
namespace fs = std::filesystem;

struct Frontier {
  WindowlessSys app;
  PictureLoader* pictures = new PictureLoader;
  GenericUI ui;
  MatchView view;
  bool ready = false;

  Frontier() {
    app.attachRenderer(pictures);
    app.loadingScreen = 0;
    app.setUI(&ui);
    ui.setIntVar(L"BattleSpeed", 2);
    ui.setIntVar(L"EnemySpeed", 1);
    ui.setIntVar(L"Logging", 0);
    game.screen = &view;
    ready = loadCheckFile() && load();
    if (!ready) std::fprintf(stderr, "computer_turn_benchmark: data/maps/frontier.bim does not load\n");
  }
  ~Frontier() {
    game.forgetMissionState();
    delete game.mission;
    game.mission = nullptr;
    game.screen = nullptr;
    unitTypes.deleteAll();
    buildingTypes.deleteAll();
    app.setUI(nullptr);
  }

  // The map as it starts, with the given player to move.
  bool load(int player = 1) {
    game.forgetMissionState();
    delete game.mission;
    game.mission = Mission::loadFile((std::wstring(app.folder) + L"maps\\frontier.bim").c_str(), nullptr);
    if (!game.mission) return false;
    game.mission->currentPlayer = player;
    game.turnRunning = 1;
    crt::srand(1);
    return true;
  }
};

Frontier* frontier = nullptr;

// Arg: the player whose turn it is (1 Green, 2 Yellow, 3 Red: the computer's sides).
void BM_ComputerTurn(benchmark::State& state) {
  if (!frontier || !frontier->ready) {
    state.SkipWithError("no map");
    return;
  }
  const int player = static_cast<int>(state.range(0));
  RuleCounters work;
  uint64_t frames = 0;
  int64_t turns = 0;
  int units = 0;
  for (auto _ : state) {
    state.PauseTiming();
    frontier->load(player);
    units = 0;
    for (const Unit* u : each<Unit>(game.mission->units)) units += u->owner == game.mission->current();
    const RuleCounters before = ruleCounters;
    const uint64_t framesBefore = frontier->view.frames;
    state.ResumeTiming();
    {
      AIPlayer ai(game, game.mission);
      ai.doTurn();
    }
    state.PauseTiming();
    work.moveMaps += ruleCounters.moveMaps - before.moveMaps;
    work.pathGrids += ruleCounters.pathGrids - before.pathGrids;
    work.visibilityUpdates += ruleCounters.visibilityUpdates - before.visibilityUpdates;
    work.fights += ruleCounters.fights - before.fights;
    frames += frontier->view.frames - framesBefore;
    ++turns;
    state.ResumeTiming();
  }
  auto perTurn = [turns](uint64_t n) { return turns ? static_cast<double>(n) / static_cast<double>(turns) : 0.0; };
  state.counters["units"] = units;
  state.counters["ranges"] = perTurn(work.moveMaps);
  state.counters["paths"] = perTurn(work.pathGrids);
  state.counters["sight"] = perTurn(work.visibilityUpdates);
  state.counters["fights"] = perTurn(work.fights);
  state.counters["frames"] = perTurn(frames);
}
BENCHMARK(BM_ComputerTurn)->DenseRange(1, 3)->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) {
  // The game's log goes to the temporary folder, not into the tree.
  fs::current_path(fs::temp_directory_path());
  standin::selectBackend(standin::Backend::Headless);
  standin::reset();
  standin::captureDebugOutput(true);
  standin::setModulePath(standin::fromUtf8(std::string(TVN_SOURCE_DIR) + "/data/computer_turn_benchmark"));
  benchmark::Initialize(&argc, argv);
  Frontier map;
  frontier = &map;
  benchmark::RunSpecifiedBenchmarks();
  frontier = nullptr;
  benchmark::Shutdown();
  return 0;
}
