/*
 * Tests how buildings and transports hold units. The fixture builds a world with two players, a
 * tank type of weight 12, a truck type that carries tanks up to a weight of 30, and a depot with
 * the ShopLand, ShopWorkshop and ShopFactory flags. The container tests move units in through
 * world.map().placeUnit or Building::add, and out through remove. They check the order of units,
 * the held weight, the StateInside flag, layers and capture. The Shop tests also give the tank
 * type a repair tool and a gun, then check resupply, repair and building against the owner's
 * energy and the shop's stock.
 */
#include <gtest/gtest.h>

#include "game/GameTestKit.h"

namespace {
class Containers : public ::testing::Test {
 protected:
  TypeShelf shelf;
  World world;
  // addPlayer's second argument is the team, so blue and red are enemies; the ally test adds a
  // third player on blue's team 0.
  Player* blue = world.addPlayer(0, 0);
  Player* red = world.addPlayer(1, 1);
  // At weight 12, two tanks hold 24 of the truck's 30, and a third would not fit.
  UnitType* tank = shelf.unit([] {
    TypeSpec s;
    s.weight = 12;
    return s;
  }());
  UnitType* truck = shelf.unit([] {
    TypeSpec s;
    s.name = L"truck";
    s.weight = 20;
    s.ability = AbilityTransport;
    s.capacity = 30;
    s.canCarry = {L"tank"};
    return s;
  }());
  BuildingType* depot = shelf.building(ShopLand | ShopWorkshop | ShopFactory);
};

TEST_F(Containers, ALoadedTransportLeavesItsCargoInTheBuilding) {
  Building* b = world.addBuilding(depot, blue, {4, 4});
  Unit* t = world.addUnit(truck, blue, {4, 5});
  // A unit added on the truck's cell goes into the truck, so both tanks start as its cargo.
  Unit* a = world.addUnit(tank, blue, {4, 5});
  Unit* c = world.addUnit(tank, blue, {4, 5});
  EXPECT_EQ(asTransport(t)->heldWeight, 24);
  // Clears the units from (4, 5) so that the truck can be placed again, on the depot's cell.
  world.map().placeUnit(nullptr, {4, 5});
  // The result 0 means the building did not change hands; it is blue's own.
  EXPECT_EQ(world.map().placeUnit(t, {4, 4}), 0);
  ASSERT_EQ(b->unitCount(), 3);
  // The transport comes in, then its cargo after it, in order.
  EXPECT_EQ(b->getUnit(0), t);
  EXPECT_EQ(b->getUnit(1), a);
  EXPECT_EQ(b->getUnit(2), c);
  EXPECT_EQ(b->getUnit(3), nullptr);
  // Worked: the truck's 20 plus two tanks at 12 each makes 44 in the building, while the truck
  // itself drops to 0.
  EXPECT_EQ(b->heldWeight, 44);
  EXPECT_EQ(asTransport(t)->unitCount(), 0);
  EXPECT_EQ(asTransport(t)->heldWeight, 0);
  for (Unit* u : {a, c, t}) EXPECT_TRUE(u->hasFlag(StateInside));
}

TEST_F(Containers, LeavingClearsInsideAndTheWeight) {
  Building* b = world.addBuilding(depot, blue, {2, 2});
  Unit* a = world.addUnit(tank, blue, {2, 2});
  Unit* c = world.addUnit(tank, blue, {2, 2});
  b->remove(a);
  EXPECT_FALSE(a->hasFlag(StateInside));
  // Two tanks made 24; one gone leaves 12, and the remaining tank moves up to index 0.
  EXPECT_EQ(b->heldWeight, 12);
  EXPECT_EQ(b->getUnit(0), c);
  b->remove(a);  // not inside: nothing happens
  EXPECT_EQ(b->heldWeight, 12);
  EXPECT_EQ(b->unitCount(), 1);
}

TEST_F(Containers, EnteringBringsUnitsDownToTheirBaseLayer) {
  Building* b = world.addBuilding(depot, blue, {2, 2});
  Unit* high = world.addUnit(tank, blue, {0, 0});
  Unit* deep = world.addUnit(tank, blue, {1, 0});
  high->layer = LayerHighAir;
  deep->layer = LayerUnderwater;
  b->add(high);
  b->add(deep);
  // Entering lowers high air to air and raises underwater to the surface, so each unit sits in its
  // type's base layer.
  EXPECT_EQ(high->layer, LayerAir);
  EXPECT_EQ(deep->layer, LayerSurface);
}

TEST_F(Containers, ForeignOwnerIsACapture) {
  Building* b = world.addBuilding(depot, red, {2, 2});
  Unit* u = world.addUnit(tank, blue, {0, 0});
  // add returns 1 for a capture: first for red's building, then for a building with no owner.
  EXPECT_EQ(b->add(u), 1);
  Building* none = world.addBuilding(depot, nullptr, {5, 5});
  Unit* v = world.addUnit(tank, blue, {0, 1});
  EXPECT_EQ(none->add(v), 1);
}

// Capture goes by owner, not by team: an ally's building that a unit enters is taken over, with
// the units inside it.
TEST_F(Containers, EnteringAnAllysBuildingTakesItOverWithTheUnitsInside) {
  Player* ally = world.addPlayer(2, 0);
  Building* b = world.addBuilding(depot, ally, {2, 2});
  Unit* held = world.addUnit(tank, ally, {2, 2});
  Unit* u = world.addUnit(tank, blue, {2, 3});
  world.map().placeUnit(nullptr, {2, 3});
  // The ally is on blue's team (team 0), yet placeUnit still returns 1, the building and the unit
  // inside it go to blue, and both units are now counted inside.
  EXPECT_EQ(world.map().placeUnit(u, {2, 2}), 1);
  EXPECT_EQ(b->owner, blue);
  EXPECT_EQ(held->owner, blue);
  EXPECT_EQ(b->unitCount(), 2);
}

// A unit deleted while inside leaves its container; a container deleted first lets its units go.
TEST_F(Containers, NoDanglingEntriesWhicheverGoesFirst) {
  Building* b = world.addBuilding(depot, blue, {2, 2});
  Unit* a = world.addUnit(tank, blue, {2, 2});
  // Deleting the unit through the game takes it and its weight out of the building.
  game.destroyUnit(a);
  EXPECT_EQ(b->unitCount(), 0);
  EXPECT_EQ(b->heldWeight, 0);
  Unit* c = world.addUnit(tank, blue, {2, 2});
  // unlink runs before delete, and the building releases c's container pointer.
  b->unlink();
  delete b;
  EXPECT_EQ(c->container, nullptr);
}

class Shop : public Containers {
 protected:
  void SetUp() override {
    shop = world.addBuilding(depot, blue, {3, 3});
    // After a resupply the test expects the ammo at 6 and 8, the fifth argument given to each
    // weapon here.
    tool = TypeShelf::addWeapon(tank, 0, 0, 1, 6, TargetRepair);
    gun = TypeShelf::addWeapon(tank, 30, 1, 1, 8, TargetGround);
  }
  Building* shop = nullptr;
  WeaponType* tool = nullptr;
  WeaponType* gun = nullptr;
};

TEST_F(Shop, ResupplyNeedsStockAndEnergy) {
  Unit* u = world.addUnit(tank, blue, {3, 3});
  struct {
    int stock, energy;
    bool served;
    int stockAfter, energyAfter;
  } cases[] = {{1, 0, false, 1, 0}, {0, 5, false, 0, 5}, {1, 1, true, 0, 0}, {4, 9, true, 3, 8}};
  for (const auto& c : cases) {
    shop->stock = c.stock;
    blue->energy = c.energy;
    u->fuel = 3;
    u->ammo[0] = 0;
    u->ammo[1] = 1;
    shop->resupplyUnit(u);
    // Fuel 50 marks a full refill. It starts at 3 on every pass, so an unserved case shows up as
    // fuel that stayed low.
    EXPECT_EQ(u->fuel == 50, c.served) << c.stock << "/" << c.energy;
    // Tools come back too.
    EXPECT_EQ(u->ammo[0] == 6 && u->ammo[1] == 8, c.served);
    EXPECT_EQ(shop->stock, c.stockAfter);
    EXPECT_EQ(blue->energy, c.energyAfter);
  }
}

TEST_F(Shop, RepairIsPaidPerTrooper) {
  Unit* u = world.addUnit(tank, blue, {3, 3});
  struct {
    int troopers, rank, energy, stock;
    int troopersAfter, rankAfter, energyAfter, stockAfter;
  } cases[] = {
      {5, 6, 3, 10, 8, 3, 0, 7},    // the energy limits it
      {5, 6, 10, 2, 7, 4, 8, 0},    // the stock limits it
      {4, 12, 20, 20, 10, 4, 14, 14},
      {10, 5, 9, 9, 10, 5, 9, 9},   // nothing missing: nothing changes
      {1, 2, 0, 9, 1, 2, 0, 9},     // no energy: nothing changes
      {1, 1, 9, 9, 10, 1, 0, 0},    // the rank stays at least 1
  };
  for (const auto& c : cases) {
    u->troopers = static_cast<uint8_t>(c.troopers);
    u->rank = static_cast<uint8_t>(c.rank);
    blue->energy = c.energy;
    shop->stock = c.stock;
    // Each restored trooper costs 1 energy and 1 stock, up to 10 troopers. In the first case, 3
    // energy pays for 3 troopers (5 to 8) and leaves a stock of 7.
    shop->repairUnit(u);
    EXPECT_EQ(u->troopers, c.troopersAfter) << c.troopers << " " << c.rank;
    EXPECT_EQ(u->rank, c.rankAfter) << c.troopers << " " << c.rank;
    EXPECT_EQ(blue->energy, c.energyAfter);
    EXPECT_EQ(shop->stock, c.stockAfter);
  }
}

TEST_F(Shop, BuildMakesAUnitInsideThatWaitsForTheNextTurn) {
  TypeSpec s;
  s.name = L"gunboat";
  s.energy = 7;
  s.material = 4;
  UnitType* gunboat = shelf.unit(s);
  blue->energy = 10;
  shop->stock = 3;  // less than the price: the stock stops at 0
  // Building straight through the shop spends whatever it has: 10 energy less the price of 7
  // leaves 3.
  Unit* u = shop->buildUnit(gunboat);
  ASSERT_NE(u, nullptr);
  EXPECT_EQ(u->type, gunboat);
  EXPECT_EQ(u->owner, blue);
  EXPECT_EQ(u->cell, CellPos(3, 3));
  // Every action flag is set, so the new unit cannot act before the next turn.
  for (uint32_t bit : {StateInside, StateActed, StateMoved, StateAttacked, StateDone}) EXPECT_TRUE(u->hasFlag(bit));
  EXPECT_EQ(shop->getUnit(0), u);
  EXPECT_EQ(world.map().buildingAt({3, 3}), shop);
  EXPECT_EQ(world.mission->units.last(), u);
  EXPECT_EQ(blue->energy, 3);
  EXPECT_EQ(shop->stock, 0);
  // A carrier type becomes a transport.
  s.name = L"barge";
  s.ability = AbilityTransport;
  s.capacity = 40;
  // With only 3 energy left for a price of 7, Building::buildUnit still makes the barge and spends
  // energy down to 0. game.buildUnit in the next test refuses such a case.
  EXPECT_NE(asTransport(shop->buildUnit(shelf.unit(s))), nullptr);
  EXPECT_EQ(blue->energy, 0);
}

// The game builds for exactly the price and for nothing less, whoever gives the order: the
// shop's energy and stock are spent to 0, or left as they were.
TEST_F(Shop, AUnitIsBuiltForExactlyItsPriceAndNotForLess) {
  TypeSpec s;
  s.name = L"gunboat";
  s.energy = 7;
  s.material = 4;
  UnitType* gunboat = shelf.unit(s);
  const struct {
    int energy, stock;
    bool built;
  } cases[] = {{7, 4, true}, {6, 4, false}, {7, 3, false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.energy) + " energy, " + std::to_string(c.stock) + " stock");
    blue->energy = c.energy;
    shop->stock = c.stock;
    const int units = world.mission->units.count();
    EXPECT_EQ(game.buildUnit(shop, gunboat) != nullptr, c.built);
    EXPECT_EQ(world.mission->units.count(), units + (c.built ? 1 : 0));
    EXPECT_EQ(blue->energy, c.built ? 0 : c.energy);
    EXPECT_EQ(shop->stock, c.built ? 0 : c.stock);
  }
}

// A new unit sees from the shop at once, so a game saved then loads as it stands.
TEST_F(Shop, ABuiltUnitLooksAroundAtOnce) {
  // Visibility is computed for the existing units first, so that the cell starts unexplored.
  world.mission->updateVisibility();
  // Three rows below the shop at (3, 3); the scout's sight of 5 reaches it.
  const CellPos far(3, 6);  // beyond the shop's sight, within the scout's
  const size_t i = static_cast<size_t>(world.map().index(far));
  ASSERT_EQ(blue->explored[i], 0);
  TypeSpec s;
  s.name = L"scout";
  s.sight = 5;
  blue->energy = 10;
  ASSERT_NE(game.buildUnit(shop, shelf.unit(s)), nullptr);
  EXPECT_EQ(blue->explored[i], 1);
  EXPECT_EQ(blue->visible[i], 1);
  // Only the owner's map is updated; red's stays unexplored.
  EXPECT_EQ(red->explored[i], 0);
}

TEST_F(Shop, AnUnownedShopServesNobody) {
  Building* lost = world.addBuilding(depot, nullptr, {7, 7});
  Unit* u = world.addUnit(tank, blue, {0, 0});
  u->fuel = 1;
  lost->stock = 5;
  lost->resupplyUnit(u);
  lost->repairUnit(u);
  EXPECT_EQ(u->fuel, 1);
  // With no owner, resupply and repair change nothing and building gives no unit.
  EXPECT_EQ(lost->buildUnit(tank), nullptr);
}
}  // namespace
