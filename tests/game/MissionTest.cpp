// The mission's own rules: turn order, removing a beaten player, a new round, the objective text
// and the goal buildings of the computer player.
#include <gtest/gtest.h>

#include "engine/TextTable.h"
#include "game/GameTestKit.h"

namespace {
// Appends to m.events, so an event's index in the list follows the order of the calls; objectId
// defaults to -1 and the text key to empty.
GameEvent* addEvent(Mission& m, int player, int condition, int action, int objectId = -1, const wchar_t* key = L"") {
  GameEvent* e = new GameEvent;
  e->playerId = static_cast<uint8_t>(player);
  e->condition = condition;
  e->action = action;
  e->objectId = objectId;
  e->textKey = key;
  m.events.append(e);
  return e;
}

// Ids 0, 1, 2 on teams 0, 1, 1: the index steps 0, 1, 2, then wraps to 0, and lastHuman is set
// only as the human's turn ends.
TEST(MissionTurns, NextPlayerWrapsAndRemembersTheLastHuman) {
  World w;
  Player* a = w.addPlayer(0, 0, PlayerHuman);
  w.addPlayer(1, 1, PlayerComputer);
  Player* c = w.addPlayer(2, 1, PlayerComputer);
  Mission& m = *w.mission;
  m.currentPlayer = 0;
  m.nextPlayer();
  EXPECT_EQ(m.currentPlayer, 1);
  EXPECT_EQ(m.lastHuman, a);
  m.nextPlayer();
  EXPECT_EQ(m.current(), c);
  m.nextPlayer();
  EXPECT_EQ(m.currentPlayer, 0);
  EXPECT_EQ(m.lastHuman, a) << "computer players are not remembered";
  m.currentPlayer = -1;  // the first player was removed while it was his turn
  m.nextPlayer();
  EXPECT_EQ(m.currentPlayer, 0);
}

// Removing b at index 1 moves the index back to 0, so the next nextPlayer lands on c, which has
// slid into index 1.
TEST(MissionTurns, RemovingTheCurrentPlayerHandsTheTurnOnToTheNext) {
  World w;
  w.addPlayer(0, 0);
  Player* b = w.addPlayer(1, 1);
  Player* c = w.addPlayer(2, 2);
  Mission& m = *w.mission;
  m.currentPlayer = 1;
  m.lastHuman = b;
  m.removePlayer(b);
  m.removePlayer(b);  // once out, nothing more happens
  EXPECT_EQ(m.removedPlayers.first(), b);  // kept by the mission for whatever still names him
  EXPECT_EQ(m.removedPlayers.count(), 1);
  EXPECT_EQ(m.currentPlayer, 0);
  EXPECT_EQ(m.lastHuman, nullptr);
  EXPECT_EQ(m.players.count(), 2);
  m.nextPlayer();
  EXPECT_EQ(m.current(), c);
  EXPECT_EQ(m.playerById(1), nullptr);
  // getPlayer takes an index, so past the end and below zero both give null.
  EXPECT_EQ(m.getPlayer(5), nullptr);
  EXPECT_EQ(m.getPlayer(-1), nullptr);
}

// Worked numbers: energy 5 + 7 = 12, then 12 - 20 floors at 0; stocks 10 + 3 = 13 and 5 - 8 floors
// at 0.
TEST(MissionTurns, NewRoundPaysIncomesWithinFloorsAndClearsTracks) {
  TypeShelf shelf;
  World w;
  Player* p = w.addPlayer(0, 0);
  p->energy = 5;
  BuildingType* shop = shelf.building(ShopFactory, {FootprintCell{6, 0, 1}});
  Building* earning = w.addBuilding(shop, p, CellPos(1, 1));
  earning->energyIncome = 7;
  earning->materialIncome = 3;
  earning->stock = 10;
  Building* draining = w.addBuilding(shop, p, CellPos(4, 4));
  draining->energyIncome = -20;
  draining->materialIncome = -8;
  draining->stock = 5;
  // With no owner, this building's energy income of 50 reaches no player.
  Building* free = w.addBuilding(shop, nullptr, CellPos(7, 7));
  free->energyIncome = 50;
  free->materialIncome = 2;
  w.map().cellAt(CellPos(0, 0)).tracks[0] = 0x12;
  w.map().cellAt(CellPos(9, 9)).tracks[3] = 0x34;
  w.mission->turn = 4;
  w.mission->newRound();
  EXPECT_EQ(w.mission->turn, 5);
  EXPECT_EQ(p->energy, 0) << "5 + 7, then -20 floors at 0";
  EXPECT_EQ(earning->stock, 13);
  EXPECT_EQ(draining->stock, 0);
  EXPECT_EQ(free->stock, 2) << "a building without owner still feeds its own stock";
  // Every track slot of every cell must be cleared, not only the two set above.
  for (const MapCell& c : w.map().cells)
    for (uint8_t t : c.tracks) EXPECT_EQ(t, NoTrack);
}

// Player index 1 has id 3, and only the key ending -3 matches, so the key uses the player's id and
// the map name as far as its first dot.
TEST(MissionGoals, ObjectiveIsTheEventNamedAfterTheMapAndPlayer) {
  World w;
  w.addPlayer(0, 0);
  w.addPlayer(3, 1);
  Mission& m = *w.mission;
  texts.table[L"TaskKillAll"] = L"Destroy every enemy unit.";
  texts.table[L"Maps\\Two-3"] = L"Hold the ford.";
  w.map().fileName = L"maps\\two.dots.bim";
  // This event belongs to player 0 but carries player 3's key, so player 0 gets the TaskKillAll
  // fallback.
  addEvent(m, 0, EventTurnReached, ActionShowText, -1, L"Maps\\Two-3");  // another player's
  addEvent(m, 3, EventTurnReached, ActionShowText, -1, L"Maps\\Two-3");
  m.currentPlayer = 0;
  EXPECT_EQ(m.objectiveText(), L"Destroy every enemy unit.");
  m.currentPlayer = 1;
  EXPECT_EQ(m.objectiveText(), L"Hold the ford.") << "the key ignores case";
  // texts is shared across tests, so these entries are removed.
  texts.table.clear();
}

// Player 0's own goal skips building 7 (closed) and building 8 (a lose action), leaving 9. The
// ally shares a's team yet gets -1, so own goals follow the player id. Both a and the ally get
// building 4 from player 2's event.
TEST(MissionGoals, GoalBuildingsAreOpenCaptureToWinEvents) {
  World w;
  Player* a = w.addPlayer(0, 0);
  Player* ally = w.addPlayer(1, 0);
  Player* enemy = w.addPlayer(2, 1);
  Mission& m = *w.mission;
  addEvent(m, 0, EventBuildingCaptured, ActionWin, 7)->done = 1;
  addEvent(m, 0, EventBuildingCaptured, ActionLose, 8);
  addEvent(m, 0, EventBuildingCaptured, ActionWin, 9);
  addEvent(m, 2, EventBuildingCaptured, ActionWin, 4);
  EXPECT_EQ(m.ownGoalBuilding(a), 9);
  EXPECT_EQ(m.ownGoalBuilding(ally), -1);
  EXPECT_EQ(m.enemyGoalBuilding(a), 4);
  EXPECT_EQ(m.enemyGoalBuilding(ally), 4);
  EXPECT_EQ(m.enemyGoalBuilding(enemy), 9);
  EXPECT_EQ(m.ownGoalBuilding(nullptr), -1);
}
}  // namespace
