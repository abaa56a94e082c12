// The computer's turn as it acts: the turn's stages, each unit's turn for its objective, and the
// one move operation that brings a unit toward a cell or into range and stops it on the last cell
// of its path where it may stand. Everything here acts through the Game's orders.
#include <algorithm>
#include <functional>
#include <limits>
#include <memory>
#include <tuple>
#include <vector>

#include "ai/AIPlayer.h"
#include "game/Building.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/MoveMap.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"

void AIPlayer::doTurn() {
  if (!mission || !player || !map) return;
  // Nothing an earlier turn kept holds (one that a close ended, the cells left since).
  worldChanged(TurnStarts);
  initProgress();
  drawFrame();
  buildObjectives();
  drawFrame();
  assignUnits();
  drawFrame();
  for (AIObjective* o : each<AIObjective>(objectives))
    if (runObjective(o) < 0) return;
  // Those that waited behind their own side try again, in the order they waited, once a cell
  // within their move has been left since they tried, as long as one of them gets on: each that
  // moves may open the way for another.
  for (bool on = true; on && !waiting_.empty();) {
    on = false;
    std::vector<Waiting> waiting;
    waiting.swap(waiting_);
    for (const Waiting& w : waiting) {
      // A close ends the turn here too, between two units' steps.
      if (game.closing()) {
        waiting_.clear();
        return;
      }
      Unit* u = w.node->unit;
      if (!u) continue;
      const bool freed = std::any_of(freed_.begin() + static_cast<std::ptrdiff_t>(w.freedSeen), freed_.end(),
                                     [&](CellPos c) { return cellDistance(c, u->cell) <= u->type->moveRange; });
      if (!freed) {
        waiting_.push_back(w);
        continue;
      }
      bool acted = false;
      tryUnit(w.objective, w.node, acted);
      on |= acted;
    }
  }
  // The retries are over: their ranges go before production.
  waiting_.clear();
  forgetRanges();
  if (!game.closing()) buildInShops();
}

int AIPlayer::runObjective(AIObjective* o) {
  for (AIAllocNode* n : each<AIAllocNode>(o->units)) {
    // A close ends the turn here, between two units' steps.
    if (game.closing()) return -1;
    if (!n->unit) continue;  // destroyed earlier in the turn
    bool acted = false;
    if (tryUnit(o, n, acted) != 0) return 1;
  }
  return 0;
}

int AIPlayer::tryUnit(AIObjective* o, AIAllocNode* n, bool& acted) {
  Unit* u = n->unit;
  const CellPos from = u->cell;
  const uint32_t actions = StateMoved | StateAttacked | StateActed | StateDone;
  const bool fresh = !u->hasFlag(actions);
  wayCrowded_ = false;
  const int result = runUnit(o, u);
  // Gone, moved or fired, it has acted; one that did nothing for want of a free cell waits.
  acted = !n->unit || n->unit->cell != from || n->unit->hasFlag(actions);
  if (result == 0 && fresh && !acted && wayCrowded_) {
    waiting_.push_back({o, n, freed_.size()});
    keepRange(u);
  }
  return result;
}

int AIPlayer::runUnit(AIObjective* o, Unit* u) {
  if (u->hasFlag(StateDone)) return 0;
  staleRange();
  // Inside a container a unit stays at its base layer (the container brought it there).
  if (u->type->hasTrait(TraitClimb | TraitDive) && !u->hasFlag(StateInside)) {
    if (u->layer == LayerSurface)
      game.dive(u);
    else if (u->layer == LayerAir)
      game.climb(u);
  }
  switch (o->type) {
    case ObjectiveDefend: defendTask(u, o); break;
    case ObjectiveFindSupply:
      if (findSupplyTask(u, o) == 0) attackTask(u);
      break;
    case ObjectiveCapture: return captureTask(u, o);
    case ObjectiveAttack: attackTask(u); break;
    case ObjectiveSupply: supplyTask(u, o); break;
    default: break;
  }
  ++game.computerProgressDone;
  drawFrame();
  return 0;
}

int AIPlayer::moveUnit(Unit* u, CellPos stop) {
  if (listener) listener->moving(*u, u->cell, stop);
  // Leaving a container ends the unit's turn with that move, as for a human's move order.
  if (u->hasFlag(StateInside) && stop != u->cell) u->setFlag(StateAttacked);
  // What the move changes, told once it is made: who holds the building entered, and whether a
  // carrier moves or is boarded or left (what stands there before the move says).
  const Building* entered = map->buildingAt(stop);
  const Player* holder = entered ? entered->owner : nullptr;
  const CellPos from = u->cell;
  uint32_t change = 0;
  if (u->hasFlag(AbilityTransport) || (u->hasFlag(StateInside) && map->unitAt(from)) ||
      (stop != from && map->unitAt(stop)))
    change |= BoardingChanged;
  const int result = game.moveUnit(u, stop, moveMap);
  if (stop != from) change |= UnitLeft;
  if (result != 1) change |= ShotFired;  // the ambushers fired
  if (entered && entered->owner != holder) change |= HandsChanged;
  worldChanged(change, from, stop);
  if (listener) listener->moved(result);
  return result;
}

namespace {
// groundSteps into steps, with open as the queue: both kept by the caller that asks often. It also
// stops once every cell as few steps from the places as the nearest `wanted` one is counted; true
// then.
template <class Passable, class Wanted>
bool countGroundSteps(const Map& map, const Passable& passable, const std::vector<CellPos>& places, CellPos until,
                      const Wanted& wanted, std::vector<int>& steps, std::vector<CellPos>& open) {
  auto index = [&](CellPos c) { return static_cast<size_t>(map.index(c)); };
  // A caller that asks often hands back its steps as -1 everywhere, having cleared what it read.
  if (steps.size() != map.cells.size()) steps.assign(map.cells.size(), -1);
  open.clear();
  int nearest = -1;  // the steps of the nearest wanted cell counted
  for (CellPos c : places) {
    if (map.contains(c) && steps[index(c)] < 0 && passable(c)) {
      steps[index(c)] = 0;
      open.push_back(c);
      if (wanted(c)) nearest = 0;
    }
  }
  for (size_t head = 0; head < open.size();) {
    const CellPos c = open[head++];
    // The queue holds the cells by their steps: once one farther than the nearest wanted is
    // next, every cell as near as that one is counted.
    if (nearest >= 0 && steps[index(c)] >= nearest) return true;
    if (c == until) break;
    for (int d = 0; d < HexDirections; ++d) {
      const CellPos n = stepCell(c, d);
      if (!map.contains(n) || steps[index(n)] >= 0 || !passable(n)) continue;
      steps[index(n)] = steps[index(c)] + 1;
      open.push_back(n);
      if (nearest < 0 && wanted(n)) nearest = steps[index(n)];
    }
  }
  return false;
}
}  // namespace

std::vector<int> groundSteps(const Map& map, const std::function<bool(CellPos)>& passable,
                             const std::vector<CellPos>& places, CellPos until) {
  std::vector<int> steps;
  std::vector<CellPos> open;
  countGroundSteps(map, passable, places, until, [](CellPos) { return false; }, steps, open);
  return steps;
}

const std::vector<int>& AIPlayer::groundOf(const Unit& u) {
  if (u.type == lastGroundType_) return *lastGround_;
  if (const auto known = groundOfType_.find(u.type); known != groundOfType_.end()) {
    lastGroundType_ = u.type;
    lastGround_ = known->second;
    return *lastGround_;
  }
  // Types that may enter the same terrains (roads and rails open every one to ground units) and
  // the same buildings share their ground.
  std::vector<bool> kind{(u.type->whereMove & MoveGround) != 0};
  for (int t = 0; t < TerrainCount; ++t) {
    MapCell plain;
    plain.terrain = static_cast<uint16_t>(t);
    kind.push_back(MoveMap::terrainCost(*u.type, plain) >= 0.0f);
  }
  for (const Building* b : each<Building>(mission->buildings)) kind.push_back(costRules().moveCost(u, b->cell) >= 0.0f);
  std::vector<int>& ground = grounds_[kind];
  groundOfType_[u.type] = &ground;
  if (!ground.empty()) return ground;
  // Where the movement rules let a unit of the type and the side onto a cell at all, whoever stands
  // there, and which of those cells its steps join.
  auto open = [&](CellPos c) {
    const MapCell& cell = map->cellAt(c);
    if (cell.building || map->buildingAt(c)) return costRules().moveCost(u, c) >= 0.0f;
    return MoveMap::terrainCost(*u.type, cell) >= 0.0f;  // what moveCost asks of any other cell
  };
  ground.assign(map->cells.size(), -1);
  std::vector<CellPos> todo;
  int id = 0;
  for (int y = 0; y < map->height; ++y) {
    for (int x = 0; x < map->width; ++x) {
      const CellPos first(x, y);
      if (ground[static_cast<size_t>(map->index(first))] >= 0 || !open(first)) continue;
      ground[static_cast<size_t>(map->index(first))] = id;
      todo.push_back(first);
      while (!todo.empty()) {
        const CellPos c = todo.back();
        todo.pop_back();
        for (int d = 0; d < HexDirections; ++d) {
          const CellPos n = stepCell(c, d);
          if (!map->contains(n) || ground[static_cast<size_t>(map->index(n))] >= 0 || !open(n)) continue;
          ground[static_cast<size_t>(map->index(n))] = id;
          todo.push_back(n);
        }
      }
      ++id;
    }
  }
  return ground;
}

bool AIPlayer::onGroundOf(const Unit& u, CellPos c) { return map->contains(c) && rangeOnGround(u, c, 0, 0); }

bool AIPlayer::groundsOf(const Unit& u, UnitGrounds& g) {
  const std::vector<int>& ground = groundOf(u);
  g.ground = &ground;
  g.count = 0;
  if (!map->contains(u.cell)) return false;
  // In a carrier where it could not stand, the ground of a cell it may step out onto.
  if (const int here = ground[static_cast<size_t>(map->index(u.cell))]; here >= 0) {
    g.ids[g.count++] = here;
  } else {
    for (int d = 0; d < HexDirections; ++d)
      if (const CellPos n = stepCell(u.cell, d); map->contains(n) && ground[static_cast<size_t>(map->index(n))] >= 0)
        g.ids[g.count++] = ground[static_cast<size_t>(map->index(n))];
  }
  return true;
}

bool AIPlayer::rangeOnGround(const Unit& u, CellPos p, int min, int max) {
  UnitGrounds g;
  return groundsOf(u, g) && rangeOnGround(g, p, min, max, map->contains(p) ? groundAnswers(g, min, max) : nullptr);
}

std::vector<int8_t>* AIPlayer::groundAnswers(const UnitGrounds& g, int min, int max) {
  // Every unit of a ground asks it of the same targets: the answer is kept for the ground, the
  // range and the cell (a unit in a carrier, with grounds of its own choosing, asks afresh).
  if (g.count != 1 || max <= 0) return nullptr;
  const AnswersKey key{g.ground, g.ids[0], min, max};
  if (!lastAnswers_ || key != lastAnswersKey_) {
    lastAnswersKey_ = key;
    lastAnswers_ = &rangeAnswers_[key];
    if (lastAnswers_->empty()) lastAnswers_->assign(map->cells.size(), -1);
  }
  return lastAnswers_;
}

bool AIPlayer::rangeOnGround(const UnitGrounds& g, CellPos p, int min, int max, std::vector<int8_t>* answers) {
  const std::vector<int>& ground = *g.ground;
  const int* grounds = g.ids;
  const int count = g.count;
  auto on = [&](CellPos c) {
    const int there = ground[static_cast<size_t>(map->index(c))];
    return there >= 0 && std::find(grounds, grounds + count, there) != grounds + count;
  };
  if (max <= 0) return map->contains(p) && on(p);
  int8_t* known = nullptr;
  if (answers && map->contains(p)) {
    known = &(*answers)[static_cast<size_t>(map->index(p))];
    if (*known >= 0) return *known != 0;
  }
  bool found = false;
  for (int r = std::max(min, 1); r <= std::min(max, map->width + map->height) && !found; ++r)
    map->forEachRingCell(p, r, [&](CellPos c) { found = found || on(c); });
  if (known) *known = found ? 1 : 0;
  return found;
}

const MoveMap& AIPlayer::costRules() {
  if (!costRules_) costRules_ = std::make_unique<MoveMap>(map, nullptr, false);
  return *costRules_;
}

std::vector<CellPos> AIPlayer::placesFor(CellPos p, int min, int max) const {
  std::vector<CellPos> places;
  if (max > 0) {
    for (int r = std::max(min, 1); r <= std::min(max, map->width + map->height); ++r)
      map->forEachRingCell(p, r, [&](CellPos c) { places.push_back(c); });
  } else if (map->contains(p)) {
    places.push_back(p);
  }
  return places;
}

bool AIPlayer::mayStepOn(const std::vector<int>& ground, const Unit& u, CellPos c, size_t i) {
  return c == u.cell || ground[i] >= 0;
}

bool AIPlayer::mayStopAt(const Unit& u, CellPos c) const {
  return c != moveMap->origin && moveMap->canStopAt(c) && mayEndOn(*map, u, c);
}

int AIPlayer::stepsLeftAtLeast(CellPos c, CellPos p, int min, int max) {
  const int lo = max > 0 ? std::max(min, 1) : 0;
  const int hi = max > 0 ? max : 0;
  const int d = cellDistance(c, p);
  return d > hi ? d - hi : (d < lo ? lo - d : 0);
}

int AIPlayer::walk(const Unit& u, CellPos p, int min, int max, const std::vector<CellPos>** path) {
  if (!map->contains(u.cell) || !map->contains(p)) {
    const int steps = searchWalk(u, p, min, max, nullptr, 0, &unkeptWalk_);
    if (path) *path = &unkeptWalk_;
    return steps;
  }
  // A walk passes every unit, so in a turn it is the same each time it is asked (the target
  // weighed, then moved toward; the unit tried again once others have moved): kept while the
  // grounds are.
  const std::vector<int>& ground = groundOf(u);
  const int32_t from = map->index(u.cell);
  const WalkKey key{&ground, from, map->index(p), min, max};
  auto known = walks_.find(key);
  if (known == walks_.end()) {
    // Many units walk toward one target, around the same water. Once the searches toward it have
    // strayed far from their lanes, the steps to its range are counted, from the range on as far
    // as the walks ask, and keep each later search to the cells of the shortest walks; one from
    // beyond the count still goes by itself until it strays. A unit in a carrier, off its ground,
    // always searches by itself.
    std::vector<CellPos> cells;
    WalkTarget& target = walkTargets_[{&ground, map->index(p), min, max}];
    const bool onGround = ground[static_cast<size_t>(from)] >= 0;
    int steps = walkGaveUp;
    if (onGround && !target.toRange.empty() && target.toRange[static_cast<size_t>(from)] >= 0) {
      steps = searchWalk(u, p, min, max, &target.toRange, 0, &cells);
    } else {
      const bool counting = onGround && target.strayed >= walkStrayLimit;
      const size_t lane = static_cast<size_t>(stepsLeftAtLeast(u.cell, p, min, max)) + 1;
      steps = searchWalk(u, p, min, max, nullptr, counting ? walkStrayFactor * lane + walkStrayCells : 0, &cells);
      if (steps >= 0) target.strayed += walkTaken_ - static_cast<size_t>(steps + 1);
      if (steps == walkGaveUp) {
        countToRange(target, ground, p, min, max, from);
        steps = searchWalk(u, p, min, max, &target.toRange, 0, &cells);
      }
    }
    known = walks_.emplace(key, KnownWalk{steps, std::move(cells)}).first;
  }
  if (path) *path = &known->second.path;
  return known->second.steps;
}

void AIPlayer::countToRange(WalkTarget& target, const std::vector<int>& ground, CellPos p, int min, int max,
                            int32_t until) {
  std::vector<int>& steps = target.toRange;
  std::vector<int32_t>& open = target.open;
  if (steps.empty()) {
    steps.assign(map->cells.size(), -1);
    for (CellPos c : placesFor(p, min, max)) {
      const size_t i = static_cast<size_t>(map->index(c));
      if (ground[i] < 0 || steps[i] >= 0) continue;
      steps[i] = 0;
      open.push_back(static_cast<int32_t>(i));
    }
  }
  // Breadth first: once `until` is counted, every cell fewer steps from the range is.
  while (steps[static_cast<size_t>(until)] < 0 && target.head < open.size()) {
    const int32_t at = open[target.head++];
    const int x = at % map->width, y = at / map->width;
    for (int d = 0; d < HexDirections; ++d) {
      const int nx = x + HexStepX[d];
      const int ny = y + HexStepY[x & 1][d];
      if (static_cast<unsigned>(nx) >= static_cast<unsigned>(map->width) ||
          static_cast<unsigned>(ny) >= static_cast<unsigned>(map->height))
        continue;
      const size_t i = static_cast<size_t>(nx + ny * map->width);
      if (ground[i] < 0 || steps[i] >= 0) continue;
      steps[i] = steps[static_cast<size_t>(at)] + 1;
      open.push_back(static_cast<int32_t>(i));
    }
  }
}

int AIPlayer::searchWalk(const Unit& u, CellPos p, int min, int max, const std::vector<int>* toRange, size_t limit,
                         std::vector<CellPos>* path) {
  // A shortest walk, searched toward the range first: each cell ranked by the steps to it and at
  // least those left as the crow flies, so that open ground costs a lane and not the whole map.
  const auto left = [&](CellPos c) { return stepsLeftAtLeast(c, p, min, max); };
  if (!map->contains(u.cell)) return -1;
  // Nothing of its ground in range: no walk gets there, and the search would cover all its ground.
  if (!rangeOnGround(u, p, min, max)) return -1;
  const std::vector<int>& ground = groundOf(u);
  const size_t cells = map->cells.size();
  if (walkStamp_.size() != cells) {
    walkStamp_.assign(cells, 0);
    walkLength_.assign(cells, 0);
    walkBack_.assign(cells, 0);
    walkLeft_.assign(cells, 0);
  }
  if (++walkRound_ == 0) {
    std::fill(walkStamp_.begin(), walkStamp_.end(), 0);
    walkRound_ = 1;
  }
  // Open cells by steps + steps left (their rank), then the farthest on (so that a lane is
  // followed, not the whole breadth of equal ways), then the order of finding. A step lowers no
  // rank (the steps left fall by one at most), so the ranks are taken in turn, each from its
  // bucket; within the rank being taken, from the farthest steps down, each in the order found.
  // A cell found there again at the same rank is one step farther on than the one taken: it is
  // taken next.
  std::vector<std::vector<WalkEntry>>& ranks = walkRanks_;
  std::vector<std::vector<int32_t>>& levels = walkLevels_;
  std::vector<size_t>& heads = walkLevelHeads_;
  for (std::vector<WalkEntry>& r : ranks) r.clear();  // what an earlier search left at its end
  size_t pending = 0;  // entries in the ranks still to come
  const auto open = [&](int rank, int32_t cell, int steps) {
    const size_t r = static_cast<size_t>(rank);
    if (r >= ranks.size()) ranks.resize(r + 1);
    ranks[r].push_back({cell, steps});
    ++pending;
  };
  // The rank being taken, at those steps.
  const auto level = [&](int steps) -> std::vector<int32_t>& {
    const size_t l = static_cast<size_t>(steps);
    if (l >= levels.size()) {
      levels.resize(l + 1);
      heads.resize(l + 1, 0);
    }
    return levels[l];
  };
  const int32_t start = map->index(u.cell);
  // The steps to the range known from the unit's cell, and every cell fewer steps from it: only
  // the cells of the shortest walks are looked at, taken in the same order among themselves (any
  // other cell found leads on only to others), so the search ends on the same walk.
  const int shortest = toRange ? (*toRange)[static_cast<size_t>(start)] : 0;
  size_t& taken = walkTaken_;
  taken = 0;
  walkStamp_[static_cast<size_t>(start)] = walkRound_;
  walkLength_[static_cast<size_t>(start)] = 0;
  walkBack_[static_cast<size_t>(start)] = start;
  walkLeft_[static_cast<size_t>(start)] = left(u.cell);
  open(left(u.cell), start, 0);
  for (int rank = left(u.cell); pending > 0; ++rank) {
    if (static_cast<size_t>(rank) >= ranks.size()) break;
    // The rank's cells by the steps they were found at, still in the order found.
    int top = -1;
    for (const WalkEntry& e : ranks[static_cast<size_t>(rank)]) {
      level(e.steps).push_back(e.cell);
      top = std::max(top, e.steps);
    }
    pending -= ranks[static_cast<size_t>(rank)].size();
    ranks[static_cast<size_t>(rank)].clear();
    while (top >= 0) {
      const size_t l = static_cast<size_t>(top);
      if (heads[l] == levels[l].size()) {
        levels[l].clear();
        heads[l] = 0;
        --top;
        continue;
      }
      const int32_t at = levels[l][heads[l]++];
      const CellPos c(at % map->width, at / map->width);
      const int steps = walkLength_[static_cast<size_t>(at)];
      const int leftHere = walkLeft_[static_cast<size_t>(at)];
      if (rank > steps + leftHere) continue;  // found again since, by a shorter way
      ++taken;
      const bool strayed = leftHere > 0 && limit > 0 && taken > limit;
      if (leftHere == 0 || strayed) {
        for (int k = 0; k <= top; ++k) {
          levels[static_cast<size_t>(k)].clear();
          heads[static_cast<size_t>(k)] = 0;
        }
        if (strayed) return walkGaveUp;
        if (path) {
          path->clear();
          for (int32_t i = at; i != start; i = walkBack_[static_cast<size_t>(i)])
            path->push_back(CellPos(i % map->width, i / map->width));
          std::reverse(path->begin(), path->end());
        }
        return steps;
      }
      for (int d = 0; d < HexDirections; ++d) {
        const int nx = c.x + HexStepX[d];
        const int ny = c.y + HexStepY[c.x & 1][d];
        if (static_cast<unsigned>(nx) >= static_cast<unsigned>(map->width) ||
            static_cast<unsigned>(ny) >= static_cast<unsigned>(map->height))
          continue;
        const CellPos n(nx, ny);
        const size_t i = static_cast<size_t>(map->index(n));
        const bool known = walkStamp_[i] == walkRound_;
        if (known && walkLength_[i] <= steps + 1) continue;
        if (!mayStepOn(ground, u, n, i)) continue;
        if (toRange && ((*toRange)[i] < 0 || steps + 1 + (*toRange)[i] != shortest)) continue;
        if (!known) walkLeft_[i] = left(n);
        walkStamp_[i] = walkRound_;
        walkLength_[i] = steps + 1;
        walkBack_[i] = at;
        const int next = steps + 1 + walkLeft_[i];
        if (next > rank) {
          open(next, static_cast<int32_t>(i), steps + 1);
          continue;
        }
        // The same rank, one step farther on than any of it still open.
        level(steps + 1).push_back(static_cast<int32_t>(i));
        top = std::max(top, steps + 1);
      }
    }
  }
  return -1;
}

int AIPlayer::walkSteps(const Unit& u, CellPos c) { return walk(u, c, 0, 0, nullptr); }

bool AIPlayer::walkStop(const Unit* u, CellPos p, int min, int max, CellPos& cell, int& steps) {
  // Back along the walk from its end to the farthest cell of it where the unit may end its move.
  const std::vector<CellPos>* walked = nullptr;
  steps = walk(*u, p, min, max, &walked);
  const std::vector<CellPos>& path = *walked;
  for (size_t i = path.size(); steps > 0 && i-- > 0;) {
    if (mayStopAt(*u, path[i])) {
      cell = path[i];
      return true;
    }
  }
  return false;
}

bool AIPlayer::freeStop(const Unit* u, CellPos p, int min, int max, int walkSteps, CellPos& cell) {
  const CellPos origin = moveMap->origin;
  const bool anywhere = u->hasFlag(StateInside);
  if (!anywhere && walkSteps > 0) {
    // The walk is the fewest steps from where the unit stands: a cell to stop on that lies as far
    // from the range as the crow flies lies no fewer steps from it, and counting is not needed.
    // Most of the box is reached only in a later turn, or held: those are passed over first.
    bool nearer = false;
    for (int y = moveMap->boxMinY; y <= moveMap->boxMaxY && !nearer; ++y) {
      for (int x = moveMap->boxMinX; x <= moveMap->boxMaxX && !nearer; ++x) {
        const CellPos c(x, y);
        nearer = moveMap->at(c).flags == MoveReachable && stepsLeftAtLeast(c, p, min, max) < walkSteps &&
                 mayStopAt(*u, c);
      }
    }
    if (!nearer) return false;
  }
  const std::vector<int>& ground = groundOf(*u);
  // From a cell of its ground with a walk there the count is that of the walks toward the target,
  // kept for them all: counted on until its own cell is, it holds every cell fewer steps from the
  // range.
  if (!anywhere && walkSteps > 0 && origin == u->cell && map->contains(origin) && map->contains(p) &&
      ground[static_cast<size_t>(map->index(origin))] >= 0) {
    WalkTarget& target = walkTargets_[{&ground, map->index(p), min, max}];
    countToRange(target, ground, p, min, max, map->index(origin));
    return freeStopOf(u, target.toRange, origin, anywhere, false, cell);
  }
  const auto passable = [&](CellPos c) { return mayStepOn(ground, *u, c, static_cast<size_t>(map->index(c))); };
  // The count needs to go no farther than the nearest cell the unit could stop on: the choice is
  // among the fewest steps. That cell lies on the ground of the unit's own cell, so the unit's
  // own cell is farther still: fewer steps than from where it stands.
  const bool nearestCounted = countGroundSteps(*map, passable, placesFor(p, min, max),
                                               anywhere ? CellPos(-1, -1) : origin,
                                               [&](CellPos c) { return mayStopAt(*u, c); }, freeSteps_, freeOpen_);
  const bool found = freeStopOf(u, freeSteps_, origin, anywhere, nearestCounted, cell);
  // Every cell counted is in the queue: only those are set back for the next count.
  for (CellPos c : freeOpen_) freeSteps_[static_cast<size_t>(map->index(c))] = -1;
  return found;
}

bool AIPlayer::freeStopOf(const Unit* u, const std::vector<int>& steps, CellPos origin, bool anywhere,
                          bool nearestCounted, CellPos& cell) const {
  int here = steps[static_cast<size_t>(map->index(origin))];
  if (nearestCounted && here < 0) here = std::numeric_limits<int>::max();
  if (!anywhere && here <= 0) return false;
  bool found = false;
  int bestSteps = 0, bestDistance = 0;
  for (int y = moveMap->boxMinY; y <= moveMap->boxMaxY; ++y) {
    for (int x = moveMap->boxMinX; x <= moveMap->boxMaxX; ++x) {
      const CellPos c(x, y);
      const int s = steps[static_cast<size_t>(map->index(c))];
      if (s < 0 || (!anywhere && s >= here)) continue;
      if (!mayStopAt(*u, c)) continue;
      const int d = cellDistance(c, origin);
      if (!found || s < bestSteps || (s == bestSteps && d < bestDistance)) {
        found = true;
        bestSteps = s;
        bestDistance = d;
        cell = c;
      }
    }
  }
  return found;
}

bool AIPlayer::wayTowards(const Unit* u, CellPos p, int min, int max, CellPos& stop) {
  freshRange(u);
  // Close combat: first to the free neighbour of the enemy's cell nearest the unit.
  if (max == 1) {
    const Unit* standing = map->unitAt(p);
    if (standing && standing->owner != player) {
      bool found = false;
      CellPos best;
      int bestDistance = 0;
      for (int d = 0; d < HexDirections; ++d) {
        CellPos n;
        if (map->neighbour(p, d, n) != 0 || map->objectAt(n)) continue;
        const int distance = cellDistance(n, u->cell);
        if (!found || distance < bestDistance) {
          found = true;
          best = n;
          bestDistance = distance;
        }
      }
      if (found && moveMap->tracePath(best) >= 0) {
        // The unit makes its move there; another one on this range would take it past its points.
        stop = clipPath(u, 0);
        return true;
      }
    }
  }
  // Into range this turn, on the cell of it nearest the unit.
  extendRange(u, p, min, max);
  const bool laid = moveMap->pathIntoRange(p, min, max) >= 0;
  stop = laid ? clipPath(u, 0) : u->cell;
  // Nobody fires from inside a container, so there its own cell is no place to stay.
  const bool inside = u->hasFlag(StateInside);
  if (stop != u->cell || (laid && !inside && inRange(*u, p, min, max))) return laid;
  // Out of range this turn, or the way into it full of the side's own units: on along its walk
  // toward the range, counted in steps over its ground (as the crow flies the nearest cell may
  // lie on a shore or in a bay the walk leads away from). Where the walk is full of its own
  // side and the range lies within two turns' steps (or it is to leave its container anyway), to
  // the free cell fewest steps from the range; a range farther off waits for the crowd to move on.
  if (!rangeStops_) {
    // Nowhere to stop but where it stands: no walk gives it a cell, and its walk exists exactly
    // where its ground reaches the range (the cells its steps join), so only that is asked.
    if (!inRange(*u, p, min, max) && rangeOnGround(*u, p, min, max)) wayCrowded_ = true;
    return laid;
  }
  CellPos c;
  int steps = -1;
  bool found = walkStop(u, p, min, max, c, steps);
  const int twoTurns = 2 * std::min<int>(u->fuel, u->type->moveRange);
  if (!found && (inside || (steps > 0 && steps <= twoTurns))) found = freeStop(u, p, min, max, steps, c);
  if (found && moveMap->tracePath(c) >= 0) {
    stop = clipPath(u, 0);
    return true;
  }
  if (steps > 0) wayCrowded_ = true;
  return laid;
}

bool AIPlayer::movesAtAll(const Unit& u) { return u.type->moveRange > 0 && !u.hasFlag(StateHold); }

bool AIPlayer::inRange(const Unit& u, CellPos p, int min, int max) {
  return distanceInRange(cellDistance(u.cell, p), min, max);
}

int AIPlayer::moveTowards(Unit* u, CellPos p, int min, int max) {
  game.showEnemyMove(u->cell);
  CellPos stop;
  if (!wayTowards(u, p, min, max, stop)) return MoveNoWay;
  game.showEnemyMove(stop);
  return moveUnit(u, stop) == 0 ? MoveLost : MoveStopped;
}
