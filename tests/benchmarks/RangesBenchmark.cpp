// The movement range and the fog of war on the shipped 64 x 64 map "Frontier" (four players,
// about 200 units): a MoveMap for a unit with 10 move points (goal: at most 15 microseconds), the
// visibility of all four players computed from nothing (goal: at most 1 ms), and brought up to
// date after a move.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <memory>

#include "benchmarks/ShippedData.h"
#include "engine/CheckFile.h"
#include "engine/GenericUI.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/MoveMap.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "standin.h"
#include "support/TestSys.h"

namespace {

// The data folder of the source tree as the program folder, and the map loaded from it.
struct Frontier {
  TestSys sys;
  CountingRenderer pictures;
  GenericUI ui;
  std::unique_ptr<Mission> mission;

  Frontier() {
    sys.attachRenderer(&pictures);
    sys.loadingScreen = 0;
    sys.setUI(&ui);
    ui.setIntVar(L"Logging", 0);  // every sight update logs a line otherwise
    if (loadCheckFile())
      mission.reset(Mission::loadFile((std::wstring(sys.folder) + L"maps\\frontier.bim").c_str(), nullptr));
    if (!mission) std::fprintf(stderr, "ranges_benchmark: data/maps/frontier.bim does not load\n");
  }
  ~Frontier() {
    mission.reset();
    unitTypes.deleteAll();
    buildingTypes.deleteAll();
    freeCheckFile();
    sys.setUI(nullptr);
    sys.renderer = nullptr;
  }

  // The first unit on the map (not carried) of a type with 10 move points that moves so.
  Unit* mover(uint32_t whereMove) const {
    for (Unit* u : each<Unit>(mission->units))
      if (u->type->moveRange == 10 && (u->type->whereMove & whereMove) && !u->hasFlag(StateInside)) return u;
    return nullptr;
  }
};

Frontier* frontier = nullptr;

// Arg 0: a ground unit, arg 1: a flier (every terrain costs it 1, the widest range); arg 2 and 3
// the same, extended one turn ahead as the computer player builds them. The mover's side has
// explored the whole map, so nothing closes the range but the rules.
void BM_MoveMapTenPoints(benchmark::State& state) {
  if (!frontier->mission) {
    state.SkipWithError("no map");
    return;
  }
  Unit* u = frontier->mover(state.range(0) % 2 ? MoveAnyAir : MoveGround);
  if (!u) {
    state.SkipWithError("no unit with 10 move points");
    return;
  }
  bool extended = state.range(0) >= 2;
  Map* map = frontier->mission->map;
  u->owner->explored.assign(map->cells.size(), 1);
  for (auto _ : state) {
    MoveMap m(map, u, extended);
    benchmark::DoNotOptimize(m.cells.data());
  }
  MoveMap m(map, u, extended);
  int cells = 0;
  for (const MoveCell& c : m.cells) cells += c.flags != MoveUntouched;
  state.counters["cells"] = cells;
}
BENCHMARK(BM_MoveMapTenPoints)->DenseRange(0, 3)->Unit(benchmark::kMicrosecond);

void BM_VisibilityFourPlayers(benchmark::State& state) {
  if (!frontier->mission) {
    state.SkipWithError("no map");
    return;
  }
  Mission& mission = *frontier->mission;
  for (auto _ : state) {
    for (Player* p : each<Player>(mission.players)) p->computeSightFromNothing(mission);
    benchmark::ClobberMemory();
  }
  state.counters["players"] = mission.players.count();
  state.counters["units"] = mission.units.count();
}
BENCHMARK(BM_VisibilityFourPlayers)->Unit(benchmark::kMicrosecond);

// Mission::updateVisibility after one move, as the game runs it after every move: the sight each
// team keeps from the update before is brought up to date (a unit with 10 move points steps to a
// free neighbour and back, one update after each step).
void BM_SightAfterAMove(benchmark::State& state) {
  if (!frontier->mission) {
    state.SkipWithError("no map");
    return;
  }
  Mission& mission = *frontier->mission;
  Map& map = *mission.map;
  Unit* u = nullptr;
  CellPos home, away;
  for (Unit* w : each<Unit>(mission.units)) {
    if (w->type->moveRange != 10 || map.objectAt(w->cell) != w) continue;
    for (int d = 0; d < HexDirections && !u; ++d) {
      CellPos n;
      if (map.neighbour(w->cell, d, n) != 0 || map.objectAt(n) || map.cellAt(n).building) continue;
      u = w;
      home = w->cell;
      away = n;
    }
    if (u) break;
  }
  if (!u) {
    state.SkipWithError("no unit with a free neighbour");
    return;
  }
  mission.updateVisibility();
  bool out = false;
  for (auto _ : state) {
    const CellPos to = out ? home : away;
    map.placeUnit(nullptr, u->cell);
    map.placeUnit(u, to);
    out = !out;
    mission.updateVisibility();
    benchmark::ClobberMemory();
  }
  map.placeUnit(nullptr, u->cell);
  map.placeUnit(u, home);
  mission.updateVisibility();
}
BENCHMARK(BM_SightAfterAMove)->Unit(benchmark::kMicrosecond);

}  // namespace

int main(int argc, char** argv) { return runOnShippedData(argc, argv, "ranges_benchmark", frontier); }
