// What computer units do for their objectives, through the game's own orders: defend, attack,
// find supply, capture and supply; the retreat after firing; and whole turns in which units die
// while the planner's lists still name them.
#include <gtest/gtest.h>

#include "ai/AITestKit.h"
#include "game/Building.h"
#include "game/Mission.h"
#include "game/MoveMap.h"
#include "game/Player.h"

namespace {

using Strings = std::vector<std::string>;

class Tasks : public AITurnFixture {
 protected:
  Tasks() {
    TypeSpec carrier;
    carrier.name = L"lorry";
    carrier.ability = AbilityTransport;
    carrier.capacity = 40;
    carrier.canCarry = {L"tank", L"rifle"};
    carrier.weight = 20;
    lorry = shelf.unit(carrier);
    TypeSpec fast;
    fast.name = L"raider";
    fast.traits = TraitMoveAfterFire;
    fast.moveRange = 6;
    raider = shelf.unit(fast);
    TypeShelf::addWeapon(raider, 20, 1, 1, 10, TargetGround);
    TypeSpec strong;
    strong.name = L"killer";
    killer = shelf.unit(strong);
    TypeShelf::addWeapon(killer, 2000, 1, 1, 10, TargetGround | TargetWater);
  }
  // The planner, with every enemy in sight until the next move (so nothing ambushes).
  AIPlayer& seeing() {
    AIPlayer& p = planner();
    world.exploreAll(computer, true);
    return p;
  }
  // Rocks everywhere but column x from row y0 to row y1: the only way there is.
  void corridor(int x, int y0, int y1) {
    for (int y = 0; y < world.map().height; ++y)
      for (int cx = 0; cx < world.map().width; ++cx)
        world.map().cellAt(CellPos(cx, y)).terrain = (cx == x && y >= y0 && y <= y1) ? TerrainPlains : TerrainRocks;
  }
  // Takes every unit off the map and out of the mission, for the next row of a table.
  void clearUnits() {
    world.removeUnits();
  }
  // A workshop of the computer with an income and stock, and the energy to use them.
  Building* stockedWorkshop(int x, int y) {
    Building* b = building(computer, x, y, ShopLand | ShopWorkshop);
    b->materialIncome = 2;
    b->stock = 20;
    computer->energy = 20;
    return b;
  }
  AIObjective& objective(uint32_t type) {
    if (planner().objectives.empty()) planner().buildObjectives();
    return *planner().findObjective(type, CellPos(-1, -1));
  }
  UnitType* lorry;
  UnitType* raider;
  UnitType* killer;
};

// ---- Defend ----

TEST_F(Tasks, ADefenderInsideATransportOnlyMovesOut) {
  Unit* carrier = unit(lorry, computer, 5, 2);
  Unit* defender = unit(tank, computer, 5, 2);
  ASSERT_EQ(defender->container, asTransport(carrier));
  Unit* enemy = unit(tank, human, 5, 8);
  seeing().buildRange(defender);
  planner().defendTask(defender, nullptr);
  EXPECT_FALSE(defender->hasFlag(StateInside));
  EXPECT_EQ(log.only("move"), (Strings{"move tank (5,2)->(5,7)"}));
  EXPECT_TRUE(defender->hasFlag(StateDone));  // leaving a carrier ends its turn
  EXPECT_EQ(enemy->troopers, 10);
  EXPECT_TRUE(log.only("attack").empty());
}

TEST_F(Tasks, ADefenderOnHoldFiresOnlyAtWhatItReaches) {
  Unit* guard = unit(tank, computer, 5, 2);
  guard->setFlag(StateHold);
  unit(tank, human, 5, 6);
  planner().buildRange(guard);
  planner().defendTask(guard, nullptr);
  EXPECT_TRUE(log.lines.empty());
  unit(tank, human, 5, 3);
  planner().defendTask(guard, nullptr);
  EXPECT_EQ(log.lines, (Strings{"attack tank on tank"}));
  EXPECT_EQ(guard->cell, CellPos(5, 2));
}

TEST_F(Tasks, ADefenderThatMayMoveAfterFiringFallsBackToItsBuilding) {
  building(computer, 5, 0, ShopLand);
  Unit* r = unit(raider, computer, 5, 1);
  unit(tank, human, 5, 6);
  seeing().buildRange(r);
  planner().defendTask(r, nullptr);
  // In next to the tank with 2 of its 6 points left, a shot, and back with them.
  EXPECT_EQ(log.lines, (Strings{"move raider (5,1)->(5,5)", "attack raider on tank", "move raider (5,5)->(5,3)"}));
  EXPECT_TRUE(r->hasFlag(StateDone));
}

// A slow unit or one on Hold fires at what it reaches from where it stands, though the best
// target (an enemy capturer) is out of its reach; any other defender goes for the best target.
TEST_F(Tasks, ASlowDefenderOrOneOnHoldFiresAtWhatItReaches) {
  struct Case {
    const char* what;
    UnitType* type;
    bool hold;
    int near;  // row of the enemy tank in reach
    Strings orders;
  };
  const Case cases[] = {
      {"slow", howitzer, false, 5, {"attack howitzer on tank"}},
      {"on hold", tank, true, 3, {"attack tank on tank"}},
      {"neither", tank, false, 3, {"move tank (5,2)->(5,4)"}},  // round the tank, toward the rifle
      // With nothing in reach a slow one would wait for good: it moves up (and fires another turn).
      {"slow, nothing in reach", howitzer, false, 10, {"move howitzer (5,2)->(5,7)"}},
      {"on hold, nothing in reach", tank, true, 10, {}},
  };
  for (const Case& c : cases) {
    Unit* d = unit(c.type, computer, 5, 2);
    if (c.hold) d->setFlag(StateHold);
    Unit* inReach = unit(tank, human, 5, c.near);
    unit(rifle, human, 5, 11);
    log.lines.clear();
    seeing().buildRange(d);
    planner().defendTask(d, nullptr);
    EXPECT_EQ(log.lines, c.orders) << c.what;
    EXPECT_EQ(inReach->troopers < 10, !c.orders.empty() && c.orders.front().rfind("attack", 0) == 0) << c.what;
    clearUnits();
  }
}

// A ship in its harbour goes out to where its gun reaches an enemy on the shore: the enemy's own
// cell, where no ship ever gets, is no way to go.
TEST_F(Tasks, AShipInItsHarbourGoesOutToWhereItsGunReachesAnEnemyAshore) {
  std::vector<std::string> rows(12, std::string(12, 'w'));
  for (int x = 0; x < 12; ++x) rows[9][static_cast<size_t>(x)] = rows[10][static_cast<size_t>(x)] = rows[11][static_cast<size_t>(x)] = '.';
  world.paint(rows);
  building(computer, 5, 2, ShopNavy);
  TypeShelf::addWeapon(boat, 15, 1, 1, 10, TargetGround);  // a deck gun for the shore
  Unit* ship = unit(boat, computer, 5, 2);
  ASSERT_TRUE(ship->hasFlag(StateInside));
  Unit* ashore = unit(tank, human, 5, 9);
  seeing().buildRange(ship);
  planner().defendTask(ship, nullptr);
  EXPECT_FALSE(ship->hasFlag(StateInside));
  EXPECT_EQ(cellDistance(ship->cell, ashore->cell), 2) << cell(ship->cell);  // its points end a cell short
}

// The best target out of reach of the longest weapon, and the way to it shut: a unit whose other
// weapon reaches an enemy next to it fires that one, where it once did nothing.
TEST_F(Tasks, ADefenderBoxedInFiresTheWeaponThatReachesANeighbour) {
  TypeSpec gunSpec;
  gunSpec.name = L"battery";
  UnitType* battery = shelf.unit(gunSpec);
  TypeShelf::addWeapon(battery, 40, 2, 4, 10, TargetWater);
  TypeShelf::addWeapon(battery, 10, 1, 1, 10, TargetWater);
  corridor(5, 5, 5);  // rocks all round the battery's cell
  world.map().cellAt(CellPos(5, 6)).terrain = TerrainWater;
  Unit* b = unit(battery, computer, 5, 5);
  Unit* ship = unit(boat, human, 5, 6);
  seeing().buildRange(b);
  planner().defendTask(b, nullptr);
  EXPECT_EQ(log.lines, (Strings{"attack battery on boat"}));
  EXPECT_LT(ship->troopers, 10);
}

// ---- Attack ----

TEST_F(Tasks, AnAttackFromWhereItStandsIsNeverFollowedByARetreat) {
  building(computer, 5, 0, ShopLand);
  Unit* r = unit(raider, computer, 5, 5);
  r->movePointsLeft = 4;  // left from a move of an earlier turn: it may move on after firing
  unit(tank, human, 5, 6);
  seeing().buildRange(r);
  planner().attackTask(r);
  EXPECT_EQ(log.lines, (Strings{"attack raider on tank"}));
  EXPECT_EQ(r->cell, CellPos(5, 5));
  EXPECT_FALSE(r->hasFlag(StateDone));
  // Not a second shot in the same turn, whatever task it is handed to.
  planner().attackTask(r);
  EXPECT_EQ(log.only("attack").size(), 1u);
}

TEST_F(Tasks, AnAttackerMovesUpAndFiresUnlessOnHoldOrOutOfFuel) {
  struct Case {
    bool hold;
    int fuel;
    Strings orders;
  };
  const Case cases[] = {
      {false, 50, {"move tank (5,2)->(5,5)", "attack tank on tank"}},
      {true, 50, {}},
      {false, 0, {}},
  };
  for (const Case& c : cases) {
    Unit* a = unit(tank, computer, 5, 2);
    unit(tank, human, 5, 6);
    if (c.hold) a->setFlag(StateHold);
    a->fuel = static_cast<uint8_t>(c.fuel);
    log.lines.clear();
    seeing().buildRange(a);
    planner().attackTask(a);
    EXPECT_EQ(log.lines, c.orders) << c.hold << " " << c.fuel;
    clearUnits();
  }
}

// ---- Find supply ----

// An aircraft with less fuel than its distance to where it finds supply stays: it reserves a
// supplier, which comes to it, but not a shop. With enough fuel it sets out.
TEST_F(Tasks, AnAircraftShortOfFuelStaysAndReservesOnlyASupplier) {
  struct Case {
    bool toShop;
    int fuel;
    Strings moves;
    UnitType* UnitTypeOf = nullptr;  // the jet unless given
  };
  const Case cases[] = {
      {false, 3, {}},
      {false, 8, {"move jet (2,2)->(7,0)"}},  // fuel for the way exactly
      {false, 10, {"move jet (2,2)->(7,0)"}},
      {true, 3, {}},
      {true, 8, {"move jet (2,2)->(7,0)"}},
      {true, 10, {"move jet (2,2)->(7,0)"}},
      // Every step costs fuel: a tank short of it for the way would end short of the supplier.
      {false, 3, {}, tank},
  };
  for (const Case& c : cases) {
    Unit* plane = unit(c.UnitTypeOf ? c.UnitTypeOf : jet, computer, 2, 2);
    plane->fuel = static_cast<uint8_t>(c.fuel);
    Unit* tanker = nullptr;
    if (!c.toShop) {
      tanker = unit(truck, computer, 10, 2);
    } else if (world.mission->buildings.empty()) {
      building(computer, 10, 2, ShopAirborne | ShopWorkshop)->materialIncome = 1;  // the supplier rows come first
    }
    ASSERT_EQ(cellDistance(plane->cell, CellPos(10, 2)), 8);
    planner().objectives.deleteAll();
    AIObjective& findSupply = objective(ObjectiveFindSupply);
    findSupply.assignForSupply(plane, NeedRefuel);
    if (tanker) objective(ObjectiveSupply).assignUnit(tanker);
    log.lines.clear();
    SCOPED_TRACE(narrow(plane->type->name));
    planner().buildRange(plane);
    EXPECT_EQ(planner().findSupplyTask(plane, &findSupply), 1) << c.toShop << " " << c.fuel;
    EXPECT_EQ(log.only("move"), c.moves) << c.toShop << " " << c.fuel;
    if (tanker) {
      EXPECT_EQ(objective(ObjectiveSupply).nodeOf(tanker)->partner, plane) << c.fuel;
    }
    clearUnits();
  }
}

TEST_F(Tasks, ASupplierAlreadyPromisedIsPassedOver) {
  Unit* plane = unit(jet, computer, 2, 2);
  plane->fuel = 20;
  Unit* promised = unit(truck, computer, 2, 4);
  Unit* free = unit(truck, computer, 2, 6);
  Unit* other = unit(tank, computer, 0, 0);
  AIObjective& findSupply = objective(ObjectiveFindSupply);
  findSupply.assignForSupply(plane, NeedRefuel);
  AIObjective& supply = objective(ObjectiveSupply);
  supply.assignUnit(promised);
  supply.assignUnit(free);
  supply.nodeOf(promised)->partner = other;
  planner().buildRange(plane);
  EXPECT_EQ(planner().findSupplyTask(plane, &findSupply), 1);
  EXPECT_EQ(supply.nodeOf(free)->partner, plane);
  EXPECT_EQ(cellDistance(plane->cell, free->cell), 1);
}

// A supplier whose tool is spent serves nobody: one whose fuel is gone is passed over for one with
// fuel, though farther; and one with every tool spent goes to a workshop, where they are filled.
TEST_F(Tasks, ASpentSupplierIsPassedOverAndFilledAtAWorkshop) {
  Building* workshop = stockedWorkshop(10, 10);
  Unit* t = unit(tank, computer, 2, 2);
  t->fuel = 3;
  Unit* dry = unit(truck, computer, 2, 4);
  dry->ammo[1] = 0;  // its fuel; it still repairs and rearms
  Unit* spent = unit(truck, computer, 4, 2);
  for (int32_t& charges : spent->ammo) charges = 0;
  Unit* full = unit(truck, computer, 2, 9);
  planner().buildObjectives();
  planner().assignUnits();
  AIObjective& findSupply = objective(ObjectiveFindSupply);
  ASSERT_NE(findSupply.nodeOf(spent), nullptr);
  EXPECT_EQ(findSupply.nodeOf(spent)->need, NeedRestock);
  ASSERT_NE(objective(ObjectiveSupply).nodeOf(dry), nullptr);
  ASSERT_NE(objective(ObjectiveSupply).nodeOf(full), nullptr);
  planner().runObjective(&findSupply);
  EXPECT_EQ(objective(ObjectiveSupply).nodeOf(dry)->partner, nullptr);
  EXPECT_EQ(objective(ObjectiveSupply).nodeOf(full)->partner, t);
  EXPECT_LT(cellDistance(spent->cell, workshop->cell), cellDistance(CellPos(4, 2), workshop->cell));
}

// Repair is sought only at a workshop: a bunker nearer by, of the side and with an income, is
// passed over for a workshop farther away, and with no workshop the unit stays.
TEST_F(Tasks, ARepairIsSoughtOnlyAtAWorkshop) {
  building(computer, 2, 5, ShopLand)->materialIncome = 2;
  Building* workshop = nullptr;
  for (bool workshopToo : {false, true}) {
    SCOPED_TRACE(workshopToo ? "a workshop farther away" : "a bunker alone");
    if (workshopToo) {
      workshop = building(computer, 9, 2, ShopLand | ShopWorkshop);
      workshop->materialIncome = 2;
    }
    Unit* t = unit(tank, computer, 2, 2);
    t->troopers = 3;
    planner().objectives.deleteAll();
    AIObjective& findSupply = objective(ObjectiveFindSupply);
    findSupply.assignForSupply(t, NeedRepair);
    planner().buildRange(t);
    EXPECT_EQ(planner().findSupplyTask(t, &findSupply), workshopToo ? 1 : 0);
    if (workshop) {
      EXPECT_LT(cellDistance(t->cell, workshop->cell), 7) << "it did not head for the workshop";
    } else {
      EXPECT_EQ(t->cell, CellPos(2, 2)) << "it went to a shop that does not repair";
    }
    clearUnits();
  }
}

// A workshop with an enemy capturer near is no place to go; the first unit short of fuel passes it
// over and shoots that capturer dead, and the next one goes there.
TEST_F(Tasks, AWorkshopIsSoughtAgainOnceTheEnemyCapturerNearItFell) {
  Building* workshop = stockedWorkshop(5, 5);
  unit(rifle, human, 5, 8);
  Unit* shooter = unit(killer, computer, 5, 9);
  Unit* dry = unit(tank, computer, 1, 1);
  for (Unit* u : {shooter, dry}) u->fuel = 10;  // of 50: each goes for fuel
  AIObjective& findSupply = objective(ObjectiveFindSupply);
  findSupply.assignForSupply(shooter, NeedRefuel);
  findSupply.assignForSupply(dry, NeedRefuel);
  seeing().runObjective(&findSupply);
  ASSERT_EQ(log.only("attack"), (Strings{"attack killer on rifle"}));
  ASSERT_EQ(world.mission->units.count(), 2);
  EXPECT_EQ(shooter->cell, CellPos(5, 9));
  EXPECT_LT(cellDistance(dry->cell, workshop->cell), cellDistance(CellPos(1, 1), workshop->cell))
      << ::testing::PrintToString(log.lines);
}

TEST_F(Tasks, AUnitMendedInAShopGoesOnFromIt) {
  Building* shop = stockedWorkshop(5, 5);
  Unit* t = unit(tank, computer, 5, 5);
  t->troopers = 3;
  unit(tank, human, 5, 9);
  AIObjective& findSupply = objective(ObjectiveFindSupply);
  findSupply.assignForSupply(t, NeedRepair);
  seeing().runUnit(&findSupply, t);
  EXPECT_EQ(t->troopers, 10);
  EXPECT_EQ(log.lines.front(), "served tank in " + narrow(shop->name));
  EXPECT_FALSE(t->hasFlag(StateInside));  // on toward the enemy, its turn over
  EXPECT_TRUE(t->hasFlag(StateDone));
}

// ---- Capture ----

TEST_F(Tasks, ACapturerNearItsTargetFightsARivalCapturerFirst) {
  Building* target = building(nullptr, 5, 5);
  Unit* r = unit(rifle, computer, 5, 3);
  unit(rifle, human, 5, 8);
  planner().buildObjectives();
  AIObjective* capture = planner().findObjective(ObjectiveCapture, target->cell);
  capture->assignUnit(r);
  seeing().buildRange(r);
  EXPECT_EQ(planner().captureTask(r, capture), 0);
  EXPECT_EQ(target->owner, nullptr);
  EXPECT_EQ(log.only("attack"), (Strings{"attack rifle on rifle"}));
}

TEST_F(Tasks, ACaptureEndsTheObjectiveAndTheUnitsInsideActOnce) {
  Building* target = building(human, 5, 5, ShopLand);
  Unit* garrison = unit(tank, human, 5, 5);
  TypeSpec unarmed;
  unarmed.name = L"cart";
  Unit* cart = unit(shelf.unit(unarmed), human, 5, 5);
  unit(tank, human, 10, 10);
  Unit* first = unit(rifle, computer, 5, 3);
  Unit* second = unit(rifle, computer, 1, 1);
  planner().buildObjectives();
  AIObjective* capture = planner().findObjective(ObjectiveCapture, target->cell);
  capture->assignUnit(first);
  capture->assignUnit(second);
  EXPECT_EQ(seeing().runObjective(capture), 1);
  EXPECT_EQ(target->owner, computer);
  EXPECT_EQ(garrison->owner, computer);
  EXPECT_EQ(second->cell, CellPos(1, 1));  // its turn comes under the attack objective
  EXPECT_NE(objective(ObjectiveAttack).nodeOf(second), nullptr);
  EXPECT_FALSE(garrison->hasFlag(StateInside));
  EXPECT_TRUE(cart->hasFlag(StateInside));
  EXPECT_EQ(log.only("move").size(), 2u);
}

// A capturer that has left its carrier has made its move for the turn: it does not fire as well.
TEST_F(Tasks, ACapturerOutOfACarrierFiresNoShotThatTurn) {
  corridor(5, 2, 11);
  Building* target = building(human, 5, 11);
  unit(lorry, computer, 5, 2);
  Unit* r = unit(rifle, computer, 5, 2);
  unit(tank, human, 4, 7);
  seeing().buildObjectives();
  AIObjective* capture = planner().findObjective(ObjectiveCapture, target->cell);
  capture->assignUnit(r);
  planner().buildRange(r);
  planner().captureTask(r, capture);
  EXPECT_EQ(log.only("move"), (Strings{"move rifle (5,2)->(5,6)"}));  // next to the tank
  EXPECT_FALSE(r->hasFlag(StateInside));
  EXPECT_TRUE(r->hasFlag(StateDone));
  EXPECT_TRUE(log.only("attack").empty());
}

// ---- Supply ----

TEST_F(Tasks, ASupplierWithEveryToolRepairs) {
  Unit* s = unit(truck, computer, 5, 5);
  Unit* t = unit(tank, computer, 5, 6);
  t->troopers = 5;
  t->fuel = 10;
  AIObjective& supply = objective(ObjectiveSupply);
  supply.assignUnit(s);
  planner().buildRange(s);
  planner().supplyTask(s, &supply);
  EXPECT_EQ(log.lines, (Strings{"repair truck -> tank"}));
  EXPECT_EQ(t->troopers, 10);
  EXPECT_EQ(t->fuel, 10);
}

// A supplier's partner lacks, of what it carries, fuel below 3/4, troopers below 3/4 or
// ammunition below half its full value (10 x 20 here).
TEST_F(Tasks, ASupplierChoosesAPartnerBelowThreeQuartersOrHalfItsAmmunition) {
  struct Case {
    int fuel, troopers, ammo;
    bool partner;
  };
  const Case cases[] = {
      {36, 10, 10, true},  {37, 10, 10, false},  // of 50: below 150 / 4
      {50, 6, 10, true},   {50, 7, 10, false},   // of 10: below 30 / 4
      {50, 10, 4, true},   {50, 10, 5, false},   // 4 x 20 or 5 x 20 of 200
  };
  for (const Case& c : cases) {
    Unit* s = unit(truck, computer, 5, 5);
    Unit* t = unit(tank, computer, 5, 7);
    t->fuel = static_cast<uint8_t>(c.fuel);
    t->troopers = static_cast<uint8_t>(c.troopers);
    t->ammo[0] = c.ammo;
    AIObjective supply;
    supply.assignUnit(s);
    planner().buildRange(s);
    planner().supplyTask(s, &supply);
    EXPECT_EQ(supply.nodeOf(s)->partner, c.partner ? t : nullptr) << c.fuel << " " << c.troopers << " " << c.ammo;
    clearUnits();
  }
}

TEST_F(Tasks, ASupplierOnHoldServesOnlyANeighbourAndNeverItself) {
  Unit* s = unit(truck, computer, 5, 5);
  s->troopers = 5;
  s->fuel = 10;  // it lacks what it carries, but cannot stand next to itself
  AIObjective& supply = objective(ObjectiveSupply);
  supply.assignUnit(s);
  planner().buildRange(s);
  planner().supplyTask(s, &supply);
  EXPECT_EQ(supply.nodeOf(s)->partner, nullptr);
  s->setFlag(StateHold);
  Unit* far = unit(tank, computer, 5, 8);
  far->fuel = 10;
  planner().supplyTask(s, &supply);
  EXPECT_EQ(supply.nodeOf(s)->partner, far);
  EXPECT_TRUE(log.lines.empty());
  Unit* near = unit(tank, computer, 5, 6);
  near->fuel = 10;
  supply.nodeOf(s)->partner = near;
  planner().supplyTask(s, &supply);
  EXPECT_EQ(log.lines, (Strings{"repair truck -> tank"}));
}

TEST_F(Tasks, ADiverDivesAndAClimberClimbsExceptInsideAContainer) {
  TypeSpec sub;
  sub.name = L"sub";
  sub.whereMove = MoveWater | MoveUnderwater;
  sub.traits = TraitDive;
  UnitType* diver = shelf.unit(sub);
  TypeSpec plane;
  plane.name = L"climber";
  plane.whereMove = MoveAir | MoveHighAir;
  plane.traits = TraitClimb;
  UnitType* climber = shelf.unit(plane);
  Building* port = building(computer, 8, 8, ShopNavy);
  Unit* docked = unit(diver, computer, 8, 8);
  ASSERT_EQ(docked->container, port);
  Unit* out = unit(diver, computer, 2, 2);
  Unit* flying = unit(climber, computer, 4, 2);
  AIObjective& attack = objective(ObjectiveAttack);
  for (Unit* u : {docked, out, flying}) seeing().runUnit(&attack, u);
  EXPECT_EQ(out->layer, LayerUnderwater);
  EXPECT_EQ(flying->layer, LayerHighAir);
  EXPECT_EQ(docked->layer, LayerSurface);
}

// ---- Moving toward an enemy ----

// Close combat goes to the free neighbour of the enemy nearest the unit, the first in direction
// order among equals and never one a friend holds; where the side's own units fill the way so
// that no free cell of it lies nearer, the unit goes to the free cell nearest the enemy instead.
TEST_F(Tasks, CloseCombatTakesTheNearestFreeNeighbourOrAFreeCellPastTheCrowd) {
  struct Case {
    const char* what;
    CellPos from, enemy;
    std::vector<CellPos> friends;
    Strings moves;
  };
  const Case cases[] = {
      {"a tie: south-west before north-west", {2, 5}, {5, 5}, {}, {"move tank (2,5)->(4,6)"}},
      {"the nearer held by a friend", {2, 5}, {5, 5}, {{4, 6}}, {"move tank (2,5)->(4,5)"}},
      {"a crowded way", {5, 1}, {5, 9}, {{5, 2}, {5, 3}, {5, 4}, {5, 5}, {5, 6}}, {"move tank (5,1)->(4,6)"}},
  };
  ASSERT_EQ(cellDistance(CellPos(2, 5), CellPos(4, 6)), cellDistance(CellPos(2, 5), CellPos(4, 5)));
  for (const Case& c : cases) {
    Unit* u = unit(tank, computer, c.from.x, c.from.y);
    unit(tank, human, c.enemy.x, c.enemy.y);
    for (CellPos f : c.friends) unit(tank, computer, f.x, f.y);
    log.lines.clear();
    seeing().buildRange(u);
    EXPECT_EQ(planner().moveTowards(u, c.enemy, 1, 1), MoveStopped) << c.what;
    EXPECT_EQ(log.only("move"), c.moves) << c.what;
    clearUnits();
  }
}

// The way toward an enemy is counted in steps over the unit's ground, as it walks: the shore
// nearest the enemy as the crow flies is the end of a bay, and the walk leads round it.
TEST_F(Tasks, TheWayRoundABayIsWalkedNotTheShoreNearestAsTheCrowFlies) {
  std::vector<std::string> rows(12, std::string(12, '.'));
  for (int y = 0; y <= 8; ++y)
    for (int x = 3; x <= 8; ++x) rows[static_cast<size_t>(y)][static_cast<size_t>(x)] = 'w';
  world.paint(rows);  // the bay: columns 3 to 8 from the top down to row 8
  Unit* u = unit(tank, computer, 2, 2);
  Unit* enemy = unit(tank, human, 10, 2);
  seeing().buildRange(u);
  EXPECT_EQ(planner().moveTowards(u, enemy->cell, 1, 1), MoveStopped);
  EXPECT_GT(u->cell.y, 4) << "it stopped by the bay at " << cell(u->cell);
}

// The walks toward one target share the steps to its range, counted once they stray round a long
// wall; a building taken in the wall opens a way, and the next walk takes it as a fresh count does.
class LongWalks : public AITurnFixture {
 protected:
  LongWalks() : AITurnFixture(40, 40) {}
};

TEST_F(LongWalks, AWayOpenedByACaptureIsWalkedThoughTheStepsWereCountedBefore) {
  std::vector<std::string> rows(40, std::string(40, '.'));
  for (int y = 0; y <= 35; ++y) rows[static_cast<size_t>(y)][20] = y == 2 ? '.' : 'w';
  world.paint(rows);
  const Building* gap = building(human, 20, 2, ShopLand);
  TypeSpec fast;
  fast.name = L"raider";
  fast.moveRange = 6;
  UnitType* raider = shelf.unit(fast);
  const CellPos enemy = unit(tank, human, 36, 2)->cell;
  AIPlayer& ai = planner();
  world.exploreAll(computer, true);
  for (CellPos from : {CellPos(18, 2), CellPos(17, 2)}) {
    Unit* u = unit(raider, computer, from.x, from.y);
    ai.buildRange(u);
    ASSERT_EQ(ai.moveTowards(u, enemy, 1, 1), MoveStopped);
    EXPECT_GT(u->cell.y, 2) << "round the wall: " << cell(u->cell);
  }
  Unit* capturer = unit(rifle, computer, 19, 2);
  ai.buildRange(capturer);
  ASSERT_EQ(ai.moveTowards(capturer, gap->cell, 0, 0), MoveStopped);
  ASSERT_EQ(gap->owner, computer);
  Unit* u = unit(raider, computer, 18, 2);
  ai.buildRange(u);
  ASSERT_EQ(ai.moveTowards(u, enemy, 1, 1), MoveStopped);
  EXPECT_GT(u->cell.x, 20) << "through the taken building: " << cell(u->cell);
}

// ---- Whole turns ----

class Turns : public Tasks {};

TEST_F(Turns, ProgressFramesAndTheDestructionListener) {
  unit(tank, computer, 2, 2);
  unit(tank, computer, 3, 2);
  Unit* done = unit(tank, computer, 4, 2);
  done->setFlag(StateDone);
  unit(tank, human, 9, 9);
  bool told = false;
  game.unitDestroyed = [&told](Unit*) { told = true; };
  {
    AIPlayer turn(game, world.mission);
    world.exploreAll(human, true);
    world.exploreAll(computer, true);
    const int framesBefore = view.frames;
    turn.doTurn();
    EXPECT_EQ(game.computerProgressTotal, 22);
    EXPECT_EQ(game.computerProgressDone, 22);
    EXPECT_GE(view.frames - framesBefore, 5);  // three stages and one per acting unit, at least
  }
  ASSERT_TRUE(game.unitDestroyed);
  game.unitDestroyed(nullptr);
  EXPECT_TRUE(told);
  game.unitDestroyed = nullptr;
}

// A unit whose way is full of its own side's units tries again after every other unit has acted:
// those ahead of it in the corridor act later in the turn and make way.
TEST_F(Turns, AUnitBehindItsOwnSideTriesAgainOnceTheyHaveMoved) {
  corridor(5, 0, 11);
  Unit* last = unit(tank, computer, 5, 0);  // first in the list, so the first to act
  for (int y = 1; y <= 5; ++y) unit(tank, computer, 5, y);
  unit(tank, human, 5, 11);
  seeing().doTurn();
  EXPECT_NE(last->cell, CellPos(5, 0)) << ::testing::PrintToString(log.lines);
}

// A carrier ambushed to death takes its cargo with it, while both stand in the attack objective.
TEST_F(Turns, ACarrierLostWithItsCargoLeavesNothingBehindInTheLists) {
  TypeSpec armedCarrier;
  armedCarrier.name = L"gunboat";
  armedCarrier.ability = AbilityTransport;
  armedCarrier.capacity = 40;
  armedCarrier.canCarry = {L"tank"};
  UnitType* gunboat = shelf.unit(armedCarrier);
  TypeShelf::addWeapon(gunboat, 20, 1, 1, 10, TargetWater);
  corridor(5, 1, 5);
  Unit* carrier = unit(gunboat, computer, 5, 1);
  carrier->troopers = 1;
  unit(tank, computer, 5, 1);
  unit(boat, human, 5, 6);          // what the carrier goes for
  unit(killer, human, 4, 5);        // hidden beside where it stops
  planner().doTurn();
  EXPECT_EQ(world.mission->units.count(), 2);
  for (const AIObjective* o : each<AIObjective>(planner().objectives))
    for (const AIAllocNode* n : each<AIAllocNode>(o->units)) EXPECT_EQ(n->unit, nullptr) << narrow(o->name);
}

// An enemy lost in the turn weighs on no range built after it, though the range is extended
// straight from one built before (its enemies counted once for the side, with that one among them).
TEST_F(Turns, ARangeExtendedAfterALossCountsNoLostEnemy) {
  Unit* first = unit(tank, computer, 1, 10);
  Unit* t = unit(tank, computer, 5, 5);
  Unit* lost = unit(tank, human, 7, 4);
  AIPlayer& ai = seeing();
  ai.buildRange(first);
  ai.buildRange(t);  // the turn's second range: from the side's counts
  const CellPos target(9, 1);
  ASSERT_FALSE(ai.moveMap->answersAsExtended(target, 1, 1)) << "no extension to build";
  game.destroyUnit(lost);
  ai.extendRange(t, target, 1, 1);
  const MoveMap fresh(&world.map(), t, true);
  Strings differ;
  for (int y = 0; y < world.map().height; ++y)
    for (int x = 0; x < world.map().width; ++x) {
      const MoveCell &got = ai.moveMap->at(CellPos(x, y)), &want = fresh.at(CellPos(x, y));
      if (got.totalCost != want.totalCost || got.flags != want.flags) differ.push_back(cell(CellPos(x, y)));
    }
  EXPECT_EQ(differ, Strings{});
}

// The first capturer of an objective dies in an ambush; the second takes the building, and the
// hand-over to the attack objective passes the dead one by.
TEST_F(Turns, ACaptureAfterTheFirstCapturerFell) {
  Building* target = building(human, 5, 6, ShopLand);
  TypeSpec runnerSpec;
  runnerSpec.name = L"runner";
  runnerSpec.ability = AbilityCapture;
  runnerSpec.moveRange = 9;
  UnitType* runner = shelf.unit(runnerSpec);
  corridor(5, 0, 6);
  Unit* first = unit(rifle, computer, 5, 1);
  first->troopers = 1;
  Unit* second = unit(runner, computer, 5, 0);
  unit(killer, human, 4, 5);
  planner().buildObjectives();
  AIObjective* capture = planner().findObjective(ObjectiveCapture, target->cell);
  capture->assignUnit(first);
  capture->assignUnit(second);
  ASSERT_EQ(capture->units.first(), capture->nodeOf(first));
  EXPECT_EQ(planner().runObjective(capture), 1);
  EXPECT_EQ(target->owner, computer);
  EXPECT_EQ(static_cast<AIAllocNode*>(capture->units.first())->unit, nullptr);
  EXPECT_EQ(objective(ObjectiveAttack).units.count(), 0);
}

}  // namespace
