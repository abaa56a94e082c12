/*
 * Works out and carries out one exchange of fire between two units. The constructor fills the
 * attack and defence modifiers from terrain, fortification and the units around the defender. run
 * counts the fight and decides whether the battle window shows it. resolve then turns those
 * modifiers, the ranks and the distance into strength and toughness, draws the random factors and
 * gets each side's damage from fightDamage. It then applies the losses, rank gains and ammunition
 * use, and last builds the report from the values taken before the exchange.
 */
#include "game/Fight.h"

#include <algorithm>
#include <cmath>

#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Random.h"
#include "game/Game.h"
#include "game/GameView.h"
#include "game/Player.h"
#include "game/RuleCounters.h"
#include "game/Unit.h"

// Indexed by terrain code; terrainOf keeps the index inside the tables.
const int terrainAttack[TerrainCount] = {0, -5, 0, 0, 0, -10, -5, -10, 0};
const int terrainDefence[TerrainCount] = {0, 5, 0, 0, 0, 10, 6, 20, 0};

namespace {
// Added to the attacker's attack in place of its terrain's modifier when it fires from a distance.
constexpr int DistanceFireBonus = 5;
constexpr int FortAttack = 3;
constexpr int FortDefence = 10;
// A neighbour adds more attack when it could fire on the enemy itself.
constexpr int ArmedNeighbour = 3;
constexpr int UnarmedNeighbour = 2;
constexpr int NeighbourCover = 3;
// The battle display switched off.
constexpr int BattleSpeedNone = 2;

// A cell off the map, or a code at or above TerrainCount, counts as terrain 0.
int terrainOf(const Map& map, CellPos cell) {
  int t = map.contains(cell) ? map.cellAt(cell).terrain : 0;
  return t < TerrainCount ? t : 0;
}

bool isHuman(const Unit* u) { return u && u->owner && u->owner->type == PlayerHuman; }
}  // namespace

bool movesInAir(const Unit& unit) { return (unit.type->whereMove & MoveAnyAir) != 0; }

bool isFortified(const Map& map, CellPos cell) {
  return map.contains(cell) && map.cellAt(cell).fortification != NoOverlay;
}

// Example: power 10, factor 30, troopers 10, strength 20, armour 5 and toughness 25 give q = 60000
// / 12500 = 4.8, and 4.8 to the power 0.8 is about 3.51, so 3 troopers are lost.
int fightDamage(int power, int factor, int troopers, float strength, int armour, float toughness) {
  float q = static_cast<float>(power * factor * troopers) * strength;
  q = q / (static_cast<float>(std::max(armour, 1) * 100) * toughness);
  // The negated test returns 0 for zero, negative and NaN values alike.
  if (!(q > 0.0f)) return 0;
  double damage = std::pow(static_cast<double>(q), static_cast<double>(0.8f));
  // No unit holds more than 255 troopers; the clamp keeps the conversion defined.
  return static_cast<int>(std::min(damage, 255.0));
}

Fight::Fight(Map* onMap, Unit* a, Unit* d, int weapon) : map(onMap), attacker(a), defender(d), attackerWeapon(weapon) {
  computeModifiers();
}

void Fight::run() {
  ++ruleCounters.fights;
  bool show = isHuman(attacker) || isHuman(defender);
  if (sys && sys->ui && sys->ui->getIntVar(L"BattleSpeed") == BattleSpeedNone) show = false;
  resolve(show);
}

void Fight::computeModifiers() {
  if (!map || !attacker || !defender) return;
  // Only an adjacent attacker takes its terrain's attack modifier and neighbour support.
  const bool adjacent = isAdjacent(attacker->cell, defender->cell);
  if (!movesInAir(*attacker)) {
    int t = terrainOf(*map, attacker->cell);
    attackerAttack += adjacent ? terrainAttack[t] : DistanceFireBonus;
    attackerDefence = terrainDefence[t];
    if (isFortified(*map, attacker->cell)) {
      attackerAttack += FortAttack;
      attackerDefence += FortDefence;
    }
  }
  if (!movesInAir(*defender)) {
    int t = terrainOf(*map, defender->cell);
    defenderAttack = terrainAttack[t];
    defenderDefence = terrainDefence[t];
    if (isFortified(*map, defender->cell)) {
      defenderAttack += FortAttack;
      defenderDefence += FortDefence;
    }
  }
  if (!adjacent) return;
  // The neighbours of the defender support the side they belong to.
  for (int d = 0; d < HexDirections; ++d) {
    CellPos c;
    // A nonzero result skips this direction without reading c.
    if (map->neighbour(defender->cell, d, c) != 0) continue;
    const Unit* n = map->unitAt(c);
    // The attacker is itself one of the defender's neighbours and does not support itself.
    if (!n || n == attacker) continue;
    if (n->owner == attacker->owner) {
      attackerAttack += n->canAttack(*defender) ? ArmedNeighbour : UnarmedNeighbour;
      // A friendly unit covers the attacker only when it stands next to the attacker too.
      if (isAdjacent(c, attacker->cell)) attackerDefence += NeighbourCover;
    } else if (n->owner == defender->owner) {
      defenderAttack += n->canAttack(*attacker) ? ArmedNeighbour : UnarmedNeighbour;
      defenderDefence += NeighbourCover;
    }
  }
}

void Fight::resolve(bool show) {
  if (!attacker || !defender) return;
  const int rA = attacker->rank;
  const int rD = defender->rank;
  const int tA = attacker->troopers;
  const int tD = defender->troopers;
  const int dist = cellDistance(attacker->cell, defender->cell);

  // Each cell of distance beyond 1 costs one point: rank 3 at distance 3 with attack 5 gives 6 +
  // 20 - 2 + 5 = 29, and the result is never below 1.
  attackerStrength = static_cast<float>(std::max(1, 2 * rA + 20 - (dist - 1) + attackerAttack));
  attackerToughness = std::max(1.0f, static_cast<float>(attackerDefence) + std::sqrt(static_cast<float>(rA)) + 20.0f);
  defenderToughness = std::max(1.0f, static_cast<float>(defenderDefence) + std::sqrt(static_cast<float>(rD)) + 20.0f);

  const WeaponType* aWeapon = nullptr;
  // weaponAgainst writes the chosen slot back into attackerWeapon, which the ammunition step uses
  // later.
  if (attackerWeapon == -1) {
    aWeapon = attacker->weaponAgainst(*defender, &attackerWeapon);
  } else {
    aWeapon = attacker->weaponAt(attackerWeapon);
    // A slot without ammunition does not fire: a shot from it would count the stock below zero.
    if (aWeapon && attacker->ammo[attackerWeapon] <= 0) aWeapon = nullptr;
  }

  const WeaponType* dWeapon = nullptr;
  defenderFired = false;
  // Return fire only at distance 1, and only when the defender can attack the attacker.
  if (dist == 1 && defender->canAttack(*attacker)) {
    dWeapon = defender->weaponAgainst(*attacker, &defenderWeapon);
    defenderFired = dWeapon != nullptr;
    defenderStrength = static_cast<float>(std::max(1, 2 * rD + defenderAttack + 20));
  }

  damageToDefender = 0;
  damageToAttacker = 0;
  if (aWeapon) {
    attackerDraw = randomRange(30, 33);
    damageToDefender = fightDamage(aWeapon->power, attackerDraw, tA, attackerStrength, defender->type->armor,
                                   defenderToughness);
  }
  if (dWeapon) {
    defenderDraw = randomRange(30, 33);
    damageToAttacker = fightDamage(dWeapon->power, defenderDraw, tD, defenderStrength, attacker->type->armor,
                                   attackerToughness);
  }

  // The losses are applied only after both damages are computed, so the return fire uses the
  // defender's troopers from before the shot.
  attacker->takeLosses(damageToAttacker);
  defender->takeLosses(damageToDefender);

  // A side that lost troopers gives the other one rank, or two when it was wiped out.
  if (defender->troopers < tD) attacker->addRank(defender->troopers == 0 ? 2 : 1);
  if (attacker->troopers < tA) defender->addRank(attacker->troopers == 0 ? 2 : 1);

  if (aWeapon) --attacker->ammo[attackerWeapon];
  if (dWeapon) --defender->ammo[defenderWeapon];

  if (!show || !game.screen) return;
  // The report gets the troopers and ranks saved before the exchange, so the window can show the
  // change.
  BattleReport report;
  report.attacker = attacker;
  report.attackerTroopers = tA;
  report.attackerRank = rA;
  report.attackerWeapon = aWeapon;
  report.defender = defender;
  report.defenderTroopers = tD;
  report.defenderRank = rD;
  report.defenderFired = defenderFired;
  report.defenderWeapon = dWeapon;
  game.screen->showBattle(report);
}
