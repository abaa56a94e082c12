#include "game/Mission.h"

#include "game/Building.h"
#include "game/Map.h"
#include "game/Player.h"
#include "game/Unit.h"

Mission::~Mission() { delete map; }

Player* Mission::playerById(int id) const {
  for (Player* p : each<Player>(players))
    if (p->id == id) return p;
  return nullptr;
}

Unit* Mission::createUnit(const UnitType* type, int ownerId, CellPos cell) {
  Player* owner = playerById(ownerId);
  Unit* unit = type->hasAbility(AbilityTransport) ? new Transport(type, owner, cell) : new Unit(type, owner, cell);
  units.append(unit);
  if (map && map->objectAt(cell))
    unit->setFlag(StateInside);
  else if (map)
    map->placeUnit(unit, cell);
  return unit;
}

void Mission::deleteUnit(Unit* unit) {
  if (!unit) return;
  if (unit->container) unit->container->remove(unit);
  unit->unlink();
  delete unit;
}

void Mission::checkUnitEvents(int, Unit*, int) {}
