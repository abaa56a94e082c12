// Attacks, explosions and kill records.
#include "engine/GenericSys.h"
#include "engine/SoundManager.h"
#include "game/Fight.h"
#include "game/Game.h"
#include "game/GameView.h"
#include "game/HistoryEvent.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "windows.h"

namespace {
constexpr int ExplosionFrames = 6;

bool isHuman(const Player* p) { return p && p->type == PlayerHuman; }

// A unit may move on after firing while it has move points left and fuel to use them.
bool movesAfterFire(const Unit& u) { return u.type->hasTrait(TraitMoveAfterFire) && u.pointsAfterFire() > 0; }
}  // namespace

int Game::attack(Unit* attacker, Unit* defender, int weapon) {
  if (!mission || !mission->map || !attacker || !defender) return 0;
  if (sys) sys->redraw = 1;
  Player* current = mission->current();
  if (current) current->orderMode = 0;
  attacker->facing = static_cast<uint8_t>(cellDirection(attacker->cell, defender->cell));

  Fight(mission->map, attacker, defender, weapon).run();

  const bool goesOn = movesAfterFire(*attacker);
  attacker->setFlag(StateMoved | StateAttacked | (goesOn ? 0u : static_cast<uint32_t>(StateDone)));
  deselect();

  int result = removeFallen(attacker, defender);
  // Only once the fallen are gone: they see and jam for nobody any more.
  mission->updateVisibility();
  if (result & AttackerDestroyed) {
    if (current) current->orderMode = 0;
    attacker = nullptr;
  }
  // Selected again only now, so its movement range counts the cell of a destroyed defender as
  // free; having attacked, it has movement but no targets.
  if (attacker && goesOn) clickCell(attacker->cell);
  return result;
}

int removeFallen(Unit* attacker, Unit* defender) {
  Mission* m = game.mission;
  if (!m) return 0;
  // Each side by its owner: the human whose turn it is sees every loss, the human who watches a
  // computer's turn sees his own; a human's loss goes into the kill list, whoever's turn it is
  // (an ambusher falls on the mover's turn).
  auto fall = [m](Unit* u) {
    if (isHuman(m->current()) || (u->owner && u->owner == m->lastHuman)) game.showExplosion(u);
    if (isHuman(u->owner)) game.recordKill(u);
    game.destroyUnit(u);
  };
  int result = 0;
  if (attacker && attacker->troopers == 0) {
    fall(attacker);
    result |= AttackerDestroyed;
  }
  if (defender && defender->troopers == 0) {
    fall(defender);
    result |= DefenderDestroyed;
  }
  return result;
}

void Game::showExplosion(Unit* unit) {
  if (!unit) return;
  pixelX = 16 * unit->cell.x;
  pixelY = 24 * unit->cell.y + ((unit->cell.x & 1) ? 12 : 0);
  if (soundManager) soundManager->playSound(L"expl_large", 0, false);
  explosion = 1;
  // Each frame is shown until the next frame's time, at the display's rate; a close ends it.
  for (explosionFrame = 0; explosionFrame < ExplosionFrames && screen; ++explosionFrame) {
    screen->drawExplosionFrame();
    if (!screen->waitForFrame()) break;
  }
  explosionFrame = 0;
  explosion = 0;
}

void Game::recordKill(Unit* unit) {
  if (!unit || !mission) return;
  int owner = unit->owner ? unit->owner->id : 0xFF;
  mission->addHistory(makeHistoryEvent(owner, mission->turn, unit->type->displayText, unit->cell));
}

void getCellBonus(CellPos cell, int& attack, int& defence, const Player* viewer) {
  attack = 0;
  defence = 0;
  const Mission* m = game.mission;
  if (!m || !m->map || !m->map->contains(cell)) return;
  const Map& map = *m->map;
  auto unitOn = [&](CellPos c) {
    const Unit* u = map.unitAt(c);
    return u && (!viewer || viewer->seesUnit(map, *u)) ? u : nullptr;
  };
  const Unit* u = unitOn(cell);
  if (!u || !movesInAir(*u)) {
    int t = map.cellAt(cell).terrain;
    if (t < TerrainCount) {
      attack += terrainAttack[t];
      defence += terrainDefence[t];
    }
    if (isFortified(map, cell)) {
      attack += 3;
      defence += 10;
    }
  }
  if (!u) return;
  for (int d = 0; d < HexDirections; ++d) {
    CellPos c;
    if (map.neighbour(cell, d, c) != 0) continue;
    const Unit* n = unitOn(c);
    if (n && n->owner == u->owner) {
      attack += 3;
      defence += 3;
    }
  }
}
