// What a computer unit does for its objective: defend, attack, find supply, capture or supply.
// A task makes at most one plan for the unit: a target or a destination, a move, and a shot or a
// service. The range of the unit is built where a task first needs it (freshRange).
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
bool movesInAir(const Unit& u) { return (u.type->whereMove & MoveAnyAir) != 0; }
}  // namespace

int AIPlayer::attackUnit(Unit* u, Unit* t) {
  // A human cannot fire twice, nor after acting, nor from inside: neither can the computer.
  if (u->hasFlag(StateAttacked | StateActed | StateDone | StateInside)) return 0;
  game.showEnemyMove(u->cell);
  game.showEnemyMove(t->cell);
  if (listener) listener->attacking(*u, *t);
  const int result = game.attack(u, t, -1);
  worldChanged(ShotFired);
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
    // Out toward where a weapon reaches the target, as the choice weighed it: onto the target's
    // own cell no unit ever gets.
    const WeaponType* mw = w ? w : u->longestRangeWeaponVs(*t);
    moveTowards(u, t->cell, mw ? mw->minrange : 0, mw ? mw->maxrange : 0);
    return;
  }
  int result = 0;
  if (w && visible(t->cell)) {
    result = attackUnit(u, t);
  } else if (u->hasFlag(StateHold | AbilitySlow)) {
    Unit* near = chooseVisibleTarget(u);
    if (!near) {
      // A slow one with nothing in reach would wait for good where it stands: it moves up toward
      // the target (a move ends its turn) and fires from there another turn.
      if (u->hasFlag(StateHold)) return;
      const WeaponType* lw = u->longestRangeWeaponVs(*t);
      moveTowards(u, t->cell, lw ? lw->minrange : 0, lw ? lw->maxrange : 0);
      return;
    }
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
  const uint32_t need = node ? node->need : NeedRepair;
  // A supplier serves with its tool, and one whose tool is spent serves nobody: only a supplier
  // with charges left is gone to. Spent tools only a shop fills.
  struct Kind {
    uint32_t ability, tool;
    int kind;
  };
  static const Kind kinds[] = {{AbilityRepair, TargetRepair, SupplyRepair},
                               {AbilityReammo, TargetReammo, SupplyReammo},
                               {AbilityRefuel, TargetRefuel, SupplyRefuel}};
  const AIObjective* supply = findObjective(ObjectiveSupply, CellPos(-1, -1));
  Unit* supplier = nullptr;
  if (need != NeedRestock) {
    const Kind& k = kinds[need];
    for (Unit* s : unitsNearestFirst(true, u->cell, k.ability)) {
      const AIAllocNode* sn = supply ? supply->nodeOf(s) : nullptr;
      if (!s->hasFlag(StateDone | StateMoved) && s != u && sn && !sn->partner && u->needsSupplyFrom(*s, k.kind) &&
          hasToolWithCharges(*s, k.tool) && (onGroundOf(*u, s->cell) || onGroundOf(*s, u->cell))) {
        supplier = s;
        break;
      }
    }
  }
  if (supplier) return goToSupplier(u, supplier);
  // The unit's grounds are asked once for all the shops (onGroundOf for each).
  UnitGrounds grounds;
  const bool onMap = groundsOf(*u, grounds);
  for (Building* b : buildingsNearestFirst(player, u->cell)) {
    if (b->type->hasFlag(ShopWorkshop) && b->materialIncome > 0 && u->canEnter(*b) && !enemyCapturerNear(b) &&
        onMap && map->contains(b->cell) && rangeOnGround(grounds, b->cell, 0, 0, nullptr))
      return goToShop(u, b);
  }
  return 0;
}

int AIPlayer::goToSupplier(Unit* u, Unit* s) {
  AIObjective* supply = findObjective(ObjectiveSupply, CellPos(-1, -1));
  AIAllocNode* n = supply ? supply->nodeOf(s) : nullptr;
  if (!n) return 0;
  // Every step costs fuel: a unit with less fuel than the way is long would end short of the
  // supplier (an aircraft would fall), or never set out; it stays and the supplier comes to it.
  if (u->fuel < cellDistance(u->cell, s->cell)) {
    n->partner = u;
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
    staleRange();
    attackTask(next);
  }
}

void AIPlayer::supplyTask(Unit* u, AIObjective* o) {
  AIAllocNode* n = o->nodeOf(u);
  if (!n) return;
  if (!n->partner) {
    const bool refuels = hasToolWithCharges(*u, TargetRefuel);
    const bool repairs = hasToolWithCharges(*u, TargetRepair);
    const bool reammos = hasToolWithCharges(*u, TargetReammo);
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
  // The tool decides, not what the partner lacks; a spent tool serves nobody, so the first tool
  // with charges left.
  int kind = -1;
  if (hasToolWithCharges(*u, TargetRepair))
    kind = SupplyRepair;
  else if (hasToolWithCharges(*u, TargetRefuel))
    kind = SupplyRefuel;
  else if (hasToolWithCharges(*u, TargetReammo))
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
