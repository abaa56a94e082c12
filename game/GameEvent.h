// A scripted event of a mission: a player, a condition (a turn is reached, a unit is destroyed, a
// building is captured, a unit reaches an area, a unit is selected) and an action (show a text,
// win, lose, announce a new unit). The mission checks and fires them; a fired event is usually
// closed for good.
#pragma once

#include <cstdint>
#include <string>

#include "engine/NodeList.h"

class BinaryFile;

enum EventCondition {
  EventTurnReached = 1,
  EventUnitDestroyed = 2,
  EventBuildingCaptured = 3,
  EventUnitInArea = 4,
  EventUnitSelected = 5,
};

enum EventAction {
  ActionShowText = 1,
  ActionNone = 2,
  ActionWin = 3,
  ActionLose = 4,
  ActionCell = 5,  // carries a cell in the file and does nothing
  ActionNewUnit = 6,
};

class GameEvent : public Node {
 public:
  // The event record of the mission file. The condition decides which parameters follow; a
  // condition outside 1..5 fails the record (and with it the whole mission). False also when the
  // file ends inside the record.
  bool load(BinaryFile& file);
  void save(BinaryFile& file) const;

  // Whether the record carries a text key, and the cell of action 5.
  static bool actionHasText(int action) { return action == ActionShowText || action == ActionNewUnit; }

  uint8_t playerId = 0;
  uint16_t turn = 0;       // condition 1
  int32_t objectId = -1;   // conditions 2 and 5: a unit; 3: a building (16 bits in the file)
  int16_t areaX = 0;       // condition 4: the centre; action 5: a cell (the same two fields)
  int16_t areaY = 0;
  int32_t radius = 1;      // condition 4: hex distance from the centre (8 bits in the file)
  int32_t action = 0;
  int32_t condition = 0;
  std::wstring textKey;    // actions 1 and 6; also the key of a mission objective
  uint8_t done = 0;        // 1 once fired and closed
};
