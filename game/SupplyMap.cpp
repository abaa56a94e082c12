#include "game/SupplyMap.h"

#include "game/Map.h"
#include "game/Unit.h"
#include "game/UnitType.h"

namespace {
// The target class of the tool that serves each SupplyKind; 0 for no kind.
uint32_t toolClass(int kind) {
  switch (kind) {
    case SupplyRefuel: return TargetRefuel;
    case SupplyReammo: return TargetReammo;
    case SupplyRepair: return TargetRepair;
    default: return 0;
  }
}

// Whether the unit has a tool of the kind with charges left.
bool hasTool(const Unit& unit, int kind) {
  const uint32_t tool = toolClass(kind);
  for (int slot = 0; slot < MaxWeapons && tool; ++slot) {
    const WeaponType* w = unit.weaponAt(slot);
    if (w && (w->targets & tool) && unit.ammo[slot] > 0) return true;
  }
  return false;
}

// Allies are not served: only the supplier's own side.
bool needsFrom(const Unit& target, const Unit& supplier, int kind) {
  return target.owner == supplier.owner && target.needsSupplyFrom(supplier, kind);
}
}  // namespace

SupplyMap::SupplyMap(const Map* onMap, const Unit* unit, int supplyKind)
    : map(onMap), supplier(unit), kind(supplyKind) {
  if (!map || !unit) return;
  from_ = unit->cell;
  if (!hasTool(*unit, kind)) return;
  for (int d = 0; d < HexDirections; ++d) {
    CellPos n;
    if (map->neighbour(from_, d, n) != 0) continue;
    const Unit* other = map->unitAt(n);
    if (other && needsFrom(*other, *unit, kind)) {
      served[d] = 1;
      any = 1;
    }
  }
}

bool SupplyMap::serves(const Unit& supplier, const Unit& target, int kind) {
  return cellDistance(supplier.cell, target.cell) == 1 && !target.hasFlag(StateInside) && hasTool(supplier, kind) &&
         needsFrom(target, supplier, kind);
}

uint8_t SupplyMap::canSupplyAt(CellPos cell) const {
  if (!any || !map) return 0;
  for (int d = 0; d < HexDirections; ++d) {
    CellPos n;
    if (map->neighbour(from_, d, n) == 0 && n == cell) return served[d];
  }
  return 0;
}
