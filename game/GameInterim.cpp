// Stand-ins for operations of the orders and combat code until it lands; weak, so that the real
// definitions take their place at link time. This file goes as soon as they are on main.
#include "game/Game.h"
#include "game/HistoryEvent.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Unit.h"

__attribute__((weak)) void Game::deselect() {
  if (!selected) return;
  cursor = selected->cell;
  selected = nullptr;
  if (mission) mission->releaseRanges();
}

__attribute__((weak)) void Game::cancelSelection() {
  if (!selected) return;
  if (mission && mission->current()) mission->current()->orderMode = 0;
  deselect();
}

__attribute__((weak)) void Game::showExplosion(Unit*) {}

__attribute__((weak)) void Game::recordKill(Unit* unit) {
  if (!mission || !unit) return;
  mission->addHistory(makeHistoryEvent(unit->owner ? unit->owner->id : 0, mission->turn, unit->type->displayText, unit->cell));
}
