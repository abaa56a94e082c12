// Checking and firing the scripted events.
#include "engine/GenericSys.h"
#include "engine/TextTable.h"
#include "engine/UIMessageBox.h"
#include "game/Building.h"
#include "game/GameEvent.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Unit.h"

void (*openUnitGuideAtCursor)() = nullptr;

bool GameEvent::holdsAtTurnOf(const Mission& mission, const Player& player) const {
  switch (condition) {
    case EventTurnReached: return mission.turn == turn;
    case EventUnitDestroyed: return mission.unitById(objectId) == nullptr;
    case EventBuildingCaptured: {
      const Building* b = mission.buildingById(objectId);
      return b && b->owner == &player;
    }
    default: return false;
  }
}

bool GameEvent::holdsFor(const Unit& unit) const {
  switch (condition) {
    case EventUnitInArea: return cellDistance(unit.cell, CellPos(areaX, areaY)) <= radius;
    case EventUnitDestroyed:
    case EventUnitSelected: return objectId == unit.id;
    default: return false;
  }
}

void GameEvent::perform(Mission& mission, const Player* player) const {
  // Only a human reads: a computer's texts and notices are closed unseen, and its turn never
  // waits on a box (what it would show are its own plans, such as the buildings it is to take).
  const bool read = player && player->type == PlayerHuman;
  switch (action) {
    case ActionShowText:
      if (!read) break;
      // The map as it is now behind the box.
      if (sys) sys->drawFrame();
      showMessageBox(texts.get(textKey).c_str(), MessageOk);
      break;
    case ActionWin:
    case ActionLose: mission.setEventResult(result()); break;
    case ActionNewUnit:
      if (!read) break;
      showMessageBox(texts.get(L"NewUnitAvailable").c_str(), MessageOk);
      if (openUnitGuideAtCursor) openUnitGuideAtCursor();
      break;
    default: break;  // 2 and 5 do nothing
  }
}

int GameEvent::result() const {
  switch (action) {
    case ActionWin: return EventResultWin;
    case ActionLose: return EventResultLose;
    default: return EventResultNone;
  }
}

void Mission::fireEvent(GameEvent* event, Player* player) {
  eventPlayer = player;
  if (!event) return;
  event->perform(*this, player);
  if (event->result() != EventResultNone) awaitCheck(event);
}

void Mission::setEventResult(int result) {
  eventResult = result;
  resultPlayer_ = eventPlayer;
}

int Mission::takeEventResult(Player*& player) {
  int result = eventResult;
  player = result ? resultPlayer_ : nullptr;
  eventResult = 0;
  resultPlayer_ = nullptr;
  awaitCheck(nullptr);
  return result;
}

void Mission::awaitCheck(GameEvent* event) {
  for (GameEvent* e : each<GameEvent>(events)) e->awaitingCheck = e == event;
}

void Mission::restoreAwaitedResult() {
  GameEvent* awaited = nullptr;
  for (GameEvent* e : each<GameEvent>(events))
    if (e->awaitingCheck) awaited = e;
  awaitCheck(awaited);
  if (!awaited) return;
  // The event's own player: the one a unit event fires for.
  eventResult = awaited->result();
  resultPlayer_ = playerById(awaited->playerId);
}

void Mission::checkTurnEvents() {
  Player* p = current();
  if (!p) return;
  for (GameEvent* e : each<GameEvent>(events)) {
    if (e->done || e->playerId != p->id || !e->holdsAtTurnOf(*this, *p)) continue;
    fireEvent(e, p);
    // A destroyed unit or a captured building fires again at every check while it holds.
    if (e->condition == EventTurnReached) e->done = 1;
  }
}

void Mission::checkUnitEvents(int condition, Unit* unit, int playerId) {
  if (!unit) return;
  Player* acting = playerId != -1 ? playerById(playerId) : nullptr;
  for (GameEvent* e : each<GameEvent>(events)) {
    if (e->done || e->condition != condition) continue;
    if (playerId != -1 && e->playerId != playerId) continue;
    if (condition != EventUnitInArea && condition != EventUnitDestroyed && condition != EventUnitSelected) continue;
    if (!e->holdsFor(*unit)) continue;
    // Without an acting player (a unit lost inside its carrier) the event is its own player's;
    // an event whose player is gone is left alone.
    Player* p = playerId != -1 ? acting : playerById(e->playerId);
    if (!p) continue;
    fireEvent(e, p);
    e->done = 1;
    if (condition != EventUnitInArea) return;  // only the first matching unit event fires
  }
}
