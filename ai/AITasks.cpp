// What a computer unit does for its objective: defend, attack, find supply, capture or supply.
// A task makes at most one plan for the unit: a target or a destination, a move, and a shot or a
// service. The caller has built the unit's range.
#include <algorithm>
#include <vector>

#include "ai/AIPlayer.h"
#include "engine/Log.h"
#include "game/Building.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"

namespace {
bool carriesTool(const Unit& u, uint32_t tool, bool withCharges) {
  for (int i = 0; i < MaxWeapons; ++i) {
    const WeaponType* w = u.weaponAt(i);
    if (w && (w->targets & tool) && (!withCharges || u.ammo[i] > 0)) return true;
  }
  return false;
}

bool movesInAir(const Unit& u) { return (u.type->whereMove & MoveAnyAir) != 0; }
}  // namespace

int AIPlayer::attackUnit(Unit* u, Unit* t) {
  // A human cannot fire twice, nor after acting, nor from inside: neither can the computer.
  if (u->hasFlag(StateAttacked | StateActed | StateDone | StateInside)) return 0;
  game.showEnemyMove(u->cell);
  game.showEnemyMove(t->cell);
  if (listener) listener->attacking(*u, *t);
  const int result = game.attack(u, t, -1);
  if (listener) listener->attacked(result);
  return result;
}

void AIPlayer::retreatAfter(Unit* u, int attackResult) {
  if (attackResult & AttackerDestroyed) return;
  if (u->hasFlag(StateAttacked) && u->type->hasTrait(TraitMoveAfterFire)) retreat(u);
}

int AIPlayer::retreat(Unit* u) {
  const Building* b = findNearestBuilding(u->owner, u->cell, nullptr);
  if (!b) return 0;
  buildRange(u);
  return moveTowards(u, b->cell, 1, 1);
}

void AIPlayer::defendTask(Unit* u, AIObjective* o) {
  (void)o;  // the defended building plays no part in the choice
  Unit* t = chooseTargetWithFlags(u, AbilityCapture);
  if (!t) t = chooseTarget(u);
  if (!t) return;
  const WeaponType* w = u->weaponAgainst(*t, nullptr);
  if (u->hasFlag(StateInside)) {
    moveTowards(u, t->cell, w ? w->minrange : 0, w ? w->maxrange : 0);
    return;
  }
  int result = 0;
  if (w && visible(t->cell)) {
    result = attackUnit(u, t);
  } else if (u->hasFlag(StateHold | AbilitySlow)) {
    Unit* near = chooseVisibleTarget(u);
    if (!near) return;
    result = attackUnit(u, near);
  } else {
    const WeaponType* lw = u->longestRangeWeaponVs(*t);
    const int r = moveTowards(u, t->cell, lw ? lw->minrange : 0, lw ? lw->maxrange : 0);
    if (r == MoveLost) return;
    if (r == MoveStopped) {
      if (!u->canAttack(*t) || !visible(t->cell)) return;
      result = attackUnit(u, t);
    } else {
      Unit* near = chooseVisibleTarget(u);
      if (!near) return;
      result = attackUnit(u, near);
    }
  }
  retreatAfter(u, result);
}

void AIPlayer::attackTask(Unit* u) {
  const bool inside = u->hasFlag(StateInside);
  Unit* t = chooseVisibleTarget(u);
  if (!inside && t) {
    attackUnit(u, t);  // from where it stands: no retreat
    return;
  }
  if (u->hasFlag(StateHold) || u->fuel == 0) return;
  t = chooseTarget(u);
  if (!t) return;
  const WeaponType* w = u->weaponAgainst(*t, nullptr);
  if (!w) w = u->longestRangeWeaponVs(*t);
  const int r = moveTowards(u, t->cell, w ? w->minrange : 0, w ? w->maxrange : 0);
  if (r == MoveLost) return;
  int result = 0;
  if (r == MoveStopped) {
      if (u->hasFlag(StateInside) || inside || u->hasFlag(AbilitySlow)) return;
    if (u->canAttack(*t) && visible(t->cell)) {
      result = attackUnit(u, t);
    } else {
      Unit* near = chooseVisibleTarget(u);
      if (!near) return;
      result = attackUnit(u, near);
    }
  } else {
    if (inside) return;
    Unit* near = chooseVisibleTarget(u);
    if (!near) return;
    result = attackUnit(u, near);
  }
  retreatAfter(u, result);
}

int AIPlayer::findSupplyTask(Unit* u, AIObjective* o) {
  u->normalizeLayer();
  const AIAllocNode* node = o->nodeOf(u);
  uint32_t ability = AbilityRepair;
  int kind = SupplyRepair;
  if (node && node->need == NeedReammo) {
    ability = AbilityReammo;
    kind = SupplyReammo;
  } else if (node && node->need == NeedRefuel) {
    ability = AbilityRefuel;
    kind = SupplyRefuel;
  }
  const AIObjective* supply = findObjective(ObjectiveSupply, CellPos(-1, -1));
  Unit* supplier = nullptr;
  for (Unit* s = findNearestUnit(true, u->cell, ability, StateDone | StateMoved, nullptr); s;
       s = findNearestUnit(true, u->cell, ability, StateDone | StateMoved, s)) {
    const AIAllocNode* sn = supply ? supply->nodeOf(s) : nullptr;
    if (s != u && sn && !sn->partner && u->needsSupplyFrom(*s, kind)) {
      supplier = s;
      break;
    }
  }
  if (supplier) return goToSupplier(u, supplier);
  for (Building* b = findNearestBuilding(player, u->cell, nullptr); b; b = findNearestBuilding(player, u->cell, b)) {
    if (!enemyCapturerNear(b) && u->canEnter(*b) && b->materialIncome > 0 && b->type->hasFlag(ShopWorkshop))
      return goToShop(u, b);
  }
  return 0;
}

int AIPlayer::goToSupplier(Unit* u, Unit* s) {
  AIObjective* supply = findObjective(ObjectiveSupply, CellPos(-1, -1));
  AIAllocNode* n = supply ? supply->nodeOf(s) : nullptr;
  if (!n) return 0;
  if (movesInAir(*u) && u->fuel < cellDistance(u->cell, s->cell)) {
    n->partner = u;  // it stays; the supplier comes to it
    return 1;
  }
  const int r = moveTowards(u, s->cell, 0, 0);
  if (r == MoveStopped) {
    n->partner = u;
    return 1;
  }
  return r == MoveLost ? 1 : 0;
}

int AIPlayer::goToShop(Unit* u, Building* b) {
  if (u->cell == b->cell) {
    writeLog(L"Shop %s supply %s\n", b->name.c_str(), u->type->name.c_str());
    if (listener) listener->served(*b, *u);
    b->repairUnit(u);
    b->resupplyUnit(u);
    return (u->troopers < u->type->maxTroopers / 2 || u->fuel == 0) ? 1 : 0;
  }
  writeLog(L"Going to: Shop %s supply %s\n", b->name.c_str(), u->type->name.c_str());
  if (movesInAir(*u) && u->fuel < cellDistance(u->cell, b->cell)) return 1;
  return moveTowards(u, b->cell, 0, 0) == MoveNoWay ? 0 : 1;
}

int AIPlayer::captureTask(Unit* u, AIObjective* o) {
  Building* b = o->target;
  if (b && u->hasFlag(AbilityCapture)) {
    if (cellDistance(u->cell, b->cell) < 3 && enemyCapturerNear(b)) {
      attackTask(u);  // the rival capturer first
      return 0;
    }
    if (moveTowards(u, b->cell, 0, 0) != MoveStopped) return 0;
    if (u->hasFlag(StateInside) && u->cell == b->cell) {
      moveAllToAttack(o);
      actContainedUnits(b);
      return 1;
    }
  }
  attackTask(u);
  return 0;
}

void AIPlayer::moveAllToAttack(AIObjective* o) {
  AIObjective* attack = findObjective(ObjectiveAttack, CellPos(-1, -1));
  if (!attack) return;
  for (AIAllocNode* n : each<AIAllocNode>(o->units))
    if (n->unit && !n->unit->hasFlag(StateDone)) attack->assignUnit(n->unit);
}

void AIPlayer::actContainedUnits(UnitContainer* c) {
  // Every unit inside acts at most once, so one that can do nothing cannot hold up the turn. The
  // list is read afresh after each action, since an action may take a unit out (or destroy it).
  std::vector<const Unit*> tried;
  for (;;) {
    Unit* next = nullptr;
    for (UCNode* n : each<UCNode>(c->units)) {
      if (n->unit->hasFlag(StateDone) || std::find(tried.begin(), tried.end(), n->unit) != tried.end()) continue;
      next = n->unit;
      break;
    }
    if (!next) return;
    tried.push_back(next);
    buildRange(next);
    attackTask(next);
  }
}

void AIPlayer::supplyTask(Unit* u, AIObjective* o) {
  AIAllocNode* n = o->nodeOf(u);
  if (!n) return;
  if (!n->partner) {
    const bool refuels = carriesTool(*u, TargetRefuel, true);
    const bool repairs = carriesTool(*u, TargetRepair, true);
    const bool reammos = carriesTool(*u, TargetReammo, true);
    int best = 10000;
    for (Unit* c : each<Unit>(mission->units)) {
      // Never itself: it cannot stand next to itself, and would serve nobody every turn.
      if (c->owner != player || c == u) continue;
      const UnitType& t = *c->type;
      const bool qualifies =
          (refuels && c->needsSupplyFrom(*u, SupplyRefuel) && c->fuel < t.maxFuel * 3 / 4) ||
          (repairs && c->needsSupplyFrom(*u, SupplyRepair) && c->troopers < t.maxTroopers * 3 / 4) ||
          (reammos && c->needsSupplyFrom(*u, SupplyReammo) && ammunitionValue(*c) < fullAmmunitionValue(*c) / 2);
      const int d = cellDistance(c->cell, u->cell);
      if (qualifies && d < best) {
        best = d;
        n->partner = c;
      }
    }
    if (!n->partner) return;
  }
  if (!u->hasFlag(StateHold) && cellDistance(u->cell, n->partner->cell) != 1) {
    if (moveTowards(u, n->partner->cell, 0, 0) == MoveLost) return;
  }
  // A move that ends without an ambush has fired no shot, so the partner is still there.
  Unit* partner = n->partner;
  if (!partner) return;
  writeLog(L"%s: supply unit: %s\n", u->type->name.c_str(), partner->type->name.c_str());
  if (cellDistance(u->cell, partner->cell) != 1) return;
  // The tool decides, not what the partner lacks.
  int kind = -1;
  if (carriesTool(*u, TargetRepair, false))
    kind = SupplyRepair;
  else if (carriesTool(*u, TargetRefuel, false))
    kind = SupplyRefuel;
  else if (carriesTool(*u, TargetReammo, false))
    kind = SupplyReammo;
  if (kind < 0) return;
  if (listener) listener->supplying(*u, *partner, kind);
  if (kind == SupplyRepair)
    game.repairUnit(u, partner);
  else if (kind == SupplyRefuel)
    game.refuelUnit(u, partner);
  else
    game.reammoUnit(u, partner);
}
