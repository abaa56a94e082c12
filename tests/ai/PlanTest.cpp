// The computer player's plans, before anything moves: the objectives and their priorities, the
// searches, the assignment of units, the target scores and choices, where a unit stops on its
// path, and what the factories build.
#include <gtest/gtest.h>

#include <algorithm>
#include <random>
#include <tuple>

#include "ai/AITestKit.h"
#include "game/MoveMap.h"

namespace {

using Strings = std::vector<std::string>;

// A lorry that carries rifle squads.
UnitType* rifleCarrier(TypeShelf& shelf) {
  TypeSpec carrier;
  carrier.name = L"lorry";
  carrier.ability = AbilityTransport;
  carrier.capacity = 40;
  carrier.canCarry = {L"rifle"};
  return shelf.unit(carrier);
}

// ---- Objectives ----

class Objectives : public AIFixture {
 protected:
  Objectives() : AIFixture(40, 20) {}
};

// No events name a goal here, and the buildings have no ids: no goal bonus may come from the two
// "none" values matching.
TEST_F(Objectives, CaptureTargetsRankByDistanceAndTheLaterBuildingLeadsAmongEquals) {
  building(human, 30, 5);
  building(nullptr, 5, 5);
  unit(rifle, computer, 0, 5);
  ai().buildObjectives();
  EXPECT_EQ(objectiveList(), (Strings{"Capture (5,5) 80", "Capture (30,5) 80", "Find supply 60", "Attack 20", "Supply 0"}));
  EXPECT_EQ(game.computerProgressDone, 10);
}

TEST_F(Objectives, GoalsOfEitherSideRaiseTheirBuildings) {
  Building* enemyGoal = building(nullptr, 4, 4, 0, 3);
  Building* ownGoal = building(human, 4, 10, 0, 5);
  winByCapturing(enemyGoal, human);
  winByCapturing(ownGoal, computer);
  unit(rifle, computer, 4, 6);  // 2 from the enemy's goal, 4 from its own
  ai().buildObjectives();
  // Enemy goal: B' = 40 + 40, then + max(80 - 2, 40); own goal: B' = 20 + 40, then + max(60 - 4, 40).
  EXPECT_EQ(objectiveList(), (Strings{"Capture (4,4) 158", "Capture (4,10) 116", "Find supply 60", "Attack 20", "Supply 0"}));
}

TEST_F(Objectives, DefendRanksByCapturerDistanceOrByStrengthAndTeamMatesAreLeftAlone) {
  Player* ally = world.addPlayer(2, 1, PlayerComputer);
  building(computer, 2, 0);                              // an enemy capturer exactly 6 away: B + 80
  building(computer, 2, 11, ShopFactory | ShopWorkshop);  // one 5 away: B + enemy strength within 6
  building(ally, 10, 0);
  building(nullptr, 10, 19);  // no capturer of the side anywhere: B + 40
  unit(rifle, human, 2, 6);
  TypeSpec heavy;
  heavy.name = L"heavy";
  heavy.armor = 48;
  UnitType* heavyType = shelf.unit(heavy);
  TypeShelf::addWeapon(heavyType, 20, 1, 1, 10, TargetGround);
  unit(heavyType, human, 2, 12);  // strength 98, 1 away: 48 counts
  ai().buildObjectives();
  EXPECT_EQ(objectiveList(), (Strings{"Defend (2,0) 80", "Find supply 60", "Defend (2,11) 60", "Capture (10,19) 40",
                                      "Attack 20", "Supply 0"}));
  const AIObjective* defend = static_cast<AIObjective*>(ai().objectives.at(2));
  EXPECT_EQ(defend->groundStrength, 48);
  EXPECT_EQ(defend->airStrength + defend->navalStrength, 0);
}

// The capturer that sets the Defend priority is the nearest of every side but the computer's,
// carried ones too: one in a lorry 3 away makes it the threat by strength, though an open one 8
// away alone would give the fixed 80.
TEST_F(Objectives, ACarriedEnemyCapturerNearerThanSixCountsForDefend) {
  UnitType* lorry = rifleCarrier(shelf);
  TypeSpec heavy;
  heavy.name = L"heavy";
  heavy.armor = 48;
  UnitType* heavyType = shelf.unit(heavy);
  TypeShelf::addWeapon(heavyType, 20, 1, 1, 10, TargetGround);
  building(computer, 5, 0);
  unit(lorry, human, 5, 3);
  ASSERT_TRUE(unit(rifle, human, 5, 3)->hasFlag(StateInside));
  unit(rifle, human, 5, 8);
  unit(heavyType, human, 5, 1);  // strength 98, 1 away: 48 counts
  ai().buildObjectives();
  EXPECT_EQ(objectiveList().front(), "Find supply 60");
  EXPECT_EQ(objectiveList().at(1), "Defend (5,0) 48");
}

// ---- Searches ----

// Chaining the nearest-unit search lists every candidate exactly once, nearest first and in
// unit-list order among equals, on layouts crowded with equal distances, after units of every
// ability were lost.
TEST(Searches, ChainedNearestUnitsListEveryCandidateOnce) {
  TypeShelf shelf;
  UnitType* tank = shelf.unit({});
  TypeSpec capturer;
  capturer.name = L"rifle";
  capturer.ability = AbilityCapture;
  UnitType* rifle = shelf.unit(capturer);
  TypeSpec mender;
  mender.name = L"truck";
  mender.ability = AbilityRepair | AbilityRefuel;
  UnitType* truck = shelf.unit(mender);
  const UnitType* const kinds[] = {tank, rifle, truck};
  std::mt19937 random(7);
  for (int round = 0; round < 40; ++round) {
    World world(9, 9);
    Player* human = world.addPlayer(0, 0);
    Player* computer = world.addPlayer(1, 1, PlayerComputer);
    world.mission->currentPlayer = 1;
    std::vector<CellPos> cells;
    for (int x = 0; x < 9; ++x)
      for (int y = 0; y < 9; ++y) cells.emplace_back(x, y);
    std::shuffle(cells.begin(), cells.end(), random);
    std::vector<Unit*> made;
    for (int i = 0; i < 36; ++i) {
      made.push_back(world.addUnit(kinds[random() % 3], random() % 3 ? computer : human, cells[static_cast<size_t>(i)]));
      if (random() % 4 == 0) made.back()->setFlag(StateDone);
    }
    for (int i = 0; i < 6; ++i) {
      const auto lost = made.begin() + static_cast<long>(random() % made.size());
      game.destroyUnit(*lost);
      made.erase(lost);
    }
    AIPlayer ai(game, world.mission);
    const CellPos p(static_cast<int>(random() % 9), static_cast<int>(random() % 9));
    for (bool own : {true, false}) {
      for (auto [required, excluded] : {std::pair<uint32_t, uint32_t>{0, 0}, {AbilityCapture, StateDone},
                                        {AbilityRefuel, StateDone}, {AbilityRepair | AbilityRefuel, 0}}) {
        std::vector<std::tuple<int, int, Unit*>> expected;
        int index = 0;
        for (Unit* u : each<Unit>(world.mission->units)) {
          if ((u->owner == computer) == own && (u->flags & required) == required && !(u->flags & excluded))
            expected.emplace_back(cellDistance(u->cell, p), index, u);
          ++index;
        }
        std::sort(expected.begin(), expected.end());
        std::vector<Unit*> listed;
        for (Unit* u = ai.findNearestUnit(own, p, required, excluded, nullptr); u && listed.size() <= 36;
             u = ai.findNearestUnit(own, p, required, excluded, u))
          listed.push_back(u);
        ASSERT_EQ(listed.size(), expected.size()) << "round " << round;
        for (size_t i = 0; i < listed.size(); ++i) EXPECT_EQ(listed[i], std::get<2>(expected[i])) << "round " << round;
      }
    }
  }
}

// ---- Assignment ----

class Assignment : public AIFixture {};

TEST_F(Assignment, ACapturerTakesTheNearestReachableTargetTheFirstInListAmongEquals) {
  building(human, 5, 2);
  Building* later = building(human, 5, 8);
  Unit* r = unit(rifle, computer, 5, 5);
  ai().buildObjectives();
  ai().assignUnits();
  const AIObjective* capture = ai().findObjective(ObjectiveCapture, later->cell);
  ASSERT_EQ(ai().objectives.first(), capture);  // equal priorities: the later building first
  EXPECT_NE(capture->nodeOf(r), nullptr);
  EXPECT_TRUE(r->hasFlag(StateAssigned));
}

// Nearest by the capturer's walk: the building across the river, nearer as the crow flies, lies
// at the far end of the way round by the ford, and going for it and for the other in turn as each
// seems nearer would take it to neither.
TEST_F(Assignment, ACapturerTakesTheTargetNearestByItsWalk) {
  std::vector<std::string> rows(12, std::string(12, '.'));
  for (int x = 0; x <= 10; ++x) rows[6][static_cast<size_t>(x)] = 'w';  // the river, its ford at x 11
  world.paint(rows);
  Building* across = building(human, 2, 3);
  Building* along = building(human, 9, 9);
  Unit* r = unit(rifle, computer, 2, 8);
  ASSERT_LT(cellDistance(r->cell, across->cell), cellDistance(r->cell, along->cell));
  ai().buildObjectives();
  ai().assignUnits();
  EXPECT_NE(ai().findObjective(ObjectiveCapture, along->cell)->nodeOf(r), nullptr);
}

TEST_F(Assignment, ACapturerOnHoldLeavesItOnlyForATargetNearerThanSix) {
  building(human, 5, 0);
  Unit* far = unit(rifle, computer, 5, 6);
  far->setFlag(StateHold);
  Unit* nearButStuck = unit(rifle, computer, 6, 3);
  nearButStuck->setFlag(StateHold);
  nearButStuck->fuel = 0;  // it cannot get anywhere, so it gets no objective
  Unit* nearAndFree = unit(rifle, computer, 4, 3);
  nearAndFree->setFlag(StateHold);
  ai().buildObjectives();
  ai().assignUnits();
  const AIObjective* capture = ai().findObjective(ObjectiveCapture, CellPos(5, 0));
  EXPECT_TRUE(far->hasFlag(StateHold));
  EXPECT_EQ(capture->nodeOf(far), nullptr);
  EXPECT_FALSE(nearButStuck->hasFlag(StateHold));
  EXPECT_EQ(capture->nodeOf(nearButStuck), nullptr);
  EXPECT_FALSE(nearAndFree->hasFlag(StateHold));
  EXPECT_NE(capture->nodeOf(nearAndFree), nullptr);
}

TEST_F(Assignment, DefendersMatchTheThreatByClassUntilItIsMet) {
  building(computer, 5, 0);
  unit(tank, human, 5, 1);   // ground strength 60 - 50
  unit(rifle, human, 5, 7);  // an enemy capturer 7 away: the building ranks first
  Unit* antiAir = unit(flak, computer, 5, 2);
  Unit* first = unit(tank, computer, 5, 3);
  Unit* second = unit(tank, computer, 5, 4);
  ai().buildObjectives();
  ai().assignUnits();
  const AIObjective* defend = ai().findObjective(ObjectiveDefend, CellPos(5, 0));
  ASSERT_EQ(defend->units.count(), 1);
  EXPECT_NE(defend->nodeOf(first), nullptr);
  EXPECT_EQ(defend->groundStrength, 0);
  const AIObjective* attack = ai().findObjective(ObjectiveAttack, CellPos(-1, -1));
  EXPECT_NE(attack->nodeOf(antiAir), nullptr);
  EXPECT_NE(attack->nodeOf(second), nullptr);
}

TEST_F(Assignment, WhoLooksForSupplyAndWhy) {
  TypeSpec dear;
  dear.name = L"dear";
  dear.energy = 6;
  UnitType* dearTank = shelf.unit(dear);
  TypeShelf::addWeapon(dearTank, 20, 1, 1, 10, TargetGround);
  TypeSpec cheap = dear;
  cheap.name = L"cheap";
  cheap.energy = 5;
  cheap.material = 5;
  UnitType* cheapTank = shelf.unit(cheap);
  TypeShelf::addWeapon(cheapTank, 20, 1, 1, 10, TargetGround);
  struct Case {
    UnitType* type;
    int troopers, ammo, fuel;
    int need;  // -1: not in the find-supply objective
  };
  const Case cases[] = {
      {dearTank, 4, 10, 50, NeedRepair},   // fewer than half its troopers, and dear enough to mend
      {dearTank, 5, 10, 50, -1},           // exactly half
      {cheapTank, 4, 10, 50, -1},          // too cheap to mend, and nothing else lacking
      {cheapTank, 4, 4, 50, NeedReammo},   // 4 x 20 of 10 x 20: below half
      {cheapTank, 10, 5, 50, -1},          // exactly half
      {cheapTank, 10, 10, 11, NeedRefuel}, // below 50 / 4 = 12
      {cheapTank, 10, 10, 12, -1},
      {truck, 10, 0, 50, NeedRestock},     // every tool spent: only a shop fills them
      {truck, 10, 1, 50, -1},              // a charge left in each
  };
  std::vector<Unit*> units;
  int x = 0;
  for (const Case& c : cases) {
    Unit* u = unit(c.type, computer, x++, 5);
    u->troopers = static_cast<uint8_t>(c.troopers);
    for (int32_t& charges : u->ammo) charges = c.ammo;
    u->fuel = static_cast<uint8_t>(c.fuel);
    u->setFlag(StateHold);
    units.push_back(u);
  }
  ai().buildObjectives();
  ai().assignUnits();
  const AIObjective* findSupply = ai().findObjective(ObjectiveFindSupply, CellPos(-1, -1));
  for (size_t i = 0; i < units.size(); ++i) {
    const AIAllocNode* n = findSupply->nodeOf(units[i]);
    EXPECT_EQ(n ? static_cast<int>(n->need) : -1, cases[i].need) << "case " << i;
    EXPECT_EQ(units[i]->hasFlag(StateHold), !n) << "case " << i;
  }
}

TEST_F(Assignment, TheMostEagerAttackFirstSuppliersSupplyAndTheUnarmedStayOut) {
  auto armed = [&](const wchar_t* name, int initiative) {
    TypeSpec s;
    s.name = name;
    UnitType* t = shelf.unit(s);
    t->initiative = initiative;
    TypeShelf::addWeapon(t, 20, 1, 1, 10, TargetGround);
    return t;
  };
  unit(armed(L"a", 5), computer, 0, 0);
  unit(armed(L"b", 9), computer, 1, 0);
  unit(armed(L"c", 5), computer, 2, 0);
  unit(armed(L"shy", -1), computer, 3, 0);
  TypeSpec unarmed;
  unarmed.name = L"unarmed";
  unit(shelf.unit(unarmed), computer, 4, 0);
  unit(truck, computer, 5, 0);
  ai().buildObjectives();
  ai().assignUnits();
  EXPECT_EQ(unitNames(*ai().findObjective(ObjectiveAttack, CellPos(-1, -1))), (Strings{"b", "a", "c"}));
  EXPECT_EQ(unitNames(*ai().findObjective(ObjectiveSupply, CellPos(-1, -1))), (Strings{"truck"}));
  EXPECT_EQ(game.computerProgressDone, 20);
}

TEST_F(Assignment, UnitsOfABuildingStandNearestFirstAndANewcomerAfterItsEquals) {
  Building* b = building(computer, 5, 0);
  AIObjective o;
  o.target = b;
  o.groundStrength = 1000;
  // 3, 1, 3 and 2 away from the building.
  std::vector<Unit*> units{unit(tank, computer, 5, 3), unit(tank, computer, 5, 1), unit(tank, computer, 6, 3),
                           unit(tank, computer, 5, 2)};
  ASSERT_EQ(cellDistance(units[2]->cell, b->cell), 3);
  for (Unit* u : units) o.assignUnit(u);
  std::vector<Unit*> order;
  for (const AIAllocNode* n : each<AIAllocNode>(o.units)) order.push_back(n->unit);
  EXPECT_EQ(order, (std::vector<Unit*>{units[1], units[3], units[0], units[2]}));
  EXPECT_EQ(o.groundStrength, 1000 - 4 * 60);
}

// ---- Target scores and choices ----

class Targets : public AIFixture {
 protected:
  Targets() : AIFixture(20, 20) {}
  // A unit that stands on no cell of the grid and belongs to no list: scores read only cells.
  Unit* loose(const UnitType* type, Player* owner, int x, int y) {
    loose_.push_back(std::make_unique<Unit>(type, owner, CellPos(x, y)));
    return loose_.back().get();
  }
  int score(const Unit& a, const Unit& t) {
    const WeaponType* w = a.type->weapon(0);
    const WeaponType* cw = t.longestRangeWeaponVs(a);
    return ai().targetScore(a, t, w, cw, nullptr, nullptr);
  }
  std::vector<std::unique_ptr<Unit>> loose_;
};

TEST_F(Targets, EachTermOfTheScore) {
  building(computer, 10, 0);
  Unit* a = unit(tank, computer, 10, 10);
  const int sight = 10 * 3 * 3;
  TypeSpec lorry;
  lorry.name = L"lorry";
  lorry.ability = AbilityTransport;
  UnitType* carrier = shelf.unit(lorry);
  TypeSpec layer;
  layer.name = L"miner";
  layer.ability = AbilityMine;
  UnitType* miner = shelf.unit(layer);
  struct Row {
    const char* what;
    const UnitType* type;
    int x, y;
    int expected;
  };
  // A gun of range 1 starts at (100 - 1) x 50; the tank deals 60 and takes 60 back at distance 1.
  const Row rows[] = {
      {"a tank next to it", tank, 10, 11, 4950 + 60 - 60 + sight},
      {"a tank two away: no counter", tank, 10, 12, 4950 + 60 + sight},
      {"a capturer far from the side's buildings", rifle, 10, 11, 4950 + 60 - 50 + sight},
      {"a capturer near one", rifle, 10, 5, 4950 + 60 + 200 + sight},
      {"a transport", carrier, 10, 12, 4950 + 60 + 150 + sight},
      {"a mine layer", miner, 10, 12, 4950 + 60 - 300 + sight},
      {"a gun of range 4", howitzer, 10, 12, 4950 + 60 + 400 + sight},
      {"a supplier with three tools", truck, 10, 12, 4950 + 60 + 300 + 100 + 200 + sight},
  };
  for (const Row& r : rows) EXPECT_EQ(score(*a, *loose(r.type, human, r.x, r.y)), r.expected) << r.what;
  Unit* emptyTruck = loose(truck, human, 10, 12);
  for (int32_t& charges : emptyTruck->ammo) charges = 0;
  EXPECT_EQ(score(*a, *emptyTruck), 4950 + 60 + sight) << "tools without charges";
  Unit* mineNextTo = loose(miner, human, 10, 11);
  EXPECT_EQ(score(*a, *mineNextTo), 4950 + 60 - 300 + sight) << "no counter weapon";
}

TEST_F(Targets, ASlowAttackerPrefersWhatItCanHitFromWhereItStands) {
  Unit* gun = unit(howitzer, computer, 10, 10);
  const int base = (100 - 4) * 50 + 70 + 90;
  EXPECT_EQ(score(*gun, *loose(tank, human, 10, 12)), base + 300);
  EXPECT_EQ(score(*gun, *loose(tank, human, 10, 15)), base);
}

TEST_F(Targets, TheBestReachableTargetTheEarlierAmongEquals) {
  Unit* a = unit(tank, computer, 2, 10);
  Unit* first = unit(tank, human, 5, 10);
  unit(tank, human, 5, 11);
  TypeSpec watcher;
  watcher.name = L"watcher";
  watcher.sight = 10;  // + 1000 if it were within reach
  unit(shelf.unit(watcher), human, 19, 10);
  ai().buildRange(a);
  EXPECT_EQ(ai().chooseTarget(a), first);
}

// What it can hit from where it stands, out to its weapon's last ring; among targets alike the
// one earlier in the unit list, wherever the search around the unit meets it first.
TEST_F(Targets, TheVisibleTargetIsTheBestWithinReachTheEarlierAmongEquals) {
  struct Row {
    const char* what;
    const UnitType* attacker;
    CellPos at;
    std::vector<CellPos> enemies;
    int expected;  // index in enemies, -1 none
  };
  const Row rows[] = {
      {"two alike next to it", tank, {3, 3}, {{3, 2}, {3, 4}}, 0},
      {"on the gun's last ring", howitzer, {12, 5}, {{12, 9}}, 0},
      {"one ring past it", howitzer, {12, 14}, {{12, 19}}, -1},
  };
  std::vector<Unit*> attackers;
  std::vector<std::vector<Unit*>> enemies;
  for (const Row& r : rows) {
    attackers.push_back(unit(r.attacker, computer, r.at.x, r.at.y));
    enemies.emplace_back();
    for (CellPos c : r.enemies) enemies.back().push_back(unit(tank, human, c.x, c.y));
  }
  for (size_t i = 0; i < std::size(rows); ++i) {
    Unit* expected = rows[i].expected < 0 ? nullptr : enemies[i][static_cast<size_t>(rows[i].expected)];
    EXPECT_EQ(ai().chooseVisibleTarget(attackers[i]), expected) << rows[i].what;
  }
}

TEST_F(Targets, OutOfReachOnlyDamageAgainstCounterCounts) {
  Unit* a = unit(tank, computer, 2, 10);
  // Reachable: 4950 + 60 - 60 + 90 = 5040 at most. Out of reach: 3500 + 60 - 60, whatever else.
  Unit* far = unit(truck, human, 19, 10);
  ai().buildRange(a);
  EXPECT_EQ(ai().chooseTarget(a), far);  // alone it is chosen all the same
  Unit* near = unit(tank, human, 6, 10);
  EXPECT_EQ(ai().chooseTarget(a), near);
}

// Out of reach, targets score alike, and the earlier one would win; but one that no move brings
// nearer is passed over: a boat on the shore of its lake nearest an enemy in another lake, beyond
// land, would wait there for good (17 patrol boats did on Twin Rivers), while the enemy up the
// river it can sail is open to it.
TEST_F(Targets, AnOutOfReachTargetNoMoveBringsNearerIsPassedOver) {
  std::vector<std::string> rows(20, std::string(20, '.'));
  for (int x = 2; x <= 8; ++x) rows[8][static_cast<size_t>(x)] = 'w';    // the other lake
  for (int x = 2; x <= 17; ++x) rows[12][static_cast<size_t>(x)] = 'w';  // the boat's lake
  for (int y = 2; y <= 12; ++y) rows[static_cast<size_t>(y)][17] = 'w';  // and its river
  world.paint(rows);
  TypeShelf::addWeapon(boat, 15, 1, 1, 10, TargetGround);  // a deck gun for the shore
  Unit* a = unit(boat, computer, 5, 12);
  unit(boat, human, 5, 8);  // across the land, and first in the list
  unit(tank, human, 12, 15);  // inland: the lake has cells nearer it, but none in reach of it
  Unit* upTheRiver = unit(boat, human, 17, 2);
  ai().buildRange(a);
  EXPECT_EQ(ai().chooseTarget(a), upTheRiver);
  game.destroyUnit(upTheRiver);
  ai().buildRange(a);
  EXPECT_EQ(ai().chooseTarget(a), nullptr) << "nothing it can go for: it stays";
}

TEST_F(Targets, NoTargetWithoutAWeaponForUnitsAndNoneUnseenWhenItMustBeSeen) {
  TypeSpec sapper;
  sapper.name = L"sapper";
  UnitType* wrecker = shelf.unit(sapper);
  TypeShelf::addWeapon(wrecker, 50, 1, 1, 10, TargetBuilding);
  Unit* w = unit(wrecker, computer, 5, 5);
  Unit* a = unit(tank, computer, 8, 8);
  Unit* t = unit(tank, human, 8, 9);
  ai().buildRange(w);
  EXPECT_EQ(ai().chooseTarget(w), nullptr);
  EXPECT_EQ(ai().chooseVisibleTarget(w), nullptr);
  EXPECT_EQ(ai().chooseVisibleTarget(a), t);
  computer->visible[static_cast<size_t>(world.map().index(t->cell))] = 0;
  EXPECT_EQ(ai().chooseVisibleTarget(a), nullptr);
}

// ---- Where a unit stops on its path ----

class Stopping : public AIFixture {
 protected:
  // Rocks everywhere but the listed cells: the path has nowhere else to go.
  void onlyOpen(const std::vector<CellPos>& open) {
    for (int y = 0; y < world.map().height; ++y)
      for (int x = 0; x < world.map().width; ++x) world.map().cellAt(CellPos(x, y)).terrain = TerrainRocks;
    for (CellPos c : open) world.map().cellAt(c).terrain = TerrainPlains;
  }
  CellPos stopOn(Unit* u, CellPos target) {
    ai().buildRange(u);
    EXPECT_GE(ai().moveMap->tracePath(target), 0);
    return ai().clipPath(u, 0);
  }
};

TEST_F(Stopping, AtTheEndOrBackPastCellsHeldByOthers) {
  Unit* u = unit(tank, computer, 5, 10);
  EXPECT_EQ(stopOn(u, u->cell), u->cell);
  EXPECT_EQ(stopOn(u, CellPos(5, 6)), CellPos(5, 6));
  unit(tank, computer, 5, 7);
  unit(tank, computer, 5, 6);
  EXPECT_EQ(stopOn(u, CellPos(5, 6)), CellPos(5, 8));
  EXPECT_EQ(ai().clipPath(u, 1), CellPos(5, 9));  // a step limit
}

// Stepping back follows the path walked, also round a bend.
TEST_F(Stopping, BackRoundABend) {
  onlyOpen({CellPos(4, 9), CellPos(4, 8), CellPos(4, 7), CellPos(5, 6)});
  Unit* u = unit(tank, computer, 4, 9);
  unit(tank, computer, 4, 7);
  unit(tank, computer, 5, 6);
  EXPECT_EQ(stopOn(u, CellPos(5, 6)), CellPos(4, 8));
}

// Never on a team-mate's building, which entering would take from him (Blue, the computer
// Green's ally on Frontier, would lose his Workshop so).
TEST_F(Stopping, OnAnOwnBuildingOrOneItCanCaptureButNoTeamMates) {
  Player* ally = world.addPlayer(2, 1, PlayerComputer);
  struct Row {
    const char* what;
    Player* owner;
    UnitType* type;
    bool onIt;
  };
  const Row rows[] = {
      {"its own", computer, tank, true},
      {"a foreign one it can capture", human, rifle, true},
      {"a team-mate's, for a capturer", ally, rifle, false},
      {"a team-mate's", ally, tank, false},
  };
  int x = 1;
  for (const Row& r : rows) {
    Building* b = building(r.owner, x, 7, ShopLand);
    Unit* u = unit(r.type, computer, x, 10);
    EXPECT_EQ(stopOn(u, b->cell), r.onIt ? b->cell : CellPos(x, 8)) << r.what;
    x += 3;
  }
}

// ---- Production ----

// Puts test types where the game looks types up by name, for as long as it lives.
class Registered {
 public:
  explicit Registered(std::vector<UnitType*> types) : types_(std::move(types)) {
    for (UnitType* t : types_) unitTypes.append(t);
  }
  ~Registered() {
    for (UnitType* t : types_) t->unlink();
  }

 private:
  std::vector<UnitType*> types_;
};

class Production : public AIFixture {
 protected:
  explicit Production(int width = 12, int height = 12) : AIFixture(width, height) {}
  UnitType* kind(const wchar_t* name, int armor, int energy, int material, uint32_t ability = 0) {
    TypeSpec s;
    s.name = name;
    s.armor = armor;
    s.energy = energy;
    s.material = material;
    s.ability = ability;
    return shelf.unit(s);
  }
  Building* factory(int x, int y, int stock, std::vector<std::wstring> builds) {
    Building* b = building(computer, x, y, ShopFactory | ShopLand);
    b->stock = stock;
    b->buildable = std::move(builds);
    return b;
  }
  Strings builtIn(const Building* b) {
    Strings names;
    for (const UCNode* n : each<UCNode>(b->units)) names.push_back(narrow(n->unit->type->name));
    return names;
  }
};

// With no enemy every weapon term is 0: armour, sight, movement and price decide, and a type must
// score above 0. Among types armed alike the same decide, and the factory builds until it cannot
// pay.
TEST_F(Production, WithoutEnemiesArmourSightMoveAndPriceDecide) {
  UnitType* cheap = kind(L"cheap", 10, 1, 1);   // -40 + 10 + 160 = 130
  UnitType* sturdy = kind(L"sturdy", 25, 2, 1); // -60 + 25 + 160 = 125
  UnitType* dear = kind(L"dear", 30, 5, 5);     // -200 + 30 + 160 = -10
  EXPECT_EQ(productionScore(*cheap, {}), 130);
  EXPECT_EQ(productionScore(*sturdy, {}), 125);
  EXPECT_EQ(productionScore(*dear, {}), -10);
  for (UnitType* t : {cheap, sturdy, dear}) TypeShelf::addWeapon(t, 10, 1, 1, 10, TargetGround);
  Registered names({cheap, sturdy, dear});
  unit(tank, human, 10, 10);  // something for them to fight
  computer->energy = 3;
  Building* f = factory(0, 0, 10, {L"dear", L"sturdy", L"cheap", L"nonexistent"});
  ai().buildInShops();
  EXPECT_EQ(builtIn(f), (Strings{"cheap", "cheap", "cheap"}));
  EXPECT_EQ(computer->energy, 0);
  EXPECT_EQ(f->stock, 7);
}

// A unit that would stand idle for good is not built, however well its type scores: one whose
// weapons hit no enemy in range of its ground, a capturer with no building to take there (but a
// team-mate's), a supplier with nobody of its side there to serve, an unarmed one.
TEST_F(Production, NothingIsBuiltThatWouldHaveNothingToDo) {
  std::vector<std::string> rows(12, std::string(12, '.'));
  for (int y = 0; y < 12; ++y) rows[static_cast<size_t>(y)][6] = 'w';  // a strait between two shores
  world.paint(rows);
  Player* ally = world.addPlayer(2, 1, PlayerComputer);
  UnitType* gun = kind(L"gun", 10, 1, 1);
  TypeShelf::addWeapon(gun, 10, 1, 1, 10, TargetGround);
  UnitType* squad = kind(L"squad", 10, 1, 1, AbilityCapture);
  TypeSpec carrierSpec;
  carrierSpec.name = L"carrier";
  carrierSpec.ability = AbilityRefuel;
  carrierSpec.canSupply = supplyBitOfLayer(LayerGround);
  UnitType* carrier = shelf.unit(carrierSpec);
  TypeShelf::addWeapon(carrier, 0, 0, 1, 200, TargetRefuel);
  UnitType* idle = kind(L"idle", 10, 1, 1);
  Registered names({gun, squad, carrier, idle});
  struct Row {
    const char* what;
    const wchar_t* type;
    std::vector<CellPos> enemies, ownUnits, foreign, allied;  // across the strait: x 7 and beyond
    bool built;
  };
  const Row rows2[] = {
      {"an enemy on its shore", L"gun", {{2, 8}}, {}, {}, {}, true},
      {"an enemy across the strait only", L"gun", {{9, 8}}, {}, {}, {}, false},
      {"a building to take on its shore", L"squad", {}, {}, {{3, 9}}, {}, true},
      {"one across the strait only", L"squad", {}, {}, {{9, 9}}, {}, false},
      {"a team-mate's on its shore", L"squad", {}, {}, {}, {{3, 9}}, false},
      {"one of its side to serve", L"carrier", {}, {{2, 8}}, {}, {}, true},
      {"its side only across the strait", L"carrier", {}, {{9, 8}}, {}, {}, false},
      {"unarmed, an enemy next to it", L"idle", {{1, 1}}, {}, {}, {}, false},
  };
  computer->energy = 1;
  for (const Row& r : rows2) {
    SCOPED_TRACE(r.what);
    for (CellPos c : r.enemies) unit(tank, human, c.x, c.y);
    for (CellPos c : r.ownUnits) unit(tank, computer, c.x, c.y);
    std::vector<Building*> others;
    for (CellPos c : r.foreign) others.push_back(building(human, c.x, c.y));
    for (CellPos c : r.allied) others.push_back(building(ally, c.x, c.y));
    Building* f = factory(0, 0, 1, {r.type});
    ai().buildInShops();
    EXPECT_EQ(builtIn(f).size(), r.built ? 1u : 0u);
    computer->energy = 1;
    game.selected = nullptr;
    world.removeUnits();
    for (Building* b : each<Building>(world.mission->buildings)) world.map().setBuilding(nullptr, b->cell);
    world.mission->buildings.deleteAll();
  }
}

TEST_F(Production, RatiosOfEnemyOverOwnStrength) {
  unit(tank, human, 10, 10);   // (10 + 30) x 10 / 10 on the ground
  unit(jet, human, 10, 11);    // 40 in the air
  unit(boat, human, 10, 2);    // 40 at sea
  unit(tank, computer, 0, 0);  // (20 + 20) x 10 / 10 against ground
  Unit* held = unit(jet, computer, 0, 3);
  held->setFlag(StateHold);    // units on hold are not counted
  unit(rifle, computer, 0, 5);  // (10 + 20): ground, and a capturer
  building(human, 8, 8);
  building(nullptr, 8, 3);
  ProductionRatios r = ai().productionRatios();
  EXPECT_FLOAT_EQ(r.ground, 40.0f / (1 + 40 + 30));
  EXPECT_FLOAT_EQ(r.air, 40.0f);
  EXPECT_FLOAT_EQ(r.naval, 40.0f / (1 + 40));
  EXPECT_FLOAT_EQ(r.capture, 2.0f / 2);
  EXPECT_EQ(r.ownCapturers, 2);
}

TEST_F(Production, ScoresPerWeaponAndClassAndTheCaptureBonus) {
  UnitType* t = kind(L"t", 10, 1, 1);                          // 10 - 40 + 160 = 130 without weapons
  TypeShelf::addWeapon(t, 16, 1, 4, 5, TargetGround | TargetWater);  // 16 x 2 with each ratio
  ProductionRatios r;
  r.ground = 1.0f;
  r.naval = 1.5f;
  EXPECT_EQ(productionScore(*t, r), 130 + 32 + 48);
  UnitType* capturer = kind(L"c", 10, 1, 1, AbilityCapture);
  struct Case {
    float ratio;
    int ownCapturers;
    int bonus;
  };
  const Case cases[] = {{1.0f, 1, 1000}, {2.0f, 2, 2000}, {5.0f / 3.0f, 3, 0}, {2.0f, 3, 2000}};
  for (const Case& c : cases) {
    ProductionRatios cr;
    cr.capture = c.ratio;
    cr.ownCapturers = c.ownCapturers;
    EXPECT_EQ(productionScore(*capturer, cr), 130 + c.bonus) << c.ratio << " " << c.ownCapturers;
  }
}

TEST_F(Production, TheCaptureBonusFallsAwayAfterTheThirdCapturer) {
  UnitType* soldier = kind(L"soldier", 10, 1, 1, AbilityCapture);  // 130 + 1000 while it counts
  UnitType* sturdy = kind(L"sturdy", 200, 1, 1);                  // 320, and 1 x 40 for its gun
  TypeShelf::addWeapon(sturdy, 1, 1, 1, 10, TargetGround);
  Registered names({soldier, sturdy});
  building(nullptr, 10, 10);  // one foreign building: ratio 1
  unit(tank, human, 10, 11);  // something for the gun
  computer->energy = 4;
  Building* f = factory(0, 0, 10, {L"soldier", L"sturdy"});
  ai().buildInShops();
  EXPECT_EQ(builtIn(f), (Strings{"soldier", "soldier", "sturdy", "sturdy"}));
}

TEST_F(Production, ARivalCapturerTwoAwayStopsAFactoryThreeAwayDoesNot) {
  UnitType* cheap = kind(L"cheap", 10, 1, 1);
  TypeShelf::addWeapon(cheap, 10, 1, 1, 10, TargetGround);  // against the rivals
  Registered names({cheap});
  computer->energy = 2;
  Building* threatened = factory(0, 0, 10, {L"cheap"});
  Building* safe = factory(10, 0, 10, {L"cheap"});
  unit(rifle, human, 0, 2);
  unit(rifle, human, 10, 3);
  ai().buildInShops();
  EXPECT_EQ(builtIn(threatened).size(), 0u);
  EXPECT_EQ(builtIn(safe).size(), 2u);
}

// Who threatens a building. For the shop a unit goes to for supply and a capturer's target: a
// capturer of any other side (team-mates too) out in the open, nearer than 6. For a factory: one
// nearer than 3, in a carrier or not. One row to a strip of the map, far from the others.
class Threats : public Production {
 protected:
  Threats() : Production(60, 12) {}
};

TEST_F(Threats, ACapturerInACarrierThreatensAFactoryButNoOtherBuilding) {
  UnitType* lorry = rifleCarrier(shelf);
  Player* ally = world.addPlayer(2, 1, PlayerComputer);
  UnitType* cheap = kind(L"cheap", 10, 0, 1);
  TypeShelf::addWeapon(cheap, 10, 1, 1, 10, TargetGround);  // against the rivals
  Registered names({cheap});
  computer->energy = 10;
  struct Row {
    const char* what;
    Player* owner;
    bool carried;
    int distance;
    bool threatened;  // the search of the shops and the capture task
    bool builds;      // the factory
  };
  const Row rows[] = {
      {"in the open, two away", human, false, 2, true, false},
      {"in a carrier, two away", human, true, 2, false, false},
      {"in the open, five away", human, false, 5, true, true},
      {"in the open, six away", human, false, 6, false, true},
      {"a team-mate's, two away", ally, false, 2, true, false},
  };
  std::vector<Building*> factories;
  int x = 2;
  for (const Row& r : rows) {
    factories.push_back(factory(x, 1, 1, {L"cheap"}));
    if (r.carried) unit(lorry, r.owner, x, 1 + r.distance);
    Unit* c = unit(rifle, r.owner, x, 1 + r.distance);
    ASSERT_EQ(c->hasFlag(StateInside), r.carried) << r.what;
    x += 12;
  }
  for (size_t i = 0; i < factories.size(); ++i)
    EXPECT_EQ(ai().enemyCapturerNear(factories[i]), rows[i].threatened) << rows[i].what;
  ai().buildInShops();
  for (size_t i = 0; i < factories.size(); ++i)
    EXPECT_EQ(builtIn(factories[i]).size(), rows[i].builds ? 1u : 0u) << rows[i].what;
}

TEST_F(Production, AFreeTypeIsBuiltOnceATurn) {
  UnitType* free = kind(L"free", 10, 0, 0);
  TypeShelf::addWeapon(free, 10, 1, 1, 10, TargetGround);
  unit(tank, human, 10, 10);
  Registered names({free});
  Building* f = factory(0, 0, 0, {L"free"});
  ai().buildInShops();
  EXPECT_EQ(builtIn(f), (Strings{"free"}));
}

}  // namespace
