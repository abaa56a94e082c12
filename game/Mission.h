// One loaded map or saved game: its players, units, buildings and map.
//
// Only the part the unit, building and container rules need is here; the mission file, turns,
// events and ranges join it with their own work.
#pragma once

#include <cstdint>

#include "engine/NodeList.h"
#include "game/Hex.h"

class Map;
class Player;
class Unit;
class UnitType;

enum EventCondition { EventTurnReached = 1, EventUnitDestroyed = 2, EventBuildingCaptured = 3, EventUnitInArea = 4, EventUnitSelected = 5 };

class Mission {
 public:
  Mission() = default;
  ~Mission();
  Mission(const Mission&) = delete;
  Mission& operator=(const Mission&) = delete;

  Player* playerById(int id) const;
  // Makes a unit (a Transport when the type carries) for the player with that id and appends it to
  // the unit list. On a cell the object grid already holds (the producing building) it is only
  // marked Inside and the caller hands it over; otherwise it is placed on the map.
  Unit* createUnit(const UnitType* type, int ownerId, CellPos cell);
  // The one way a destroyed unit leaves the mission: out of its container, out of the unit list,
  // deleted. The caller has taken it off the map grid.
  void deleteUnit(Unit* unit);
  // Fires the open events of a condition for a unit; playerId -1 names no acting player.
  // The scripted events are not part of the mission yet: nothing fires.
  void checkUnitEvents(int condition, Unit* unit, int playerId);

  NodeList players;    // of Player, the turn order
  NodeList units;      // of Unit, carried and held units included
  NodeList buildings;  // of Building, through its Node part
  int32_t turn = 0;
  Map* map = nullptr;  // owned
};
