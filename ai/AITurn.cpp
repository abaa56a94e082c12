// The computer's turn as it acts: the turn's stages, each unit's turn for its objective, and the
// one move operation that brings a unit toward a cell or into range and stops it on the last cell
// of its path where it may stand. Everything here acts through the Game's orders.
#include <algorithm>
#include <climits>

#include "ai/AIPlayer.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/MoveMap.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"

void AIPlayer::doTurn() {
  if (!mission || !player || !map) return;
  initProgress();
  drawFrame();
  buildObjectives();
  drawFrame();
  assignUnits();
  drawFrame();
  for (AIObjective* o : each<AIObjective>(objectives))
    if (runObjective(o) < 0) return;
  if (!game.closing()) buildInShops();
}

int AIPlayer::runObjective(AIObjective* o) {
  for (AIAllocNode* n : each<AIAllocNode>(o->units)) {
    // A close ends the turn here, between two units' steps.
    if (game.closing()) return -1;
    if (!n->unit) continue;  // destroyed earlier in the turn
    if (runUnit(o, n->unit) != 0) return 1;
  }
  return 0;
}

int AIPlayer::runUnit(AIObjective* o, Unit* u) {
  if (u->hasFlag(StateDone)) return 0;
  buildRange(u);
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
  const int result = game.moveUnit(u, stop, moveMap);
  if (listener) listener->moved(result);
  return result;
}

// Where a unit may end its move this turn other than its own cell: the one within min to max of p
// nearest the unit, or (max 0) the one nearest p, nearer than the unit's own cell unless it is to
// leave its container anyway.
bool AIPlayer::freeStop(CellPos p, int min, int max, bool anywhere, CellPos& cell) const {
  const CellPos origin = moveMap->origin;
  bool found = false;
  if (max > 0) {
    int best = INT_MAX;
    for (int r = std::max(min, 1); r <= std::min(max, map->width + map->height); ++r) {
      map->forEachRingCell(p, r, [&](CellPos c) {
        const int d = cellDistance(c, origin);
        if (c != origin && moveMap->canStopAt(c) && d < best) {
          best = d;
          cell = c;
          found = true;
        }
      });
    }
    if (found) return true;
  }
  int best = anywhere ? INT_MAX : cellDistance(origin, p);
  for (int y = moveMap->boxMinY; y <= moveMap->boxMaxY; ++y) {
    for (int x = moveMap->boxMinX; x <= moveMap->boxMaxX; ++x) {
      const CellPos c(x, y);
      const int d = cellDistance(c, p);
      if (c != origin && moveMap->canStopAt(c) && d < best) {
        best = d;
        cell = c;
        found = true;
      }
    }
  }
  return found;
}

bool AIPlayer::wayTowards(const Unit* u, CellPos p, int min, int max, CellPos& stop) {
  if (!moveMap) return false;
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
  bool laid = moveMap->pathIntoRange(p, min, max) >= 0;
  if (!laid) {
    CellPos c;
    laid = moveMap->approach(p, c) >= 0 && moveMap->tracePath(c) >= 0;
  }
  stop = laid ? clipPath(u, 0) : u->cell;
  // Where the unit's side crowds the way, the path ends back where the unit stands though free
  // cells lie nearer; and nobody fires from inside a container, so its own cell is no place to
  // stay. Then it goes to the nearest free cell in range, or else toward the cell.
  const bool inside = u->hasFlag(StateInside);
  if (stop == u->cell && (inside || !inRange(*u, p, min, max))) {
    CellPos c;
    if (freeStop(p, min, max, inside, c) && moveMap->tracePath(c) >= 0) {
      stop = clipPath(u, 0);
      laid = true;
    }
  }
  return laid;
}

bool AIPlayer::movesAtAll(const Unit& u) { return u.type->moveRange > 0 && !u.hasFlag(StateHold); }

bool AIPlayer::inRange(const Unit& u, CellPos p, int min, int max) {
  const int d = cellDistance(u.cell, p);
  return max > 0 ? d >= min && d <= max : d == 0;
}

int AIPlayer::moveTowards(Unit* u, CellPos p, int min, int max) {
  if (!moveMap) return MoveNoWay;
  game.showEnemyMove(u->cell);
  CellPos stop;
  if (!wayTowards(u, p, min, max, stop)) return MoveNoWay;
  game.showEnemyMove(stop);
  return moveUnit(u, stop) == 0 ? MoveLost : MoveStopped;
}
