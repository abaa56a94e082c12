// Stand-in for the destruction path until the game object's own lands; deleted then.
#include "game/Game.h"
#include "game/Mission.h"
#include "game/Unit.h"

void Game::destroyUnit(Unit* unit) {
  if (!unit || !mission) return;
  if (unitDestroyed) unitDestroyed(unit);
  if (selected == unit) selected = nullptr;
  if (Transport* t = asTransport(unit))
    while (Unit* cargo = t->getUnit(0)) destroyUnit(cargo);
  removeFromMap(unit);
  mission->deleteUnit(unit);
}
