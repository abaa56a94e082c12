// A player's fog of war: Player::updateVisibility shows the player what the sight its team keeps
// (game/TeamSight.h) says; Player::computeSightFromNothing computes it from nothing by the same
// rules, the reference the kept sight is checked and measured against.
#include <cstdint>
#include <cstring>
#include <vector>

#include "game/Building.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/TeamSight.h"
#include "game/Unit.h"
#include "game/UnitType.h"

void Player::updateVisibility(const TeamSight& sight) {
  const std::vector<uint8_t>& seen = sight.visible();
  const size_t n = seen.size();
  if (n == 0) return;
  visible = seen;
  unitVisible = sight.unitVisible();
  unitSight = sight.unitSight();
  if (explored.size() != n) explored.assign(n, 0);
  // Thirty-two cells at a time, read whole before any is written: a byte loop is not vectorised,
  // the grids being of the same byte type.
  uint8_t* ever = explored.data();
  const uint8_t* now = seen.data();
  size_t i = 0;
  const auto at = [](const uint8_t* p) {
    uint64_t v;
    std::memcpy(&v, p, 8);
    return v;
  };
  for (; i + 32 <= n; i += 32) {
    const uint64_t a = at(ever + i) | at(now + i), b = at(ever + i + 8) | at(now + i + 8);
    const uint64_t c = at(ever + i + 16) | at(now + i + 16), d = at(ever + i + 24) | at(now + i + 24);
    std::memcpy(ever + i, &a, 8);
    std::memcpy(ever + i + 8, &b, 8);
    std::memcpy(ever + i + 16, &c, 8);
    std::memcpy(ever + i + 24, &d, 8);
  }
  for (; i < n; ++i) ever[i] |= now[i];
}

void Player::computeSightFromNothing(const Mission& mission) {
  const Map* map = mission.map;
  if (!map) return;
  const size_t n = map->cells.size();
  visible.assign(n, 0);
  unitVisible.assign(n, 0);
  unitSight.assign(n, 0);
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
    unitSight[own] = SightOfUnits | SightOfSubmarines;
    const int height = sight::lookHeight(u->type->whereMove, map->cells[own].terrain);
    const bool seesSubmarines = u->type->hasTrait(TraitSeeUboat);
    const uint8_t shows = seesSubmarines ? SightOfUnits | SightOfSubmarines : SightOfUnits;
    sight::forEachCellSeen(*map, u->cell, u->type->sightRange, height, jamming.data(), cost, [&](size_t i) {
      visible[i] = explored[i] = 1;
      unitSight[i] |= shows;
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
  if (!map.contains(unit.cell)) return false;
  const size_t i = static_cast<size_t>(map.index(unit.cell));
  if (map.objects[i] == &unit) return unitVisible.size() == map.cells.size() && unitVisible[i] != 0;
  // Off the grid, as on its way in a move: the grid's cell was seen for what stood there, if
  // anything; the unit shows as it would standing there itself.
  if (unitSight.size() != map.cells.size()) return false;
  const uint8_t needs = sight::isEnemySubmarine(&unit, team) ? SightOfSubmarines : SightOfUnits;
  return (unitSight[i] & needs) != 0;
}
