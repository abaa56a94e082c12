// One computer player's whole turn on the shipped 64 x 64 map "Frontier" (four players, about 220
// units at the start), with the pacing removed: the screen draws nothing and its waits take no time, the clock
// is virtual, the battle window is off. Goal: a median of at most 20 ms, and a late turn that costs
// no more than its units make it: at round 200 at most three times its round-40 time and within
// 10 ms. Beside the time, what the turn did: movement ranges built, paths laid, sight recomputed
// for every player, fights, frames.
//
//   build/tests/benchmarks/computer_turn_benchmark --benchmark_repetitions=9
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "ai/AIPlayer.h"
#include "ai/ComputerPlayer.h"
#include "benchmarks/ShippedData.h"
#include "crt.h"
#include "engine/CheckFile.h"
#include "engine/GenericUI.h"
#include "game/Game.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/RuleCounters.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "standin.h"
#include "tools/matchrun/MatchView.h"
#include "tools/matchrun/PlayFolder.h"
#include "tools/support/Windowless.h"

namespace {

struct Frontier {
  PlayFolder folder{TVN_SOURCE_DIR "/data"};
  PictureLoader pictures;
  std::unique_ptr<WindowlessSys> app;
  GenericUI ui;
  MatchView view;
  // The positions a turn starts from: the map as shipped, and the same after ten, forty and two
  // hundred rounds of its computers against a passive first player.
  std::wstring start, midGame, lateGame, longGame;
  bool ready = false;

  Frontier() {
    standin::setModulePath(folder.programPath("computer_turn_benchmark"));
    app = std::make_unique<WindowlessSys>();
    app->attachRenderer(&pictures);
    app->loadingScreen = 0;
    app->setUI(&ui);
    ui.setIntVar(L"BattleSpeed", 2);
    ui.setIntVar(L"EnemySpeed", 1);
    ui.setIntVar(L"Logging", 0);
    game.screen = &view;
    start = std::wstring(app->folder) + L"maps\\frontier.bim";
    midGame = std::wstring(app->folder) + L"midgame.bim";
    lateGame = std::wstring(app->folder) + L"lategame.bim";
    longGame = std::wstring(app->folder) + L"longgame.bim";
    ready = loadCheckFile() && playRounds() && load(start, 1);
    if (!ready) std::fprintf(stderr, "computer_turn_benchmark: data/maps/frontier.bim does not load or play\n");
  }
  ~Frontier() {
    game.terminate();
    game.computerTurn = nullptr;
    game.screen = nullptr;
    unitTypes.deleteAll();
    buildingTypes.deleteAll();
    app->setUI(nullptr);
    app->renderer = nullptr;
  }

  bool playRounds() {
    if (!game.loadMap(L"maps\\frontier.bim")) return false;
    installComputerPlayer(game);
    crt::srand(1);
    game.startTurn();
    int saved = 0;
    for (int r = 1; r <= 200 && game.mission; ++r) {
      game.endTurn();
      const std::wstring* position = r == 10 ? &midGame : r == 40 ? &lateGame : r == 200 ? &longGame : nullptr;
      if (position && game.mission && game.mission->saveFile(position->c_str(), nullptr)) ++saved;
    }
    game.terminate();
    return saved == 3;
  }

  // A position with the given player to move, the units' marks of the turn cleared as his turn's
  // start clears them.
  bool load(const std::wstring& file, int player) {
    game.terminate();
    game.mission = Mission::loadFile(file.c_str(), nullptr);
    if (!game.mission) return false;
    game.mission->currentPlayer = player;
    for (Unit* u : each<Unit>(game.mission->units)) u->clearFlag(StateTurnBits);
    game.mission->updateVisibility();
    // The walk of the shown moves starts where the mover's cursor was, every time alike.
    game.cursor = game.mission->current()->cursor;
    game.turnRunning = 1;
    crt::srand(1);
    return true;
  }
};

Frontier* frontier = nullptr;

// Args: the player whose turn it is (1 Green, 2 Yellow, 3 Red: the computer's sides), and the
// rounds played before (0: the map as shipped, 10: armies in contact, 40: 80 to 160 units a side,
// factories building every turn, 200: three to four times as many).
void BM_ComputerTurn(benchmark::State& state) {
  if (!frontier || !frontier->ready) {
    state.SkipWithError("no map");
    return;
  }
  const int player = static_cast<int>(state.range(0));
  const int64_t rounds = state.range(1);
  const std::wstring& position = rounds == 200 ? frontier->longGame
                                 : rounds == 40 ? frontier->lateGame
                                 : rounds == 10 ? frontier->midGame
                                                : frontier->start;
  RuleCounters work;
  uint64_t frames = 0;
  int64_t turns = 0;
  int units = 0;
  for (auto _ : state) {
    state.PauseTiming();
    if (!frontier->load(position, player)) {
      state.SkipWithError("the position does not load");
      return;
    }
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
BENCHMARK(BM_ComputerTurn)->ArgsProduct({{1, 2, 3}, {0, 10, 40, 200}})->Unit(benchmark::kMillisecond);

}  // namespace

int main(int argc, char** argv) { return runOnShippedData(argc, argv, "computer_turn_benchmark", frontier); }
