// Whom the computer's units shoot at: one additive score per target and three choices built on it;
// and where on a laid path a unit is to stop.
#include <algorithm>
#include <cstdlib>
#include <vector>

#include "ai/AIPlayer.h"
#include "game/Building.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/MoveMap.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"

bool AIPlayer::visible(CellPos cell) const {
  if (!player || !map || !map->contains(cell)) return false;
  const size_t i = static_cast<size_t>(map->index(cell));
  return i < player->visible.size() && player->visible[i] != 0;
}

int AIPlayer::targetScore(const Unit& a, const Unit& t, const WeaponType* w, const WeaponType* cw, int* damage,
                          int* counter) const {
  const int d = cellDistance(a.cell, t.cell);
  const int dealt = a.strength(w);
  const int taken = (cw && d == 1) ? t.strength(cw) : 0;
  if (damage) *damage = dealt;
  if (counter) *counter = taken;
  int s = std::max(0, (100 - (w ? w->maxrange : 0)) * 50 - taken + dealt);
  if (t.hasFlag(AbilityCapture) && ownBuildingNear(&t))
    s += 200;
  else if (t.hasFlag(AbilityTransport))
    s += 150;
  else if (t.hasFlag(AbilityMine))
    s = std::max(0, s - 300);
  if ((a.hasFlag(AbilitySlow) || a.type->moveRange == 0) && a.canAttack(t)) s += 300;
  if (const WeaponType* tw = t.bestWeapon(AnyClass, nullptr, 0))
    if (tw->maxrange > 1) s += 100 * tw->maxrange;
  s += 10 * t.type->sightRange * t.type->sightRange;
  if (hasToolWithCharges(t, TargetRepair)) s += 300;
  if (hasToolWithCharges(t, TargetRefuel)) s += 100;
  if (hasToolWithCharges(t, TargetReammo)) s += 200;
  return s;
}

// The best score wins and the first target among equals. The best is kept as a whole number: a
// 16-bit best would let a weak target beat a very strong one whose score wraps. A target is worth
// going for only where the unit can fire at it, or a move brings the unit on toward it: one beyond
// its ground (across land or water), or whose way is filled with the side's own units, would hold
// the unit where it stands while others lie open; the next best is taken then.
Unit* AIPlayer::chooseTargetWithFlags(const Unit* a, uint32_t mask) {
  if (!a->bestWeapon(UnitClasses, nullptr, 0)) return nullptr;
  freshRange(a);
  std::vector<ScoredTarget>& scored = scored_;
  scored.clear();
  // The weapon, what the unit deals with it and where its ground reaches into the weapon's range
  // depend on the target's layer alone; the list mixes the layers.
  struct LayerFacts {
    bool known = false;
    const WeaponType* weapon = nullptr;
    int dealt = 0;
    std::vector<int8_t>* answers = nullptr;
    uint64_t reached = 0;  // the distances a weapon reaches (Unit::distancesReached)
  };
  LayerFacts byLayer[8];
  LayerFacts otherLayer;
  // A unit that moves takes the best target it fires at from here or a move brings it nearer: one
  // that is neither is never taken, and needs no score.
  const bool moves = movesAtAll(*a);
  const bool inside = a->hasFlag(StateInside);
  UnitGrounds grounds;
  const bool onMap = groundsOf(*a, grounds);
  for (const Enemy& e : enemies()) {
    if ((e.flags & StateInside) || (e.flags & mask) != mask) continue;
    LayerFacts& facts = e.layer >= 0 && e.layer < 8 ? byLayer[e.layer] : otherLayer;
    if (!facts.known || &facts == &otherLayer) {
      facts.known = true;
      facts.weapon = a->longestRangeWeapon(targetClassOfLayer(e.layer));
      facts.dealt = facts.weapon ? a->strength(facts.weapon) : 0;
      facts.answers =
          onMap && facts.weapon ? groundAnswers(grounds, facts.weapon->minrange, facts.weapon->maxrange) : nullptr;
      facts.reached = a->distancesReached(targetClassOfLayer(e.layer));
    }
    const WeaponType* w = facts.weapon;
    const int dealt = facts.dealt;
    if (!w) continue;
    // The answer kept for the cell, where there is one: whether the unit's ground reaches into
    // the weapon's range of it (0 for no).
    const int8_t kept =
        facts.answers && e.index >= 0 ? (*facts.answers)[static_cast<size_t>(e.index)] : -1;
    // No weapon reaches farther than the longest, and a step crosses a column at most: an enemy
    // more columns off is not fired at from here, and with no ground in range no move nears it.
    if (moves && kept == 0 && std::abs(e.cell.x - a->cell.x) > w->maxrange) continue;
    // Within the longest weapon's range, or another weapon reaches it from here.
    const int d = cellDistance(a->cell, e.cell);
    const bool otherWeapon = d >= 1 && d <= 63 ? (facts.reached >> d & 1) != 0
                                               : a->weaponAgainst(e.layer, e.cell, nullptr) != nullptr;
    const bool firesFromHere = distanceInRange(d, w->minrange, w->maxrange) || (!inside && otherWeapon);
    // Nothing of the unit's ground in range of it: no move brings the unit nearer. The answer
    // kept for the cell, else asked.
    if (moves && !firesFromHere) {
      if (kept == 0) continue;
      if (kept < 0 && (!onMap || !rangeOnGround(grounds, e.cell, w->minrange, w->maxrange, facts.answers))) continue;
    }
    Unit* t = e.unit;
    // What it fires back counts only next to the unit, in the score as here.
    const WeaponType* cw = d == 1 ? t->longestRangeWeaponVs(*a) : nullptr;
    extendRange(a, e.cell, w->minrange, w->maxrange);
    const int reach = moveMap->costIntoRange(e.cell, w->minrange, w->maxrange);
    int s;
    if (reach < 0) {
      // Beyond this turn's reach only what it deals and what it takes back count, as in the score.
      const int taken = cw ? t->strength(cw) : 0;
      s = std::max(0, dealt - taken + 3500);
    } else {
      s = targetScore(*a, *t, w, cw, nullptr, nullptr);
    }
    if (s > 0) scored.push_back({t, e.cell, w, s, firesFromHere});
  }
  std::stable_sort(scored.begin(), scored.end(),
                   [](const ScoredTarget& x, const ScoredTarget& y) { return x.score > y.score; });
  if (scored.empty()) return nullptr;
  if (!moves) return scored.front().target;
  for (const ScoredTarget& c : scored) {
    if (c.firesFromHere) return c.target;
    // With no cell of its range to stop on but its own, every cell of a path it could lay holds
    // one of its side: the way toward this target is full (wayTowards would find so, target by
    // target), and it goes toward none.
    if (!rangeStops_) {
      wayCrowded_ = true;
      continue;
    }
    // Else what the move would do decides.
    CellPos stop;
    if (wayTowards(a, c.cell, c.weapon->minrange, c.weapon->maxrange, stop) && stop != a->cell) return c.target;
  }
  return nullptr;
}

const std::vector<AIPlayer::Enemy>& AIPlayer::enemies() {
  if (!enemiesKnown_ || mission->units.last() != enemiesTail_) {
    enemies_.clear();
    for (Unit* t : each<Unit>(mission->units))
      if (!t->isFriendOf(player))
        enemies_.push_back({t, t->cell, t->layer, t->flags, map->contains(t->cell) ? map->index(t->cell) : -1});
    enemiesTail_ = mission->units.last();
    enemiesKnown_ = true;
  }
  return enemies_;
}

Unit* AIPlayer::chooseTarget(const Unit* a) { return chooseTargetWithFlags(a, 0); }

Unit* AIPlayer::chooseVisibleTarget(const Unit* a) {
  if (!a->bestWeapon(UnitClasses, nullptr, 0)) return nullptr;
  int best = 0;
  Unit* chosen = nullptr;
  // Only what its weapons reach from where it stands.
  for (Unit* t : unitsOnMapNear(a->cell, a->longestRangeWeapon(UnitClasses)->maxrange)) {
    if (t->isFriendOf(player) || t->hasFlag(StateInside) || !visible(t->cell)) continue;
    const WeaponType* w = a->weaponAgainst(*t, nullptr);
    if (!w) continue;
    const WeaponType* cw = t->weaponAgainst(*a, nullptr);
    const int s = targetScore(*a, *t, w, cw, nullptr, nullptr);
    if (s > best) {
      best = s;
      chosen = t;
    }
  }
  return chosen;
}

CellPos AIPlayer::clipPath(const Unit* u, int n) const {
  if (n == 0) n = 100000;
  // The cells walked, so that stepping back follows the path whatever its bends. A path never
  // visits a cell twice, so it is shorter than the map has cells.
  std::vector<CellPos> walked{u->cell};
  const size_t longest = moveMap ? moveMap->cells.size() : 0;
  CellPos cur = u->cell;
  while (n > 0 && moveMap && walked.size() <= longest) {
    const int dir = moveMap->pathDirection(cur);
    if (dir < 0) break;
    CellPos next;
    map->neighbour(cur, dir, next);
    cur = next;
    walked.push_back(cur);
    --n;
  }
  for (size_t i = walked.size(); i-- > 0;)
    if (mayEndOn(*map, *u, walked[i])) return walked[i];
  return u->cell;
}

bool mayEndOn(const Map& map, const Unit& u, CellPos c) {
  const MapObject* o = map.objectAt(c);
  if (!o || c == u.cell) return true;
  // Into a building of its own, or one it takes; entering a team-mate's would take it from him.
  // It boards no carrier.
  const Building* b = o->asBuilding();
  return b && (b->owner == u.owner || (u.hasFlag(AbilityCapture) && !b->isFriendOf(u.owner)));
}
