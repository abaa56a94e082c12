/*
 * Tests mission events. The event() helper appends a GameEvent for a player id, a condition and an
 * action, and gives a show-text event the "Intro" key. SetUp fills the text table and points
 * openUnitGuideAtCursor at a counter; TearDown clears both so that other tests see neither. The
 * tests set the turn and the current player, run checkTurnEvents or checkUnitEvents, and then read
 * three things: the message boxes recorded by standin::messageBoxes, each event's done flag, and
 * the pending result with its player from takeEventResult.
 */
#include <gtest/gtest.h>

#include "engine/TextTable.h"
#include "game/GameEvent.h"
#include "game/GameTestKit.h"
#include "game/HistoryEvent.h"
#include "standin.h"

namespace {
// A plain free function that openUnitGuideAtCursor can point to. It counts the openings, and SetUp
// resets the count.
int guidesOpened = 0;
void countGuide() { ++guidesOpened; }

class Events : public ::testing::Test {
 protected:
  TypeShelf shelf;
  // World{10, 10} sets the map size, so the areas and cells used below lie on the map.
  World world{10, 10};
  Player* blue = world.addPlayer(0, 0);
  // Red is a computer player, so its events fire but show no text.
  Player* red = world.addPlayer(1, 1, PlayerComputer);
  UnitType* tank = shelf.unit({});
  Mission& mission = *world.mission;

  void SetUp() override {
    texts.table[L"Intro"] = L"Hold the bridge.";
    texts.table[L"NewUnitAvailable"] = L"A new unit is ready.";
    guidesOpened = 0;
    openUnitGuideAtCursor = countGuide;
  }
  void TearDown() override {
    texts.table.clear();
    openUnitGuideAtCursor = nullptr;
  }

  GameEvent* event(int playerId, int condition, int action) {
    GameEvent* e = new GameEvent;
    e->playerId = static_cast<uint8_t>(playerId);
    e->condition = condition;
    e->action = action;
    if (action == ActionShowText) e->textKey = L"Intro";
    mission.events.append(e);
    return e;
  }
  // The texts of the message boxes shown so far, from the first'th on.
  static std::vector<std::wstring> shown(size_t first = 0) {
    std::vector<std::wstring> t;
    const auto& boxes = standin::messageBoxes();
    for (size_t i = first; i < boxes.size(); ++i) t.push_back(boxes[i].text);
    return t;
  }
  int takeResult(Player** who = nullptr) {
    Player* p = nullptr;
    // takeEventResult writes the result's player into p; a second take gives EventResultNone, so
    // each result is read once.
    int r = mission.takeEventResult(p);
    if (who) *who = p;
    return r;
  }
  void turnOf(Player* p) {
    // Sets currentPlayer to p's index in mission.players; a player that is not found leaves it
    // unchanged.
    int i = 0;
    for (Player* q : each<Player>(mission.players)) {
      if (q == p) mission.currentPlayer = i;
      ++i;
    }
  }
};

TEST_F(Events, ATurnEventFiresOnceAtItsPlayersTurn) {
  GameEvent* e = event(0, EventTurnReached, ActionShowText);
  e->turn = 3;
  struct {
    int turn;
    Player* current;
    size_t boxes;
  } checks[] = {{2, blue, 0}, {3, red, 0}, {3, blue, 1}, {3, blue, 1}, {4, blue, 1}};
  for (const auto& c : checks) {
    mission.turn = c.turn;
    turnOf(c.current);
    mission.checkTurnEvents();
    EXPECT_EQ(shown().size(), c.boxes) << "turn " << c.turn << " player " << int(c.current->id);
  }
  EXPECT_EQ(shown()[0], L"Hold the bridge.");
  EXPECT_EQ(e->done, 1);
  EXPECT_EQ(mission.eventPlayer, blue);
}

TEST_F(Events, ALostUnitOrAHeldBuildingFiresAtEveryCheckWhileItHolds) {
  Unit* u = world.addUnit(tank, blue, {2, 2});
  u->id = 7;
  GameEvent* lost = event(0, EventUnitDestroyed, ActionShowText);
  lost->objectId = 7;
  BuildingType* shop = shelf.building(ShopLand);
  Building* b = world.addBuilding(shop, red, {5, 5});
  b->id = 5;
  GameEvent* held = event(0, EventBuildingCaptured, ActionWin);
  held->objectId = 5;
  GameEvent* nowhere = event(0, EventBuildingCaptured, ActionLose);
  nowhere->objectId = 9;  // no building has it
  turnOf(blue);

  // The unit is alive and the building is red's, so nothing fires.
  mission.checkTurnEvents();
  EXPECT_TRUE(shown().empty());
  EXPECT_EQ(takeResult(), EventResultNone);
  // Held by a team-mate, the building is not the player's own.
  b->owner = world.addPlayer(2, blue->team);
  mission.checkTurnEvents();
  EXPECT_EQ(takeResult(), EventResultNone);

  // Now the unit is gone and blue holds building 5. Each check shows the lost-unit text again and
  // gives blue the win, and neither event is ever marked done.
  game.destroyUnit(u);
  b->owner = blue;
  for (int check = 1; check <= 2; ++check) {
    mission.checkTurnEvents();
    EXPECT_EQ(shown().size(), static_cast<size_t>(check));
    Player* who = nullptr;
    EXPECT_EQ(takeResult(&who), EventResultWin);
    EXPECT_EQ(who, blue);
  }
  EXPECT_EQ(lost->done, 0);
  EXPECT_EQ(held->done, 0);
  EXPECT_EQ(nowhere->done, 0);
}

TEST_F(Events, WhatEachActionDoes) {
  struct {
    int action;
    std::vector<std::wstring> boxes;
    int result;
    int guides;
  } cases[] = {
      {ActionShowText, {L"Hold the bridge."}, EventResultNone, 0},
      {ActionNone, {}, EventResultNone, 0},
      {ActionWin, {}, EventResultWin, 0},
      {ActionLose, {}, EventResultLose, 0},
      {ActionCell, {}, EventResultNone, 0},
      {ActionNewUnit, {L"A new unit is ready."}, EventResultNone, 1},
      {9, {}, EventResultNone, 0},
  };
  // Only a human reads: for a computer (red) the same actions fire and close, but show nothing.
  for (Player* p : {blue, red}) {
    const bool human = p == blue;
    turnOf(p);
    for (const auto& c : cases) {
      SCOPED_TRACE(std::string(human ? "a human's" : "a computer's") + " action " + std::to_string(c.action));
      size_t before = standin::messageBoxes().size();
      guidesOpened = 0;
      mission.turn = 1;
      // A new event is appended for each case; the earlier ones are done by now, so each check
      // fires only this one.
      GameEvent* e = event(p->id, EventTurnReached, c.action);
      e->turn = 1;
      mission.checkTurnEvents();
      EXPECT_EQ(shown(before), human ? c.boxes : std::vector<std::wstring>{});
      Player* who = nullptr;
      EXPECT_EQ(takeResult(&who), c.result);
      // The result's player is set only when there is a result.
      EXPECT_EQ(who, c.result ? p : nullptr);
      EXPECT_EQ(guidesOpened, human ? c.guides : 0);
      EXPECT_EQ(e->done, 1);  // closed, effect or none
    }
  }
}

TEST_F(Events, TheMapIsDrawnBeforeATextIsShown) {
  ScriptFolder folder;
  int framesAtBox = -1;
  // The policy records the renderer's frame count when the box opens; 1 means the map was drawn
  // once before the text.
  standin::setMessageBoxPolicy([&](const standin::MessageBoxRecord&) {
    framesAtBox = folder.renderer.frames;
    return IDOK;
  });
  event(0, EventTurnReached, ActionShowText)->turn = 0;
  turnOf(blue);
  mission.checkTurnEvents();
  EXPECT_EQ(framesAtBox, 1);
}

TEST_F(Events, AreaEventsAllFireSelectionEventsOnlyTheFirst) {
  Unit* u = world.addUnit(tank, blue, {4, 4});
  u->id = 3;
  struct Area {
    int x, y, radius;
    bool fires;
  } areas[] = {{4, 2, 2, true}, {6, 4, 2, true}, {7, 4, 2, false}, {4, 4, 0, true}};
  std::vector<GameEvent*> areaEvents;
  for (const Area& a : areas) {
    GameEvent* e = event(0, EventUnitInArea, ActionNone);
    e->areaX = static_cast<int16_t>(a.x);
    e->areaY = static_cast<int16_t>(a.y);
    e->radius = a.radius;
    areaEvents.push_back(e);
  }
  // This event belongs to player 1, and the unit is blue's, so it does not fire.
  GameEvent* otherPlayers = event(1, EventUnitInArea, ActionWin);
  otherPlayers->areaX = 4;
  otherPlayers->areaY = 4;
  GameEvent* firstPick = event(0, EventUnitSelected, ActionShowText);
  firstPick->objectId = 3;
  GameEvent* secondPick = event(0, EventUnitSelected, ActionLose);
  secondPick->objectId = 3;
  GameEvent* otherUnit = event(0, EventUnitSelected, ActionLose);
  otherUnit->objectId = 4;

  mission.checkUnitEvents(EventUnitInArea, u, 0);
  for (size_t i = 0; i < areaEvents.size(); ++i) EXPECT_EQ(areaEvents[i]->done, areas[i].fires ? 1 : 0) << i;
  EXPECT_EQ(otherPlayers->done, 0);
  EXPECT_EQ(firstPick->done, 0);  // another condition
  EXPECT_EQ(mission.eventPlayer, blue);

  mission.checkUnitEvents(EventUnitSelected, u, 0);
  EXPECT_EQ(firstPick->done, 1);
  EXPECT_EQ(secondPick->done, 0);
  EXPECT_EQ(otherUnit->done, 0);
  EXPECT_EQ(shown().size(), 1u);
  // Only the first open selection event fires on each check, so the second waits for another
  // selection.
  mission.checkUnitEvents(EventUnitSelected, u, 0);  // the second one's turn now
  EXPECT_EQ(secondPick->done, 1);
  EXPECT_EQ(takeResult(), EventResultLose);

  // Turn conditions are not unit conditions, and no unit fires nothing.
  GameEvent* turnEvent = event(0, EventTurnReached, ActionWin);
  mission.checkUnitEvents(EventTurnReached, u, 0);
  mission.checkUnitEvents(EventUnitSelected, nullptr, 0);
  EXPECT_EQ(turnEvent->done, 0);
}

TEST_F(Events, AUnitLostInsideItsCarrierFiresForTheEventsOwnPlayer) {
  TypeSpec lorrySpec;
  lorrySpec.name = L"lorry";
  lorrySpec.ability = AbilityTransport;
  lorrySpec.capacity = 50;
  lorrySpec.canCarry = {L"tank"};
  Unit* lorry = world.addUnit(shelf.unit(lorrySpec), blue, {3, 3});
  Unit* cargo = world.addUnit(tank, blue, {3, 3});
  ASSERT_TRUE(cargo->hasFlag(StateInside));
  cargo->id = 11;
  // The event is red's, yet it fires on blue's turn when blue's cargo is lost, and the result
  // names red as its player.
  GameEvent* redWins = event(1, EventUnitDestroyed, ActionWin);
  redWins->objectId = 11;
  GameEvent* ghost = event(3, EventUnitDestroyed, ActionLose);  // player 3 is not in the mission
  ghost->objectId = 11;
  turnOf(blue);

  lorry->takeLosses(lorry->troopers);  // the carrier goes, and its cargo with it
  EXPECT_EQ(mission.units.count(), 1);
  EXPECT_EQ(redWins->done, 1);
  EXPECT_EQ(ghost->done, 0);
  // Blue selecting something in the meantime does not take the win from red.
  event(0, EventUnitSelected, ActionNone)->objectId = -1;
  mission.checkUnitEvents(EventUnitSelected, lorry, 0);
  EXPECT_EQ(mission.eventPlayer, blue);
  Player* who = nullptr;
  EXPECT_EQ(takeResult(&who), EventResultWin);
  EXPECT_EQ(who, red);
  EXPECT_EQ(takeResult(), EventResultNone);  // read once
}

TEST_F(Events, AWinDuringATurnWaitsForTheNextCheck) {
  Unit* u = world.addUnit(tank, blue, {4, 4});
  GameEvent* area = event(0, EventUnitInArea, ActionWin);
  area->areaX = 4;
  area->areaY = 5;
  turnOf(blue);
  // The win from the area event stays pending through the turn check, until it is taken.
  mission.checkUnitEvents(EventUnitInArea, u, 0);
  mission.checkTurnEvents();  // nothing of its own to fire, and nothing cleared
  Player* who = nullptr;
  EXPECT_EQ(takeResult(&who), EventResultWin);
  EXPECT_EQ(who, blue);
  // A beaten player takes his result's player along.
  mission.setEventResult(EventResultLose);
  // Removing the player named by the pending result leaves the result with no player.
  mission.removePlayer(blue);
  EXPECT_EQ(takeResult(&who), EventResultLose);
  EXPECT_EQ(who, nullptr);
}

TEST_F(Events, TheHistoryKeepsTheKillsInOrder) {
  mission.turn = 4;
  // addHistory appends, so the first record is the earlier kill, at turn 4.
  mission.addHistory(makeHistoryEvent(1, mission.turn, L"Tank", {2, 3}));
  mission.addHistory(makeHistoryEvent(0, mission.turn + 1, L"Lorry", {5, 6}));
  ASSERT_EQ(mission.history.count(), 2);
  const HistoryEvent* first = static_cast<const HistoryEvent*>(mission.history.first());
  const HistoryEvent* second = static_cast<const HistoryEvent*>(mission.history.last());
  EXPECT_EQ(first->unitText, L"Tank");
  EXPECT_EQ(first->turn, 4);
  EXPECT_EQ(first->playerId, 1);
  EXPECT_EQ(first->cell, CellPos(2, 3));
  EXPECT_EQ(second->unitText, L"Lorry");
  EXPECT_EQ(second->turn, 5);
}
}  // namespace
