// Selection and orders: a tap on a cell selects one of the player's units and computes what it
// can do; the action buttons then give one order to the selected unit.
#include <algorithm>

#include "engine/GenericSys.h"
#include "engine/SoundManager.h"
#include "game/Building.h"
#include "game/Game.h"
#include "game/GameEvent.h"
#include "game/GameView.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/MoveMap.h"
#include "game/Player.h"
#include "game/SupplyMap.h"
#include "game/TargetMap.h"
#include "game/Unit.h"

namespace {
// Player::orderMode: nothing pending, or a selected unit waiting for its order.
constexpr int32_t NoOrder = 0;
constexpr int32_t AwaitingOrder = 1;

void markRedraw() {
  if (sys) sys->redraw = 1;
}

// Its move map, target map and supply maps (reammo, refuel, repair); whether any of them holds
// something to do.
bool computeRanges(Mission& m, Unit* u) {
  m.buildMoveMap(u);
  m.buildTargetMap(u);
  for (int kind : {SupplyReammo, SupplyRefuel, SupplyRepair}) m.buildSupplyMap(u, kind);
  bool any = m.moveMap->anyReachable || m.targetMap->anyTarget;
  for (const SupplyMap* s : m.supplyMaps) any = any || (s && s->any);
  return any;
}

// The supplier's first tool of the class with charges left, or -1.
int toolSlot(const Unit& supplier, uint32_t toolClass) {
  for (int slot = 0; slot < MaxWeapons; ++slot) {
    const WeaponType* w = supplier.weaponAt(slot);
    if (w && (w->targets & toolClass) && supplier.ammo[slot] > 0) return slot;
  }
  return -1;
}

// Having supplied, a unit may not move or attack any more; a slow one, or one that moved, is done.
void markSupplied(Unit& supplier) {
  supplier.setFlag(StateActed);
  if (supplier.hasFlag(AbilitySlow | StateMoved)) supplier.setFlag(StateDone);
}

// The layer a dive or a climb leads to; the unit's own for a type that can do neither.
int32_t layerAfter(const Unit& u, bool diving) {
  if (u.type->hasTrait(TraitDive)) return diving ? LayerUnderwater : LayerSurface;
  if (u.type->hasTrait(TraitClimb)) return diving ? LayerAir : LayerHighAir;
  return u.layer;
}
}  // namespace

void Game::clickCell(CellPos cell) {
  if (!mission || !mission->map) return;
  Player* p = mission->current();
  if (!p) return;
  // A unit the player does not see is not there for him: no panel, no hint of it.
  Unit* u = mission->map->unitAt(cell);
  if (u && !p->seesUnit(*mission->map, *u)) u = nullptr;
  cursor = cell;
  // An order pending for a unit that is no longer selected (it was lost) pends for nobody.
  if (p->orderMode != NoOrder && !selected) p->orderMode = NoOrder;

  if (p->orderMode != NoOrder) {
    // A second tap on the selected unit drops the selection; a tap elsewhere keeps it.
    if (p->orderMode == AwaitingOrder && u && u == selected) {
      deselect();
      p->orderMode = NoOrder;
    }
    if (screen) screen->showUnitInfo(u);
    return;
  }

  if (u && u->owner == p) {
    select(u);
    if (u->hasFlag(StateDone)) {
      deselect();
    } else {
      if (computeRanges(*mission, u)) {
        p->orderMode = AwaitingOrder;
      } else {
        u->setFlag(StateDone);
        deselect();
      }
      mission->checkUnitEvents(EventUnitSelected, u, p->id);
    }
    if (screen) screen->showUnitInfo(u);
    return;
  }

  if (!screen) return;
  // Nor is a building where he has never looked.
  const Map& map = *mission->map;
  Building* b = map.buildingAt(cell);
  if (b && p->explored.size() == map.cells.size() && p->explored[static_cast<size_t>(map.index(cell))])
    screen->showBuildingInfo(b);
  else
    screen->showUnitInfo(u);
}

void Game::select(Unit* unit) {
  markRedraw();
  if (selected && selected != unit && selected->hasFlag(StateMoved | StateAttacked)) selected->setFlag(StateDone);
  deselect();
  selected = unit;
  if (unit) cursor = unit->cell;
}

void Game::deselect() {
  if (!selected) return;
  cursor = selected->cell;
  selected = nullptr;
}

void Game::cancelSelection() {
  if (!selected) return;
  // A unit that is done without having moved (it supplied, or had nothing to do) keeps it so.
  if (selected->hasFlag(StateDone) && !selected->hasFlag(StateMoved)) return;
  if (mission && mission->current()) mission->current()->orderMode = NoOrder;
  deselect();
}

void Game::selectContainedUnit(Unit* unit) {
  if (!mission || !mission->map || !unit) return;
  Player* p = mission->current();
  // Only the player's own units, and only out of a container.
  if (!p || p->orderMode != NoOrder || unit->owner != p || !unit->hasFlag(StateInside) || !unit->container) return;
  select(unit);
  mission->buildMoveMap(unit);
  mission->buildTargetMap(unit);
  if (!mission->moveMap->anyReachable && !mission->targetMap->anyTarget) {
    unit->setFlag(StateDone);
    deselect();
  } else {
    p->orderMode = AwaitingOrder;
  }
}

void Game::doOrder(int order, CellPos cell) {
  switch (order) {
    case OrderCancel: cancelSelection(); break;
    case OrderMove: moveOrder(cell); break;
    case OrderAttack: attackOrder(cell); break;
    case OrderContainer: openContainer(cell); break;
    case OrderReammo: reammoAt(cell); break;
    case OrderRefuel: refuelAt(cell); break;
    case OrderRepair: repairAt(cell); break;
    case OrderClimb: climbSelected(); break;
    case OrderDive: diveSelected(); break;
    default: break;
  }
}

Unit* Game::awaitingOrder() const {
  const Player* p = mission ? mission->current() : nullptr;
  if (!p || !mission->map || p->orderMode != AwaitingOrder || !selected || selected->owner != p) return nullptr;
  return selected;
}

void Game::moveOrder(CellPos cell) {
  Unit* u = awaitingOrder();
  if (!u || !mission->moveMap) return;
  Player* p = mission->current();
  // Only where the unit may stop: not on a cell it may only pass, nor where it stands.
  if (mission->moveMap->tracePath(cell) < 0 || !mission->moveMap->allowsMoveTo(*u, cell)) return;
  // Leaving a container ends the unit's turn with this move.
  if (u->hasFlag(StateInside)) u->setFlag(StateAttacked);
  if (soundManager) soundManager->playSound(u->type->moveSound, 0, false);
  if (moveUnit(u, cell, mission->moveMap) == 1) {
    if (u->owner && u->owner->type == PlayerHuman) mission->checkUnitEvents(EventUnitInArea, u, p->id);
    p->orderMode = NoOrder;
    deselect();
    if (!u->hasFlag(StateInside)) clickCell(cell);
  } else {
    // Ambushed: the unit may be gone.
    p->orderMode = NoOrder;
    deselect();
  }
}

void Game::attackOrder(CellPos cell) {
  Unit* a = awaitingOrder();
  const TargetMap* targets = a ? mission->targetMap : nullptr;
  if (!targets || targets->unit != a || !targets->anyTarget) return;
  // Only a unit its target map marks, and one it can fire at from where it stands now.
  Unit* target = mission->map->unitAt(cell);
  if (!target || targets->distanceAt(cell.x, cell.y) == 0 || !a->canAttack(*target)) return;
  int weapon = screen ? screen->chooseWeapon(a, target) : -1;
  // Cancelled, the dialog ended by quitting, or a weapon that cannot fire at the target.
  if (screen && !a->canFireAt(weapon, *target)) {
    cancelSelection();
    return;
  }
  attack(a, target, weapon);
}

void Game::openContainer(CellPos cell) {
  if (!mission || !mission->map || !screen) return;
  const Player* p = mission->current();
  // Only the player's own buildings and transports open.
  if (Building* b = mission->map->buildingAt(cell)) {
    if (p && b->owner == p) screen->showContainer(b);
    return;
  }
  Unit* u = mission->map->unitAt(cell);
  if (u && p && u->owner == p && u->hasFlag(AbilityTransport) && asTransport(u)) screen->showContainer(u);
}

namespace {
// The supply order of a kind at a cell: the selected unit serves the unit there when its own
// supply map of that kind marks it.
Unit* servedAt(Game& g, int kind, CellPos cell) {
  const Unit* supplier = g.awaitingOrder();
  const SupplyMap* s = supplier ? g.mission->supplyMaps[kind] : nullptr;
  if (!s || !s->any || s->supplier != supplier) return nullptr;
  // The map marks the unit there, and the supplier serves it as they stand now.
  Unit* target = g.mission->map->unitAt(cell);
  return (target && s->canSupplyAt(cell) && SupplyMap::serves(*supplier, *target, kind)) ? target : nullptr;
}

void afterSupply(Game& g, Unit* target) {
  Mission& m = *g.mission;
  if (g.selected->hasFlag(StateDone)) {
    m.current()->orderMode = NoOrder;
    g.deselect();
    g.cursor = target->cell;
    if (g.screen) g.screen->showUnitInfo(target);
  } else {
    // Having acted it can no longer move or attack, but may serve others while it has charges.
    computeRanges(m, g.selected);
  }
}
}  // namespace

void Game::reammoAt(CellPos cell) {
  if (Unit* t = servedAt(*this, SupplyReammo, cell)) {
    reammoUnit(selected, t);
    afterSupply(*this, t);
  }
}

void Game::refuelAt(CellPos cell) {
  if (Unit* t = servedAt(*this, SupplyRefuel, cell)) {
    refuelUnit(selected, t);
    afterSupply(*this, t);
  }
}

void Game::repairAt(CellPos cell) {
  if (Unit* t = servedAt(*this, SupplyRepair, cell)) {
    repairUnit(selected, t);
    afterSupply(*this, t);
  }
}

void Game::reammoUnit(Unit* supplier, Unit* target) {
  markRedraw();
  if (!supplier || !target) return;
  int slot = toolSlot(*supplier, TargetReammo);
  if (slot < 0) return;
  --supplier->ammo[slot];
  target->reammo();
  markSupplied(*supplier);
}

void Game::refuelUnit(Unit* supplier, Unit* target) {
  markRedraw();
  if (!supplier || !target) return;
  int slot = toolSlot(*supplier, TargetRefuel);
  if (slot < 0) return;
  int missing = std::max(0, target->type->maxFuel - target->fuel);
  supplier->ammo[slot] -= std::min(missing, supplier->ammo[slot]);
  target->refuel(false);
  markSupplied(*supplier);
}

void Game::repairUnit(Unit* supplier, Unit* target) {
  markRedraw();
  if (!supplier || !target) return;
  int slot = toolSlot(*supplier, TargetRepair);
  if (slot < 0) return;
  --supplier->ammo[slot];
  target->repair();
  markSupplied(*supplier);
}

Unit* Game::buildUnit(Building* shop, const UnitType* type) {
  Unit* unit = shop && type && shop->canPay(*type) ? shop->buildUnit(type) : nullptr;
  if (unit && mission) mission->updateVisibility();
  return unit;
}

void Game::diveSelected() {
  // Inside a container a unit stays at its base layer.
  Unit* u = awaitingOrder();
  if (!u || u->hasFlag(StateInside)) return;
  dive(u);
  computeRanges(*mission, u);
}

void Game::climbSelected() {
  Unit* u = awaitingOrder();
  if (!u || u->hasFlag(StateInside)) return;
  climb(u);
  computeRanges(*mission, u);
}

void Game::dive(Unit* unit) {
  if (unit) unit->layer = layerAfter(*unit, true);
}

void Game::climb(Unit* unit) {
  if (unit) unit->layer = layerAfter(*unit, false);
}
