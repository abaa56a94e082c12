/*
 * Reads and writes one event record of the mission file: the player, action and condition bytes,
 * the parameters the condition selects, a cell for action 5, a text key for actions 1 and 6, then
 * the done byte. load and save use the same order and widths, so a change to one must be made in
 * the other.
 */
#include "game/GameEvent.h"

#include <algorithm>

#include "engine/BinaryFile.h"

namespace {
// The done byte of a closed event whose win or lose waits for the game-over check.
constexpr uint32_t DoneAwaitingCheck = 2;
}  // namespace

bool GameEvent::load(BinaryFile& file) {
  playerId = static_cast<uint8_t>(file.readU8());
  action = static_cast<int32_t>(file.readU8());
  condition = static_cast<int32_t>(file.readU8());
  switch (condition) {
    case EventTurnReached: turn = static_cast<uint16_t>(file.readU16()); break;
    case EventUnitDestroyed:
    case EventBuildingCaptured:
    case EventUnitSelected: objectId = static_cast<int16_t>(file.readU16()); break;
    case EventUnitInArea:
      areaX = static_cast<int16_t>(file.readU16());
      areaY = static_cast<int16_t>(file.readU16());
      radius = static_cast<int32_t>(file.readU8());
      break;
    // Returns before reading anything more, so the later fields keep their defaults.
    default: return false;
  }
  // With condition 4 the cell comes a second time; the second pair is the one kept.
  if (action == ActionCell) {
    areaX = static_cast<int16_t>(file.readU16());
    areaY = static_cast<int16_t>(file.readU16());
  }
  if (actionHasText(action)) textKey = file.readString();
  const uint32_t closed = file.readU8();
  done = closed ? 1 : 0;
  // A byte of 2 sets awaitingCheck only for a win or lose action; on a text event it loads as
  // plain done.
  awaitingCheck = closed == DoneAwaitingCheck && result() != EventResultNone;
  return !file.atEnd();
}

void GameEvent::save(BinaryFile& file) const {
  file.writeU8(playerId);
  file.writeU8(static_cast<uint32_t>(action));
  file.writeU8(static_cast<uint32_t>(condition));
  switch (condition) {
    case EventTurnReached: file.writeU16(turn); break;
    case EventUnitDestroyed:
    case EventBuildingCaptured:
    case EventUnitSelected: file.writeI16(objectId); break;
    case EventUnitInArea:
      file.writeI16(areaX);
      file.writeI16(areaY);
      // The radius is 32 bits in memory but one byte in the file: 300 is written as 255, and -4 as
      // 0.
      file.writeU8(static_cast<uint32_t>(std::clamp(radius, 0, 255)));
      break;
    default: break;
  }
  if (action == ActionCell) {
    file.writeI16(areaX);
    file.writeI16(areaY);
  }
  if (actionHasText(action)) file.writeString(textKey.c_str());
  // awaitingCheck on an event not done is not kept: the byte is 0.
  file.writeU8(done ? (awaitingCheck ? DoneAwaitingCheck : 1) : 0);
}
