// The one way a unit leaves the game, with its cargo and every reference to it; the players who
// are beaten and what they leave behind; the upkeep of the units at a turn start.
#include <algorithm>

#include "engine/BinaryFile.h"
#include "game/GameEvent.h"
#include "game/GameRig.h"
#include "game/HistoryEvent.h"
#include "game/SupplyMap.h"

namespace {

class GameUnits : public GameRig {
 protected:
  void SetUp() override {
    GameRig::SetUp();
    m = newMission(MapHotseat, {{0, PlayerHuman, 0, L"Ann"}, {1, PlayerHuman, 1, L"Bob"}});
    play(m);
    game.unitDestroyed = [this](Unit* u) { recordBounded(told, u, "units told of their end"); };
  }
  bool listed(const Unit* u) const {
    for (const Unit* v : each<Unit>(m->units))
      if (v == u) return true;
    return false;
  }

  Mission* m = nullptr;
  std::vector<Unit*> told;
};

// A loaded carrier that goes takes its cargo along the same path: nothing stays in the unit list
// marked inside a carrier that is gone, findable by id, seeing for its owner.
TEST_F(GameUnits, ADestroyedCarrierTakesItsCargoAndEveryReferenceAlong) {
  Unit* lorry = put(*m, L"lorry", 0, {3, 3});
  Unit* tank = put(*m, L"tank", 0, {3, 3});
  Unit* truck = put(*m, L"truck", 0, {3, 3});
  Unit* other = put(*m, L"tank", 1, {6, 6});
  tank->id = 21;
  ASSERT_EQ(tank->container, asTransport(lorry));
  game.selected = tank;  // picked in the container window
  m->buildMoveMap(tank);
  m->buildSupplyMap(lorry, SupplyRefuel);
  m->current()->orderMode = 1;

  game.destroyUnit(lorry);
  EXPECT_EQ(m->units.count(), 1);
  EXPECT_TRUE(listed(other));
  EXPECT_EQ(m->unitById(21), nullptr);
  EXPECT_EQ(m->map->objectAt({3, 3}), nullptr);
  EXPECT_EQ(game.selected, nullptr);
  EXPECT_EQ(m->moveMap, nullptr);
  EXPECT_EQ(m->supplyMaps[SupplyRefuel], nullptr);
  EXPECT_EQ(m->current()->orderMode, 0);
  // Each was told before it went, the cargo before its carrier.
  EXPECT_EQ(told, (std::vector<Unit*>{tank, truck, lorry}));
  m->updateVisibility();
  EXPECT_EQ(game.checkGameOver(), GameWon) << "Ann has nothing left, Bob wins";
}

TEST_F(GameUnits, AUnitLeavesTheBuildingThatHoldsIt) {
  Building* depot = building(*m, 0, {2, 2});
  Unit* tank = put(*m, L"tank", 0, {2, 2});
  ASSERT_EQ(tank->container, depot);
  game.destroyUnit(tank);
  EXPECT_EQ(depot->unitCount(), 0);
  EXPECT_EQ(depot->heldWeight, 0);
  EXPECT_EQ(m->map->buildingAt({2, 2}), depot) << "the grid keeps the building";
  EXPECT_TRUE(m->units.empty());
}

// Losses inside a carrier destroy the dead cargo on the same path.
TEST_F(GameUnits, CargoKilledInsideItsCarrierGoesTheSameWay) {
  Unit* lorry = put(*m, L"lorry", 0, {3, 3});
  Unit* tank = put(*m, L"tank", 0, {3, 3});
  lorry->takeLosses(lorry->troopers);
  EXPECT_EQ(told, std::vector<Unit*>{tank});
  EXPECT_EQ(m->units.count(), 1);
  EXPECT_EQ(asTransport(lorry)->unitCount(), 0);
}

// Fuel goes only for the owner's aircraft in the open; every unit's turn marks are cleared and its
// move points refilled; at no fuel the aircraft crashes, recorded as a loss when its owner is human.
TEST_F(GameUnits, UpkeepUsesFuelOfTheOwnersAircraftInTheOpen) {
  struct {
    const wchar_t* type;
    const wchar_t* holder;  // none, a building ("depot") or the type of a carrier
    int owner;
    int ownerType;
    int fuel;
    int fuelAfter;
    bool crashed;
    size_t kills;
  } cases[] = {
      {L"plane", nullptr, 0, PlayerHuman, 2, 1, false, 0},   {L"plane", nullptr, 0, PlayerHuman, 1, 0, true, 1},
      {L"plane", nullptr, 0, PlayerHuman, 0, 0, true, 1},    {L"plane", nullptr, 0, PlayerComputer, 1, 0, true, 0},
      {L"plane", L"depot", 0, PlayerHuman, 1, 1, false, 0},  {L"plane", L"lorry", 0, PlayerHuman, 1, 1, false, 0},
      {L"plane", nullptr, 1, PlayerHuman, 1, 1, false, 0},   {L"tank", nullptr, 0, PlayerHuman, 1, 1, false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(testing::Message() << c.type << " fuel " << c.fuel << " in " << (c.holder ? c.holder : L"the open"));
    Mission* fresh = newMission(MapHotseat, {{0, c.ownerType, 0, L"Ann"}, {1, PlayerHuman, 1, L"Bob"}});
    play(fresh);
    m = fresh;
    if (c.holder && std::wstring(c.holder) == L"depot")
      building(*m, c.owner, {2, 2});
    else if (c.holder)
      put(*m, c.holder, c.owner, {2, 2});
    Unit* u = put(*m, c.type, c.owner, {2, 2});
    ASSERT_EQ(u->hasFlag(StateInside), c.holder != nullptr);
    u->fuel = static_cast<uint8_t>(c.fuel);
    u->setFlag(StateDone | StateMoved | StateAttacked | StateHold);
    u->movePointsLeft = 1;
    const bool kept = game.upkeep(u);
    EXPECT_EQ(kept, !c.crashed);
    EXPECT_EQ(m->history.count(), c.kills);
    if (!kept) {
      EXPECT_TRUE(m->units.empty());
      continue;
    }
    EXPECT_EQ(u->fuel, c.fuelAfter);
    EXPECT_EQ(u->flags & StateTurnBits, 0u);
    EXPECT_TRUE(u->hasFlag(StateHold)) << "holding is an order, not a turn mark";
    EXPECT_EQ(u->movePointsLeft, u->type->moveRange);
  }
}

// A loaded aircraft crashing at the turn start takes its cargo; the units behind it in the list,
// its cargo among them, are not touched once gone, and the others are still served.
TEST_F(GameUnits, ACrashingCarrierAtTheTurnStartTakesItsCargoWithoutGhosts) {
  Unit* airlifter = put(*m, L"airlifter", 0, {3, 3});
  put(*m, L"tank", 0, {3, 3});
  put(*m, L"tank", 0, {3, 3});
  airlifter->fuel = 1;
  Unit* last = put(*m, L"tank", 0, {5, 5});
  last->setFlag(StateDone);
  put(*m, L"tank", 1, {7, 7});
  game.startTurn();
  EXPECT_EQ(m->units.count(), 2);
  EXPECT_FALSE(last->hasFlag(StateDone));
  std::vector<std::wstring> losses;
  for (const HistoryEvent* h : each<HistoryEvent>(m->history))
    if (h->playerId == 0) losses.push_back(h->unitText);
  EXPECT_EQ(losses, (std::vector<std::wstring>{L"airlifter", L"tank", L"tank"}))
      << "the carrier and each unit of its load are Ann's losses, each once";
  EXPECT_EQ(m->history.count(), 3);
  EXPECT_EQ(told.size(), 3u);
  EXPECT_NE(game.mission, nullptr);
}

// Whoever is beaten takes his units along, carried and held ones too, and leaves his buildings
// empty; he is out of the turn order but kept by the mission, and a save made now loads.
TEST_F(GameUnits, ASaveMadeAfterAPlayerIsBeatenLoads) {
  Mission* three = newMission(MapHotseat, {{0, PlayerHuman, 0, L"Ann"}, {1, PlayerHuman, 1, L"Bob"},
                                           {2, PlayerComputer, 2, L"Cid"}});
  play(three);
  m = three;
  put(*m, L"tank", 0, {1, 1});
  Unit* tank = put(*m, L"tank", 1, {4, 4});
  put(*m, L"lorry", 1, {5, 5});
  put(*m, L"truck", 1, {5, 5});
  Building* depot = building(*m, 1, {6, 2});
  depot->id = 3;
  const int depotId = depot->id;
  put(*m, L"tank", 1, {6, 2});
  put(*m, L"tank", 2, {7, 7});
  Player* bob = m->playerById(1);
  m->currentPlayer = 2;
  game.selected = tank;
  m->fireEvent(nullptr, bob);
  m->setEventResult(EventResultLose);

  EXPECT_EQ(game.checkGameOver(), GameGoesOn);
  EXPECT_EQ(m->players.count(), 2);
  EXPECT_EQ(m->removedPlayers.first(), bob);
  EXPECT_EQ(m->playerById(1), nullptr);
  EXPECT_EQ(m->current()->name, L"Cid") << "the turn stays with the player who had it";
  EXPECT_EQ(m->units.count(), 2);
  EXPECT_EQ(depot->owner, nullptr);
  EXPECT_EQ(depot->unitCount(), 0);
  EXPECT_EQ(game.selected, nullptr);
  EXPECT_TRUE(m->history.empty()) << "what a beaten player leaves is nobody's loss";
  EXPECT_EQ(view.boxCount(L"Bob is beaten"), 1u);
  EXPECT_EQ(view.boxes.size(), 1u);

  ASSERT_TRUE(game.saveGame(L"save0.sav"));
  ASSERT_TRUE(game.loadSavedGame(L"save0.sav"));
  EXPECT_NE(game.mission, m);
  m = game.mission;
  EXPECT_EQ(m->players.count(), 2);
  EXPECT_EQ(m->units.count(), 2);
  EXPECT_EQ(m->current()->name, L"Cid");
  ASSERT_NE(m->buildingById(depotId), nullptr);
  EXPECT_EQ(m->buildingById(depotId)->owner, nullptr);
}

// A scripted loss and a scripted win are read once; a win of a computer player is the human's
// loss; two allies left have won together.
TEST_F(GameUnits, TheGameOverCheck) {
  struct {
    std::vector<Side> sides;
    int eventResult;  // 0 none, else EventResult for the first side
    std::vector<bool> armed;
    int result;
    size_t playersLeft;
    std::vector<std::wstring> boxes;
  } cases[] = {
      {{{0, PlayerHuman, 0, L"Ann"}, {1, PlayerComputer, 1, L"Cid"}}, 0, {true, true}, GameGoesOn, 2, {}},
      {{{0, PlayerHuman, 0, L"Ann"}, {1, PlayerComputer, 0, L"Cid"}}, 0, {true, true}, GameWon, 2, {}},
      {{{0, PlayerHuman, 0, L"Ann"}, {1, PlayerComputer, 1, L"Cid"}}, 0, {true, false}, GameWon, 1, {L"Ann wins"}},
      {{{0, PlayerHuman, 0, L"Ann"}, {1, PlayerComputer, 1, L"Cid"}}, 0, {false, true}, GameLost, 1, {L"Cid wins"}},
      {{{1, PlayerComputer, 1, L"Cid"}, {0, PlayerHuman, 0, L"Ann"}}, EventResultWin, {true, true}, GameLost, 2,
       {L"Cid wins"}},
      {{{0, PlayerHuman, 0, L"Ann"}, {1, PlayerHuman, 1, L"Bob"}, {2, PlayerHuman, 2, L"Dan"}}, EventResultLose,
       {true, true, true}, GameGoesOn, 2, {L"Ann is beaten"}},
      {{{0, PlayerHuman, 0, L"Ann"}, {1, PlayerHuman, 1, L"Bob"}, {2, PlayerHuman, 2, L"Dan"}}, 0,
       {true, false, false}, GameWon, 1, {L"Bob is beaten", L"Ann wins"}},
  };
  int row = 0;
  for (const auto& c : cases) {
    view.boxes.clear();
    Mission* fresh = newMission(MapHotseat, c.sides);
    play(fresh);
    for (size_t i = 0; i < c.sides.size(); ++i)
      put(*fresh, c.armed[i] ? L"tank" : L"truck", c.sides[i].id, CellPos(static_cast<int>(i), 0));
    if (c.eventResult) {
      fresh->fireEvent(nullptr, fresh->getPlayer(0));
      fresh->setEventResult(c.eventResult);
    }
    EXPECT_EQ(game.checkGameOver(), c.result) << "row " << row;
    EXPECT_EQ(fresh->players.count(), c.playersLeft) << "row " << row;
    std::vector<std::wstring> shown;
    for (const FakeView::Box& b : view.boxes) shown.push_back(b.text);
    EXPECT_EQ(shown, c.boxes) << "row " << row;
    if (c.eventResult) {
      view.boxes.clear();
      game.checkGameOver();
      EXPECT_EQ(fresh->players.count(), c.playersLeft) << "row " << row << ": the result is read once";
    }
    ++row;
  }
}

// Beaten at the start of his own turn while the others play on: the turn goes to the next player,
// and with player 0 gone the rounds still go on.
TEST_F(GameUnits, APlayerBeatenAtHisTurnStartHandsTheTurnOn) {
  Mission* three = newMission(MapHotseat, {{0, PlayerHuman, 0, L"Ann"}, {1, PlayerHuman, 1, L"Bob"},
                                           {2, PlayerHuman, 2, L"Dan"}});
  play(three);
  for (int id = 0; id < 3; ++id) put(*three, L"tank", id, CellPos(id, 0));
  atTurn(*three, 0, 1, ActionLose);
  game.startTurn();
  EXPECT_EQ(three->current()->name, L"Bob");
  EXPECT_EQ(view.boxes.back().text, L"Turn 1 - Bob");
  EXPECT_EQ(three->turn, 1);
  game.endTurn();
  EXPECT_EQ(three->current()->name, L"Dan");
  game.endTurn();
  EXPECT_EQ(three->current()->name, L"Bob");
  EXPECT_EQ(three->turn, 2) << "a new round without player 0";
}

// Energy and stock grow each round, but never past what the file can keep.
TEST_F(GameUnits, IncomesStayWithinSixteenBits) {
  Building* mine = building(*m, 0, {2, 2});
  mine->energyIncome = 100;
  mine->materialIncome = 100;
  mine->stock = 65500;
  Player* ann = m->getPlayer(0);
  ann->energy = 65500;
  m->newRound();
  EXPECT_EQ(ann->energy, 65535);
  EXPECT_EQ(mine->stock, 65535);
}

// The view puts the cell towards the middle of the screen, as far as the map's edge allows.
TEST_F(GameUnits, CentreViewScrollsToTheCellAndPutsTheCursorThere) {
  game.centreView({10, 3});
  EXPECT_EQ(view.viewCell, CellPos(3, 0));
  EXPECT_EQ(game.cursor, CellPos(10, 3));
  game.centreView({2, 20});
  EXPECT_EQ(view.viewCell, CellPos(0, 15));
}

}  // namespace
