/*
 * Implements MapObject's ownership tests and kind-checked casts. isFriendOf goes through isOfTeam,
 * so a null player or an object without owner is never a friend. asUnit and asBuilding cast only
 * when kind matches, else return null.
 */
#include "game/MapObject.h"

#include "game/Building.h"
#include "game/Player.h"
#include "game/Unit.h"

bool MapObject::isFriendOf(const Player* player) const { return player && isOfTeam(player->team); }

bool MapObject::isOfTeam(uint8_t team) const { return owner && owner->team == team; }

Unit* MapObject::asUnit() { return kind == KindUnit ? static_cast<Unit*>(this) : nullptr; }
Building* MapObject::asBuilding() { return kind == KindBuilding ? static_cast<Building*>(this) : nullptr; }
const Unit* MapObject::asUnit() const { return kind == KindUnit ? static_cast<const Unit*>(this) : nullptr; }
const Building* MapObject::asBuilding() const {
  return kind == KindBuilding ? static_cast<const Building*>(this) : nullptr;
}
