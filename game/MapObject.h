// What can stand on a map cell: a building (kind 1) or a unit (kind 2).
#pragma once

#include <cstdint>
#include <string>

#include "game/Hex.h"

class Building;
class Player;
class Unit;

enum MapObjectKind : uint32_t { KindBuilding = 1, KindUnit = 2 };

class MapObject {
 public:
  explicit MapObject(uint32_t objectKind) : kind(objectKind) {}
  virtual ~MapObject() = default;
  MapObject(const MapObject&) = delete;
  MapObject& operator=(const MapObject&) = delete;

  // True when the object has an owner of the player's team. A player is his own friend.
  virtual bool isFriendOf(const Player* player) const;
  // True when the object has an owner of the team: the same test, by the team alone.
  bool isOfTeam(uint8_t team) const;
  virtual void setPos(CellPos where) { cell = where; }

  // The object as what its kind says it is, else null.
  Unit* asUnit();
  Building* asBuilding();
  const Unit* asUnit() const;
  const Building* asBuilding() const;

  uint32_t kind;
  std::wstring name;
  Player* owner = nullptr;  // not owned; null for a building without owner
  CellPos cell;
  int16_t id = -1;  // object id from the mission file, named by events
};
