/*
 * Tests the rules of a Unit built from a UnitType: what it takes from its type, its layer, rank
 * limits, strength, weapon choice, targets, supply needs and carrying. The UnitRules fixture
 * offers a TypeShelf that makes types from a TypeSpec, a World with two players, and a tank type
 * built from an empty spec. A Unit constructed directly stands alone, while world.addUnit places
 * it on the map, and a unit added on a carrier's cell ends up as its cargo. Weapons must be added
 * with TypeShelf::addWeapon before a unit is made, since its ammo is filled from them at
 * construction. The Carrying tests seed crt::srand so losses are repeatable.
 */
#include <gtest/gtest.h>

#include "crt.h"
#include "game/GameTestKit.h"

namespace {
class UnitRules : public ::testing::Test {
 protected:
  TypeShelf shelf;
  World world;
  Player* blue = world.addPlayer(0, 0);
  Player* red = world.addPlayer(1, 1);
  // Defaults of the empty spec, as the tests show: 10 troopers, 50 fuel, weight 10 and the ground
  // layer.
  UnitType* tank = shelf.unit({});
};

// addWeapon takes power, minimum range, maximum range, maxammo and targets, in that order.
TEST_F(UnitRules, MadeFromItsType) {
  TypeShelf::addWeapon(tank, 40, 1, 1, 7, TargetGround);
  TypeShelf::addWeapon(tank, 10, 1, 1, 3, TargetAir);
  // A unit made outside the world has id -1 and rank 1, full troopers and fuel, and each slot's
  // ammo set to its weapon's maxammo; unused slots hold 0.
  Unit u(tank, blue, {2, 2});
  EXPECT_EQ(u.kind, KindUnit);
  EXPECT_EQ(u.id, -1);
  EXPECT_EQ(u.rank, 1);
  EXPECT_EQ(u.troopers, 10);
  EXPECT_EQ(u.fuel, 50);
  EXPECT_EQ(u.ammo[0], 7);
  EXPECT_EQ(u.ammo[1], 3);
  EXPECT_EQ(u.ammo[2], 0);
  EXPECT_EQ(u.layer, LayerGround);
}

// With several domain bits the layer follows a fixed priority the cases pin down: space over
// water, air over ground, and water with underwater or shallow water gives the surface layer.
TEST_F(UnitRules, LayerFromWhereMoveFirstMatchWins) {
  struct {
    uint32_t whereMove;
    int layer;
  } cases[] = {{MoveGround, LayerGround},
               {MoveUnderwater | MoveWater, LayerSurface},
               {MoveShallowWater | MoveWater, LayerSurface},
               {MoveAir | MoveHighAir, LayerAir},
               {MoveGround | MoveAir, LayerAir},
               {MoveSpace, LayerSpace},
               {MoveSpace | MoveWater, LayerSpace}};
  for (const auto& c : cases) {
    TypeSpec s;
    s.whereMove = c.whereMove;
    Unit u(shelf.unit(s), blue, {0, 0});
    EXPECT_EQ(u.layer, c.layer) << std::hex << c.whereMove;
  }
}

TEST_F(UnitRules, RankStaysWithinOneAndTwelve) {
  Unit u(tank, blue, {0, 0});
  struct {
    int start, delta, result;
  } cases[] = {{12, 1, 12}, {3, -20, 1}, {5, 2, 7}, {1, 200, 1}, {11, 4, 12}};
  for (const auto& c : cases) {
    u.rank = static_cast<uint8_t>(c.start);
    u.addRank(c.delta);
    EXPECT_EQ(u.rank, c.result) << c.start << " + " << c.delta;  // 1 + 200 wraps to -55 in 8 bits
  }
}

// From rank 6 with 5 of 10 troopers the rank falls to 3, from 5 with 1 trooper it stays at least
// 1, and at full troopers it is unchanged; troopers always return to 10.
TEST_F(UnitRules, RepairDilutesTheRank) {
  Unit u(tank, blue, {0, 0});
  struct {
    int rank, troopers, rankAfter;
  } cases[] = {{6, 5, 3}, {5, 1, 1}, {12, 10, 12}};
  for (const auto& c : cases) {
    u.rank = static_cast<uint8_t>(c.rank);
    u.troopers = static_cast<uint8_t>(c.troopers);
    u.repair();
    EXPECT_EQ(u.rank, c.rankAfter);
    EXPECT_EQ(u.troopers, 10);
  }
}

TEST_F(UnitRules, StrengthWeighsArmourRankPowerAndTroopers) {
  TypeShelf::addWeapon(tank, 50, 1, 1, 5, TargetGround);
  Unit u(tank, blue, {0, 0});
  u.troopers = 5;
  u.rank = 2;
  // With null passed, strength is 60 with the loaded weapon and 35 without it, so at rank 2 and 5
  // troopers the weapon contributes 25.
  EXPECT_EQ(u.strength(nullptr), 60);
  u.ammo[0] = 0;  // an empty weapon adds nothing
  EXPECT_EQ(u.strength(nullptr), 35);
}

TEST_F(UnitRules, BestWeaponTiesRangesAndEmptyCounters) {
  WeaponType* first = TypeShelf::addWeapon(tank, 40, 1, 1, 5, TargetGround);
  WeaponType* second = TypeShelf::addWeapon(tank, 40, 1, 1, 5, TargetGround);
  WeaponType* gun = TypeShelf::addWeapon(tank, 30, 2, 4, 5, TargetGround | TargetWater);
  Unit u(tank, blue, {0, 0});
  // Preset to 9 so the checks show bestWeapon always writes the slot.
  int slot = 9;
  // At distance 0 the range 1 to 1 is not applied; of the two equal weapons the first in the list
  // wins over the weaker gun.
  EXPECT_EQ(u.bestWeapon(TargetGround, &slot, 0), first);
  EXPECT_EQ(slot, 0);
  EXPECT_EQ(u.bestWeapon(TargetGround, &slot, 3), gun);  // range 1 to 1 is skipped at 3
  EXPECT_EQ(slot, 2);
  // Distance 5 is past every maximum range, so nothing is found and the slot becomes -1.
  EXPECT_EQ(u.bestWeapon(TargetGround, &slot, 5), nullptr);
  EXPECT_EQ(slot, -1);
  // The distances reached are those where a weapon is found, the mask's and the loaded ones only.
  const auto reachedAsFound = [&](uint32_t mask) {
    for (int d = 1; d <= 63; ++d)
      if (((u.distancesReached(mask) >> d & 1) != 0) != (u.bestWeapon(mask, nullptr, d) != nullptr)) return false;
    return true;
  };
  // Ranges 1 to 1 and 2 to 4 set bits 1 to 4, giving 0x1E; only the gun hits water, so bits 2 to 4
  // give 0x1C.
  EXPECT_EQ(u.distancesReached(TargetGround), 0x1Eu);
  EXPECT_EQ(u.distancesReached(TargetWater), 0x1Cu);
  EXPECT_TRUE(reachedAsFound(TargetGround) && reachedAsFound(TargetWater) && reachedAsFound(TargetAir));
  u.ammo[0] = 0;
  // With the first emptied, the equal second takes its place.
  EXPECT_EQ(u.bestWeapon(TargetGround, &slot, 1), second);
  u.ammo[1] = 0;
  // With both range-1 weapons empty, only the gun's bits 2 to 4 remain.
  EXPECT_EQ(u.distancesReached(TargetGround), 0x1Cu);
  EXPECT_TRUE(reachedAsFound(TargetGround));
  u.ammo[2] = 0;
  EXPECT_EQ(u.bestWeapon(TargetAllMask, &slot, 0), nullptr);  // nothing loaded, nothing chosen
  EXPECT_EQ(u.distancesReached(TargetAllMask), 0u);
  EXPECT_EQ(u.bestWeaponPower(TargetAllMask), 0);
}

// a, b and c share range 3; b and c beat a on power and b wins over c by list order, while the air
// weapon's range 6 wins once every target is allowed.
TEST_F(UnitRules, LongestRangeThenPowerThenListOrder) {
  WeaponType* a = TypeShelf::addWeapon(tank, 20, 1, 3, 5, TargetGround);
  WeaponType* b = TypeShelf::addWeapon(tank, 30, 1, 3, 5, TargetGround);
  WeaponType* c = TypeShelf::addWeapon(tank, 30, 1, 3, 5, TargetGround);
  WeaponType* air = TypeShelf::addWeapon(tank, 10, 1, 6, 5, TargetAir);
  Unit u(tank, blue, {0, 0});
  EXPECT_EQ(u.longestRangeWeapon(TargetGround), b);
  EXPECT_EQ(u.longestRangeWeapon(TargetAllMask), air);
  u.ammo[1] = 0;
  // Emptying b hands the choice to the next equal weapon.
  EXPECT_EQ(u.longestRangeWeapon(TargetGround), c);
  (void)a;
}

// An underwater-targeting weapon hits the underwater and surface layers, a highair one the air and
// high-air layers; ground, space and layer 0 are hit by neither.
TEST_F(UnitRules, TargetClassesByLayer) {
  WeaponType* torpedo = TypeShelf::addWeapon(tank, 1, 1, 1, 1, parseTargets("underwater"));
  WeaponType* sam = TypeShelf::addWeapon(tank, 1, 1, 1, 1, parseTargets("highair"));
  Unit target(tank, red, {0, 1});
  struct {
    int layer;
    bool byTorpedo, bySam;
  } cases[] = {{LayerUnderwater, true, false}, {LayerSurface, true, false}, {LayerAir, false, true},
               {LayerHighAir, false, true},    {LayerGround, false, false}, {LayerSpace, false, false}, {0, false, false}};
  for (const auto& c : cases) {
    target.layer = c.layer;
    EXPECT_EQ(target.isHitBy(torpedo), c.byTorpedo) << c.layer;
    EXPECT_EQ(target.isHitBy(sam), c.bySam) << c.layer;
  }
}

TEST_F(UnitRules, CanAttackOnlyForeignUnitsInReachOnTheMap) {
  TypeShelf::addWeapon(tank, 30, 1, 2, 5, TargetGround);
  // Shooter range is 1 to 2: the enemy is 2 cells away and the far unit 4.
  Unit* shooter = world.addUnit(tank, blue, {3, 3});
  Unit* enemy = world.addUnit(tank, red, {3, 5});
  Unit* far = world.addUnit(tank, red, {3, 7});
  // This player shares blue's second addPlayer value, and its unit one cell away is refused as a
  // target.
  Player* ally = world.addPlayer(2, 0);
  Unit* allied = world.addUnit(tank, ally, {4, 3});
  EXPECT_TRUE(shooter->canAttack(*enemy));
  EXPECT_FALSE(shooter->canAttack(*far));
  EXPECT_FALSE(shooter->canAttack(*allied));
  // StateInside makes the enemy unreachable though it has not moved.
  enemy->setFlag(StateInside);
  EXPECT_FALSE(shooter->canAttack(*enemy));
}

TEST_F(UnitRules, SupplyNeedsGoByLayerAndKind) {
  TypeShelf::addWeapon(tank, 30, 1, 1, 5, TargetGround);
  TypeShelf::addWeapon(tank, 0, 0, 1, 4, TargetRepair);
  TypeSpec truck;
  truck.name = L"truck";
  truck.canSupply = parseCanSupply("ground");
  Unit supplier(shelf.unit(truck), blue, {0, 0});
  Unit u(tank, blue, {0, 1});
  // A full unit needs nothing, whatever the kind.
  EXPECT_FALSE(u.needsSupplyFrom(supplier, SupplyRefuel));
  EXPECT_FALSE(u.needsSupplyFrom(supplier, SupplyReammo));
  EXPECT_FALSE(u.needsSupplyFrom(supplier, SupplyRepair));
  u.ammo[1] = 0;  // a used tool is no reason to reammo
  EXPECT_FALSE(u.needsSupplyFrom(supplier, SupplyReammo));
  // Fuel, gun ammo and troopers each drop one below full.
  u.fuel = 49;
  u.ammo[0] = 1;
  u.troopers = 9;
  EXPECT_TRUE(u.needsSupplyFrom(supplier, SupplyRefuel));
  EXPECT_TRUE(u.needsSupplyFrom(supplier, SupplyReammo));
  EXPECT_TRUE(u.needsSupplyFrom(supplier, SupplyRepair));
  // The value 3 is refused even though all three needs are now present.
  EXPECT_FALSE(u.needsSupplyFrom(supplier, 3));
  u.layer = LayerAir;  // the truck serves only the ground
  EXPECT_FALSE(u.needsSupplyFrom(supplier, SupplyRefuel));
}

// reammo fills only real weapons and leaves fuel; refuel(false) fills fuel and the refuel tool;
// refuel(true) fills every slot, the repair tool included.
TEST_F(UnitRules, RefuelAndReammoTreatToolsApart) {
  TypeShelf::addWeapon(tank, 30, 1, 1, 5, TargetGround);
  TypeShelf::addWeapon(tank, 0, 0, 1, 40, TargetRefuel);
  TypeShelf::addWeapon(tank, 0, 0, 1, 4, TargetRepair);
  Unit u(tank, blue, {0, 0});
  auto drain = [&] {
    u.fuel = 0;
    for (int32_t& a : u.ammo) a = 0;
  };
  drain();
  u.reammo();
  EXPECT_EQ(std::vector<int>(u.ammo, u.ammo + 3), (std::vector<int>{5, 0, 0}));
  EXPECT_EQ(u.fuel, 0);
  drain();
  u.refuel(false);
  EXPECT_EQ(std::vector<int>(u.ammo, u.ammo + 3), (std::vector<int>{0, 40, 0}));
  EXPECT_EQ(u.fuel, 50);
  drain();
  u.refuel(true);
  EXPECT_EQ(std::vector<int>(u.ammo, u.ammo + 3), (std::vector<int>{5, 40, 4}));
}

// High air comes down to air and underwater rises to the surface; every other layer stays.
TEST_F(UnitRules, LayersComeDownInContainers) {
  Unit u(tank, blue, {0, 0});
  for (auto [from, to] : {std::pair{LayerHighAir, LayerAir}, {LayerUnderwater, LayerSurface}, {LayerAir, LayerAir},
                          {LayerSpace, LayerSpace}, {LayerGround, LayerGround}}) {
    u.layer = from;
    u.normalizeLayer();
    EXPECT_EQ(u.layer, to);
  }
}

class Carrying : public UnitRules {
 protected:
  // The lambda builds the spec and runs at once, so the type exists when each test starts.
  UnitType* carrierType = shelf.unit([] {
    TypeSpec s;
    s.name = L"carrier";
    s.ability = AbilityTransport;
    s.capacity = 25;
    s.canCarry = {L"tank", L"Scout"};
    return s;
  }());
};

TEST_F(Carrying, ByNameAndWeightUpToTheCapacity) {
  Unit* carrier = world.addUnit(carrierType, blue, {1, 1});
  TypeSpec scout;
  scout.name = L"scout";  // the list says "Scout": names match exactly
  scout.weight = 5;
  EXPECT_TRUE(carrier->canCarryType(*tank));
  // The weight would fit, so only the name refuses it.
  EXPECT_FALSE(carrier->canCarryType(*shelf.unit(scout)));
  world.addUnit(tank, blue, {1, 1});
  EXPECT_TRUE(carrier->canCarryType(*tank));  // 10 + 10 is within 25
  world.addUnit(tank, blue, {1, 1});
  EXPECT_FALSE(carrier->canCarryType(*tank));  // 20 + 10 is more than 25
  TypeSpec light;
  light.name = L"tank";
  light.weight = 5;
  // 20 already held plus 5 is exactly 25, and the name still matches "tank".
  EXPECT_TRUE(carrier->canCarryType(*shelf.unit(light)));  // exactly the capacity
  light.weight = 6;
  EXPECT_FALSE(carrier->canCarryType(*shelf.unit(light)));
  // A unit without the transport ability carries nothing.
  Unit plain(tank, blue, {0, 0});
  EXPECT_FALSE(plain.canCarryType(*tank));
}

TEST_F(Carrying, CargoMovesWithTheCarrier) {
  Unit* carrier = world.addUnit(carrierType, blue, {1, 1});
  Unit* a = world.addUnit(tank, blue, {1, 1});
  // The cargo's cell follows the carrier's new position.
  carrier->setPos({6, 2});
  EXPECT_EQ(a->cell, CellPos(6, 2));
}

// The carrier loses first; each carried unit then loses 0 to the losses, drawn in container order
// from the one random sequence. Seed 6 draws 0, 1 and 5 from randomRange(0, 5).
TEST_F(Carrying, LossesWithAFixedRandomSequence) {
  TypeSpec big;
  big.name = L"carrier";
  big.ability = AbilityTransport;
  // Capacity 100 lets all three tanks of weight 10 aboard.
  big.capacity = 100;
  big.canCarry = {L"tank"};
  Unit* carrier = world.addUnit(shelf.unit(big), blue, {1, 1});
  Unit* cargo[3] = {world.addUnit(tank, blue, {1, 1}), world.addUnit(tank, blue, {1, 1}),
                    world.addUnit(tank, blue, {1, 1})};
  for (Unit* c : cargo) c->troopers = 4;
  crt::srand(6);
  // The carrier's 10 troopers drop to 5; the cargo's 4 each drop by 0 and 1, and by 5 for the
  // third, which dies.
  carrier->takeLosses(5);
  EXPECT_EQ(carrier->troopers, 5);
  EXPECT_EQ(cargo[0]->troopers, 4);
  EXPECT_EQ(cargo[1]->troopers, 3);
  // The third died: out of the carrier and out of the mission.
  Transport* t = asTransport(carrier);
  ASSERT_EQ(t->unitCount(), 2);
  EXPECT_EQ(t->getUnit(0), cargo[0]);
  EXPECT_EQ(t->getUnit(1), cargo[1]);
  // Held weight drops by the dead tank's 10.
  EXPECT_EQ(t->heldWeight, 20);
  // The carrier and the two surviving tanks remain.
  EXPECT_EQ(world.mission->units.count(), 3);
}

TEST_F(Carrying, ACarrierWithoutTroopersTakesItsCargoAlong) {
  Unit* carrier = world.addUnit(carrierType, blue, {1, 1});
  world.addUnit(tank, blue, {1, 1});
  world.addUnit(tank, blue, {1, 1});
  crt::srand(1);
  // Losing all 10 troopers empties the carrier and kills both tanks aboard.
  carrier->takeLosses(10);
  EXPECT_EQ(carrier->troopers, 0);
  EXPECT_EQ(asTransport(carrier)->unitCount(), 0);
  EXPECT_EQ(asTransport(carrier)->heldWeight, 0);
  EXPECT_EQ(world.mission->units.count(), 1);  // only the carrier; its owner removes it
}
}  // namespace
