/*
 * Tests how TargetMap and SupplyMap decide reach and what they may act on, and how the mission
 * keeps and drops these maps for the selected unit. Each test builds a fresh Sides world: blue and
 * an ally on team 0, red on team 1, and only blue explores the whole 10 x 10 map. The TargetRange
 * cases vary weapon reach, unit state, ammunition, visibility and layer. The SupplyRange cases
 * vary the tool, its charges, the owner and what the neighbour lacks. The MissionRanges tests
 * cover replacing maps, dropping a destroyed supplier's maps and updating every player's sight.
 */
#include <gtest/gtest.h>

#include "game/GameTestKit.h"
#include "game/MoveMap.h"
#include "game/SupplyMap.h"
#include "game/TargetMap.h"

namespace {
// Blue and his ally against red, on a 10 x 10 plains map blue sees whole.
struct Sides {
  World world{10, 10};
  // The second argument is the team: ally shares 0 with blue and counts as a friend, red is on 1.
  Player* blue = world.addPlayer(0, 0);
  Player* ally = world.addPlayer(1, 0);
  Player* red = world.addPlayer(2, 1);
  Sides() { world.exploreAll(blue, true); }
};

class TargetRange : public ::testing::Test {
 protected:
  TypeShelf shelf;
  UnitType* gun = shelf.unit({});
  UnitType* tank = shelf.unit({});
  // planeType runs during member initialisation; it works because shelf is declared above and
  // already built.
  UnitType* plane = planeType();

  UnitType* planeType() {
    TypeSpec s;
    s.name = L"plane";
    s.whereMove = MoveAir;
    return shelf.unit(s);
  }
};

TEST_F(TargetRange, ARangeTwoToThreeWeaponSkipsTheNeighbour) {
  TypeShelf::addWeapon(gun, 30, 2, 3, 5, TargetGround);
  Sides s;
  Unit* u = s.world.addUnit(gun, s.blue, {4, 4});
  struct {
    CellPos at;
    int distance;
  } enemies[] = {{{4, 3}, 0}, {{4, 2}, 2}, {{4, 7}, 3}, {{4, 8}, 0}, {{8, 4}, 0}};
  for (const auto& e : enemies) s.world.addUnit(tank, s.red, e.at);
  TargetMap t(&s.world.map(), u);
  EXPECT_EQ(t.minRange, 2);
  EXPECT_EQ(t.maxRange, 3);
  EXPECT_EQ(t.anyTarget, 1);
  for (const auto& e : enemies) EXPECT_EQ(t.distanceAt(e.at.x, e.at.y), e.distance) << e.at.x << "," << e.at.y;
}

TEST_F(TargetRange, WhatTheUnitDidOrWhereItSitsLeavesNoTargets) {
  TypeShelf::addWeapon(gun, 30, 1, 1, 5, TargetGround);
  // Any one of these flags alone must suppress every target; the 0 pass is the control case that
  // does see the tank at (4, 5).
  for (uint32_t state : {0u, uint32_t(StateAttacked), uint32_t(StateInside), uint32_t(StateActed)}) {
    Sides s;
    Unit* u = s.world.addUnit(gun, s.blue, {4, 4});
    s.world.addUnit(tank, s.red, {4, 5});
    u->flags |= state;
    TargetMap t(&s.world.map(), u);
    EXPECT_EQ(t.anyTarget, state == 0 ? 1 : 0) << std::hex << state;
    EXPECT_EQ(t.distanceAt(4, 5), state == 0 ? 1 : 0);
    if (state) {
      // 100000 and 0 are the reach values left when no weapon counted at all.
      EXPECT_EQ(t.minRange, 100000);
      EXPECT_EQ(t.maxRange, 0);
    }
  }
}

TEST_F(TargetRange, OnlyLoadedWeaponsThatFireSetTheReach) {
  TypeShelf::addWeapon(gun, 30, 1, 2, 5, TargetGround);
  // Reach 6 would widen maxRange, so emptying this weapon's ammo below shows that empty weapons
  // are skipped; the repair tool's 9 is skipped because it does not fire.
  TypeShelf::addWeapon(gun, 90, 1, 6, 5, TargetGround);  // emptied below
  TypeShelf::addWeapon(gun, 0, 0, 9, 5, TargetRepair);   // a tool
  Sides s;
  Unit* u = s.world.addUnit(gun, s.blue, {4, 4});
  u->ammo[1] = 0;
  s.world.addUnit(tank, s.red, {4, 8});
  TargetMap t(&s.world.map(), u);
  EXPECT_EQ(t.minRange, 1);
  EXPECT_EQ(t.maxRange, 2);
  // With reach 1 to 2, the tank at (4, 8), four hexes away, is out of range, so there is no
  // target.
  EXPECT_EQ(t.anyTarget, 0);
}

TEST_F(TargetRange, TargetsAreUnseenFriendsNeverAndLayersByWeapon) {
  TypeShelf::addWeapon(gun, 30, 1, 1, 5, TargetGround);
  TypeShelf::addWeapon(gun, 20, 1, 3, 5, TargetAir);
  TypeShelf::addWeapon(gun, 20, 1, 1, 5, TargetUnderwater);
  UnitType* sub = shelf.unit({});
  Sides s;
  Map& map = s.world.map();
  Unit* u = s.world.addUnit(gun, s.blue, {4, 4});
  struct {
    const UnitType* type;
    Player* owner;
    CellPos at;
    int layer;
    bool seen;
    int distance;
  } others[] = {
      {tank, s.red, {4, 5}, LayerGround, true, 1},
      {tank, s.red, {4, 2}, LayerGround, true, 0},      // out of the ground gun's reach
      {plane, s.red, {4, 7}, LayerAir, true, 3},
      {plane, s.red, {6, 4}, LayerAir, false, 0},       // not seen now
      {tank, s.ally, {4, 3}, LayerGround, true, 0},     // a friend
      {sub, s.red, {3, 4}, LayerUnderwater, true, 1},   // seen cell, hidden unit: still a target
      {plane, s.red, {5, 5}, LayerHighAir, true, 0},    // no weapon hits high air
  };
  for (const auto& o : others) {
    Unit* other = s.world.addUnit(o.type, o.owner, o.at);
    // The layer is set after addUnit, so each case decides which weapon's target layer applies.
    other->layer = o.layer;
    if (!o.seen) s.blue->visible[map.index(o.at)] = 0;
  }
  // The cell stays visible while the unit on it is not; the table expects it to remain a target.
  s.blue->unitVisible[map.index({3, 4})] = 0;
  TargetMap t(&map, u);
  for (const auto& o : others) EXPECT_EQ(t.distanceAt(o.at.x, o.at.y), o.distance) << o.at.x << "," << o.at.y;
  // A side that sees nothing has no targets.
  s.blue->visible.clear();
  TargetMap blind(&map, u);
  EXPECT_EQ(blind.anyTarget, 0);
}

class SupplyRange : public ::testing::Test {
 protected:
  TypeShelf shelf;
};

TEST_F(SupplyRange, ServesOwnNeighboursThatLackWhatItsToolGives) {
  enum Lack { Nothing, Fuel, Troopers, Ammo };
  struct {
    int kind;
    uint32_t tool;
    int charges;
    bool own;
    Lack lack;
    uint32_t whereMove;
    uint8_t served;
  } cases[] = {
      {SupplyRefuel, TargetRefuel, 5, true, Fuel, MoveGround, 1},
      {SupplyRefuel, TargetRefuel, 0, true, Fuel, MoveGround, 0},       // no charges left
      {SupplyRefuel, TargetRepair, 5, true, Fuel, MoveGround, 0},       // the wrong tool
      {SupplyRefuel, TargetRefuel, 5, false, Fuel, MoveGround, 0},      // an ally
      {SupplyRefuel, TargetRefuel, 5, true, Nothing, MoveGround, 0},    // lacks nothing
      {SupplyRepair, TargetRepair, 5, true, Troopers, MoveGround, 1},
      {SupplyReammo, TargetReammo, 5, true, Ammo, MoveGround, 1},
      {SupplyReammo, TargetReammo, 5, true, Ammo, MoveAir, 0},          // a layer it does not serve
      {SupplyReammo, TargetReammo | TargetRefuel, 5, true, Ammo, MoveGround, 1},
      {7, TargetRefuel | TargetRepair | TargetReammo, 5, true, Fuel, MoveGround, 0},
  };
  for (const auto& c : cases) {
    // A fresh shelf for each case keeps weapons added in earlier passes off this case's types.
    TypeShelf types;
    TypeSpec truckSpec;
    truckSpec.name = L"truck";
    truckSpec.canSupply = supplyBitOfLayer(LayerGround);
    UnitType* truck = types.unit(truckSpec);
    TypeShelf::addWeapon(truck, 0, 0, 1, 5, c.tool);
    TypeSpec clientSpec;
    clientSpec.whereMove = c.whereMove;
    UnitType* client = types.unit(clientSpec);
    TypeShelf::addWeapon(client, 30, 1, 1, 4, TargetGround);
    Sides s;
    Unit* supplier = s.world.addUnit(truck, s.blue, {4, 4});
    // The supplier's charges come from its tool's ammo slot, so 0 here means no charges left.
    supplier->ammo[0] = c.charges;
    Unit* served = s.world.addUnit(client, c.own ? s.blue : s.ally, {5, 4});  // SE of (4, 4)
    // Each lack lowers one value of the freshly added client; the Nothing case leaves it as added
    // and expects no service.
    if (c.lack == Fuel) served->fuel = 3;
    if (c.lack == Troopers) served->troopers = 2;
    if (c.lack == Ammo) served->ammo[0] = 1;
    // Kind selects refuel, repair or reammo; kind 7 matches none, so nothing is served even with
    // all three tools.
    SupplyMap m(&s.world.map(), supplier, c.kind);
    EXPECT_EQ(m.served[DirSE], c.served) << "case kind " << c.kind << " tool " << c.tool << " lack " << c.lack;
    EXPECT_EQ(m.any, c.served);
    EXPECT_EQ(m.canSupplyAt({5, 4}), c.served);
  }
}

TEST_F(SupplyRange, OnlyNeighboursAreAskedAbout) {
  TypeSpec truckSpec;
  truckSpec.canSupply = supplyBitOfLayer(LayerGround);
  UnitType* truck = shelf.unit(truckSpec);
  TypeShelf::addWeapon(truck, 0, 0, 1, 5, TargetRepair);
  UnitType* tank = shelf.unit({});
  Sides s;
  Unit* supplier = s.world.addUnit(truck, s.blue, {4, 4});
  for (CellPos at : {CellPos(4, 3), CellPos(3, 4), CellPos(4, 6)}) s.world.addUnit(tank, s.blue, at)->troopers = 1;
  s.world.addUnit(tank, s.blue, {4, 5});  // whole
  SupplyMap m(&s.world.map(), supplier, SupplyRepair);
  EXPECT_EQ(m.canSupplyAt({4, 3}), 1);  // N
  EXPECT_EQ(m.canSupplyAt({3, 4}), 1);  // SW of an even column
  EXPECT_EQ(m.canSupplyAt({4, 5}), 0);
  EXPECT_EQ(m.canSupplyAt({4, 6}), 0);  // two steps away
  EXPECT_EQ(m.canSupplyAt({4, 4}), 0);  // the supplier's own cell
  // N and SW hold damaged tanks and are served; S holds the whole tank at (4, 5), so the sum is 2.
  EXPECT_EQ(m.served[DirN] + m.served[DirSW] + m.served[DirS], 2);
}
}  // namespace

namespace {
TEST(MissionRanges, TheSelectedUnitsRangesAreReplacedAndDropped) {
  TypeShelf shelf;
  TypeSpec truckSpec;
  truckSpec.canSupply = supplyBitOfLayer(LayerGround);
  UnitType* truck = shelf.unit(truckSpec);
  // One tool covers refuel and repair but not reammo, so no reammo map can appear.
  TypeShelf::addWeapon(truck, 0, 0, 1, 5, TargetRefuel | TargetRepair);
  Sides s;
  Mission& m = *s.world.mission;
  Unit* a = s.world.addUnit(truck, s.blue, {2, 2});
  Unit* b = s.world.addUnit(truck, s.blue, {6, 6});
  s.world.addUnit(truck, s.blue, {2, 3})->fuel = 1;
  m.buildMoveMap(a);
  m.buildTargetMap(a);
  for (int kind = SupplyRefuel; kind <= SupplyRepair; ++kind) m.buildSupplyMap(a, kind);
  // An unknown kind must store nothing and leave the maps already built in place.
  m.buildSupplyMap(a, 3);  // no such kind: nothing
  ASSERT_TRUE(m.moveMap && m.targetMap && m.supplyMaps[SupplyRefuel] && m.supplyMaps[SupplyRepair]);
  EXPECT_EQ(m.moveMap->origin, CellPos(2, 2));
  EXPECT_EQ(m.supplyMaps[SupplyRefuel]->canSupplyAt({2, 3}), 1);
  // The mission holds a single move map; building one for b replaces a's.
  m.buildMoveMap(b);
  EXPECT_EQ(m.moveMap->origin, CellPos(6, 6));
  m.buildSupplyMap(b, SupplyRepair);
  // A supplier that goes takes its supply maps along; the others stay.
  game.destroyUnit(a);
  EXPECT_EQ(m.supplyMaps[SupplyRefuel], nullptr);
  EXPECT_EQ(m.supplyMaps[SupplyReammo], nullptr);
  ASSERT_NE(m.supplyMaps[SupplyRepair], nullptr);
  EXPECT_EQ(m.supplyMaps[SupplyRepair]->supplier, b);
}

TEST(MissionRanges, EveryPlayersSightIsUpdated) {
  TypeShelf shelf;
  UnitType* tank = shelf.unit({});
  Sides s;
  s.world.addUnit(tank, s.red, {7, 7});
  s.world.addUnit(tank, s.ally, {1, 1});
  s.world.mission->updateVisibility();
  for (Player* p : {s.blue, s.ally, s.red}) ASSERT_EQ(p->visible.size(), 100u);
  // On a width of 10, the unit at (7, 7) sits at index 77 and the one at (1, 1) at 11.
  EXPECT_EQ(s.red->visible[77], 1);
  EXPECT_EQ(s.red->visible[11], 0);
  EXPECT_EQ(s.ally->visible[11], 1);
  // Blue sees the ally's cell through its team, but not red's cell at 77, even though Sides had
  // blue explore every cell.
  EXPECT_EQ(s.blue->visible[11], 1);  // the ally's unit
  EXPECT_EQ(s.blue->visible[77], 0);
}
}  // namespace
