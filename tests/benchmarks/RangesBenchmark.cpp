// The movement range and the fog of war on a 64 x 64 mission with about 200 units of four players:
// a MoveMap for a unit with 10 move points (goal: at most 50 microseconds), and the visibility of
// all four players (goal: at most 1 ms).
#include <benchmark/benchmark.h>

#include <memory>
#include <random>
#include <vector>

#include "game/Building.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/MoveMap.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"

namespace {

struct Battlefield {
  std::vector<std::unique_ptr<UnitType>> types;
  std::unique_ptr<BuildingType> shopType = std::make_unique<BuildingType>();
  std::unique_ptr<Mission> mission = std::make_unique<Mission>();
  Unit* mover = nullptr;

  UnitType* type(const wchar_t* name, uint32_t whereMove, int move, int sight, int jamming, uint32_t traits = 0) {
    auto t = std::make_unique<UnitType>();
    t->name = name;
    t->whereMove = whereMove;
    t->moveRange = move;
    t->maxFuel = 60;
    t->sightRange = sight;
    t->jamming = jamming;
    t->traits = traits;
    t->maxTroopers = 10;
    t->armor = 10;
    t->moveCosts[TerrainForest] = 2.0f;
    t->moveCosts[TerrainHills] = 2.0f;
    t->moveCosts[TerrainSwamp] = 3.0f;
    types.push_back(std::move(t));
    return types.back().get();
  }

  Battlefield() {
    std::mt19937 random(64);
    Map* map = new Map;
    mission->map = map;
    map->resize(64, 64);
    // Mostly open land in patches, a lake and a coast, a few roads.
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        MapCell& c = map->cellAt(CellPos(x, y));
        int roll = static_cast<int>(random() % 100);
        c.terrain = roll < 60 ? TerrainPlains : roll < 75 ? TerrainForest : roll < 85 ? TerrainHills
                  : roll < 92 ? TerrainSwamp : TerrainRocks;
        if (x > 52) c.terrain = x > 56 ? TerrainWaterDeep : TerrainWater;
        if ((x - 20) * (x - 20) + (y - 44) * (y - 44) < 30) c.terrain = TerrainWater;
        if (y % 16 == 8 && x <= 52) c.road = 0;
        if (x % 20 == 10) c.road = 0;
      }
    for (int id = 0; id < 4; ++id) {
      Player* p = new Player;
      p->id = static_cast<uint8_t>(id);
      p->team = static_cast<uint8_t>(id % 2);
      p->explored.assign(map->cells.size(), 1);
      mission->players.append(p);
    }
    UnitType* tank = type(L"tank", MoveGround, 10, 4, 0);
    UnitType* scout = type(L"scout", MoveGround, 8, 6, 0);
    UnitType* jammer = type(L"jammer", MoveGround, 5, 3, 3);
    UnitType* plane = type(L"plane", MoveAir, 12, 6, 0);
    UnitType* ship = type(L"ship", MoveWater | MoveDeepWater, 8, 5, 0, TraitSeeUboat);
    UnitType* land[] = {tank, tank, scout, jammer, plane};
    shopType->sight = 4;
    shopType->flags = ShopLand | ShopFactory;
    int placed = 0;
    while (placed < 200) {
      CellPos at(static_cast<int>(random() % 64), static_cast<int>(random() % 64));
      if (map->objectAt(at)) continue;
      uint16_t t = map->cellAt(at).terrain;
      bool water = t == TerrainWater || t == TerrainWaterDeep;
      if (t == TerrainRocks) continue;
      UnitType* ty = water ? ship : land[random() % 5];
      Player* owner = mission->playerById(static_cast<int>(random() % 4));
      mission->createUnit(ty, owner->id, at);
      ++placed;
    }
    for (int i = 0; i < 12; ++i) {
      CellPos at(4 + static_cast<int>(random() % 44), static_cast<int>(random() % 64));
      if (map->objectAt(at)) continue;
      Building* b = new Building(shopType.get());
      b->owner = mission->playerById(i % 4);
      mission->buildings.append(b);
      map->setBuilding(b, at);
    }
    // The mover: a tank of player 0 amid the land.
    CellPos centre(30, 30);
    map->placeUnit(nullptr, centre);
    map->cellAt(centre).terrain = TerrainPlains;
    mover = mission->createUnit(tank, 0, centre);
  }
};

void BM_MoveMapTenPoints(benchmark::State& state) {
  Battlefield field;
  bool extended = state.range(0) != 0;
  int reached = 0;
  for (auto _ : state) {
    MoveMap m(field.mission->map, field.mover, extended);
    benchmark::DoNotOptimize(m.cells.data());
    reached = m.anyReachable;
  }
  MoveMap m(field.mission->map, field.mover, extended);
  int cells = 0;
  for (const MoveCell& c : m.cells) cells += c.flags != MoveUntouched;
  state.counters["cells"] = cells;
  state.counters["any"] = reached;
}
BENCHMARK(BM_MoveMapTenPoints)->Arg(0)->Arg(1)->Unit(benchmark::kMicrosecond);

void BM_VisibilityFourPlayers(benchmark::State& state) {
  Battlefield field;
  for (auto _ : state) {
    for (Player* p : each<Player>(field.mission->players)) p->updateVisibility(*field.mission);
    benchmark::ClobberMemory();
  }
}
BENCHMARK(BM_VisibilityFourPlayers)->Unit(benchmark::kMicrosecond);

}  // namespace

BENCHMARK_MAIN();
