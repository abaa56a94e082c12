/*
 * Builds a grid of hex distances to the enemies a unit can attack now. The constructor sizes the
 * grid to the map and calls scan only when the unit has not attacked, acted or gone inside. scan
 * takes the range span from loaded weapons that hit a real target layer, then marks each visible,
 * non-friendly unit on rings within that span that some weapon can hit. distanceAt reads the grid
 * back.
 */
#include "game/TargetMap.h"

#include <algorithm>

#include "game/Map.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"

TargetMap::TargetMap(const Map* onMap, const Unit* attacker) : map(onMap), unit(attacker) {
  if (map) distances.assign(static_cast<size_t>(map->width) * static_cast<size_t>(map->height), 0);
  if (map && unit && !unit->hasFlag(StateAttacked | StateInside | StateActed)) scan(*unit);
}

TargetMap::~TargetMap() = default;

void TargetMap::scan(const Unit& unit) {
  for (int slot = 0; slot < MaxWeapons; ++slot) {
    const WeaponType* w = unit.weaponAt(slot);
    if (!w || (w->targets & TargetRealMask) == 0 || unit.ammo[slot] < 1) continue;
    maxRange = std::max<int32_t>(maxRange, w->maxrange);
    minRange = std::min<int32_t>(minRange, w->minrange);
  }
  anyTarget = 0;
  if (!map) return;
  const Player* owner = unit.owner;
  const size_t cellCount = distances.size();
  // Without an owner, or when the owner's visibility grid does not match the map's cell count, no
  // target is marked.
  bool sees = owner && owner->visible.size() == cellCount;
  if (!sees) return;
  // Rings of radius 0 hold no cells, and none wider than the map holds one inside it.
  int last = std::min<int32_t>(maxRange, map->width + map->height);
  // Starting at 1 skips the unit's own cell; with no loaded weapon maxRange stays 0 and no ring is
  // walked.
  for (int r = std::max<int32_t>(minRange, 1); r <= last; ++r) {
    map->forEachRingCell(unit.cell, r, [&](CellPos c) {
      size_t i = static_cast<size_t>(map->index(c));
      if (!owner->visible[i]) return;
      const Unit* other = map->unitAt(c);
      if (!other || other->isFriendOf(owner) || !unit.weaponAgainst(*other, nullptr)) return;
      distances[i] = static_cast<uint8_t>(cellDistance(c, unit.cell));
      anyTarget = 1;
    });
  }
}

int TargetMap::distanceAt(int x, int y) const {
  if (!map || x < 0 || y < 0 || x >= map->width || y >= map->height) return 0;
  // Row-major: on a map 10 wide, x 3 and y 2 read index 23.
  return distances[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(map->width)];
}
