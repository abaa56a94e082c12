// A scripted event of a mission: a player, a condition (a turn is reached, a unit is destroyed, a
// building is captured, a unit reaches an area, a unit is selected) and an action (show a text,
// win, lose, announce a new unit). The mission checks and fires them; a fired event is usually
// closed for good.
#pragma once

#include <cstdint>
#include <string>

#include "engine/NodeList.h"

class BinaryFile;
class Mission;
class Player;
class Unit;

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

// The mission's event result, set by the win and lose actions.
enum EventResult { EventResultNone = 0, EventResultWin = 1, EventResultLose = 2 };

// Opens the unit guide for the unit type under the game cursor. The game screen, which owns both,
// sets it; while it is null a NewUnit event shows only its message.
extern void (*openUnitGuideAtCursor)();

class GameEvent : public Node {
 public:
  // Whether the condition of a turn check holds for the player whose turn it is: the turn is
  // reached (1), the unit is gone (2), the building is the player's (3). False for the others.
  bool holdsAtTurnOf(const Mission& mission, const Player& player) const;
  // Whether the condition of a unit check holds for the unit: it stands in the area (4), or it
  // is the named unit (2, 5). False for the others.
  bool holdsFor(const Unit& unit) const;
  // The action for the player it fires for: a text shown, the mission won or lost, a new unit
  // announced; nothing for others. Texts and notices are shown to a human only.
  void perform(Mission& mission, const Player* player) const;
  // The event result the action sets: EventResultWin, EventResultLose or EventResultNone.
  int result() const;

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
  // A win or lose whose result the game-over check has not yet acted on (the mission marks the
  // one it waits for). Closed, it is kept in the file as a done byte of 2, which readers that take
  // any nonzero byte for done read rightly; so a save made before the check keeps the result.
  bool awaitingCheck = false;
};
