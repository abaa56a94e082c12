#include "game/MoveMap.h"

#include <algorithm>

#include "game/Building.h"
#include "game/Map.h"
#include "game/Player.h"
#include "game/RuleCounters.h"
#include "game/Unit.h"
#include "game/UnitType.h"

namespace {
// The movement domains that may enter each terrain.
const uint32_t terrainMasks[TerrainCount] = {0x1D0, 0x1D0, 0x1C2, 0x1C4, 0x1C8, 0x1D0, 0x1D0, 0x1C0, 0x1D0};

constexpr float NotComputed = -2.0f;
constexpr float UntouchedBelow = 0.01f;
constexpr float Unreached = 1e10f;

float step(float cost) { return std::max(cost, MinStepCost); }

// The six neighbours by the parity of the column (odd columns sit half a hex lower), as stepCell
// gives them for cells inside a map; inlined here because the range does little else.
const int stepX[HexDirections] = {0, 1, 1, 0, -1, -1};
const int stepY[2][HexDirections] = {{-1, -1, 0, 1, 0, -1}, {-1, 0, 1, 1, 1, 0}};

// The unit on the grid cell of index i, else null.
const Unit* unitOn(const Map& map, size_t i) {
  const MapObject* o = map.objects[i];
  return o ? o->asUnit() : nullptr;
}
}  // namespace

MoveMap::MoveMap(const Map* onMap, const Unit* unit, bool extended) : map(onMap) {
  ++ruleCounters.moveMaps;
  if (map) {
    width_ = map->width;
    height_ = map->height;
  }
  cells.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), MoveCell());
  if (!unit || !map) return;
  origin = unit->cell;
  if (!contains(origin)) return;
  MoveCell& start = cells[index(origin)];
  start.cell = origin;
  start.stepCost = 0.0f;
  start.flags = MoveReachable;

  float points = static_cast<float>(std::min<int32_t>(unit->fuel, unit->type->moveRange));
  limit_ = extended ? -points : 0.0f;
  float budget = 0.0f;
  if (!unit->hasFlag(StateMoved | StateActed)) {
    budget = points;
  } else if (unit->hasFlag(StateAttacked) && unit->type->hasTrait(TraitMoveAfterFire) && !unit->hasFlag(StateDone) &&
             unit->pointsAfterFire() != 0) {
    budget = static_cast<float>(unit->pointsAfterFire());
  } else {
    return;
  }
  mover_ = unit;
  entryCosts_.assign(cells.size(), NotComputed);
  flood(origin, index(origin), budget);
  mover_ = nullptr;
  entryCosts_ = std::vector<float>();
}

MoveMap::~MoveMap() = default;

bool MoveMap::contains(CellPos cell) const {
  return cell.x >= 0 && cell.y >= 0 && cell.x < width_ && cell.y < height_;
}

size_t MoveMap::index(CellPos cell) const {
  return static_cast<size_t>(cell.x) + static_cast<size_t>(cell.y) * static_cast<size_t>(width_);
}

float MoveMap::entryCost(CellPos cell, size_t i) {
  float& cached = entryCosts_[i];
  if (cached != NotComputed) return cached;
  const Player* owner = mover_->owner;
  const Unit* standing = unitOn(*map, i);
  if (!owner || owner->explored.size() != cells.size() || owner->explored[i] == 0)
    cached = -1.0f;  // nobody goes where his side has never looked
  else if (standing && standing->owner != owner)
    cached = -1.0f;  // another player's unit, allied or not, holds the cell
  else if (standing && standing->hasFlag(AbilityTransport) && standing->canCarryType(*mover_->type))
    cached = 1.0f;
  else
    cached = moveCost(*mover_, cell);
  return cached;
}

void MoveMap::flood(CellPos from, size_t parent, float pointsLeft) {
  const int* rowStep = stepY[from.x & 1];
  size_t children[HexDirections];
  CellPos childCells[HexDirections];
  int count = 0;
  const float parentTotal = cells[parent].totalCost;
  for (int d = 0; d < HexDirections; ++d) {
    const int nx = from.x + stepX[d];
    const int ny = from.y + rowStep[d];
    if (static_cast<unsigned>(nx) >= static_cast<unsigned>(width_) ||
        static_cast<unsigned>(ny) >= static_cast<unsigned>(height_))
      continue;
    const size_t i = static_cast<size_t>(nx) + static_cast<size_t>(ny) * static_cast<size_t>(width_);
    MoveCell& rec = cells[i];
    if (rec.back == MoveClosed) continue;
    const CellPos n(nx, ny);
    float cost = entryCosts_[i];
    if (cost == NotComputed) cost = entryCost(n, i);
    if (cost < 0.0f) {
      rec.back = MoveClosed;
      continue;
    }
    const float total = parentTotal + cost;
    if (rec.totalCost < UntouchedBelow) {
      rec.cell = n;
      rec.totalCost = Unreached;
    }
    if (total < rec.totalCost) {
      boxMinX = std::min<int32_t>(boxMinX, nx);
      boxMaxX = std::max<int32_t>(boxMaxX, nx);
      boxMinY = std::min<int32_t>(boxMinY, ny);
      boxMaxY = std::max<int32_t>(boxMaxY, ny);
      rec.totalCost = total;
      rec.stepCost = cost;
      if (pointsLeft < 1.0f) {
        rec.flags = MoveReachable | MoveLaterTurn;
      } else {
        rec.flags = MoveReachable;
        anyReachable = 1;
      }
      rec.back = d;
      children[count] = i;
      childCells[count] = n;
      ++count;
    }
  }
  for (int c = 0; c < count; ++c) {
    float left = pointsLeft - cells[children[c]].stepCost;
    if (left > limit_) flood(childCells[c], children[c], left);
  }
  for (int c = 0; c < count; ++c) markPassOnly(children[c]);
}

void MoveMap::markPassOnly(size_t i) {
  const Unit* standing = unitOn(*map, i);
  if (!standing || standing->owner != mover_->owner) return;
  if (standing->hasFlag(AbilityTransport)) {
    // A carrier can be boarded, unless the mover comes out of it or does not fit.
    if (standing->cell == mover_->cell || !standing->canCarryType(*mover_->type)) cells[i].flags |= MovePassOnly;
  } else {
    cells[i].flags |= MovePassOnly;
  }
}

float MoveMap::moveCost(const Unit& unit, CellPos cell) const {
  if (!map || !map->contains(cell)) return -1.0f;
  if (const Building* building = map->buildingAt(cell)) {
    if (unit.hasFlag(AbilityCapture)) return 1.0f;
    if (!building->isFriendOf(unit.owner)) return -1.0f;
    return unit.canEnter(*building) ? 1.0f : -1.0f;
  }
  const MapCell& c = map->cellAt(cell);
  if (c.building) {
    const std::vector<FootprintCell>& footprint = c.building->type->footprint;
    if (c.footprintPart < 0 || static_cast<size_t>(c.footprintPart) >= footprint.size() ||
        footprint[static_cast<size_t>(c.footprintPart)].canmove == 0)
      return -1.0f;
  }
  const float terrain = terrainCost(*unit.type, c);
  if (terrain < 0.0f) return -1.0f;
  return step(terrain + static_cast<float>(enemiesAround(unit, cell)));
}

float MoveMap::terrainCost(const UnitType& type, const MapCell& c) {
  if (c.terrain >= TerrainCount) return -1.0f;
  float cost = type.moveCost(c.terrain);
  // A terrain the type may not cross stays closed, however many enemies stand around it; only
  // a road or a rail opens it (a bridge).
  bool closedTerrain = !(cost >= 0.0f);
  if (type.whereMove & MoveGround) {
    if (c.road != NoOverlay || c.rail != NoOverlay) return 1.0f;
    if (c.fortification != NoOverlay) return closedTerrain ? -1.0f : 3.0f * cost;
  }
  if ((terrainMasks[c.terrain] & type.whereMove) == 0 || closedTerrain) return -1.0f;
  return cost;
}

int MoveMap::enemiesAround(const Unit& unit, CellPos cell) const {
  int count = 0;
  if (!map || !map->contains(cell)) return 0;
  const int* rowStep = stepY[cell.x & 1];
  for (int d = 0; d < HexDirections; ++d) {
    const int nx = cell.x + stepX[d];
    const int ny = cell.y + rowStep[d];
    if (static_cast<unsigned>(nx) >= static_cast<unsigned>(map->width) ||
        static_cast<unsigned>(ny) >= static_cast<unsigned>(map->height))
      continue;
    const Unit* other = unitOn(*map, static_cast<size_t>(nx) + static_cast<size_t>(ny) * static_cast<size_t>(map->width));
    if (other && !other->isFriendOf(unit.owner)) ++count;
  }
  return count;
}

int MoveMap::stepBack(CellPos cell, CellPos& previous) const {
  previous = cell;
  if (!contains(cell)) return MoveClosed;
  int back = at(cell).back;
  if (back >= 0 && back < HexDirections) previous = stepCell(cell, (back + 3) % HexDirections);
  return back;
}

int MoveMap::tracePath(CellPos target) {
  ++ruleCounters.pathGrids;
  pathLength = 0;
  path.assign(cells.size(), -1);
  if (!contains(target) || !contains(origin)) return -1;
  CellPos current = target;
  // A best path never visits a cell twice, so it is shorter than the map has cells.
  size_t stepsLeft = cells.size();
  while (current != origin) {
    const MoveCell& rec = at(current);
    bool failed = (rec.flags & (MoveReachable | MovePassOnly)) == 0 || (rec.flags & MoveLaterTurn) != 0;
    CellPos previous;
    int back = stepBack(current, previous);
    if (failed || back < 0 || back >= HexDirections || !contains(previous) || stepsLeft-- == 0) {
      // Nothing of a failed path is left for the walkers to read.
      pathLength = 0;
      std::fill(path.begin(), path.end(), -1);
      return -1;
    }
    path[index(previous)] = static_cast<int8_t>(back);
    ++pathLength;
    current = previous;
  }
  return static_cast<int>(at(target).totalCost);
}

int MoveMap::pathDirection(CellPos cell) const {
  if (!contains(cell) || (at(cell).flags & MoveReachable) == 0 || path.empty()) return -1;
  return path[index(cell)];
}

int MoveMap::pathIntoRange(CellPos target, int min, int max) {
  if (max == 0) return tracePath(target);
  if (max < min || !map) return -1;
  // Rings of radius 0 and below hold no cells, and none wider than the map holds one inside it.
  min = std::max(min, 1);
  max = std::min(max, width_ + height_);
  int best = 100000;
  CellPos bestCell;
  bool found = false;
  for (int r = max; r >= min; --r) {
    map->forEachRingCell(target, r, [&](CellPos c) {
      if ((at(c).flags & (MoveReachable | MoveLaterTurn)) == 0) return;
      int d = cellDistance(c, origin);
      if (d < best) {
        best = d;
        bestCell = c;
        found = true;
      }
    });
  }
  if (!found) return -1;
  return tracePath(bestCell);
}

int MoveMap::approach(CellPos target, CellPos& cell) const {
  if (boxMinX > boxMaxX || boxMinY > boxMaxY) return -1;
  int best = 10000;
  CellPos candidate;
  bool found = false;
  for (int y = boxMinY; y <= boxMaxY; ++y) {
    for (int x = boxMinX; x <= boxMaxX; ++x) {
      CellPos c(x, y);
      if ((at(c).flags & MoveReachable) == 0) continue;
      int d = cellDistance(c, target);
      if (d < best) {
        best = d;
        candidate = c;
        found = true;
      }
    }
  }
  if (!found) return -1;
  CellPos current = candidate;
  size_t stepsLeft = cells.size();
  while (current != origin && at(current).flags != MoveReachable) {
    CellPos previous;
    int back = stepBack(current, previous);
    if (back < 0 || back >= HexDirections || !contains(previous) || stepsLeft-- == 0) return -1;
    current = previous;
  }
  if (current == origin) return -1;
  cell = current;
  return cellDistance(current, target);
}
