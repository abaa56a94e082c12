// What the computer's factories build at the end of its turn: the enemy's strength over the
// side's own in three classes (air, ground, naval) and the foreign buildings over its capturers
// weigh every buildable type, and each factory builds the best one again and again while it can
// pay for it.
#include <climits>
#include <cmath>
#include <map>

#include "ai/AIPlayer.h"
#include "engine/Log.h"
#include "game/Building.h"
#include "game/Game.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"

namespace {
// The integer part of a float, within the int range (a NaN counts as 0).
int truncated(float v) {
  if (!(v == v)) return 0;
  if (v >= static_cast<float>(INT_MAX)) return INT_MAX;
  if (v <= static_cast<float>(INT_MIN)) return INT_MIN;
  return static_cast<int>(v);
}

// How near a rival capturer keeps a factory from building.
constexpr int FactoryThreat = 3;
// A factory never builds more in one turn than this, whatever the types cost.
constexpr int MostBuildsPerTurn = 255;
}  // namespace

int productionScore(const UnitType& type, const ProductionRatios& ratios) {
  struct Class {
    uint32_t mask;
    float ratio;
  };
  const Class classes[] = {{AirClasses, ratios.air}, {GroundClass, ratios.ground}, {NavalClasses, ratios.naval}};
  int s = 0;
  for (const WeaponType* w : each<WeaponType>(type.weapons)) {
    // Computed in single precision as the sum of the power over range, step by step.
    const float reach = static_cast<float>(w->power) * std::sqrt(static_cast<float>(w->maxrange));
    for (const Class& c : classes) {
      if ((w->targets & c.mask) == 0) continue;
      const float term = reach * c.ratio;
      s = truncated(term + static_cast<float>(s));
    }
  }
  int x = s - (type.energy + type.material) * 20;
  if ((ratios.capture > 1.9f || ratios.ownCapturers < 3) && type.hasAbility(AbilityCapture)) {
    const float bonus = ratios.capture * 1000.0f;
    x = truncated(bonus + static_cast<float>(x));
  }
  return x + type.armor + (type.sightRange + type.moveRange) * 20;
}

ProductionRatios AIPlayer::productionRatios() const {
  int ownAir = 1, ownGround = 1, ownNaval = 1, ownCapturers = 1;
  int enemyAir = 0, enemyGround = 0, enemyNaval = 0;
  for (const Unit* u : each<Unit>(mission->units)) {
    if (u->owner != player && u->isFriendOf(player)) continue;  // a team-mate's
    if (u->owner == player) {
      if (u->hasFlag(StateHold)) continue;
      const int maxTroopers = u->type->maxTroopers;
      auto value = [&](uint32_t mask) {
        const WeaponType* w = u->bestWeapon(mask, nullptr, 0);
        return w ? (w->power + 20 * u->rank) * u->troopers / maxTroopers : 0;
      };
      ownAir += value(AirClasses);
      ownGround += value(GroundClass);
      ownNaval += value(NavalClasses);
      if (u->hasFlag(AbilityCapture)) ++ownCapturers;
    } else {
      const int v = (u->type->armor + 30 * u->rank) * u->troopers / u->type->maxTroopers;
      const uint32_t where = u->type->whereMove;
      if (where & MoveGround) enemyGround += v;
      if (where & MoveAnyWater) enemyNaval += v;
      if (where & MoveAnyAir) enemyAir += v;
    }
  }
  int foreign = 0;
  for (const Building* b : each<Building>(mission->buildings))
    if (!b->isFriendOf(player)) ++foreign;
  ProductionRatios r;
  r.air = static_cast<float>(enemyAir) / static_cast<float>(ownAir);
  r.ground = static_cast<float>(enemyGround) / static_cast<float>(ownGround);
  r.naval = static_cast<float>(enemyNaval) / static_cast<float>(ownNaval);
  r.capture = static_cast<float>(foreign) / static_cast<float>(ownCapturers);
  r.ownCapturers = ownCapturers;
  return r;
}

bool AIPlayer::workFrom(const Building& shop, const UnitType& type) {
  // A unit of the type as it would come out of the shop, to ask what its ground reaches.
  const Unit probe(&type, player, shop.cell);
  if (type.hasAbility(AbilityCapture)) {
    for (const Building* b : each<Building>(mission->buildings))
      if (!b->isFriendOf(player) && onGroundOf(probe, b->cell)) return true;
  }
  if (type.hasAbility(SupplierAbilities)) {
    for (const Unit* u : each<Unit>(mission->units))
      if (u->owner == player && (type.canSupply & supplyBitOfLayer(u->layer)) && onGroundOf(probe, u->cell)) return true;
  }
  for (const Enemy& e : enemies()) {
    const Unit* t = e.unit;
    if (t->hasFlag(StateInside)) continue;
    const WeaponType* w = probe.longestRangeWeaponVs(*t);
    if (!w) continue;
    if (rangeOnGround(probe, t->cell, w->minrange, w->maxrange)) return true;
  }
  return false;
}

void AIPlayer::buildInShops() {
  ProductionRatios ratios = productionRatios();
  for (Building* b : each<Building>(mission->buildings)) {
    if (b->owner != player || !b->type->hasFlag(ShopFactory)) continue;
    const Unit* rival = findNearestUnit(false, b->cell, AbilityCapture, 0, nullptr);
    if (rival && cellDistance(rival->cell, b->cell) < FactoryThreat) continue;
    // Asked once a factory: what it builds this turn does not change what there is to do.
    std::map<const UnitType*, bool> work;
    auto hasWork = [&](const UnitType* t) {
      auto it = work.find(t);
      if (it == work.end()) it = work.emplace(t, workFrom(*b, *t)).first;
      return it->second;
    };
    for (int built = 0; built < MostBuildsPerTurn; ++built) {
      const UnitType* best = nullptr;
      int bestScore = 0;
      for (const std::wstring& name : b->buildable) {
        const UnitType* t = unitTypeFromFile(name);
        if (!t) continue;
        const int score = productionScore(*t, ratios);
        if (score > bestScore && !hasWork(t)) continue;
        if (score > bestScore) {
          best = t;
          bestScore = score;
        }
      }
      if (!best) break;
      const int energyBefore = player->energy;
      const int stockBefore = b->stock;
      // Null once the shop cannot pay for it.
      Unit* u = game.buildUnit(b, best);
      if (!u) break;
      writeLog(L"Shop: %s build: %s\n", b->name.c_str(), best->name.c_str());
      if (listener) listener->built(*b, *u);
      if (u->hasFlag(AbilityCapture)) ++ratios.ownCapturers;
      // A type that costs nothing would be built for ever: one is enough.
      if (player->energy >= energyBefore && b->stock >= stockBefore) break;
    }
  }
}
