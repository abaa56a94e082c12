/*
 * Answers the screens' questions about the rules' state by reading per-cell byte grids kept on
 * each player and the range maps kept on the mission. Each query answers false or null when its
 * grid or map is absent. Seeing a unit needs both the cell grid and the player's own unit check.
 */
#include "screens/ScreenRules.h"

#include <vector>

#include "game/Map.h"
#include "game/Mission.h"
#include "game/MoveMap.h"
#include "game/Player.h"
#include "game/SupplyMap.h"
#include "game/TargetMap.h"
#include "game/Unit.h"

namespace {

bool gridSet(const std::vector<uint8_t>& grid, const Map& map, CellPos cell) {
  if (!map.contains(cell)) return false;
  const size_t i = static_cast<size_t>(map.index(cell));
  // A grid whose size differs from the map's cell count, an empty one included, reads as unset
  // rather than being indexed past its end.
  return grid.size() == map.cells.size() && grid[i] != 0;
}

}  // namespace

bool hasExplored(const Player& player, const Map& map, CellPos cell) { return gridSet(player.explored, map, cell); }

bool seesCell(const Player& player, const Map& map, CellPos cell) { return gridSet(player.visible, map, cell); }

bool seesUnit(const Player& player, const Map& map, const Unit& unit) {
  return seesCell(player, map, unit.cell) && player.seesUnit(map, unit);
}

Unit* seenUnitAt(const Player& player, const Map& map, CellPos cell) {
  Unit* u = map.unitAt(cell);
  return u && seesUnit(player, map, *u) ? u : nullptr;
}

bool isTargetCell(const Mission& mission, CellPos cell) {
  // A distance of zero marks a cell outside the target range.
  return mission.targetMap && mission.targetMap->distanceAt(cell.x, cell.y) != 0;
}

bool isReachableCell(const Mission& mission, CellPos cell) {
  return mission.moveMap && mission.moveMap->contains(cell) && (mission.moveMap->at(cell).flags & MoveReachable) != 0;
}

bool canStopAtCell(const Mission& mission, CellPos cell) { return mission.moveMap && mission.moveMap->canStopAt(cell); }

bool canSupplyCell(const Mission& mission, CellPos cell, int kind) {
  // Only kinds 0 to 2 index supplyMaps; others are refused before the lookup.
  if (kind < 0 || kind > 2) return false;
  const SupplyMap* supply = mission.supplyMaps[kind];
  return supply && supply->canSupplyAt(cell) != 0;
}

bool canSupplyCell(const Mission& mission, CellPos cell) {
  return canSupplyCell(mission, cell, SupplyReammo) || canSupplyCell(mission, cell, SupplyRepair) ||
         canSupplyCell(mission, cell, SupplyRefuel);
}
