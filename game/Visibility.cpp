// Player::updateVisibility: the fog of war.
#include <algorithm>
#include <vector>

#include "game/Building.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"

namespace {
// What a cell's terrain takes from the sight of a unit looking at it.
int sightCost(uint16_t terrain) {
  if (terrain == TerrainHills) return 2;
  if (terrain == TerrainRocks) return 6;
  return 0;
}

// Rings wider than the map hold no cell inside it.
int lastRing(const Map& map, int range) { return std::min(range - 1, map.width + map.height); }
}  // namespace

void Player::updateVisibility(const Mission& mission) {
  const Map* map = mission.map;
  if (!map) return;
  const size_t n = map->cells.size();
  visible.assign(n, 0);
  unitVisible.assign(n, 0);
  if (explored.size() != n) explored.assign(n, 0);

  // Every enemy jammer that is out in the open clouds its cell and the rings around it.
  std::vector<int32_t> jamming(n, 0);
  for (const Unit* u : each<Unit>(mission.units)) {
    int j = u->type->jamming;
    if (j == 0 || u->isFriendOf(this) || u->hasFlag(StateInside) || !map->contains(u->cell)) continue;
    jamming[static_cast<size_t>(map->index(u->cell))] += j;
    for (int r = 1; r <= lastRing(*map, j); ++r)
      map->forEachRingCell(u->cell, r, [&](CellPos c) { jamming[static_cast<size_t>(map->index(c))] += j; });
  }

  for (const Unit* u : each<Unit>(mission.units)) {
    if (!u->isFriendOf(this) || !map->contains(u->cell)) continue;
    const int s = u->type->sightRange;
    const size_t own = static_cast<size_t>(map->index(u->cell));
    visible[own] = explored[own] = unitVisible[own] = 1;
    uint16_t standing = map->cells[own].terrain;
    int height = ((u->type->whereMove & MoveGround) && (standing == TerrainHills || standing == TerrainRocks)) ? 6 : 0;
    bool seesSubmarines = u->type->hasTrait(TraitSeeUboat);
    for (int r = 1; r <= lastRing(*map, s); ++r) {
      // The first ring is always seen.
      int base = (r == 1 ? -100000 : 0) - height;
      map->forEachRingCell(u->cell, r, [&](CellPos c) {
        size_t i = static_cast<size_t>(map->index(c));
        if (jamming[i] + base + sightCost(map->cells[i].terrain) >= s - r) return;
        visible[i] = explored[i] = 1;
        if (!seesSubmarines) {
          const Unit* there = map->unitAt(c);
          if (there && there->layer == LayerUnderwater && !there->isFriendOf(this)) return;
        }
        unitVisible[i] = 1;
      });
    }
  }

  // Buildings look over terrain and jamming alike, and show no units.
  for (const Building* b : each<Building>(mission.buildings)) {
    if (!b->isFriendOf(this) || !map->contains(b->cell)) continue;
    const size_t own = static_cast<size_t>(map->index(b->cell));
    visible[own] = explored[own] = 1;
    for (int r = 1; r <= lastRing(*map, b->type->sight); ++r)
      map->forEachRingCell(b->cell, r, [&](CellPos c) {
        size_t i = static_cast<size_t>(map->index(c));
        visible[i] = explored[i] = 1;
      });
  }
}

bool Player::seesUnit(const Map& map, const Unit& unit) const {
  if (unit.isFriendOf(this)) return true;
  if (!map.contains(unit.cell) || unitVisible.size() != map.cells.size()) return false;
  return unitVisible[static_cast<size_t>(map.index(unit.cell))] != 0;
}
