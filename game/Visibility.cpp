// Player::computeSightFromNothing: the fog of war, computed from nothing, the reference of the sight
// the game keeps (Mission::updateVisibility keeps each team's sight between updates by the same
// rules, game/TeamSight.h).
#include <vector>

#include "game/Building.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/TeamSight.h"
#include "game/Unit.h"
#include "game/UnitType.h"

void Player::computeSightFromNothing(const Mission& mission) {
  const Map* map = mission.map;
  if (!map) return;
  const size_t n = map->cells.size();
  visible.assign(n, 0);
  unitVisible.assign(n, 0);
  if (explored.size() != n) explored.assign(n, 0);

  // Every enemy jammer that is out in the open clouds its cell and the rings around it.
  std::vector<int32_t> jamming(n, 0);
  for (const Unit* u : each<Unit>(mission.units)) {
    const int j = u->type->jamming;
    if (j == 0 || u->isFriendOf(this) || u->hasFlag(StateInside) || !map->contains(u->cell)) continue;
    jamming[static_cast<size_t>(map->index(u->cell))] += j;
    sight::forEachCellAround(*map, u->cell, j, [&](size_t i) { jamming[i] += j; });
  }

  const auto cost = [map](size_t i) { return sight::terrainCost(map->cells[i].terrain); };
  for (const Unit* u : each<Unit>(mission.units)) {
    if (!u->isFriendOf(this) || !map->contains(u->cell)) continue;
    const size_t own = static_cast<size_t>(map->index(u->cell));
    visible[own] = explored[own] = unitVisible[own] = 1;
    const int height = sight::lookHeight(u->type->whereMove, map->cells[own].terrain);
    const bool seesSubmarines = u->type->hasTrait(TraitSeeUboat);
    sight::forEachCellSeen(*map, u->cell, u->type->sightRange, height, jamming.data(), cost, [&](size_t i) {
      visible[i] = explored[i] = 1;
      if (seesSubmarines || !sight::isEnemySubmarine(map->objects[i], team)) unitVisible[i] = 1;
    });
  }

  // Buildings look over terrain and jamming alike, and show no units.
  for (const Building* b : each<Building>(mission.buildings)) {
    if (!b->isFriendOf(this) || !map->contains(b->cell)) continue;
    const size_t own = static_cast<size_t>(map->index(b->cell));
    visible[own] = explored[own] = 1;
    sight::forEachCellAround(*map, b->cell, b->type->sight, [&](size_t i) { visible[i] = explored[i] = 1; });
  }
}

bool Player::seesUnit(const Map& map, const Unit& unit) const {
  if (unit.isFriendOf(this)) return true;
  if (!map.contains(unit.cell) || unitVisible.size() != map.cells.size()) return false;
  return unitVisible[static_cast<size_t>(map.index(unit.cell))] != 0;
}
