#include "ai/AIPlayer.h"

#include <algorithm>
#include <vector>

#include "engine/Log.h"
#include "game/Building.h"
#include "game/Game.h"
#include "game/GameView.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/MoveMap.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"

namespace {
// Farther than any search takes.
constexpr int FarAway = 9999;
// How near an enemy capturer makes a building threatened, and an own building a capturer a threat.
constexpr int ThreatDistance = 6;

// Where an element stands in its list; -1 when it is not there.
int listIndex(const NodeList& list, const Node* node) {
  int i = 0;
  for (Node* n = list.first(); n; n = n->next(), ++i)
    if (n == node) return i;
  return -1;
}

// Candidates are ordered by (distance, place in the list); the search takes the smallest key above
// the key of `after`, so that chaining the results lists every candidate exactly once.
struct SearchKey {
  int distance;
  int64_t place;
  bool operator<(const SearchKey& o) const { return distance < o.distance || (distance == o.distance && place < o.place); }
};

// The candidate nearest p that `accept` takes, after `after` in that order. place(x, i) is the
// list place of the i-th candidate met, afterPlace that of `after`.
template <class T, class Range, class Place, class Accept>
T* nearestAfter(const Range& candidates, CellPos p, const T* after, int64_t afterPlace, Place place, Accept accept) {
  SearchKey floor{-1, -1};
  if (after) floor = {cellDistance(after->cell, p), afterPlace};
  T* best = nullptr;
  SearchKey bestKey{FarAway, 0};
  int64_t i = 0;
  for (T* x : candidates) {
    const int64_t at = place(*x, i++);
    if (!accept(*x)) continue;
    const SearchKey key{cellDistance(x->cell, p), at};
    if (!(key < bestKey) || !(floor < key)) continue;
    best = x;
    bestKey = key;
  }
  return best;
}

// Every candidate `accept` takes, in nearestAfter's order: what chaining it would list.
template <class T, class Range, class Place, class Accept>
std::vector<T*> nearestFirst(const Range& candidates, CellPos p, Place place, Accept accept) {
  std::vector<std::pair<SearchKey, T*>> found;
  int64_t i = 0;
  for (T* x : candidates) {
    const int64_t at = place(*x, i++);
    if (accept(*x)) found.push_back({SearchKey{cellDistance(x->cell, p), at}, x});
  }
  std::sort(found.begin(), found.end(), [](const auto& x, const auto& y) { return x.first < y.first; });
  std::vector<T*> out;
  out.reserve(found.size());
  for (const auto& f : found) out.push_back(f.second);
  return out;
}

int64_t unitPlace(const Unit& u, int64_t) { return u.serial; }
int64_t listPlace(const Building&, int64_t i) { return i; }
}  // namespace

AIPlayer::AIPlayer(Game& owner, Mission* forMission)
    : game(owner), mission(forMission), player(forMission ? forMission->getPlayer(forMission->currentPlayer) : nullptr),
      map(forMission ? forMission->map : nullptr) {
  previousListener_ = game.unitDestroyed;
  game.unitDestroyed = [this](Unit* u) {
    unitDestroyed(u);
    if (previousListener_) previousListener_(u);
  };
}

AIPlayer::~AIPlayer() {
  game.unitDestroyed = previousListener_;
  delete moveMap;
  objectives.deleteAll();
}

void AIPlayer::unitDestroyed(Unit* u) {
  if (u) worldChanged(UnitLost, u->cell, u->cell, u);
}

void AIPlayer::worldChanged(uint32_t what, CellPos from, CellPos to, const Unit* lost) {
  if (what & TurnStarts) {
    waiting_.clear();
    freed_.clear();
    rangeChanged_.clear();
    forgetRanges();
    forgetGrounds();
    enemiesKnown_ = false;
    forgetEnemyCounts();
    capturerNear_.clear();
  }
  if (what & (UnitLeft | UnitLost)) freed_.push_back(from);
  if (what & (BoardingChanged | UnitLost)) rangeChanged_.push_back(from);
  if (what & BoardingChanged) rangeChanged_.push_back(to);
  if (what & ShotFired) enemiesKnown_ = false;
  if (what & UnitLost) {
    forgetRange(lost);
    if (const auto dead =
            std::find_if(enemies_.begin(), enemies_.end(), [lost](const Enemy& e) { return e.unit == lost; });
        dead != enemies_.end())
      enemies_.erase(dead);
    if (lost == enemiesTail_) enemiesKnown_ = false;
    forgetEnemyCounts();
    capturerNear_.clear();
    for (AIObjective* o : each<AIObjective>(objectives)) o->forget(lost);
  }
  if (what & HandsChanged) {
    forgetGrounds();
    forgetRanges();
    enemiesKnown_ = false;
    forgetEnemyCounts();
  }
}

void AIPlayer::forgetGrounds() {
  grounds_.clear();
  groundOfType_.clear();
  lastGroundType_ = nullptr;
  rangeAnswers_.clear();
  lastAnswers_ = nullptr;
  walks_.clear();
  walkTargets_.clear();
}

void AIPlayer::forgetEnemyCounts() {
  enemyCountsKnown_ = false;
  // A range built before they are counted again counts its own.
  if (moveMap) moveMap->useEnemyCounts(player, nullptr);
}

void AIPlayer::drawFrame() {
  if (game.screen) game.screen->drawFrame();
}

AIPlayer::RangeFor AIPlayer::rangeFor(const Unit* u) {
  RangeFor r;
  r.unit = u;
  if (u) {
    r.cell = u->cell;
    r.layer = u->layer;
    r.turnFlags = u->flags & StateTurnBits;
    r.fuel = u->fuel;
  }
  return r;
}

void AIPlayer::buildRange(const Unit* u) {
  if (moveMap) {
    // No enemy moves in the side's turn: the enemies around each cell are counted once, and
    // again after one is gone.
    if (!enemyCountsKnown_) {
      enemyCounts_ = MoveMap::countEnemiesAround(*map, player);
      enemyCountsKnown_ = true;
      moveMap->useEnemyCounts(player, &enemyCounts_);
    }
    if (!putBackRange(u)) moveMap->rebuild(u, false);
  } else {
    moveMap = new MoveMap(map, u, false);
  }
  rangeFor_ = rangeFor(u);
  rangeStops_ = false;
  for (int y = moveMap->boxMinY; y <= moveMap->boxMaxY && !rangeStops_; ++y)
    for (int x = moveMap->boxMinX; x <= moveMap->boxMaxX && !rangeStops_; ++x)
      rangeStops_ = CellPos(x, y) != moveMap->origin && moveMap->canStopAt(CellPos(x, y));
}

void AIPlayer::extendRange(const Unit* u, CellPos target, int min, int max) {
  if (!moveMap->answersAsExtended(target, min, max)) moveMap->rebuild(u, true);
}

void AIPlayer::keepRange(const Unit* u) {
  if (!moveMap || !(rangeFor_ == rangeFor(u))) return;
  KeptRange& kept = keptRanges_[u];
  keptRecords_ -= kept.range.records.size();
  moveMap->keep(kept.range);
  kept.builtFor = rangeFor_;
  kept.changesSeen = rangeChanged_.size();
  keptRecords_ += kept.range.records.size();
  // A crowd of far-reaching units on a large map keeps no more than this; the rest are built again.
  constexpr size_t MostKeptRecords = size_t{1} << 20;
  if (keptRecords_ > MostKeptRecords) forgetRange(u);
}

void AIPlayer::forgetRanges() {
  keptRanges_.clear();
  keptRecords_ = 0;
}

void AIPlayer::forgetRange(const Unit* u) {
  const auto known = keptRanges_.find(u);
  if (known == keptRanges_.end()) return;
  keptRecords_ -= known->second.range.records.size();
  keptRanges_.erase(known);
}

bool AIPlayer::putBackRange(const Unit* u) {
  const auto known = keptRanges_.find(u);
  if (known == keptRanges_.end()) return false;
  const KeptRange& kept = known->second;
  if (!(kept.builtFor == rangeFor(u)) || !moveMap->exploredAsKept(kept.range, *u)) return false;
  // What a cell costs hangs on what stands there and on the enemies beside it.
  const MoveMap::Kept& r = kept.range;
  for (size_t i = kept.changesSeen; i < rangeChanged_.size(); ++i) {
    const CellPos c = rangeChanged_[i];
    if (c.x >= r.left - 1 && c.x <= r.right + 1 && c.y >= r.top - 1 && c.y <= r.bottom + 1) return false;
  }
  moveMap->restore(r, *u);
  return true;
}

void AIPlayer::freshRange(const Unit* u) {
  if (!moveMap || !(rangeFor_ == rangeFor(u))) buildRange(u);
}

void AIPlayer::staleRange() { rangeFor_ = RangeFor(); }

void AIPlayer::initProgress() {
  int free = 0;
  for (Unit* u : each<Unit>(mission->units))
    if (u->owner == player && !u->hasFlag(StateDone | StateAssigned)) ++free;
  game.computerProgressTotal = 20 + free;
  game.computerProgressDone = 0;
}

// ---- Searches ----

Unit* AIPlayer::findNearestUnit(bool own, CellPos p, uint32_t required, uint32_t excluded, const Unit* after) const {
  const auto accept = [&](const Unit& u) {
    return (u.owner == player) == own && (u.flags & required) == required && (u.flags & excluded) == 0;
  };
  const int64_t afterPlace = after ? after->serial : 0;
  // Only the units of a required ability can answer: those filed under it are looked at.
  if (required & AbilityBits) return nearestAfter<Unit>(mission->unitsWith(required), p, after, afterPlace, unitPlace, accept);
  return nearestAfter<Unit>(each<Unit>(mission->units), p, after, afterPlace, unitPlace, accept);
}

std::vector<Unit*> AIPlayer::unitsNearestFirst(bool own, CellPos p, uint32_t required) const {
  const auto accept = [&](const Unit& u) { return (u.owner == player) == own && (u.flags & required) == required; };
  if (required & AbilityBits) return nearestFirst<Unit>(mission->unitsWith(required), p, unitPlace, accept);
  return nearestFirst<Unit>(each<Unit>(mission->units), p, unitPlace, accept);
}

Building* AIPlayer::findNearestBuilding(const Player* owner, CellPos p, const Building* after) const {
  return nearestAfter<Building>(each<Building>(mission->buildings), p, after,
                                after ? listIndex(mission->buildings, after) : 0, listPlace,
                                [&](const Building& b) { return b.owner == owner; });
}

std::vector<Building*> AIPlayer::buildingsNearestFirst(const Player* owner, CellPos p) const {
  return nearestFirst<Building>(each<Building>(mission->buildings), p, listPlace,
                                [&](const Building& b) { return b.owner == owner; });
}

AIObjective* AIPlayer::findObjective(uint32_t type, CellPos p) const {
  for (AIObjective* o : each<AIObjective>(objectives))
    if (o->type == type && (!o->target || o->target->cell == p)) return o;
  return nullptr;
}

bool AIPlayer::canReach(const Unit* u, CellPos p, int min, int max) {
  // What the move would do: it gets the unit on toward the cell, or the unit is there already.
  CellPos stop;
  return wayTowards(u, p, min, max, stop) && (stop != u->cell || inRange(*u, p, min, max));
}

bool AIPlayer::enemyCapturerNear(const Building* b) {
  const auto known = capturerNear_.find(b);
  if (known != capturerNear_.end()) return known->second;
  const bool near = anyUnitOnMapNear(b->cell, ThreatDistance - 1,
                                     [&](const Unit* u) { return u->owner != player && u->hasFlag(AbilityCapture); });
  capturerNear_.emplace(b, near);
  return near;
}

template <class Pred>
bool AIPlayer::anyUnitOnMapNear(CellPos p, int radius, Pred pred) const {
  bool found = false;
  auto look = [&](CellPos c) {
    if (found) return;
    if (Unit* u = map->unitAt(c); u && !u->hasFlag(StateInside)) found = pred(u);
  };
  if (map->contains(p)) look(p);
  for (int r = 1; r <= std::min(radius, map->width + map->height) && !found; ++r) map->forEachRingCell(p, r, look);
  return found;
}

std::vector<Unit*> AIPlayer::unitsOnMapNear(CellPos p, int radius) const {
  std::vector<Unit*> found;
  anyUnitOnMapNear(p, radius, [&](Unit* u) {
    found.push_back(u);
    return false;
  });
  std::sort(found.begin(), found.end(), [](const Unit* a, const Unit* b) { return a->serial < b->serial; });
  return found;
}

bool AIPlayer::ownBuildingNear(const Unit* u) const {
  const Building* b = findNearestBuilding(player, u->cell, nullptr);
  return b && cellDistance(b->cell, u->cell) < ThreatDistance;
}

// ---- Objectives ----

void AIPlayer::addObjective(AIObjective* o) {
  for (AIObjective* at : each<AIObjective>(objectives)) {
    if (at->priority <= o->priority) {
      objectives.insertAfter(o, at->prev());
      return;
    }
  }
  objectives.append(o);
}

void AIPlayer::sumEnemyStrength(bool friendFlag, AIObjective* o, int maxDistance) {
  if (!o->target) return;
  for (Unit* u : each<Unit>(mission->units)) {
    if (u->isFriendOf(player) != friendFlag) continue;
    const int d = cellDistance(o->target->cell, u->cell);
    if (maxDistance != -1 && d > maxDistance) continue;
    const int s = std::max(0, u->strength(nullptr) - 50 * d);
    if (u->type->whereMove & MoveAnyAir)
      o->airStrength += s;
    else if (u->type->whereMove & MoveAnyWater)
      o->navalStrength += s;
    else
      o->groundStrength += s;
  }
}

void AIPlayer::buildObjectives() {
  const int ownGoal = mission->ownGoalBuilding(player);
  const int enemyGoal = mission->enemyGoalBuilding(player);
  for (Building* b : each<Building>(mission->buildings)) {
    // No goal is -1, and so is the id of a building no event names: only a real goal counts.
    int bonus = 0;
    if (ownGoal >= 0 && b->id == ownGoal) bonus += 20;
    if (enemyGoal >= 0 && b->id == enemyGoal) bonus += 40;
    if (b->owner != player && b->isFriendOf(player)) continue;  // a team-mate's: his to mind
    AIObjective* o = new AIObjective;
    o->target = b;
    sumEnemyStrength(false, o, ThreatDistance);
    if (b->type->hasFlag(ShopFactory)) bonus += 8;
    if (b->type->hasFlag(ShopWorkshop)) bonus += 4;
    if (b->owner == player) {
      o->type = ObjectiveDefend;
      o->name = L"Defend";
      const Unit* c = findNearestUnit(false, b->cell, AbilityCapture, 0, nullptr);
      if (c && cellDistance(c->cell, b->cell) >= ThreatDistance)
        o->priority = bonus + 80;
      else
        o->priority = bonus + std::min(o->groundStrength + o->airStrength + o->navalStrength, 80);
    } else {
      o->type = ObjectiveCapture;
      o->name = L"Capture";
      const int base = bonus + 40;
      const Unit* c = findNearestUnit(true, b->cell, AbilityCapture, 0, nullptr);
      o->priority = c ? base + std::max(base - cellDistance(b->cell, c->cell), 40) : base;
    }
    addObjective(o);
  }
  struct General {
    uint32_t type;
    const wchar_t* name;
    int32_t priority;
  };
  static const General general[] = {
      {ObjectiveFindSupply, L"Find supply", 60}, {ObjectiveAttack, L"Attack", 20}, {ObjectiveSupply, L"Supply", 0}};
  for (const General& g : general) {
    AIObjective* o = new AIObjective;
    o->type = g.type;
    o->name = g.name;
    o->priority = g.priority;
    addObjective(o);
  }
  game.computerProgressDone += 10;
}

// ---- Assignment ----

int ammunitionValue(const Unit& u) {
  int value = 0;
  for (int i = 0; i < MaxWeapons; ++i) {
    const WeaponType* w = u.weaponAt(i);
    if (w && (w->targets & ToolClasses) == 0) value += w->power * u.ammo[i];
  }
  return value;
}

int fullAmmunitionValue(const Unit& u) {
  int value = 0;
  for (int i = 0; i < MaxWeapons; ++i) {
    const WeaponType* w = u.weaponAt(i);
    if (w && (w->targets & ToolClasses) == 0) value += w->power * w->maxammo;
  }
  return value;
}

bool hasToolWithCharges(const Unit& u, uint32_t tool) {
  bool has = false;
  u.type->forEachWeapon([&](int i, const WeaponType* w) { has |= u.ammo[i] > 0 && (w->targets & tool); });
  return has;
}

bool supplyNeedOf(const Unit& u, SupplyNeed* need) {
  const UnitType& t = *u.type;
  if (u.troopers < t.maxTroopers / 2 && (t.energy >= 6 || t.material >= 6))
    *need = NeedRepair;
  else if (ammunitionValue(u) < fullAmmunitionValue(u) / 2)
    *need = NeedReammo;
  else if (u.fuel < t.maxFuel / 4)
    *need = NeedRefuel;
  else if (u.hasFlag(SupplierAbilities) && !hasToolWithCharges(u, ToolClasses))
    *need = NeedRestock;  // it would serve nobody: its supply task could never be carried out
  else
    return false;
  return true;
}

void AIPlayer::assignUnits() {
  // Phase 1: every free capturer to the nearest capture target it can get toward.
  for (Unit* u : each<Unit>(mission->units)) {
    if (u->owner != player || u->hasFlag(StateDone | StateAssigned) || !u->hasFlag(AbilityCapture)) continue;
    int best = 10000;
    AIObjective* chosen = nullptr;
    // Hold plays no part in the range, so one range serves every target; it is built where the
    // first target needs it.
    staleRange();
    for (AIObjective* o : each<AIObjective>(objectives)) {
      if (o->type != ObjectiveCapture) continue;
      if (u->hasFlag(StateHold)) {
        if (cellDistance(u->cell, o->target->cell) >= ThreatDistance) continue;
        u->clearFlag(StateHold);
      }
      // Nearest by the capturer's walk: as the crow flies, the target across a river would draw it
      // to the bank, and the one by the bridge back again, turn after turn. No walk is shorter
      // than the way as the crow flies, so a target that far is no nearer.
      if (cellDistance(u->cell, o->target->cell) >= best) continue;
      const int d = walkSteps(*u, o->target->cell);
      if (d < 0 || d >= best) continue;
      if (!canReach(u, o->target->cell, 0, 0)) continue;
      best = d;
      chosen = o;
    }
    if (!chosen) continue;
    writeLog(L"CAPTURE: %s (%2d,%2d) assigned to %s (%d,%d)\n", u->type->name.c_str(), u->cell.x, u->cell.y,
             chosen->target->name.c_str(), chosen->target->cell.x, chosen->target->cell.y);
    chosen->assignUnit(u);
  }

  // Phase 2, objective by objective.
  for (AIObjective* o : each<AIObjective>(objectives)) {
    switch (o->type) {
      case ObjectiveDefend: {
        if (!o->unmatched()) break;
        for (Unit* c : unitsNearestFirst(true, o->target->cell, 0)) {
          if (c->hasFlag(StateDone | StateAssigned)) continue;
          const bool matches = (c->bestWeaponPower(AirClasses) > 0 && o->airStrength > 0) ||
                               (c->bestWeaponPower(GroundClass) > 0 && o->groundStrength > 0) ||
                               (c->bestWeaponPower(NavalClasses) > 0 && o->navalStrength > 0);
          if (!matches) continue;
          o->assignUnit(c);
          if (!o->unmatched()) break;
        }
        break;
      }
      case ObjectiveFindSupply:
        for (Unit* u : each<Unit>(mission->units)) {
          SupplyNeed need;
          if (u->owner != player || u->hasFlag(StateDone | StateAssigned) || !supplyNeedOf(*u, &need)) continue;
          static const wchar_t* const logLines[] = {L"FindRepair: %s (%2d,%2d)\n", L"FindReammo: %s (%2d,%2d)\n",
                                                    L"FindRefuel: %s (%2d,%2d)\n", L"FindRestock: %s (%2d,%2d)\n"};
          u->clearFlag(StateHold);
          o->assignForSupply(u, need);
          writeLog(logLines[need], u->type->name.c_str(), u->cell.x, u->cell.y);
        }
        break;
      case ObjectiveAttack: {
        // Every armed non-supplier left, the most eager first and in list order among equals.
        std::vector<Unit*> fighters;
        for (Unit* u : each<Unit>(mission->units)) {
          if (u->owner != player || u->hasFlag(StateDone | StateAssigned | SupplierAbilities)) continue;
          if (u->type->initiative < 0 || !u->bestWeapon(UnitClasses, nullptr, 0)) continue;
          fighters.push_back(u);
        }
        std::stable_sort(fighters.begin(), fighters.end(),
                         [](const Unit* a, const Unit* b) { return a->type->initiative > b->type->initiative; });
        for (Unit* u : fighters) o->assignUnit(u);
        break;
      }
      case ObjectiveSupply:
        for (Unit* u : each<Unit>(mission->units))
          if (u->owner == player && !u->hasFlag(StateDone | StateAssigned) && u->hasFlag(SupplierAbilities))
            o->assignUnit(u);
        break;
      default: break;  // capture: phase 1
    }
  }
  game.computerProgressDone += 10;
}
