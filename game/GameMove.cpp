// Movement along a traced path, the ambush at its end, and the shown moves of the computer.
#include <algorithm>

#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "game/Building.h"
#include "game/Fight.h"
#include "game/Game.h"
#include "game/GameView.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/MoveMap.h"
#include "game/Player.h"
#include "game/Unit.h"

namespace {
constexpr uint32_t StepMs = 100;

// The track mark a tracked unit leaves on the cell it leaves, by the direction of the step (row)
// and its facing before it (column): the mark joins the edge it came in by to the edge it leaves
// by. Turns of more than 60 degrees leave none.
const uint8_t trackMarks[HexDirections][HexDirections] = {
    {0, 6, NoTrack, NoTrack, NoTrack, 5},
    {1, 2, 8, NoTrack, NoTrack, NoTrack},
    {NoTrack, 7, 3, 5, NoTrack, NoTrack},
    {NoTrack, NoTrack, 4, 0, 1, NoTrack},
    {NoTrack, NoTrack, NoTrack, 6, 2, 7},
    {4, NoTrack, NoTrack, NoTrack, 8, 3},
};

int pixelXOf(CellPos c) { return 16 * c.x; }
int pixelYOf(CellPos c) { return 24 * c.y + ((c.x & 1) ? 12 : 0); }

bool sees(const Player* p, const Map& map, CellPos cell) {
  if (!p || !map.contains(cell)) return false;
  size_t i = static_cast<size_t>(map.index(cell));
  return i < p->visible.size() && p->visible[i] != 0;
}

bool isHuman(const Player* p) { return p && p->type == PlayerHuman; }
}  // namespace

uint8_t trackMark(int step, int facing) {
  if (step < 0 || step >= HexDirections) return NoTrack;
  return trackMarks[step][((facing % HexDirections) + HexDirections) % HexDirections];
}

int Game::moveUnit(Unit* u, CellPos target, MoveMap* moveMap) {
  if (!u || !mission || !mission->map) return 0;
  Map& map = *mission->map;
  selected = u;
  if (sys) sys->redraw = 1;
  if (u->cell != target && moveMap && moveMap->allowsMoveTo(*u, target)) {
    // The steps' time counts from now, not from the pass that took the order.
    tickNow();
    removeFromMap(u);
    const Player* watcher = mission->firstHuman();
    const bool humanTurn = isHuman(mission->current());
    int steps = u->type->moveRange;
    // A path never has more steps than the map has cells; the bound only guards the loop.
    for (size_t n = 0; n < moveMap->cells.size(); ++n) {
      int d = moveMap->pathDirection(u->cell);
      if (d == -1) break;
      --steps;
      // A step the human would not see the unit make is not shown: its pause alone would tell of it.
      moveAnimation = (humanTurn || (sees(watcher, map, u->cell) && watcher->seesUnit(map, *u))) ? 1 : 0;
      moveStep(u, d);
      if (u->cell == target) break;
    }
    moveAnimation = 0;
    u->setFlag(StateMoved);
    u->movePointsLeft = steps;
    map.placeUnit(u, u->cell);
    if (sys && sys->ui) sys->ui->updateTutorialHelp();

    // Every enemy next to the target that the player did not see before the move fires at it.
    const Player* current = mission->current();
    bool ambushed = false;
    for (int d = 0; d < HexDirections; ++d) {
      CellPos c;
      if (map.neighbour(u->cell, d, c) != 0 || sees(current, map, c)) continue;
      Unit* e = map.unitAt(c);
      if (!e || e->isFriendOf(u->owner) || !e->canAttack(*u)) continue;
      ambushed = true;
      int r = ambush(e, u);
      if (r & DefenderDestroyed) {
        mission->updateVisibility();
        return 0;
      }
      u->setFlag(StateMoved | StateAttacked | StateDone);
    }
    mission->updateVisibility();
    if (screen) screen->drawFrame();
    if (ambushed) return 0;
  }
  if (u->hasFlag(AbilitySlow | StateAttacked | StateInside)) {
    u->setFlag(StateDone);
    if (selected == u) deselect();
  }
  return 1;
}

void Game::moveStep(Unit* u, int direction) {
  if (!u || !mission || !mission->map) return;
  Map& map = *mission->map;
  if (u->type->hasTrait(TraitTracks)) {
    uint8_t mark = trackMark(direction, u->facing);
    if (mark != NoTrack) map.addTrack(u->cell, mark);
  }
  CellPos next;
  map.neighbour(u->cell, direction, next);
  if (direction >= 0 && direction < HexDirections) u->facing = static_cast<uint8_t>(direction);
  // The frames go by the application object's clock: without one nothing is shown.
  if (moveAnimation && screen && sys) {
    const float sx = static_cast<float>(pixelXOf(u->cell));
    const float sy = static_cast<float>(pixelYOf(u->cell));
    const float ex = static_cast<float>(pixelXOf(next));
    const float ey = static_cast<float>(pixelYOf(next));
    // A frame at the display's rate, from the start cell, for a tenth of a second; a close ends
    // the animation (the step itself is made).
    const uint32_t start = currentTick();
    for (uint32_t elapsed = 0; elapsed < StepMs; elapsed = ticksSince(start)) {
      const float f = static_cast<float>(elapsed) / static_cast<float>(StepMs);
      pixelX = static_cast<int32_t>(ex * f + sx * (1.0f - f));
      pixelY = static_cast<int32_t>(ey * f + sy * (1.0f - f));
      screen->drawFrame();
      if (!screen->waitForFrame()) break;
      tickNow();
    }
  }
  u->setPos(next);
  if (u->fuel > 0) --u->fuel;
}

void Game::removeFromMap(Unit* u) {
  if (!u || !mission || !mission->map) return;
  if (!u->hasFlag(StateInside)) {
    if (mission->map->objectAt(u->cell) == u) mission->map->placeUnit(nullptr, u->cell);
    return;
  }
  // The container that holds it is the transport or building on its cell.
  if (u->container) u->container->remove(u);
}

int Game::ambush(Unit* ambusher, Unit* victim) {
  if (!mission || !mission->map || !ambusher || !victim) return 0;
  Fight(mission->map, ambusher, victim, -1).run();
  return removeFallen(ambusher, victim);
}

void Game::showEnemyMove(CellPos target) {
  if (!mission || !mission->map) return;
  const Map& map = *mission->map;
  int speed = (sys && sys->ui) ? sys->ui->getIntVar(L"EnemySpeed", 1, 3) : 1;
  speed = std::clamp(speed, 1, 3);
  const float delay = static_cast<float>(speed * speed) * 0.01f;
  const Player* watcher = mission->firstHuman();
  bool lastSeen = cursor == target;
  const int columns = screen ? screen->screenWidth() / 16 - 1 : 0;
  const int rows = screen ? screen->screenHeight() / 24 - 2 : 0;
  // Each step comes nearer; the bound only guards the loop.
  for (int n = 0; cursor != target && n < 4 * (map.width + map.height); ++n) {
    if (!map.contains(cursor)) break;
    CellPos next;
    if (map.neighbourEx(cursor, cellDirection(cursor, target), next) != 0) break;
    bool seen = sees(watcher, map, next);
    lastSeen = seen;
    cursor = next;
    if (!seen) {
      cursorShown = 0;
      continue;
    }
    if (screen) {
      screen->wait(delay);
      CellPos v = screen->view();
      int vx = std::min<int>(v.x, cursor.x);
      if (cursor.x > vx + columns) vx = std::max(0, cursor.x - columns);
      int vy = std::min<int>(v.y, cursor.y);
      if (cursor.y > vy + rows) vy = std::max(0, cursor.y - rows);
      screen->setView(CellPos(vx, vy));
    }
    cursorShown = 1;
    if (screen) screen->drawFrame();
  }
  if (lastSeen && screen) screen->wait(2 * delay);
}
