#include <gtest/gtest.h>

#include <limits>
#include <queue>
#include <random>

#include "game/GameTestKit.h"
#include "game/MoveMap.h"

namespace {
class MoveRange : public ::testing::Test {
 protected:
  TypeShelf shelf;
  World world{10, 10};
  Player* blue = world.addPlayer(0, 0);
  Player* ally = world.addPlayer(1, 0);
  Player* red = world.addPlayer(2, 1);
  UnitType* tank = shelf.unit({});

  void SetUp() override { world.exploreAll(blue); }

  // A map of rocks (closed to ground units) with a plains corridor down column 3.
  void corridor() {
    for (int y = 0; y < world.map().height; ++y)
      for (int x = 0; x < world.map().width; ++x)
        world.map().cellAt(CellPos(x, y)).terrain = x == 3 ? TerrainPlains : TerrainRocks;
  }
  UnitType* carrierType(int capacity) {
    TypeSpec s;
    s.name = L"lorry";
    s.ability = AbilityTransport;
    s.capacity = capacity;
    s.canCarry = {L"tank"};
    return shelf.unit(s);
  }
  static int flags(const MoveMap& m, int x, int y) { return m.at(CellPos(x, y)).flags; }
  static float total(const MoveMap& m, int x, int y) { return m.at(CellPos(x, y)).totalCost; }
  static int reachedCount(const MoveMap& m) {
    int n = 0;
    for (const MoveCell& c : m.cells) n += (c.flags != MoveUntouched && c.cell != m.origin) ? 1 : 0;
    return n;
  }
};

TEST_F(MoveRange, RoadStepsNeedPointsLeftBeforeThem) {
  // Rocks everywhere; a road over them down column 2 from the unit's plains cell.
  world.paint(std::vector<std::string>(10, "rrrrrrrrrr"));
  world.map().cellAt(CellPos(2, 0)).terrain = TerrainPlains;
  for (int y = 1; y <= 4; ++y) world.map().cellAt(CellPos(2, y)).road = 0;
  tank->moveRange = 2;
  Unit* u = world.addUnit(tank, blue, {2, 0});
  MoveMap m(&world.map(), u, false);
  EXPECT_EQ(flags(m, 2, 1), MoveReachable);
  EXPECT_EQ(total(m, 2, 1), 1.0f);
  EXPECT_EQ(flags(m, 2, 2), MoveReachable);
  EXPECT_EQ(total(m, 2, 2), 2.0f);
  EXPECT_EQ(flags(m, 2, 3), MoveUntouched);
  // The origin is reached again from its neighbour, and the unit itself stands there.
  EXPECT_EQ(flags(m, 2, 0), MoveReachable | MovePassOnly);
  EXPECT_EQ(total(m, 2, 0), 2.0f);
  EXPECT_EQ(m.anyReachable, 1);
}

TEST_F(MoveRange, OnePointEntersADearCell) {
  tank->moveRange = 1;
  tank->moveCosts[TerrainForest] = 3.0f;
  world.map().cellAt(CellPos(3, 3)).terrain = TerrainForest;
  Unit* u = world.addUnit(tank, blue, {3, 4});
  MoveMap m(&world.map(), u, false);
  EXPECT_EQ(flags(m, 3, 3), MoveReachable);
  EXPECT_EQ(total(m, 3, 3), 3.0f);
  EXPECT_EQ(reachedCount(m), 6);  // the six neighbours and nothing beyond them
}

TEST_F(MoveRange, EnemiesAroundACellMakeItDearer) {
  tank->moveCosts[TerrainPlains] = 1.5f;
  world.map().cellAt(CellPos(3, 3)).road = 0;
  Unit* u = world.addUnit(tank, blue, {2, 4});
  world.addUnit(tank, red, {4, 4});
  world.addUnit(tank, red, {4, 5});
  world.addUnit(tank, ally, {2, 5});  // a friend beside (3, 4) adds nothing
  MoveMap m(&world.map(), u, false);
  EXPECT_EQ(m.enemiesAround(*u, {3, 4}), 2);
  EXPECT_EQ(m.moveCost(*u, {3, 4}), 3.5f);
  EXPECT_EQ(total(m, 3, 4), 3.5f);
  EXPECT_EQ(m.enemiesAround(*u, {3, 3}), 1);
  EXPECT_EQ(total(m, 3, 3), 2.0f);  // a road: 1, and 1 for the enemy beside it
  // Cells held by other players are closed.
  EXPECT_EQ(m.at(CellPos(4, 4)).back, MoveClosed);
  EXPECT_EQ(flags(m, 4, 4), MoveUntouched);
}

TEST_F(MoveRange, CostByTerrainOverlayAndDomain) {
  tank->moveCosts[TerrainPlains] = 1.5f;
  tank->moveCosts[TerrainHills] = -1.0f;
  TypeSpec shipSpec;
  shipSpec.whereMove = MoveWater;
  UnitType* ship = shelf.unit(shipSpec);
  TypeSpec subSpec;
  subSpec.whereMove = MoveUnderwater | MoveWater | MoveDeepWater;
  UnitType* sub = shelf.unit(subSpec);
  TypeSpec planeSpec;
  planeSpec.whereMove = MoveAir;
  UnitType* plane = shelf.unit(planeSpec);
  enum Overlay { None = 0, Road = 1, Rail = 2, Fort = 4 };
  struct {
    const UnitType* type;
    uint16_t terrain;
    int overlays;
    float cost;
  } cases[] = {
      {tank, TerrainPlains, None, 1.5f},      {tank, TerrainPlains, Fort, 4.5f},
      {tank, TerrainPlains, Fort | Road, 1.0f}, {tank, TerrainPlains, Rail, 1.0f},
      {tank, TerrainHills, None, -1.0f},      {tank, TerrainHills, Fort, -1.0f},
      {tank, TerrainHills, Road, 1.0f},       {tank, TerrainWater, None, -1.0f},
      {tank, TerrainWater, Road, 1.0f},       {tank, TerrainRocks, Fort, 3.0f},
      {tank, TerrainPier, None, 1.0f},        {ship, TerrainWater, None, 1.0f},
      {ship, TerrainWaterShallow, None, -1.0f}, {ship, TerrainPlains, Road, -1.0f},
      {ship, TerrainWaterDeep, None, -1.0f},  {sub, TerrainWaterDeep, None, 1.0f},
      {sub, TerrainWaterShallow, None, -1.0f}, {plane, TerrainRocks, None, 1.0f},
      {plane, TerrainWaterDeep, Fort, 1.0f},
  };
  CellPos at(5, 5);
  for (const auto& c : cases) {
    MapCell& cell = world.map().cellAt(at);
    cell.terrain = c.terrain;
    cell.road = (c.overlays & Road) ? 0 : NoOverlay;
    cell.rail = (c.overlays & Rail) ? 0 : NoOverlay;
    cell.fortification = (c.overlays & Fort) ? 0 : NoOverlay;
    Unit u(c.type, blue, {5, 4});
    MoveMap none(&world.map(), nullptr, false);
    EXPECT_EQ(none.moveCost(u, at), c.cost) << "terrain " << c.terrain << " overlays " << c.overlays << " where "
                                            << c.type->whereMove;
  }
}

TEST_F(MoveRange, EnemiesDoNotOpenAClosedTerrain) {
  tank->moveCosts[TerrainHills] = -1.0f;
  world.map().cellAt(CellPos(3, 4)).terrain = TerrainHills;
  world.map().cellAt(CellPos(3, 4)).fortification = 0;
  world.addUnit(tank, red, {4, 4});
  world.addUnit(tank, red, {4, 5});
  Unit* u = world.addUnit(tank, blue, {2, 4});
  MoveMap m(&world.map(), u, false);
  EXPECT_EQ(m.moveCost(*u, {3, 4}), -1.0f);
  EXPECT_EQ(m.at(CellPos(3, 4)).back, MoveClosed);
}

TEST_F(MoveRange, CheapOrFreeStepsStillEnd) {
  tank->moveCosts[TerrainPlains] = 0.0f;
  tank->moveCosts[TerrainForest] = 0.25f;
  world.paint({"ff........", "ff........"});
  tank->moveRange = 4;
  Unit* u = world.addUnit(tank, blue, {5, 5});
  MoveMap m(&world.map(), u, false);
  EXPECT_EQ(total(m, 5, 4), MinStepCost);
  EXPECT_EQ(m.moveCost(*u, {0, 0}), MinStepCost);
  EXPECT_EQ(flags(m, 5, 1), MoveReachable);
  EXPECT_EQ(flags(m, 5, 0), MoveUntouched);  // five steps away, at one point each
}

TEST_F(MoveRange, OwnUnitsArePassedOthersBlock) {
  struct {
    Player* owner;
    int blockedFlags;
    int beyondFlags;
  } cases[] = {{blue, MoveReachable | MovePassOnly, MoveReachable},
               {ally, MoveUntouched, MoveUntouched},
               {red, MoveUntouched, MoveUntouched}};
  tank->moveRange = 3;
  for (const auto& c : cases) {
    World w{10, 10};
    w.addPlayer(0, 0);
    w.addPlayer(1, 0);
    w.addPlayer(2, 1);
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) w.map().cellAt(CellPos(x, y)).terrain = x == 3 ? TerrainPlains : TerrainRocks;
    Player* me = w.mission->playerById(0);
    w.exploreAll(me);
    Unit* u = w.addUnit(tank, me, {3, 1});
    w.addUnit(tank, w.mission->playerById(c.owner->id), {3, 2});
    MoveMap m(&w.map(), u, false);
    EXPECT_EQ(flags(m, 3, 2), c.blockedFlags) << int(c.owner->id);
    EXPECT_EQ(flags(m, 3, 4), c.beyondFlags) << int(c.owner->id);
    if (c.owner != blue) {
      EXPECT_EQ(m.at(CellPos(3, 2)).back, MoveClosed);
    }
  }
  game.mission = world.mission;
}

TEST_F(MoveRange, CarriersAreBoardedWhenTheUnitFits) {
  corridor();
  world.map().cellAt(CellPos(3, 2)).terrain = TerrainForest;
  tank->moveCosts[TerrainForest] = 3.0f;
  Unit* u = world.addUnit(tank, blue, {3, 1});
  Unit* lorry = world.addUnit(carrierType(20), blue, {3, 2});
  {
    MoveMap m(&world.map(), u, false);
    EXPECT_EQ(flags(m, 3, 2), MoveReachable);  // a place to end the move: aboard
    EXPECT_EQ(total(m, 3, 2), 1.0f);
  }
  asTransport(lorry)->capacity = 5;  // the tank weighs 10
  MoveMap m(&world.map(), u, false);
  EXPECT_EQ(flags(m, 3, 2), MoveReachable | MovePassOnly);
  EXPECT_EQ(total(m, 3, 2), 3.0f);
}

TEST_F(MoveRange, AUnitLeavingItsCarrierCannotStopAboardAgain) {
  corridor();
  Unit* lorry = world.addUnit(carrierType(20), blue, {3, 1});
  Unit* u = world.addUnit(tank, blue, {3, 1});
  ASSERT_TRUE(u->hasFlag(StateInside));
  ASSERT_EQ(world.map().unitAt({3, 1}), lorry);
  MoveMap m(&world.map(), u, false);
  EXPECT_EQ(flags(m, 3, 2), MoveReachable);
  EXPECT_EQ(flags(m, 3, 1), MoveReachable | MovePassOnly);
}

TEST_F(MoveRange, WhatAUnitDidThisTurnDecidesItsPoints) {
  TypeSpec s;
  s.name = L"gun";
  s.traits = TraitMoveAfterFire;
  UnitType* gun = shelf.unit(s);
  struct {
    const UnitType* type;
    uint32_t state;
    int pointsLeft;
    int reach;  // the cells up to this distance are reached, none when 0
    int fuel = 50;
  } cases[] = {
      {tank, 0, 0, 5},
      {tank, StateAttacked, 0, 5},  // fired without moving: the full points
      {tank, StateMoved, 3, 0},
      {tank, StateActed, 3, 0},
      {tank, StateMoved | StateAttacked, 2, 0},
      {gun, StateMoved | StateAttacked, 2, 2},
      {gun, StateActed | StateAttacked, 1, 1},
      {gun, StateMoved | StateAttacked | StateDone, 2, 0},
      {gun, StateMoved | StateAttacked, 0, 0},
      // After firing the tank counts as for any move.
      {gun, StateMoved | StateAttacked, 5, 0, 0},
      {gun, StateMoved | StateAttacked, 2, 1, 1},
  };
  for (const auto& c : cases) {
    Unit u(c.type, blue, {4, 4});
    u.flags |= c.state;
    u.movePointsLeft = c.pointsLeft;
    u.fuel = static_cast<uint8_t>(c.fuel);
    world.map().placeUnit(&u, {4, 4});
    MoveMap m(&world.map(), &u, false);
    int expected = 0;
    for (int y = 0; y < 10; ++y)
      for (int x = 0; x < 10; ++x) {
        int d = cellDistance({x, y}, {4, 4});
        expected += (d >= 1 && d <= c.reach) ? 1 : 0;
      }
    EXPECT_EQ(reachedCount(m), expected) << std::hex << c.state << " " << c.pointsLeft << " fuel " << c.fuel;
    world.map().placeUnit(nullptr, {4, 4});
  }
}

TEST_F(MoveRange, WithoutFuelOnlyTheNeighboursAreMarkedForLater) {
  Unit* u = world.addUnit(tank, blue, {4, 4});
  u->fuel = 0;
  MoveMap m(&world.map(), u, false);
  EXPECT_EQ(reachedCount(m), 6);
  for (int d = 0; d < HexDirections; ++d) {
    CellPos n = stepCell({4, 4}, d);
    EXPECT_EQ(m.at(n).flags, MoveReachable | MoveLaterTurn);
  }
  EXPECT_EQ(m.anyReachable, 0);
}

TEST_F(MoveRange, ExtendedLooksOneTurnAhead) {
  tank->moveRange = 2;
  Unit* u = world.addUnit(tank, blue, {5, 5});
  MoveMap plain(&world.map(), u, false);
  MoveMap ahead(&world.map(), u, true);
  struct {
    CellPos cell;
    int plainFlags, aheadFlags;
  } cases[] = {{{5, 4}, MoveReachable, MoveReachable},
               {{5, 3}, MoveReachable, MoveReachable},
               {{5, 2}, MoveUntouched, MoveReachable | MoveLaterTurn},
               {{5, 1}, MoveUntouched, MoveReachable | MoveLaterTurn},
               {{5, 0}, MoveUntouched, MoveUntouched}};
  for (const auto& c : cases) {
    EXPECT_EQ(plain.at(c.cell).flags, c.plainFlags) << c.cell.y;
    EXPECT_EQ(ahead.at(c.cell).flags, c.aheadFlags) << c.cell.y;
  }
  EXPECT_EQ(ahead.tracePath({5, 2}), -1);
  EXPECT_EQ(ahead.tracePath({5, 3}), 2);
}

TEST_F(MoveRange, UnexploredCellsAreClosed) {
  blue->explored[world.map().index({4, 3})] = 0;
  Unit* u = world.addUnit(tank, blue, {4, 4});
  MoveMap m(&world.map(), u, false);
  EXPECT_EQ(m.at(CellPos(4, 3)).back, MoveClosed);
  EXPECT_EQ(flags(m, 4, 3), MoveUntouched);
  // A side that has explored nothing goes nowhere.
  blue->explored.clear();
  MoveMap blind(&world.map(), u, false);
  EXPECT_EQ(reachedCount(blind), 0);
}

TEST_F(MoveRange, BuildingsByOwnerAcceptanceAndFootprint) {
  BuildingType* depot = shelf.building(ShopLand, {{DirS, 0, 0}, {DirN, 0, 1}});
  BuildingType* harbour = shelf.building(ShopNavy);
  TypeSpec capturerSpec;
  capturerSpec.ability = AbilityCapture;
  UnitType* infantry = shelf.unit(capturerSpec);
  struct {
    const BuildingType* type;
    Player* owner;
    const UnitType* mover;
    float cost;
  } cases[] = {{depot, blue, tank, 1.0f},   {depot, ally, tank, 1.0f},      {depot, red, tank, -1.0f},
               {depot, nullptr, tank, -1.0f}, {depot, red, infantry, 1.0f}, {depot, nullptr, infantry, 1.0f},
               {harbour, blue, tank, -1.0f}};
  for (const auto& c : cases) {
    World w{10, 10};
    Player* me = w.addPlayer(0, 0);
    w.addPlayer(1, 0);
    w.addPlayer(2, 1);
    w.exploreAll(me);
    Player* owner = c.owner ? w.mission->playerById(c.owner->id) : nullptr;
    w.addBuilding(c.type, owner, {4, 4});
    Unit* u = w.addUnit(c.mover, me, {4, 6});
    MoveMap m(&w.map(), u, false);
    EXPECT_EQ(m.moveCost(*u, {4, 4}), c.cost);
    if (c.type == depot) {
      EXPECT_EQ(m.moveCost(*u, {4, 5}), -1.0f);  // a footprint cell one may not walk on
      EXPECT_EQ(m.moveCost(*u, {4, 3}), 1.0f);   // one that may be walked on
    }
  }
  game.mission = world.mission;
}

TEST_F(MoveRange, TracedPathsLeadFromTheUnitToTheTarget) {
  world.paint({"..........", "..ff......", "..fhh.....", "...h......", ".....s....", "..........", "..........",
               "..........", "..........", ".........."});
  tank->moveCosts[TerrainForest] = 1.5f;
  tank->moveCosts[TerrainHills] = 2.0f;
  tank->moveCosts[TerrainSwamp] = 3.0f;
  tank->moveRange = 6;
  Unit* u = world.addUnit(tank, blue, {1, 5});
  world.addUnit(tank, red, {5, 2});
  MoveMap m(&world.map(), u, false);
  CellPos target(6, 3);
  ASSERT_EQ(flags(m, 6, 3), MoveReachable);
  int cost = m.tracePath(target);
  EXPECT_EQ(cost, static_cast<int>(m.at(target).totalCost));
  CellPos c = m.origin;
  float sum = 0.0f;
  for (int steps = 0; steps < m.pathLength; ++steps) {
    int d = m.pathDirection(c);
    ASSERT_GE(d, 0);
    c = stepCell(c, d);
    sum += m.at(c).stepCost;
  }
  EXPECT_EQ(c, target);
  EXPECT_EQ(sum, m.at(target).totalCost);
  EXPECT_GE(m.pathLength, cellDistance(m.origin, target));

  // To the origin: its own total and no steps.
  EXPECT_EQ(m.tracePath(m.origin), static_cast<int>(m.at(m.origin).totalCost));
  EXPECT_EQ(m.pathLength, 0);
  // Not reached, or reached only later: no path, and nothing left of the earlier one.
  EXPECT_EQ(m.tracePath({9, 9}), -1);
  EXPECT_EQ(m.pathDirection(m.origin), -1);
  EXPECT_EQ(m.pathLength, 0);
}

TEST_F(MoveRange, IntoRangePrefersTheOuterRingCellNearestTheUnit) {
  World w{12, 12};
  Player* me = w.addPlayer(0, 0);
  w.exploreAll(me);
  tank->moveRange = 10;
  Unit* u = w.addUnit(tank, me, {2, 6});
  MoveMap m(&w.map(), u, false);
  // Four cells of the ring of radius 3 around (8, 6) are 3 from the unit; the walk meets (5, 7) first.
  EXPECT_EQ(m.pathIntoRange({8, 6}, 2, 3), 3);
  CellPos c = m.origin;
  for (int steps = 0; steps < m.pathLength; ++steps) c = stepCell(c, m.pathDirection(c));
  EXPECT_EQ(c, CellPos(5, 7));
  EXPECT_EQ(m.pathIntoRange({8, 6}, 3, 2), -1);
  EXPECT_EQ(m.pathIntoRange({4, 6}, 0, 0), 2);  // max 0: the path to the target itself
  EXPECT_EQ(m.pathIntoRange({2, 6}, 0, 1), 1);  // a ring of radius 0 holds nothing: a neighbour
  game.mission = world.mission;
}

// The range against a shortest-path search under the same rule: a cell is entered for its cost
// from a cell that had points left above the limit. Costs are halves, so the sums are exact.
TEST_F(MoveRange, TotalsAreTheCheapestPathsWithinThePoints) {
  std::mt19937 random(20240517);
  tank->moveCosts[TerrainForest] = 1.5f;
  tank->moveCosts[TerrainHills] = 2.0f;
  tank->moveCosts[TerrainSwamp] = 2.5f;
  tank->moveCosts[TerrainPier] = 1.0f;
  const uint16_t terrains[] = {TerrainPlains, TerrainPlains, TerrainForest, TerrainHills, TerrainSwamp, TerrainRocks,
                               TerrainWater};
  for (int round = 0; round < 60; ++round) {
    World w{11, 9};
    Player* me = w.addPlayer(0, 0);
    w.addPlayer(1, 1);
    w.exploreAll(me);
    Map& map = w.map();
    for (MapCell& c : map.cells) {
      c.terrain = terrains[random() % 7];
      if (random() % 8 == 0) c.road = 0;
      if (random() % 10 == 0) c.fortification = 0;
    }
    CellPos start(static_cast<int>(random() % 11), static_cast<int>(random() % 9));
    map.cellAt(start).terrain = TerrainPlains;
    tank->moveRange = 1 + static_cast<int>(random() % 8);
    Unit* u = w.addUnit(tank, me, start);
    for (int e = 0; e < 4; ++e) {
      CellPos at(static_cast<int>(random() % 11), static_cast<int>(random() % 9));
      if (!map.objectAt(at)) w.addUnit(tank, w.mission->playerById(1), at);
    }
    bool extended = random() % 2 == 0;
    MoveMap m(&map, u, extended);

    float points = static_cast<float>(tank->moveRange);
    float limit = extended ? -points : 0.0f;
    const float inf = std::numeric_limits<float>::infinity();
    std::vector<float> dist(map.cells.size(), inf);
    std::vector<float> entry(map.cells.size());
    for (int y = 0; y < map.height; ++y)
      for (int x = 0; x < map.width; ++x) {
        CellPos c(x, y);
        entry[map.index(c)] = map.unitAt(c) && map.unitAt(c)->owner != me ? -1.0f : m.moveCost(*u, c);
      }
    using Item = std::pair<float, int>;
    std::priority_queue<Item, std::vector<Item>, std::greater<Item>> open;
    dist[map.index(start)] = 0.0f;
    open.push({0.0f, map.index(start)});
    while (!open.empty()) {
      auto [d, i] = open.top();
      open.pop();
      if (d > dist[i]) continue;
      CellPos c(i % map.width, i / map.width);
      if (c != start && !(points - d > limit)) continue;
      for (int dir = 0; dir < HexDirections; ++dir) {
        CellPos n;
        if (map.neighbour(c, dir, n) != 0 || n == start) continue;
        int j = map.index(n);
        if (entry[j] < 0.0f || d + entry[j] >= dist[j]) continue;
        dist[j] = d + entry[j];
        open.push({dist[j], j});
      }
    }
    for (int i = 0; i < static_cast<int>(map.cells.size()); ++i) {
      CellPos c(i % map.width, i / map.width);
      if (c == start) continue;
      const MoveCell& rec = m.cells[i];
      SCOPED_TRACE(testing::Message() << "round " << round << " cell " << c.x << "," << c.y);
      if (dist[i] == inf) {
        EXPECT_EQ(rec.flags, MoveUntouched);
        continue;
      }
      ASSERT_NE(rec.flags, MoveUntouched);
      EXPECT_EQ(rec.totalCost, dist[i]);
      bool later = points - (rec.totalCost - rec.stepCost) < 1.0f;
      EXPECT_EQ(rec.flags, later ? (MoveReachable | MoveLaterTurn) : MoveReachable);
      // The back directions lead home, their step costs adding up to the total.
      float sum = 0.0f;
      CellPos at = c;
      for (int guard = 0; at != start && guard < 200; ++guard) {
        sum += m.at(at).stepCost;
        m.stepBack(at, at);
      }
      EXPECT_EQ(at, start);
      EXPECT_EQ(sum, rec.totalCost);
    }
  }
  game.mission = world.mission;
}

// The relaxation as the rules give it, written plainly: from a cell, every neighbour in direction
// order is entered for its cost and kept when cheaper, then flooded from in turn, then marked where
// the mover may only pass. The range may take short cuts where they change nothing. The points it
// starts with, and a step's cost, are the rules' own (tested on their own above).
struct PlainRange {
  const Map& map;
  const Unit& mover;
  const MoveMap& rules;  // for moveCost
  float limit;
  std::vector<MoveCell> cells;
  int32_t boxMinX = 10000, boxMaxX = 0, boxMinY = 10000, boxMaxY = 0, anyReachable = 0;

  PlainRange(const MoveMap& m, const Unit& u, bool extended)
      : map(*m.map), mover(u), rules(m), cells(m.cells.size()) {
    const float points = static_cast<float>(std::min<int32_t>(u.fuel, u.type->moveRange));
    limit = extended ? -points : 0.0f;
    MoveCell& start = at(u.cell);
    start.cell = u.cell;
    start.flags = MoveReachable;
    float budget = 0.0f;
    if (MoveMap::budgetOf(u, &budget)) flood(u.cell, budget);
  }
  MoveCell& at(CellPos c) { return cells[static_cast<size_t>(map.index(c))]; }
  float entry(CellPos c) {
    const Unit* standing = map.unitAt(c);
    if (!mover.owner->explored[static_cast<size_t>(map.index(c))]) return -1.0f;
    if (standing && standing->owner != mover.owner) return -1.0f;
    if (standing && standing->hasFlag(AbilityTransport) && standing->canCarryType(*mover.type)) return 1.0f;
    return rules.moveCost(mover, c);
  }
  void flood(CellPos from, float pointsLeft) {
    std::vector<CellPos> children;
    const float fromTotal = at(from).totalCost;
    for (int d = 0; d < HexDirections; ++d) {
      CellPos n;
      if (map.neighbour(from, d, n) != 0) continue;
      MoveCell& rec = at(n);
      if (rec.back == MoveClosed) continue;
      const float cost = entry(n);
      if (cost < 0.0f) {
        rec.back = MoveClosed;
        continue;
      }
      if (rec.totalCost < 0.01f) {
        rec.cell = n;
        rec.totalCost = 1e10f;
      }
      if (fromTotal + cost >= rec.totalCost) continue;
      boxMinX = std::min<int32_t>(boxMinX, n.x);
      boxMaxX = std::max<int32_t>(boxMaxX, n.x);
      boxMinY = std::min<int32_t>(boxMinY, n.y);
      boxMaxY = std::max<int32_t>(boxMaxY, n.y);
      rec.totalCost = fromTotal + cost;
      rec.stepCost = cost;
      rec.flags = pointsLeft < 1.0f ? (MoveReachable | MoveLaterTurn) : MoveReachable;
      if (pointsLeft >= 1.0f) anyReachable = 1;
      rec.back = static_cast<int8_t>(d);
      children.push_back(n);
    }
    for (CellPos c : children)
      if (pointsLeft - at(c).stepCost > limit) flood(c, pointsLeft - at(c).stepCost);
    for (CellPos c : children) {
      const Unit* standing = map.unitAt(c);
      if (!standing || standing->owner != mover.owner) continue;
      if (!standing->hasFlag(AbilityTransport) || standing->cell == mover.cell || !standing->canCarryType(*mover.type))
        at(c).flags |= MovePassOnly;
    }
  }
};

// A 16 x 13 world of three players (the first two allies), the first of whom has explored it all.
struct SmallWorld {
  World w{16, 13};
  Player* players[3] = {w.addPlayer(0, 0), w.addPlayer(1, 0), w.addPlayer(2, 1)};
  Player* me = players[0];
  Map& map = w.map();
  SmallWorld() { w.exploreAll(me); }
  CellPos anyCell(std::mt19937& random) const {
    return CellPos(static_cast<int>(random() % 16), static_cast<int>(random() % 13));
  }
};

// Random worlds for ranges: units of every side, carriers, buildings and unexplored cells, and a
// mover on land, at sea, under water or in the air, fresh, moved or having fired, with terrain
// costs in whole and half points that tie often and now and then one that is neither, and units
// beside it.
class RandomRange : public MoveRange {
 protected:
  static constexpr int typeCount = 7;
  UnitType* types[typeCount] = {};
  BuildingType* depot = nullptr;

  void SetUp() override {
    MoveRange::SetUp();
    TypeSpec flier;
    flier.name = L"kite";
    flier.whereMove = MoveAir;
    TypeSpec ship;
    ship.name = L"corvette";
    ship.whereMove = MoveShallowWater | MoveWater | MoveDeepWater;
    ship.traits = TraitMoveAfterFire;
    TypeSpec sub;
    sub.name = L"sub";
    sub.whereMove = MoveUnderwater | MoveWater | MoveDeepWater;
    TypeSpec raider;
    raider.name = L"raider";
    raider.traits = TraitMoveAfterFire;
    UnitType* all[] = {tank, shelf.unit(flier), carrierType(20), carrierType(5),
                       shelf.unit(ship), shelf.unit(sub), shelf.unit(raider)};
    std::copy(std::begin(all), std::end(all), types);
    depot = shelf.building(ShopLand, {{DirS, 0, 0}, {DirN, 0, 1}});
  }

  // oddCost: one terrain of the mover's costs neither whole nor half points.
  Unit* randomMover(SmallWorld& small, std::mt19937& random, bool oddCost) {
    const uint32_t states[] = {0, 0, 0, StateAttacked, StateMoved, StateMoved | StateAttacked,
                               StateActed | StateAttacked, StateMoved | StateAttacked | StateDone};
    const uint16_t terrains[] = {TerrainPlains, TerrainPlains,      TerrainForest, TerrainHills,     TerrainSwamp,
                                 TerrainRocks,  TerrainWaterShallow, TerrainWater,  TerrainWaterDeep, TerrainPier};
    World& w = small.w;
    Player* const* players = small.players;
    Player* me = small.me;
    Map& map = small.map;
    const auto anyCell = [&] { return small.anyCell(random); };
    for (size_t i = 0; i < map.cells.size(); ++i) {
      MapCell& c = map.cells[i];
      c.terrain = terrains[random() % std::size(terrains)];
      if (random() % 9 == 0) c.road = 0;
      if (random() % 12 == 0) c.fortification = 0;
      if (random() % 15 == 0) me->explored[i] = 0;
    }
    for (int b = static_cast<int>(random() % 3); b > 0; --b) {
      const CellPos at = anyCell();
      if (!map.objectAt(at) && !map.cellAt(at).building) w.addBuilding(depot, players[random() % 3], at);
    }
    for (int n = 4 + static_cast<int>(random() % 20); n > 0; --n) {
      const CellPos at = anyCell();
      const MapObject* there = map.objectAt(at);
      if (!there || (there->kind == KindUnit && random() % 2))
        w.addUnit(types[random() % typeCount], players[random() % 3], at);
    }
    UnitType* moverType = types[random() % typeCount];
    moverType->moveRange = 1 + static_cast<int>(random() % 10);
    const float costs[] = {1.0f, 1.0f, 1.5f, 2.0f, 2.5f, 3.0f, 4.5f};
    for (float& cost : moverType->moveCosts) cost = costs[random() % std::size(costs)];
    if (oddCost) moverType->moveCosts[random() % TerrainPier] = 1.3f;
    Unit* u = w.addUnit(moverType, me, anyCell());
    for (int n = static_cast<int>(random() % 3); n > 0; --n) {
      CellPos beside;
      if (map.neighbour(u->cell, static_cast<int>(random() % HexDirections), beside) == 0 && !map.objectAt(beside))
        w.addUnit(types[random() % typeCount], players[random() % 3], beside);
    }
    u->fuel = static_cast<uint8_t>(random() % 4 ? 50 : random() % 6);
    u->flags |= states[random() % std::size(states)];
    u->movePointsLeft = static_cast<int32_t>(random() % (moverType->moveRange + 1));
    return u;
  }
};

// Every record the same as the plain relaxation's, the best way in of equal ones too (they make
// the paths), on random worlds; a range built again in the storage of another, or from enemies counted
// for a side, the same as a new one.
TEST_F(RandomRange, RecordsAreThoseOfThePlainRelaxation) {
  std::mt19937 random(7071);
  for (int round = 0; round < 300; ++round) {
    SmallWorld small;
    Player* const* players = small.players;
    Map& map = small.map;
    const auto anyCell = [&] { return small.anyCell(random); };
    Unit* u = randomMover(small, random, round % 8 == 0);
    const bool extended = random() % 2 == 0;

    // Also built again in the storage of another range: the mover's before it acted, reaching
    // farther, with a path laid on it.
    const uint32_t flagsNow = u->flags;
    const uint8_t fuelNow = u->fuel;
    u->flags &= ~StateTurnBits;
    u->fuel = 50;
    MoveMap reused(&map, u, true);
    reused.tracePath(anyCell());
    u->flags = flagsNow;
    u->fuel = fuelNow;
    reused.rebuild(u, extended);

    // Also with the enemies around every cell counted once for a side: the mover's, whose range
    // reads them, or another's, whose counts it must leave alone.
    const Player* countedSide = players[round % 2 ? 0 : 2];
    const std::vector<uint8_t> counts = MoveMap::countEnemiesAround(map, countedSide);
    MoveMap counted(&map, nullptr, false);
    counted.useEnemyCounts(countedSide, &counts);
    counted.rebuild(u, extended);

    MoveMap m(&map, u, extended);
    const PlainRange plain(m, *u, extended);
    SCOPED_TRACE(testing::Message() << "round " << round << (extended ? ", extended" : ""));
    for (const MoveMap* built : {&m, &reused, &counted}) {
      SCOPED_TRACE(built == &m ? "new" : built == &reused ? "built again" : "enemies counted for a side");
      for (size_t i = 0; i < built->cells.size(); ++i) {
        const MoveCell& a = built->cells[i];
        const MoveCell& b = plain.cells[i];
        ASSERT_TRUE(a.cell == b.cell && a.back == b.back && a.stepCost == b.stepCost && a.totalCost == b.totalCost &&
                    a.flags == b.flags)
            << "cell " << i % 16 << "," << i / 16 << ": back " << int(a.back) << " / " << int(b.back) << ", total "
            << a.totalCost << " / " << b.totalCost << ", flags " << int(a.flags) << " / " << int(b.flags);
        EXPECT_EQ(built->pathDirection(CellPos(static_cast<int>(i % 16), static_cast<int>(i / 16))), -1);
      }
      EXPECT_EQ(built->origin, u->cell);
      EXPECT_EQ(built->pathLength, 0);
      EXPECT_EQ(built->boxMinX, plain.boxMinX);
      EXPECT_EQ(built->boxMaxX, plain.boxMaxX);
      EXPECT_EQ(built->boxMinY, plain.boxMinY);
      EXPECT_EQ(built->boxMaxY, plain.boxMaxY);
      EXPECT_EQ(built->anyReachable, plain.anyReachable);
    }
  }
  game.mission = world.mission;
}

// The range of this turn's points answers pathIntoRange and costIntoRange as the extended range
// does wherever it says so: the same cell, the same cost, the same path laid; and on every cell
// but the unit's own (where no move ends) the two agree on whether the unit may stop there. Where it says it cannot, the extended range answers
// otherwise now and then (the cases are not all alike).
TEST_F(RandomRange, ThisTurnsRangeAnswersAsTheExtendedOneWhereItSaysSo) {
  std::mt19937 random(1212);
  int told = 0, otherwise = 0;
  for (int round = 0; round < 300; ++round) {
    SmallWorld small;
    Map& map = small.map;
    Unit* u = randomMover(small, random, round % 8 == 0);
    MoveMap ahead(&map, u, true);
    MoveMap thisTurn(&map, u, false);
    SCOPED_TRACE(testing::Message() << "round " << round);
    for (size_t i = 0; i < map.cells.size(); ++i) {
      const CellPos c(static_cast<int>(i % 16), static_cast<int>(i / 16));
      if (c == u->cell) continue;
      ASSERT_EQ(thisTurn.canStopAt(c), ahead.canStopAt(c)) << c.x << "," << c.y;
    }
    for (int ask = 0; ask < 20; ++ask) {
      const CellPos target = small.anyCell(random);
      const int min = static_cast<int>(random() % 3);
      const int max = min + static_cast<int>(random() % 4);
      EXPECT_TRUE(ahead.answersAsExtended(target, min, max));
      if (!thisTurn.answersAsExtended(target, min, max)) {
        otherwise += thisTurn.costIntoRange(target, min, max) != ahead.costIntoRange(target, min, max);
        continue;
      }
      ++told;
      SCOPED_TRACE(testing::Message() << "target " << target.x << "," << target.y << ", " << min << "-" << max);
      ASSERT_EQ(thisTurn.costIntoRange(target, min, max), ahead.costIntoRange(target, min, max));
      ASSERT_EQ(thisTurn.pathIntoRange(target, min, max), ahead.pathIntoRange(target, min, max));
      for (size_t i = 0; i < map.cells.size(); ++i) {
        const CellPos c(static_cast<int>(i % 16), static_cast<int>(i / 16));
        ASSERT_EQ(thisTurn.pathDirection(c), ahead.pathDirection(c));
      }
    }
  }
  EXPECT_GT(told, 1000);
  EXPECT_GT(otherwise, 10);
}

// A kept range put back after units of its side moved between cells (none a carrier, none
// boarding or leaving one) is the range built again: the records, the box and the pass-only
// marks of where the side stands now; in the storage of another unit's range too. A cell of its
// rectangle explored since is told.
TEST_F(MoveRange, AKeptRangePutBackIsTheRangeBuiltAgainAfterItsSideMoved) {
  std::mt19937 random(4242);
  TypeSpec raider;
  raider.name = L"raider";
  raider.traits = TraitMoveAfterFire;
  UnitType* types[] = {tank, shelf.unit(raider)};
  const uint16_t terrains[] = {TerrainPlains, TerrainPlains, TerrainForest, TerrainHills, TerrainSwamp, TerrainRocks};
  for (int round = 0; round < 200; ++round) {
    SmallWorld small;
    Map& map = small.map;
    Player* me = small.me;
    const auto anyCell = [&] { return small.anyCell(random); };
    for (size_t i = 0; i < map.cells.size(); ++i) {
      map.cells[i].terrain = terrains[random() % std::size(terrains)];
      if (random() % 9 == 0) map.cells[i].road = 0;
      if (random() % 12 == 0) me->explored[i] = 0;
    }
    UnitType* moverType = types[random() % 2];
    moverType->moveRange = 2 + static_cast<int>(random() % 8);
    const float costs[] = {1.0f, 1.0f, 1.5f, 2.0f, 2.5f};
    for (float& cost : moverType->moveCosts) cost = costs[random() % std::size(costs)];
    Unit* u = small.w.addUnit(moverType, me, anyCell());
    std::vector<Unit*> mine;
    for (int n = 6 + static_cast<int>(random() % 20); n > 0; --n) {
      const CellPos at = anyCell();
      if (map.objectAt(at)) continue;
      Player* owner = small.players[random() % 3];
      Unit* other = small.w.addUnit(types[random() % 2], owner, at);
      if (owner == me) mine.push_back(other);
    }
    u->flags |= random() % 3 == 0 ? StateAttacked : 0u;
    MoveMap built(&map, u, true);
    MoveMap::Kept kept;
    built.keep(kept);
    // Units of the side move between free cells: onto the range, off it, across it.
    for (Unit* other : mine) {
      if (random() % 2) continue;
      const CellPos to = anyCell();
      if (map.objectAt(to)) continue;
      map.placeUnit(nullptr, other->cell);
      map.placeUnit(other, to);
    }
    SCOPED_TRACE(testing::Message() << "round " << round);
    MoveMap putBack(&map, mine.empty() ? nullptr : mine.front(), true);
    EXPECT_TRUE(putBack.exploredAsKept(kept, *u));
    if (random() % 3 == 0) {
      const CellPos explored = anyCell();
      const bool inside = explored.x >= kept.left && explored.x <= kept.right && explored.y >= kept.top &&
                          explored.y <= kept.bottom;
      const bool first = me->explored[static_cast<size_t>(map.index(explored))] == 0;
      me->explored[static_cast<size_t>(map.index(explored))] = 1;
      EXPECT_EQ(putBack.exploredAsKept(kept, *u), !(inside && first));
      if (inside && first) continue;
    }
    MoveMap again(&map, u, true);
    putBack.tracePath(anyCell());
    putBack.restore(kept, *u);
    for (size_t i = 0; i < again.cells.size(); ++i) {
      const MoveCell& a = putBack.cells[i];
      const MoveCell& b = again.cells[i];
      ASSERT_TRUE(a.cell == b.cell && a.back == b.back && a.stepCost == b.stepCost && a.totalCost == b.totalCost &&
                  a.flags == b.flags)
          << "cell " << i % 16 << "," << i / 16 << ": flags " << int(a.flags) << " / " << int(b.flags);
      EXPECT_EQ(putBack.pathDirection(CellPos(static_cast<int>(i % 16), static_cast<int>(i / 16))), -1);
    }
    EXPECT_EQ(putBack.unit, u);
    EXPECT_EQ(putBack.origin, again.origin);
    EXPECT_EQ(putBack.boxMinX, again.boxMinX);
    EXPECT_EQ(putBack.boxMaxX, again.boxMaxX);
    EXPECT_EQ(putBack.boxMinY, again.boxMinY);
    EXPECT_EQ(putBack.boxMaxY, again.boxMaxY);
    EXPECT_EQ(putBack.anyReachable, again.anyReachable);
  }
  game.mission = world.mission;
}
}  // namespace
