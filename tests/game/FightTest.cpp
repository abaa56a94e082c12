// Combat: the damage formula to the bit, the modifiers, counter-fire, ranks and ammunition,
// worked fights on a fixed random sequence, a transport's losses, and the attack order around it.
#include <gtest/gtest.h>

#include "game/Fight.h"
#include "game/GameEvent.h"
#include "game/PlayKit.h"

namespace {
class Fights : public PlayKit {
 protected:
  Fights() {
    TypeSpec light;
    light.name = L"scout";
    scout = shelf.unit(light);
    scout->displayText = L"The scout";
    TypeShelf::addWeapon(scout, 10, 1, 1, 6, TargetGround);
    TypeSpec flak;
    flak.name = L"flak";
    antiAir = shelf.unit(flak);
    TypeShelf::addWeapon(antiAir, 10, 1, 2, 6, TargetAir);
  }
  // A ground unit with one gun of power 10 against ground units, for the ranges given.
  UnitType* gun(const wchar_t* name, int minrange, int maxrange) {
    TypeSpec t;
    t.name = name;
    UnitType* type = shelf.unit(t);
    TypeShelf::addWeapon(type, 10, minrange, maxrange, 6, TargetGround);
    return type;
  }
  UnitType* scout;
  UnitType* antiAir;
};

TEST(FightDamage, TheWorkedExample) {
  // Rank 1 with 10 troopers and a gun of power 10 against armour 10 on open plains, next door:
  // strength 22, toughness 21. q = 10 * 30 * 10 * 22 / (10 * 100 * 21) = 3.142857, q^0.8 = 2.4995.
  EXPECT_EQ(fightDamage(10, 30, 10, 22.0f, 10, 21.0f), 2);
  EXPECT_EQ(fightDamage(10, 33, 10, 22.0f, 10, 21.0f), 2);
  // q = 32: 32^0.8 is 16, and the widened exponent keeps it there.
  EXPECT_EQ(fightDamage(32, 25, 4, 1.0f, 1, 1.0f), 16);
  EXPECT_EQ(fightDamage(1, 30, 1, 1.0f, 1, 1.0f), 0);  // q = 0.3
  EXPECT_EQ(fightDamage(0, 33, 10, 22.0f, 10, 21.0f), 0);
  EXPECT_EQ(fightDamage(10, 30, 0, 22.0f, 10, 21.0f), 0);
  EXPECT_EQ(fightDamage(10, 30, 10, 22.0f, 0, 21.0f), fightDamage(10, 30, 10, 22.0f, 1, 21.0f));
  EXPECT_EQ(fightDamage(32767, 33, 255, 200.0f, 1, 1.0f), 255);  // clamped, never undefined
}

TEST_F(Fights, TheWorkedExampleOnTheMapAndAVeteranDefendersToughness) {
  Unit* a = world.addUnit(scout, blue, {4, 4});
  Unit* d = world.addUnit(scout, red, {4, 5});
  d->ammo[0] = 0;  // no counter-fire
  seed(1);
  Fight f(&world.map(), a, d, 0);
  f.resolve(false);
  EXPECT_EQ(f.attackerStrength, 22.0f);
  EXPECT_EQ(f.defenderToughness, 21.0f);
  EXPECT_EQ(f.damageToDefender, 2);
  EXPECT_EQ(d->troopers, 8);
  EXPECT_FALSE(f.defenderFired);
  EXPECT_EQ(a->rank, 2);  // damage without a kill: +1
  // Rank 9 on a fortified cell: toughness 10 + 3 + 20.
  world.map().cellAt({4, 5}).fortification = 0;
  d->rank = 9;
  Fight veteran(&world.map(), a, d, 0);
  EXPECT_EQ(veteran.defenderDefence, 10);
  veteran.resolve(false);
  EXPECT_EQ(veteran.defenderToughness, 33.0f);
}

// The four modifiers of a fight: the two cells' terrain, their distance, fortifications, who
// flies, and the units beside the defender.
struct ModifierCase {
  const char* what;
  char attackerTerrain, defenderTerrain;
  CellPos defenderAt;  // the attacker stands at (4,4)
  bool fortifyAttacker, fortifyDefender;
  bool attackerFlies, defenderFlies;
  // cell, 0 blue armed, 1 blue unarmed, 2 red armed, 3 red unarmed, 4 blue's team-mate armed,
  // 5 red's team-mate unarmed
  std::vector<std::pair<CellPos, int>> helpers;
  int attackerAttack, attackerDefence, defenderAttack, defenderDefence;
};

TEST_F(Fights, TableOfModifiers) {
  UnitType* plane = shelf.unit([] {
    TypeSpec t;
    t.name = L"plane";
    t.whereMove = MoveAir;
    return t;
  }());
  TypeShelf::addWeapon(plane, 10, 1, 3, 5, TargetGround | TargetAir);
  UnitType* longGun = shelf.unit([] {
    TypeSpec t;
    t.name = L"longgun";
    return t;
  }());
  TypeShelf::addWeapon(longGun, 10, 1, 3, 5, TargetGround | TargetAir);
  const CellPos next(4, 5);
  const ModifierCase cases[] = {
      {"open plains, next door", '.', '.', next, false, false, false, false, {}, 0, 0, 0, 0},
      {"hills against rocks", 'h', 'r', next, false, false, false, false, {}, -10, 10, -10, 20},
      {"swamp against forest", 's', 'f', next, false, false, false, false, {}, -5, 6, -5, 5},
      {"a pier against shallow water", 'p', '~', next, false, false, false, false, {}, 0, 0, 0, 0},
      {"open water against deep water", 'w', 'W', next, false, false, false, false, {}, 0, 0, 0, 0},
      {"forest, firing from two hexes", 'f', 's', {4, 6}, false, false, false, false, {{{4, 5}, 0}}, 5, 5, -5, 6},
      {"both fortified", '.', '.', next, true, true, false, false, {}, 3, 10, 3, 10},
      {"aircraft take no terrain and no fortification", 'h', 'r', next, true, true, true, true, {}, 0, 0, 0, 0},
      {"a ground defender under an aircraft keeps its own", '.', 'f', next, false, true, true, false, {}, 0, 0, -2, 15},
      {"helpers beside the defender", '.', '.', next, false, false, false, false,
       // (5,4) lies next to both fighters, (5,5), (4,6) and (3,5) next to the defender only.
       {{{5, 4}, 0}, {{5, 5}, 1}, {{4, 6}, 2}, {{3, 5}, 3}},
       3 + 2, 3, 3 + 2, 3 + 3},
      {"team-mates beside the defender support neither side", '.', '.', next, false, false, false, false,
       {{{5, 4}, 4}, {{3, 5}, 5}}, 0, 0, 0, 0},
  };
  Player* const owners[] = {blue, blue, red, red, world.addPlayer(2, blue->team), world.addPlayer(3, red->team)};
  for (const ModifierCase& c : cases) {
    SCOPED_TRACE(c.what);
    clearMap();
    world.map().cellAt({4, 4}).terrain = static_cast<uint16_t>(std::string(".f~wWhsrp").find(c.attackerTerrain));
    world.map().cellAt(c.defenderAt).terrain = static_cast<uint16_t>(std::string(".f~wWhsrp").find(c.defenderTerrain));
    if (c.fortifyAttacker) world.map().cellAt({4, 4}).fortification = 0;
    if (c.fortifyDefender) world.map().cellAt(c.defenderAt).fortification = 0;
    Unit* a = world.addUnit(c.attackerFlies ? plane : longGun, blue, {4, 4});
    Unit* d = world.addUnit(c.defenderFlies ? plane : longGun, red, c.defenderAt);
    for (const auto& h : c.helpers) world.addUnit(h.second % 2 ? tanker : longGun, owners[h.second], h.first);
    Fight f(&world.map(), a, d, -1);
    EXPECT_EQ(f.attackerAttack, c.attackerAttack);
    EXPECT_EQ(f.attackerDefence, c.attackerDefence);
    EXPECT_EQ(f.defenderAttack, c.defenderAttack);
    EXPECT_EQ(f.defenderDefence, c.defenderDefence);
  }
}

// The attacker's strength falls by one for each hex beyond the first, while a shot from a distance
// takes +5 in place of its terrain's attack value: 2 x rank + 20 - (distance - 1) + modifier.
TEST_F(Fights, WorkedFightsAtOneTwoAndThreeHexes) {
  UnitType* fieldGun = gun(L"fieldgun", 1, 3);
  struct {
    CellPos defenderAt;  // the attacker stands at (4,4), rank 3
    float strength;
    int damage;  // power 10, 10 troopers, armour 10, toughness 21, the draw 30
  } cases[] = {{{4, 5}, 26.0f, 2}, {{4, 6}, 30.0f, 3}, {{4, 7}, 29.0f, 3}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.defenderAt.y - 4);
    clearMap();
    Unit* a = world.addUnit(fieldGun, blue, {4, 4});
    a->rank = 3;
    Unit* d = world.addUnit(fieldGun, red, c.defenderAt);
    d->ammo[0] = 0;  // no counter-fire
    seed(1);
    Fight f(&world.map(), a, d, 0);
    f.resolve(false);
    EXPECT_EQ(f.attackerStrength, c.strength);
    EXPECT_EQ(f.attackerDraw, 30);
    EXPECT_EQ(f.damageToDefender, c.damage);
  }
}

TEST_F(Fights, CounterFireOnlyNextDoorWithAWeaponThatHitsAndEachShotCostsOneRound) {
  UnitType* howitzer = gun(L"howitzer", 1, 2);
  UnitType* mortar = gun(L"mortar", 1, 2);
  struct {
    const char* what;
    UnitType* defenderType;
    CellPos defenderAt;
    bool inside;
    bool fires;
  } cases[] = {
      {"next door, armed", scout, {4, 5}, false, true},
      {"two hexes away, in its own reach", mortar, {4, 6}, false, false},
      {"a gun that cannot hit ground", antiAir, {4, 5}, false, false},
      {"inside a carrier", scout, {4, 5}, true, false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clearMap();
    Unit* a = world.addUnit(howitzer, blue, {4, 4});
    if (c.inside) world.addUnit(truck, red, c.defenderAt);
    Unit* d = world.addUnit(c.defenderType, red, c.defenderAt);
    ASSERT_EQ(d->hasFlag(StateInside), c.inside);
    seed(3);
    Fight f(&world.map(), a, d, -1);
    f.resolve(false);
    EXPECT_EQ(f.defenderFired, c.fires);
    EXPECT_EQ(a->ammo[0], 5);
    EXPECT_EQ(d->ammo[0], c.fires ? 5 : 6);
    EXPECT_EQ(f.defenderDraw != 0, c.fires);
    EXPECT_EQ(a->troopers < 10, c.fires);
  }
}

TEST_F(Fights, AWorkedFightWithCounterFireOnAFixedRandomSequence) {
  // Blue attacks from the hills across to a red unit in the forest, one blue helper beside both.
  world.paint({"", "", "", "", "....h", "....f"});
  Unit* a = world.addUnit(tank, blue, {4, 4});
  a->rank = 4;
  Unit* d = world.addUnit(tank, red, {4, 5});
  d->rank = 2;
  d->troopers = 8;
  world.addUnit(scout, blue, {3, 4});
  seed(20240611);
  Fight f(&world.map(), a, d, -1);
  // hills -10 next door, +3 for an armed helper; hills 10, +3 for the helper beside the attacker;
  // the forest -5 and 5.
  EXPECT_EQ(f.attackerAttack, -7);
  EXPECT_EQ(f.attackerDefence, 13);
  EXPECT_EQ(f.defenderAttack, -5);
  EXPECT_EQ(f.defenderDefence, 5);
  f.resolve(false);
  EXPECT_EQ(f.attackerStrength, 21.0f);   // 2 * 4 + 20 - 0 - 7
  EXPECT_EQ(f.attackerToughness, 35.0f);  // 13 + 2 + 20
  EXPECT_FLOAT_EQ(f.defenderToughness, 26.414213f);
  EXPECT_EQ(f.defenderStrength, 19.0f);   // 2 * 2 - 5 + 20
  EXPECT_EQ(f.attackerDraw, 30);
  EXPECT_EQ(f.defenderDraw, 33);
  EXPECT_EQ(f.damageToDefender, 3);
  EXPECT_EQ(f.damageToAttacker, 2);
  EXPECT_EQ(a->troopers, 8);
  EXPECT_EQ(d->troopers, 5);
  EXPECT_EQ(a->rank, 5);  // each hurt the other: +1 both
  EXPECT_EQ(d->rank, 3);
  EXPECT_EQ(a->ammo[0], 4);
  EXPECT_EQ(d->ammo[0], 4);
}

TEST_F(Fights, AKillGivesTwoRanksAndSoDoesAnAttackerKilledByCounterFire) {
  Unit* a = world.addUnit(tank, blue, {4, 4});
  Unit* d = world.addUnit(tank, red, {4, 5});
  d->troopers = 1;
  a->rank = 5;
  seed(8);
  Fight(&world.map(), a, d, -1).resolve(false);
  EXPECT_EQ(d->troopers, 0);
  EXPECT_EQ(a->rank, 7);  // +2
  clearMap();
  a = world.addUnit(tank, blue, {4, 4});
  d = world.addUnit(tank, red, {4, 5});
  d->troopers = 1;
  a->rank = 11;
  seed(8);
  Fight(&world.map(), a, d, -1).resolve(false);
  EXPECT_EQ(d->troopers, 0);
  EXPECT_EQ(a->rank, 12);  // +2, within 12
  clearMap();
  Unit* weak = world.addUnit(tank, blue, {4, 4});
  weak->troopers = 1;
  Unit* strong = world.addUnit(tank, red, {4, 5});
  seed(8);
  Fight(&world.map(), weak, strong, -1).resolve(false);
  EXPECT_EQ(weak->troopers, 0);
  EXPECT_EQ(strong->rank, 3);
  EXPECT_EQ(weak->rank, 1);  // its shot of 1 trooper did no harm
}

TEST_F(Fights, AnEmptyWeaponSlotDoesNotFire) {
  Unit* a = world.addUnit(tank, blue, {4, 4});
  Unit* d = world.addUnit(scout, red, {4, 5});
  a->ammo[0] = 0;
  Fight f(&world.map(), a, d, 0);
  f.resolve(false);
  EXPECT_EQ(f.damageToDefender, 0);
  EXPECT_EQ(a->ammo[0], 0);
  EXPECT_TRUE(f.defenderFired);  // the defender still answers
}

TEST_F(Fights, ATransportsCargoLosesARandomShareAndAllWhenTheCarrierGoes) {
  UnitType* gun = shelf.unit([] {
    TypeSpec t;
    t.name = L"gun";
    return t;
  }());
  TypeShelf::addWeapon(gun, 40, 1, 2, 6, TargetGround);
  Unit* carrier = world.addUnit(truck, blue, {4, 4});
  Unit* first = world.addUnit(tank, blue, {4, 4});
  Unit* second = world.addUnit(tank, blue, {4, 4});
  first->id = 21;
  second->id = 22;
  second->troopers = 2;
  GameEvent* lost = new GameEvent;
  lost->playerId = 0;
  lost->condition = EventUnitDestroyed;
  lost->objectId = 22;
  lost->action = ActionNone;
  mission.events.append(lost);
  Unit* g = world.addUnit(gun, red, {4, 6});
  seed(2);
  Fight f(&world.map(), g, carrier, -1);
  f.resolve(false);
  // Two hexes: no counter-fire. The carrier loses first, then each rider a draw up to the loss:
  // 8 and 6 on this sequence.
  EXPECT_EQ(f.attackerDraw, 30);
  EXPECT_EQ(f.damageToDefender, 8);
  EXPECT_EQ(carrier->troopers, 2);
  EXPECT_EQ(first->troopers, 2);
  EXPECT_EQ(lost->done, 1);  // the second rider died inside: its owner's event fired
  ASSERT_EQ(asTransport(carrier)->unitCount(), 1);
  EXPECT_EQ(mission.units.count(), 3);
  // A second shot finishes the carrier: everything in it goes with it, the one way.
  game.selected = first;
  Fight(&world.map(), g, carrier, -1).resolve(false);
  EXPECT_EQ(carrier->troopers, 0);
  EXPECT_EQ(mission.units.count(), 2);  // the gun and the empty carrier, left to the attack order
  EXPECT_EQ(game.selected, nullptr);
  EXPECT_EQ(asTransport(carrier)->unitCount(), 0);
}

TEST_F(Fights, TheAttackOrderRemovesTheDeadWithTheirExplosionAndRecord) {
  Unit* a = world.addUnit(tank, blue, {4, 4});
  Unit* d = world.addUnit(tank, red, {4, 5});
  d->troopers = 1;
  seed(2);
  EXPECT_EQ(game.attack(a, d, 0), DefenderDestroyed);
  EXPECT_EQ(world.map().unitAt({4, 5}), nullptr);
  EXPECT_EQ(mission.units.count(), 1);
  EXPECT_EQ(view.explosionFrames, 6);  // blue's turn: the human sees it
  EXPECT_TRUE(kills().empty());        // a computer's loss is not in the kill list
  EXPECT_EQ(a->facing, DirS);
  EXPECT_TRUE(a->hasFlag(StateDone | StateAttacked | StateMoved));
  // Blue's own attacker dies by counter-fire: recorded for blue.
  clearMap();
  Unit* weak = world.addUnit(tank, blue, {4, 4});
  weak->troopers = 1;
  world.addUnit(tank, red, {4, 5});
  EXPECT_EQ(game.attack(weak, world.map().unitAt({4, 5}), 0), AttackerDestroyed);
  EXPECT_EQ(kills(), std::vector<std::string>{"0:The tank@4,4"});
  EXPECT_EQ(view.explosionFrames, 6);
  EXPECT_EQ(blue->orderMode, 0);
}

// An explosion's frames come a frame's time apart, at the display's rate, and a close ends it at
// the frame it shows.
TEST_F(Fights, AnExplosionWaitsForTheNextFrameAfterEachAndACloseEndsIt) {
  Unit* u = world.addUnit(tank, blue, {4, 4});
  for (bool closing : {false, true}) {
    SCOPED_TRACE(closing ? "closing" : "running");
    view.explosionFrames = view.frameWaits = 0;
    view.waits.clear();
    view.closing = closing;
    game.showExplosion(u);
    EXPECT_EQ(view.explosionFrames, closing ? 1 : 6);
    EXPECT_EQ(view.frameWaits, view.explosionFrames);
    EXPECT_TRUE(view.waits.empty());
    EXPECT_EQ(game.explosion, 0);
  }
  view.closing = false;
}

// Sight is the survivors': a fallen attacker sees no more for its side, a fallen jammer jams no more.
TEST_F(Fights, WhatTheSideSeesAfterAnAttackIsWhatItsSurvivorsSee) {
  TypeSpec eyes;
  eyes.name = L"spotter";
  eyes.sight = 4;
  UnitType* spotter = shelf.unit(eyes);
  TypeShelf::addWeapon(spotter, 20, 1, 1, 5, TargetGround);
  TypeSpec cloud;
  cloud.name = L"jammer";
  cloud.jamming = 2;
  UnitType* jammer = shelf.unit(cloud);
  struct {
    const char* what;
    bool attackerFalls;  // else the defender, a jammer, falls
    CellPos cell;
    uint8_t seen;
  } cases[] = {
      {"the cell only the fallen attacker saw", true, {4, 3}, 0},
      {"the cell the fallen jammer clouded", false, {4, 6}, 1},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clearMap();
    for (Player* p : each<Player>(mission.players)) world.exploreAll(p);
    Unit* a = world.addUnit(c.attackerFalls ? tank : spotter, blue, {4, 4});
    Unit* d = world.addUnit(c.attackerFalls ? tank : jammer, red, {4, 5});
    (c.attackerFalls ? a : d)->troopers = 1;
    mission.updateVisibility();
    ASSERT_EQ(blue->visible[static_cast<size_t>(world.map().index(c.cell))], 1 - c.seen);
    seed(2);
    EXPECT_EQ(game.attack(a, d, 0), c.attackerFalls ? AttackerDestroyed : DefenderDestroyed);
    EXPECT_EQ(blue->visible[static_cast<size_t>(world.map().index(c.cell))], c.seen);
  }
}

TEST_F(Fights, ARedAttackSeenByTheHumanWhoseUnitItDestroys) {
  mission.currentPlayer = 1;
  mission.lastHuman = blue;
  Unit* a = world.addUnit(tank, red, {4, 4});
  Unit* d = world.addUnit(tank, blue, {4, 5});
  d->troopers = 1;
  seed(2);
  EXPECT_EQ(game.attack(a, d, -1), DefenderDestroyed);
  EXPECT_EQ(view.explosionFrames, 6);
  EXPECT_EQ(kills(), std::vector<std::string>{"0:The tank@4,5"});
  EXPECT_EQ(view.battles.size(), 1u);  // a human takes part
}

TEST_F(Fights, TheBattleWindowOpensWhenAHumanTakesPartUnlessSwitchedOff) {
  Player* green = world.addPlayer(2, 2, PlayerComputer);
  struct {
    int battleSpeed;
    Player* attacker;
    Player* defender;
    size_t windows;
  } cases[] = {{0, blue, red, 1}, {1, red, blue, 1}, {2, blue, red, 0}, {0, red, green, 0}};
  for (const auto& c : cases) {
    clearMap();
    ui.setIntVar(L"BattleSpeed", c.battleSpeed);
    Unit* a = world.addUnit(tank, c.attacker, {4, 4});
    Unit* d = world.addUnit(tank, c.defender, {4, 5});
    Fight(&world.map(), a, d, -1).run();
    EXPECT_EQ(view.battles.size(), c.windows) << c.battleSpeed;
  }
}

TEST_F(Fights, TheBattleWindowIsShownTheExchangeAsDecided) {
  Unit* a = world.addUnit(tank, blue, {4, 4});
  Unit* d = world.addUnit(scout, red, {4, 5});
  int troopersDuring = -1;
  view.onBattle = [&](const BattleReport&) { troopersDuring = d->troopers; };
  seed(4);
  Fight(&world.map(), a, d, 0).run();
  ASSERT_EQ(view.battles.size(), 1u);
  const BattleReport& r = view.battles[0];
  EXPECT_EQ(r.attacker, a);
  EXPECT_EQ(r.attackerTroopers, 10);
  EXPECT_EQ(r.attackerRank, 1);
  EXPECT_EQ(r.attackerWeapon, tank->weapon(0));
  EXPECT_EQ(r.defender, d);
  EXPECT_EQ(r.defenderTroopers, 10);
  EXPECT_TRUE(r.defenderFired);
  EXPECT_EQ(r.defenderWeapon, scout->weapon(0));
  EXPECT_LT(troopersDuring, 10);  // the losses are final before the window opens
}

TEST_F(Fights, TheCellBonusOfThePanel) {
  UnitType* plane = shelf.unit([] {
    TypeSpec t;
    t.name = L"plane";
    t.whereMove = MoveAir;
    return t;
  }());
  world.paint({"", "", "", "", "....f"});
  world.map().cellAt({4, 4}).fortification = 0;
  int attack = 0, defence = 0;
  getCellBonus({4, 4}, attack, defence);
  EXPECT_EQ(std::make_pair(attack, defence), std::make_pair(-5 + 3, 5 + 10));
  world.addUnit(tank, blue, {4, 4});
  world.addUnit(tank, blue, {4, 5});
  world.addUnit(tank, blue, {5, 4});
  world.addUnit(tank, red, {3, 4});
  // As in a fight, only the unit's own side supports it: a team-mate's unit beside it adds nothing.
  world.addUnit(tank, world.addPlayer(2, blue->team), {4, 3});
  getCellBonus({4, 4}, attack, defence);
  EXPECT_EQ(std::make_pair(attack, defence), std::make_pair(-2 + 6, 15 + 6));
  world.addUnit(plane, blue, {8, 8});
  world.map().cellAt({8, 8}).terrain = TerrainHills;
  world.addUnit(tank, blue, {8, 9});
  getCellBonus({8, 8}, attack, defence);
  EXPECT_EQ(std::make_pair(attack, defence), std::make_pair(3, 3));
  getCellBonus({-1, 0}, attack, defence);
  EXPECT_EQ(std::make_pair(attack, defence), std::make_pair(0, 0));
}
}  // namespace
