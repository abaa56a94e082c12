#include "game/MoveMap.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>

#include "game/Building.h"
#include "game/Map.h"
#include "game/Player.h"
#include "game/RuleCounters.h"
#include "game/Unit.h"
#include "game/UnitType.h"

namespace {
// The movement domains that may enter each terrain.
const uint32_t terrainMasks[TerrainCount] = {0x1D0, 0x1D0, 0x1C2, 0x1C4, 0x1C8, 0x1D0, 0x1D0, 0x1C0, 0x1D0};

constexpr float UntouchedBelow = 0.01f;
constexpr float Unreached = 1e10f;
// MoveCell::back of a cell settleTotals reached, while the settled flood has not entered it yet.
constexpr int8_t Unentered = HexDirections;
// Whole and half points add up exactly in a float, whatever the order; up to here (in half points)
// they also keep the queue of totals short.
constexpr float ExactHalvesBelow = 1 << 12;
bool inHalfPoints(float v) {
  const float halves = v * 2.0f;
  return halves >= -ExactHalvesBelow && halves < ExactHalvesBelow &&
         halves == static_cast<float>(static_cast<int32_t>(halves));
}

float step(float cost) { return std::max(cost, MinStepCost); }

// The unit and the building on the grid cell of index i, else null; MapObject::asUnit and
// asBuilding without the call, since the range asks for every cell it reaches and its neighbours.
const Unit* unitOn(const Map& map, size_t i) {
  const MapObject* o = map.objects[i];
  return o && o->kind == KindUnit ? static_cast<const Unit*>(o) : nullptr;
}
const Building* buildingOn(const Map& map, size_t i) {
  const MapObject* o = map.objects[i];
  return o && o->kind == KindBuilding ? static_cast<const Building*>(o) : nullptr;
}

// enemiesAround of every cell of the rectangle (left, top, width x height, row by row into counts,
// zeroed) for a unit of the side: each unit that is no friend of it counts around itself, one just
// outside the rectangle at its edge.
void countAround(const Map& map, const Player* side, int32_t left, int32_t top, int32_t width, int32_t height,
                 uint8_t* counts) {
  const int32_t right = std::min(map.width - 1, left + width);
  const int32_t bottom = std::min(map.height - 1, top + height);
  for (int32_t y = std::max(0, top - 1); y <= bottom; ++y) {
    for (int32_t x = std::max(0, left - 1); x <= right; ++x) {
      const Unit* u = unitOn(map, static_cast<size_t>(map.index(CellPos(x, y))));
      if (!u || u->isFriendOf(side)) continue;
      const int* rowStep = HexStepY[x & 1];
      for (int d = 0; d < HexDirections; ++d) {
        const int32_t nx = x + HexStepX[d] - left;
        const int32_t ny = y + rowStep[d] - top;
        if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
        ++counts[static_cast<size_t>(nx) + static_cast<size_t>(ny) * static_cast<size_t>(width)];
      }
    }
  }
}

// A direction with its column and row steps (by the column's parity): the flood's next cell is
// one look-up away.
struct Step {
  int8_t direction;
  int8_t dx;
  int8_t dy[2];
};
constexpr Step stepOf(int d) {
  return Step{static_cast<int8_t>(d), static_cast<int8_t>(HexStepX[d]),
              {static_cast<int8_t>(HexStepY[0][d]), static_cast<int8_t>(HexStepY[1][d])}};
}

// The directions a flood looks at from a cell it entered by direction d, in ascending order: the
// three ahead. The step back, and the two beside it, lead to neighbours of the cell it came from,
// which the flood from there has made as cheap as they get that way or cheaper: entered through
// this cell they would cost more. Only an origin not reached again yet (total 0, as if untouched)
// is taken back to from its neighbours, as the rules have it.
constexpr Step aheadOf[HexDirections][3] = {
    {stepOf(0), stepOf(1), stepOf(5)}, {stepOf(0), stepOf(1), stepOf(2)}, {stepOf(1), stepOf(2), stepOf(3)},
    {stepOf(2), stepOf(3), stepOf(4)}, {stepOf(3), stepOf(4), stepOf(5)}, {stepOf(0), stepOf(4), stepOf(5)}};
constexpr Step aheadAndBackOf[HexDirections][4] = {
    {stepOf(0), stepOf(1), stepOf(3), stepOf(5)}, {stepOf(0), stepOf(1), stepOf(2), stepOf(4)},
    {stepOf(1), stepOf(2), stepOf(3), stepOf(5)}, {stepOf(0), stepOf(2), stepOf(3), stepOf(4)},
    {stepOf(1), stepOf(3), stepOf(4), stepOf(5)}, {stepOf(0), stepOf(2), stepOf(4), stepOf(5)}};
constexpr Step allDirections[HexDirections] = {stepOf(0), stepOf(1), stepOf(2), stepOf(3), stepOf(4), stepOf(5)};
}  // namespace

MoveMap::MoveMap(const Map* onMap, const Unit* unit, bool extended) : map(onMap) {
  if (map) {
    width_ = map->width;
    height_ = map->height;
  }
  cells.assign(static_cast<size_t>(width_) * static_cast<size_t>(height_), MoveCell());
  build(unit, extended);
}

bool MoveMap::region(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const {
  // A range writes the records of its origin, of the cells it reaches (all in the box) and of
  // their neighbours, which a hex step takes a column and a row away at most.
  if (!unit || !contains(origin)) return false;
  left = std::max<int32_t>(0, std::min<int32_t>(boxMinX, origin.x) - 1);
  right = std::min<int32_t>(width_ - 1, std::max<int32_t>(boxMaxX, origin.x) + 1);
  top = std::max<int32_t>(0, std::min<int32_t>(boxMinY, origin.y) - 1);
  bottom = std::min<int32_t>(height_ - 1, std::max<int32_t>(boxMaxY, origin.y) + 1);
  return true;
}

void MoveMap::clearRecords() {
  int32_t left, top, right, bottom;
  if (region(left, top, right, bottom)) {
    for (int32_t y = top; y <= bottom; ++y) {
      const auto row = cells.begin() + static_cast<std::ptrdiff_t>(index(CellPos(0, y)));
      std::fill(row + left, row + right + 1, MoveCell());
    }
  }
  boxMinX = 10000;
  boxMaxX = 0;
  boxMinY = 10000;
  boxMaxY = 0;
  anyReachable = 0;
}

void MoveMap::rebuild(const Unit* forUnit, bool extended) {
  clearRecords();
  unit = nullptr;
  origin = CellPos();
  clearPath();
  limit_ = 0.0f;
  build(forUnit, extended);
}

void MoveMap::build(const Unit* unit, bool extended) {
  ++ruleCounters.moveMaps;
  extended_ = extended;
  if (!unit || !map) return;
  this->unit = unit;
  origin = unit->cell;
  if (!contains(origin)) return;
  MoveCell& start = cells[index(origin)];
  start.cell = origin;
  start.stepCost = 0.0f;
  start.flags = MoveReachable;

  const float points = static_cast<float>(std::min<int32_t>(unit->fuel, unit->type->moveRange));
  limit_ = extended ? -points : 0.0f;
  float budget = 0.0f;
  if (!budgetOf(*unit, &budget)) return;
  mover_ = unit;
  if (sideEnemies_ && unit->owner == countedSide_ && sideEnemies_->size() == cells.size()) {
    // The whole map counted: enemiesNear reads it as the rectangle a range counts for itself.
    enemiesX_ = 0;
    enemiesY_ = 0;
    enemiesWidth_ = width_;
    enemiesHeight_ = height_;
    enemyCounts_ = sideEnemies_->data();
  } else {
    countEnemies(budget);
    enemyCounts_ = enemies_.data();
  }
  // The relaxation expands a cell about four times on average, mostly at totals that are not yet
  // its cheapest. Where every step costs whole or half points, the cheapest totals are found first
  // and the relaxation takes only the steps that end at them. Those are all the steps that make
  // its records: a step into a cell at its cheapest total comes from a cell expanded at its own,
  // and what is flooded from a dearer total stays dearer. So the same steps are taken in the same
  // order, ties and points left with them. Anything else floods as it always did.
  bool settled = settleTotals(budget);
  if (settled) {
    flood<true>(origin, 0.0f, budget, -1, false);
    settled = settledCells_ == 0;  // every cell reached was entered, as the argument has it
  }
  if (!settled) {
    clearRecords();
    start.cell = origin;
    start.flags = MoveReachable;
    flood<false>(origin, 0.0f, budget, -1, false);
  }
  mover_ = nullptr;
  enemyCounts_ = nullptr;
  enemies_.clear();
}

void MoveMap::keep(Kept& kept) const {
  kept.unit = unit;
  kept.origin = origin;
  kept.boxMinX = boxMinX;
  kept.boxMaxX = boxMaxX;
  kept.boxMinY = boxMinY;
  kept.boxMaxY = boxMaxY;
  kept.anyReachable = anyReachable;
  kept.extended = extended_;
  kept.records.clear();
  kept.explored.clear();
  if (!region(kept.left, kept.top, kept.right, kept.bottom)) {
    kept.left = kept.top = 0;
    kept.right = kept.bottom = -1;
    return;
  }
  const std::vector<uint8_t>* explored = unit->owner ? &unit->owner->explored : nullptr;
  for (int32_t y = kept.top; y <= kept.bottom; ++y) {
    const size_t first = index(CellPos(kept.left, y));
    const size_t end = first + static_cast<size_t>(kept.right - kept.left + 1);
    kept.records.insert(kept.records.end(), cells.begin() + static_cast<std::ptrdiff_t>(first),
                        cells.begin() + static_cast<std::ptrdiff_t>(end));
    if (explored && explored->size() == cells.size())
      kept.explored.insert(kept.explored.end(), explored->begin() + static_cast<std::ptrdiff_t>(first),
                           explored->begin() + static_cast<std::ptrdiff_t>(end));
  }
}

bool MoveMap::exploredAsKept(const Kept& kept, const Unit& mover) const {
  const std::vector<uint8_t>* explored = mover.owner ? &mover.owner->explored : nullptr;
  if (!explored || explored->size() != cells.size()) return kept.explored.empty();
  if (kept.explored.size() != kept.records.size()) return false;
  auto was = kept.explored.begin();
  for (int32_t y = kept.top; y <= kept.bottom; ++y) {
    const auto row = explored->begin() + static_cast<std::ptrdiff_t>(index(CellPos(kept.left, y)));
    const auto width = static_cast<std::ptrdiff_t>(kept.right - kept.left + 1);
    if (!std::equal(row, row + width, was)) return false;
    was += width;
  }
  return true;
}

void MoveMap::restore(const Kept& kept, const Unit& mover) {
  ++ruleCounters.moveMaps;
  clearRecords();
  clearPath();
  unit = kept.unit;
  origin = kept.origin;
  boxMinX = kept.boxMinX;
  boxMaxX = kept.boxMaxX;
  boxMinY = kept.boxMinY;
  boxMaxY = kept.boxMaxY;
  anyReachable = kept.anyReachable;
  extended_ = kept.extended;
  if (&mover != unit || !map) return;
  auto record = kept.records.begin();
  for (int32_t y = kept.top; y <= kept.bottom; ++y) {
    for (int32_t x = kept.left; x <= kept.right; ++x, ++record) {
      const CellPos c(x, y);
      MoveCell& rec = cells[index(c)];
      rec = *record;
      // A cell once reached takes its pass-only mark from whoever stands there (reach); on the
      // origin that is the mover, who has not moved.
      if ((rec.flags & MoveUntouched) == 0 && c != origin)
        rec.flags = static_cast<uint8_t>((rec.flags & ~MovePassOnly) | passOnlyOn(*map, mover, index(c)));
    }
  }
}

bool MoveMap::budgetOf(const Unit& unit, float* budget) {
  if (!unit.hasFlag(StateMoved | StateActed)) {
    *budget = static_cast<float>(std::min<int32_t>(unit.fuel, unit.type->moveRange));
    return true;
  }
  if (unit.hasFlag(StateAttacked) && unit.type->hasTrait(TraitMoveAfterFire) && !unit.hasFlag(StateDone) &&
      unit.pointsAfterFire() != 0) {
    *budget = static_cast<float>(unit.pointsAfterFire());
    return true;
  }
  return false;
}

void MoveMap::countEnemies(float budget) {
  // Every step costs at least MinStepCost, and a step is taken only with points left above the
  // limit: the flood looks at no cell farther than this, and a hex step moves a column and a row
  // at most.
  const float steps = std::ceil((budget - limit_) / MinStepCost);
  const int32_t reach = static_cast<int32_t>(std::clamp(steps, 1.0f, static_cast<float>(width_ + height_))) + 1;
  enemiesX_ = std::max(0, origin.x - reach);
  enemiesY_ = std::max(0, origin.y - reach);
  enemiesWidth_ = std::min(width_ - 1, origin.x + reach) - enemiesX_ + 1;
  enemiesHeight_ = std::min(height_ - 1, origin.y + reach) - enemiesY_ + 1;
  enemies_.assign(static_cast<size_t>(enemiesWidth_) * static_cast<size_t>(enemiesHeight_), 0);
  countAround(*map, mover_->owner, enemiesX_, enemiesY_, enemiesWidth_, enemiesHeight_, enemies_.data());
}

int MoveMap::enemiesNear(const Unit& unit, CellPos cell) const {
  const int32_t x = cell.x - enemiesX_;
  const int32_t y = cell.y - enemiesY_;
  if (&unit != mover_ || x < 0 || y < 0 || x >= enemiesWidth_ || y >= enemiesHeight_)
    return enemiesAround(unit, cell);
  return enemyCounts_[static_cast<size_t>(x) + static_cast<size_t>(y) * static_cast<size_t>(enemiesWidth_)];
}

MoveMap::~MoveMap() = default;

float MoveMap::entryCost(const Unit& mover, CellPos cell, size_t i) const {
  const Player* owner = mover.owner;
  const Unit* standing = unitOn(*map, i);
  if (!owner || owner->explored.size() != cells.size() || owner->explored[i] == 0)
    return -1.0f;  // nobody goes where his side has never looked
  if (standing && standing->owner != owner) return -1.0f;  // another player's unit, allied or not, holds the cell
  if (standing && standing->hasFlag(AbilityTransport) && standing->canCarryType(*mover.type)) return 1.0f;
  return moveCost(mover, cell);
}

uint8_t MoveMap::passOnlyOn(const Map& map, const Unit& mover, size_t i) {
  const Unit* standing = unitOn(map, i);
  if (!standing || standing->owner != mover.owner) return 0;
  // A carrier can be boarded, unless the mover comes out of it or does not fit.
  if (standing->hasFlag(AbilityTransport) && standing->cell != mover.cell && standing->canCarryType(*mover.type))
    return 0;
  return MovePassOnly;
}

bool MoveMap::allowsMoveTo(const Unit& mover, CellPos cell) const {
  if (&mover != unit || mover.cell != origin || cell == origin || !canStopAt(cell) || !map) return false;
  // Along the path laid last: the walk a move makes.
  CellPos at = origin;
  for (size_t steps = 0; at != cell; ++steps) {
    const int d = pathDirection(at);
    if (d < 0 || steps >= cells.size() || map->neighbour(at, d, at) != 0) return false;
  }
  // The grid as it is now, whatever changed since the range was built.
  const size_t i = index(cell);
  return entryCost(mover, cell, i) >= 0.0f && passOnlyOn(*map, mover, i) == 0;
}

// A cell once reached keeps its entry cost as its step cost and whether it may only be passed in
// its flags: neither depends on the way in. Every cell the flood looks at is closed or reached at
// once (no total is as high as Unreached), the origin too when a step leads back to it.
bool MoveMap::reach(MoveCell& rec, CellPos n, size_t i) {
  if (rec.back == MoveClosed) return false;
  const float cost = entryCost(*mover_, n, i);
  if (cost < 0.0f) {
    rec.back = MoveClosed;
    return false;
  }
  rec.cell = n;
  rec.stepCost = cost;
  rec.totalCost = Unreached;
  rec.flags = passOnlyOn(*map, *mover_, i);
  boxMinX = std::min<int32_t>(boxMinX, n.x);
  boxMaxX = std::max<int32_t>(boxMaxX, n.x);
  boxMinY = std::min<int32_t>(boxMinY, n.y);
  boxMaxY = std::max<int32_t>(boxMaxY, n.y);
  return true;
}

bool MoveMap::settleTotals(float budget) {
  if (!inHalfPoints(budget) || !inHalfPoints(limit_)) return false;
  MoveCell* const grid = cells.data();
  const unsigned width = static_cast<unsigned>(width_);
  const unsigned height = static_cast<unsigned>(height_);
  const size_t home = index(origin);
  settledCells_ = 0;
  size_t lastKey = 0;
  // Every neighbour, as the relaxation looks at each of them from a cell it expands; the origin is
  // never queued: flooded from again it would find nothing cheaper.
  const auto expand = [&](CellPos from, float total) {
    const int* rowStep = HexStepY[from.x & 1];
    for (int d = 0; d < HexDirections; ++d) {
      const int nx = from.x + HexStepX[d];
      const int ny = from.y + rowStep[d];
      if (static_cast<unsigned>(nx) >= width || static_cast<unsigned>(ny) >= height) continue;
      const size_t i = static_cast<size_t>(nx) + static_cast<size_t>(ny) * width;
      MoveCell& rec = grid[i];
      if (rec.totalCost < UntouchedBelow) {
        if (rec.back == MoveClosed || !reach(rec, CellPos(nx, ny), i)) continue;  // closed: looked at before
        if (!inHalfPoints(rec.stepCost)) return false;
        rec.back = Unentered;
        ++settledCells_;
      }
      const float next = total + rec.stepCost;
      if (!(next < rec.totalCost)) continue;
      rec.totalCost = next;
      if (i == home) continue;
      const size_t key = static_cast<size_t>(next * 2.0f);
      if (key >= queue_.size()) queue_.resize(key + 1);
      queue_[key].push_back(static_cast<uint32_t>(i));
      lastKey = std::max(lastKey, key);
    }
    return true;
  };
  bool exact = expand(origin, 0.0f);
  for (size_t key = 2; exact && key <= lastKey; ++key) {
    // A step costs two half points or more: the bucket read is complete, the nearest left.
    for (size_t k = 0; k < queue_[key].size(); ++k) {
      const MoveCell& rec = grid[queue_[key][k]];
      const float total = rec.totalCost;
      if (total * 2.0f != static_cast<float>(key) || !(budget - total > limit_)) continue;
      if (!expand(rec.cell, total)) {
        exact = false;
        break;
      }
    }
  }
  for (size_t key = 0; key <= lastKey && key < queue_.size(); ++key) queue_[key].clear();
  return exact;
}

// The flood from the last child runs in this call's place: nothing is left to do here after it.
template <bool Settled>
void MoveMap::flood(CellPos from, float total, float pointsLeft, int entered, bool backToOrigin) {
  // Held here: the byte-sized stores into the records could touch anything, for the compiler.
  MoveCell* const grid = cells.data();
  const unsigned width = static_cast<unsigned>(width_);
  const unsigned height = static_cast<unsigned>(height_);
  for (;;) {
    const int parity = from.x & 1;
    const Step* directions = entered < 0 ? allDirections : backToOrigin ? aheadAndBackOf[entered] : aheadOf[entered];
    const int directionCount = entered < 0 ? HexDirections : backToOrigin ? 4 : 3;
    size_t children[HexDirections];
    CellPos childCells[HexDirections];
    float childCosts[HexDirections];
    float childTotals[HexDirections];
    int8_t childDirections[HexDirections];
    int count = 0;
    const float parentTotal = total;
    const uint8_t reachedFlags = pointsLeft < 1.0f ? (MoveReachable | MoveLaterTurn) : MoveReachable;
    for (int k = 0; k < directionCount; ++k) {
      const Step& st = directions[k];
      const int d = st.direction;
      const int nx = from.x + st.dx;
      const int ny = from.y + st.dy[parity];
      if (static_cast<unsigned>(nx) >= width || static_cast<unsigned>(ny) >= height) continue;
      const size_t i = static_cast<size_t>(nx) + static_cast<size_t>(ny) * width;
      MoveCell& rec = grid[i];
      const CellPos n(nx, ny);
      if constexpr (!Settled) {
        if (rec.totalCost < UntouchedBelow && !reach(rec, n, i)) continue;
      }
      const float cost = rec.stepCost;
      const float childTotal = parentTotal + cost;
      if (Settled ? rec.back == Unentered && childTotal == rec.totalCost : childTotal < rec.totalCost) {
        if constexpr (Settled) --settledCells_;
        rec.totalCost = childTotal;
        rec.flags = reachedFlags | (rec.flags & MovePassOnly);
        rec.back = static_cast<int8_t>(d);
        children[count] = i;
        childCells[count] = n;
        childCosts[count] = cost;
        childTotals[count] = childTotal;
        childDirections[count] = static_cast<int8_t>(d);
        ++count;
      }
    }
    if (count > 0 && reachedFlags == MoveReachable) anyReachable = 1;
    const bool childrenBack = parentTotal < UntouchedBelow;
    int next = -1;
    for (int c = 0; c < count; ++c) {
      // A child reached since by a cheaper way has been flooded from there already, with more
      // points: flooding it again with these would change nothing. A settled total stays.
      if (!Settled && grid[children[c]].totalCost < childTotals[c]) continue;
      const float left = pointsLeft - childCosts[c];
      if (left <= limit_) continue;
      if (c == count - 1) {
        next = c;
        pointsLeft = left;
      } else {
        flood<Settled>(childCells[c], childTotals[c], left, childDirections[c], childrenBack);
      }
    }
    if (next < 0) return;
    from = childCells[next];
    total = childTotals[next];
    entered = childDirections[next];
    backToOrigin = childrenBack;
  }
}

float MoveMap::moveCost(const Unit& unit, CellPos cell) const {
  if (!map || !map->contains(cell)) return -1.0f;
  if (const Building* building = buildingOn(*map, static_cast<size_t>(map->index(cell)))) {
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
  return step(terrain + static_cast<float>(enemiesNear(unit, cell)));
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
  const int* rowStep = HexStepY[cell.x & 1];
  const unsigned width = static_cast<unsigned>(map->width);
  const unsigned height = static_cast<unsigned>(map->height);
#pragma GCC unroll 6
  for (int d = 0; d < HexDirections; ++d) {
    const unsigned nx = static_cast<unsigned>(cell.x + HexStepX[d]);
    const unsigned ny = static_cast<unsigned>(cell.y + rowStep[d]);
    if (nx >= width || ny >= height) continue;
    const Unit* other = unitOn(*map, static_cast<size_t>(nx) + static_cast<size_t>(ny) * width);
    if (other && !other->isFriendOf(unit.owner)) ++count;
  }
  return count;
}

std::vector<uint8_t> MoveMap::countEnemiesAround(const Map& map, const Player* side) {
  std::vector<uint8_t> counts(map.cells.size(), 0);
  countAround(map, side, 0, 0, map.width, map.height, counts.data());
  return counts;
}

void MoveMap::useEnemyCounts(const Player* side, const std::vector<uint8_t>* counts) {
  countedSide_ = side;
  sideEnemies_ = counts;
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
  // Nothing of a failed path is left for the walkers to read.
  clearPath();
  const int cost = pathCost(target);
  if (cost < 0) return -1;
  for (CellPos current = target; current != origin;) {
    CellPos previous;
    const int back = stepBack(current, previous);
    path[index(previous)] = static_cast<int8_t>(back);
    laid_.push_back(index(previous));
    ++pathLength;
    current = previous;
  }
  return cost;
}

void MoveMap::clearPath() {
  pathLength = 0;
  // Only the cells of the path laid before are set back: a path is short, the map is not.
  if (path.size() != cells.size()) {
    path.assign(cells.size(), -1);
  } else {
    for (const size_t i : laid_) path[i] = -1;
  }
  laid_.clear();
}

int MoveMap::pathCost(CellPos target) const {
  if (!contains(target) || !contains(origin)) return -1;
  CellPos current = target;
  // A best path never visits a cell twice, so it is shorter than the map has cells.
  size_t stepsLeft = cells.size();
  while (current != origin) {
    const MoveCell& rec = at(current);
    bool failed = (rec.flags & (MoveReachable | MovePassOnly)) == 0 || (rec.flags & MoveLaterTurn) != 0;
    CellPos previous;
    int back = stepBack(current, previous);
    if (failed || back < 0 || back >= HexDirections || !contains(previous) || stepsLeft-- == 0) return -1;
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
  CellPos cell;
  if (cellIntoRange(target, min, max, cell)) return tracePath(cell);
  clearPath();
  return -1;
}

int MoveMap::costIntoRange(CellPos target, int min, int max) const {
  if (max == 0) return pathCost(target);
  CellPos cell;
  return cellIntoRange(target, min, max, cell) ? pathCost(cell) : -1;
}

bool MoveMap::cellIntoRange(CellPos target, int min, int max, CellPos& cell) const {
  if (max < min || !map) return false;
  // Rings of radius 0 and below hold no cells, and none wider than the map holds one inside it.
  min = std::max(min, 1);
  max = std::min(max, width_ + height_);
  int best = 100000;
  CellPos bestCell;
  bool found = false;
  // Only cells in the box, and the origin, can be reached: rings beyond them are passed over.
  const int left = std::min<int>(boxMinX, origin.x), right = std::max<int>(boxMaxX, origin.x);
  const int top = std::min<int>(boxMinY, origin.y), bottom = std::max<int>(boxMaxY, origin.y);
  for (int r = max; r >= min; --r) {
    if (target.x + r < left || target.x - r > right || target.y + r < top || target.y - r > bottom) continue;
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
  cell = bestCell;
  return found;
}

bool MoveMap::answersAsExtended(CellPos target, int min, int max) const {
  if (extended_) return true;
  CellPos cell = target;
  if (max != 0 ? !cellIntoRange(target, min, max, cell) : !contains(target)) return true;
  // Reached again, the origin keeps its record; left alone, it may not on the extended range.
  if (cell == origin) return at(origin).totalCost >= UntouchedBelow;
  if (at(cell).flags & MoveLaterTurn) return true;
  // A cell first reached by the extension, as near the unit, could come first. A cell of the ring
  // of radius r about the target lies at least |r - D| from the unit, D the target's distance.
  const int nearest = cellDistance(cell, origin);
  const int fromTarget = cellDistance(target, origin);
  min = std::max(min, 1);
  max = std::min(max, width_ + height_);
  bool same = true;
  for (int r = max; r >= min && same; --r) {
    if (std::abs(r - fromTarget) > nearest) continue;
    map->forEachRingCell(target, r, [&](CellPos c) {
      const MoveCell& rec = at(c);
      if ((rec.flags & MoveUntouched) && rec.back != MoveClosed && cellDistance(c, origin) <= nearest) same = false;
    });
  }
  return same;
}

