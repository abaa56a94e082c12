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

// The rings around a cell as steps in the cell index, walked once for a centre in an even and one
// in an odd column (the shape depends on nothing else) and taken for every ring that lies wholly
// inside the map; rings that reach over its edge are walked cell by cell. No cell of ring r lies
// more than r columns or rows from the centre.
class RingIndex {
 public:
  explicit RingIndex(const Map& m) : map(m) {}

  // Calls fn(index) for every cell of the ring inside the map, in the order of forEachRingCell.
  template <class Fn>
  void forEach(CellPos centre, int r, Fn fn) {
    if (r <= 0) return;
    if (centre.x - r >= 0 && centre.x + r < map.width && centre.y - r >= 0 && centre.y + r < map.height) {
      const int own = map.index(centre);
      for (int step : steps(centre.x & 1, r)) fn(static_cast<size_t>(own + step));
    } else {
      map.forEachRingCell(centre, r, [&](CellPos c) { fn(static_cast<size_t>(map.index(c))); });
    }
  }

 private:
  const std::vector<int>& steps(int parity, int r) {
    std::vector<std::vector<int>>& rings = byParity[parity];
    if (rings.size() <= static_cast<size_t>(r)) rings.resize(static_cast<size_t>(r) + 1);
    std::vector<int>& ring = rings[static_cast<size_t>(r)];
    if (ring.empty()) {
      const CellPos centre(1000 + parity, 1000);  // far from the 16-bit edges: the parity alone counts
      ring.reserve(static_cast<size_t>(6 * r));
      forEachRingStep(centre, r, [&](CellPos c) { ring.push_back((c.x - centre.x) + (c.y - centre.y) * map.width); });
    }
    return ring;
  }

  const Map& map;
  std::vector<std::vector<int>> byParity[2];
};
}  // namespace

void Player::updateVisibility(const Mission& mission) {
  const Map* map = mission.map;
  if (!map) return;
  const size_t n = map->cells.size();
  visible.assign(n, 0);
  unitVisible.assign(n, 0);
  if (explored.size() != n) explored.assign(n, 0);
  RingIndex rings(*map);

  // Every enemy jammer that is out in the open clouds its cell and the rings around it.
  std::vector<int32_t> jamming(n, 0);
  for (const Unit* u : each<Unit>(mission.units)) {
    int j = u->type->jamming;
    if (j == 0 || u->isFriendOf(this) || u->hasFlag(StateInside) || !map->contains(u->cell)) continue;
    jamming[static_cast<size_t>(map->index(u->cell))] += j;
    for (int r = 1; r <= lastRing(*map, j); ++r) rings.forEach(u->cell, r, [&](size_t i) { jamming[i] += j; });
  }

  // Plain pointers in the walks below: a byte written through a vector could be any object to the
  // compiler, and every step would read the vectors again.
  uint8_t* const seen = visible.data();
  uint8_t* const known = explored.data();
  uint8_t* const shown = unitVisible.data();
  const int32_t* const jammed = jamming.data();
  const MapCell* const cells = map->cells.data();
  MapObject* const* const objects = map->objects.data();
  for (const Unit* u : each<Unit>(mission.units)) {
    if (!u->isFriendOf(this) || !map->contains(u->cell)) continue;
    const int s = u->type->sightRange;
    const size_t own = static_cast<size_t>(map->index(u->cell));
    seen[own] = known[own] = shown[own] = 1;
    uint16_t standing = cells[own].terrain;
    int height = ((u->type->whereMove & MoveGround) && (standing == TerrainHills || standing == TerrainRocks)) ? 6 : 0;
    const bool seesSubmarines = u->type->hasTrait(TraitSeeUboat);
    for (int r = 1; r <= lastRing(*map, s); ++r) {
      // The first ring is always seen.
      const int base = (r == 1 ? -100000 : 0) - height;
      rings.forEach(u->cell, r, [=](size_t i) {
        if (jammed[i] + base + sightCost(cells[i].terrain) >= s - r) return;
        seen[i] = known[i] = 1;
        if (!seesSubmarines) {
          const MapObject* o = objects[i];
          const Unit* there = o ? o->asUnit() : nullptr;
          if (there && there->layer == LayerUnderwater && !there->isFriendOf(this)) return;
        }
        shown[i] = 1;
      });
    }
  }

  // Buildings look over terrain and jamming alike, and show no units.
  for (const Building* b : each<Building>(mission.buildings)) {
    if (!b->isFriendOf(this) || !map->contains(b->cell)) continue;
    const size_t own = static_cast<size_t>(map->index(b->cell));
    seen[own] = known[own] = 1;
    for (int r = 1; r <= lastRing(*map, b->type->sight); ++r)
      rings.forEach(b->cell, r, [=](size_t i) { seen[i] = known[i] = 1; });
  }
}

bool Player::seesUnit(const Map& map, const Unit& unit) const {
  if (unit.isFriendOf(this)) return true;
  if (!map.contains(unit.cell) || unitVisible.size() != map.cells.size()) return false;
  return unitVisible[static_cast<size_t>(map.index(unit.cell))] != 0;
}
