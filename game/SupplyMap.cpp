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
}  // namespace

SupplyMap::SupplyMap(const Map* onMap, const Unit* unit, int supplyKind)
    : map(onMap), supplier(unit), kind(supplyKind) {
  if (!map || !unit) return;
  from_ = unit->cell;
  uint32_t tool = toolClass(kind);
  bool hasTool = false;
  for (int slot = 0; slot < MaxWeapons && tool; ++slot) {
    const WeaponType* w = unit->weaponAt(slot);
    if (w && (w->targets & tool) && unit->ammo[slot] > 0) {
      hasTool = true;
      break;
    }
  }
  if (!hasTool) return;
  for (int d = 0; d < HexDirections; ++d) {
    CellPos n;
    if (map->neighbour(from_, d, n) != 0) continue;
    const Unit* other = map->unitAt(n);
    // Allies are not served: only the supplier's own side.
    if (other && other->owner == unit->owner && other->needsSupplyFrom(*unit, kind)) {
      served[d] = 1;
      any = 1;
    }
  }
}

uint8_t SupplyMap::canSupplyAt(CellPos cell) const {
  if (!any || !map) return 0;
  for (int d = 0; d < HexDirections; ++d) {
    CellPos n;
    if (map->neighbour(from_, d, n) == 0 && n == cell) return served[d];
  }
  return 0;
}
