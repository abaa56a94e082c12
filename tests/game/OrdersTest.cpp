// Selection and orders: the tap state machine, and a table of orders given to a selected unit.
#include <gtest/gtest.h>

#include <functional>

#include "game/GameEvent.h"
#include "game/PlayKit.h"
#include "game/Soundness.h"

namespace {
class Orders : public PlayKit {
 protected:
  // An event that shows a text when the unit is selected, so its firing is seen.
  GameEvent* onSelect(const Unit* u) {
    GameEvent* e = new GameEvent;
    e->playerId = 0;
    e->condition = EventUnitSelected;
    e->objectId = u->id;
    e->action = ActionNone;
    mission.events.append(e);
    return e;
  }
};

TEST_F(Orders, TappingTheOwnUnitSelectsItAndASecondTapLetsItGoWithoutEndingItsTurn) {
  seeAll();
  Unit* u = world.addUnit(tank, blue, {4, 4});
  u->id = 7;
  GameEvent* selectedEvent = onSelect(u);
  game.clickCell({4, 4});
  EXPECT_EQ(game.selected, u);
  EXPECT_EQ(blue->orderMode, 1);
  EXPECT_EQ(selectedEvent->done, 1);
  EXPECT_EQ(view.infoUnit, u);
  ASSERT_NE(mission.moveMap, nullptr);
  EXPECT_TRUE(mission.moveMap->anyReachable);
  // A tap elsewhere keeps the selection and shows what is there.
  Unit* other = world.addUnit(tank, red, {8, 8});
  game.clickCell({8, 8});
  EXPECT_EQ(game.selected, u);
  EXPECT_EQ(view.infoUnit, other);
  EXPECT_EQ(game.cursor, CellPos(8, 8));
  game.clickCell({4, 4});
  EXPECT_EQ(game.selected, nullptr);
  EXPECT_EQ(blue->orderMode, 0);
  EXPECT_FALSE(u->hasFlag(StateDone));
  EXPECT_EQ(view.infoUnit, u);
  EXPECT_EQ(game.cursor, CellPos(4, 4));
}

TEST_F(Orders, AnOrderPendingForAUnitThatIsGoneDoesNotLockTheTaps) {
  seeAll();
  Unit* lost = world.addUnit(tank, blue, {2, 2});
  Unit* other = world.addUnit(tank, blue, {6, 6});
  game.clickCell({2, 2});
  ASSERT_EQ(blue->orderMode, 1);
  game.selected = nullptr;  // as when it is destroyed outside the orders
  world.map().placeUnit(nullptr, lost->cell);
  game.clickCell({6, 6});
  EXPECT_EQ(game.selected, other);
  EXPECT_EQ(blue->orderMode, 1);
}

TEST_F(Orders, AUnitWithNothingToDoIsDoneAtOnceYetShownAndItsEventFires) {
  seeAll();
  Unit* u = world.addUnit(tank, blue, {0, 0});
  u->id = 3;
  u->fuel = 0;  // no move, no enemy, nobody to serve
  GameEvent* selectedEvent = onSelect(u);
  game.clickCell({0, 0});
  EXPECT_TRUE(u->hasFlag(StateDone));
  EXPECT_EQ(game.selected, nullptr);
  EXPECT_EQ(blue->orderMode, 0);
  EXPECT_EQ(view.infoUnit, u);
  EXPECT_EQ(selectedEvent->done, 1);
  // A done unit is shown but not selected; its event does not fire again.
  selectedEvent->done = 0;
  game.clickCell({0, 0});
  EXPECT_EQ(game.selected, nullptr);
  EXPECT_EQ(selectedEvent->done, 0);
}

TEST_F(Orders, SelectingAnotherUnitEndsTheTurnOfTheFirstOnlyWhenItMovedOrFired) {
  seeAll();
  Unit* a = world.addUnit(tank, blue, {2, 2});
  Unit* b = world.addUnit(tank, blue, {6, 6});
  game.select(a);
  game.select(b);
  EXPECT_FALSE(a->hasFlag(StateDone));
  a->setFlag(StateMoved);
  game.select(a);
  game.select(b);
  EXPECT_FALSE(b->hasFlag(StateDone));
  game.select(a);
  game.select(b);
  EXPECT_TRUE(a->hasFlag(StateDone));
  EXPECT_EQ(game.selected, b);
  EXPECT_EQ(game.cursor, CellPos(6, 6));
}

TEST_F(Orders, TapsOnForeignUnitsAndBuildingsOnlyInform) {
  seeAll();
  Building* depot = world.addBuilding(shelf.building(ShopLand | ShopFactory), red, {5, 5});
  Unit* enemy = world.addUnit(tank, red, {7, 7});
  game.clickCell({5, 5});
  EXPECT_EQ(view.infoBuilding, depot);
  game.clickCell({7, 7});
  EXPECT_EQ(view.infoUnit, enemy);
  EXPECT_EQ(game.selected, nullptr);
  game.clickCell({1, 1});
  EXPECT_EQ(view.infoUnit, nullptr);
  EXPECT_EQ(view.infoBuilding, nullptr);
  // A unit blue does not see (in the fog, or a submarine under water) tells him nothing.
  game.clickCell({7, 7});
  blue->unitVisible[world.map().index({7, 7})] = 0;
  game.clickCell({7, 7});
  EXPECT_EQ(view.infoUnit, nullptr);
  EXPECT_EQ(game.cursor, CellPos(7, 7));
  // Nor does a building where he has never looked.
  blue->explored[world.map().index({5, 5})] = 0;
  game.clickCell({5, 5});
  EXPECT_EQ(view.infoBuilding, nullptr);
}

// One order to a selected unit: who acts, the order and its cell, the rest of the scene; then who
// is selected, the order mode, the marks the actor has and lacks, and what else must hold.
struct OrderCase {
  const char* what;
  UnitType* kind;
  int order;
  CellPos target;
  std::function<void(Unit* actor)> scene;
  bool stillSelected;
  int orderMode;
  uint32_t marked;
  uint32_t unmarked;
  std::function<void(Unit* actor)> check;
};

TEST_F(Orders, TableOfOrders) {
  const CellPos at(4, 4);
  Unit* other = nullptr;  // the unit of the scene the order aims at
  const uint32_t turnMarks = StateActed | StateMoved | StateAttacked | StateDone;
  // A gun that cannot move on after firing is not selected again: the panel keeps the target it
  // was tapped on, and no selection event fires (the first of two fires when the gun is tapped).
  GameEvent* secondSelection = nullptr;
  auto twoSelectionEvents = [&](const Unit* u) {
    onSelect(u);
    return onSelect(u);
  };
  auto staysOnTheTarget = [&] {
    EXPECT_EQ(view.infoUnit, other);
    ASSERT_NE(secondSelection, nullptr);
    EXPECT_EQ(secondSelection->done, 0);
  };
  const OrderCase cases[] = {
      {"move two hexes with nothing to do there: done", tank, OrderMove, {4, 6}, nullptr, false, 0,
       StateMoved | StateDone, StateAttacked,
       [&](Unit* u) {
         EXPECT_EQ(u->cell, CellPos(4, 6));
         EXPECT_EQ(u->fuel, 48);
         EXPECT_EQ(u->movePointsLeft, 3);
         EXPECT_EQ(world.map().unitAt({4, 6}), u);
         EXPECT_EQ(world.map().unitAt(at), nullptr);
         EXPECT_EQ(u->facing, DirS);
       }},
      {"move next to an enemy: selected again to fire", tank, OrderMove, {4, 6},
       [&](Unit*) { other = world.addUnit(tank, red, {4, 7}); }, true, 1, StateMoved, StateDone | StateAttacked,
       [&](Unit*) { EXPECT_TRUE(mission.targetMap->anyTarget); }},
      {"move to a cell out of reach: nothing", tank, OrderMove, {11, 11}, nullptr, true, 1, 0, turnMarks,
       [&](Unit* u) { EXPECT_EQ(u->cell, at); }},
      {"attack the enemy next to it", tank, OrderAttack, {4, 5},
       [&](Unit*) { other = world.addUnit(tank, red, {4, 5}); }, false, 0, StateMoved | StateAttacked | StateDone, 0,
       [&](Unit* u) {
         EXPECT_LT(other->troopers, 10);
         EXPECT_EQ(u->ammo[0], 4);
         EXPECT_EQ(view.battles.size(), 1u);
         EXPECT_EQ(view.calls, std::vector<std::wstring>{L"weapon"});
       }},
      {"a gun that moves after firing fires from two hexes and may still move", artillery, OrderAttack,
       {4, 6},
       [&](Unit* u) {
         other = world.addUnit(tank, red, {4, 6});
         u->movePointsLeft = 5;
       },
       true, 1, StateMoved | StateAttacked, StateDone,
       [&](Unit* u) {
         EXPECT_LT(other->troopers, 10);
         EXPECT_EQ(u->troopers, 10);  // no counter-fire from two hexes
         EXPECT_TRUE(mission.moveMap->anyReachable);
         EXPECT_FALSE(mission.targetMap->anyTarget);
       }},
      {"a gun with an empty tank fires and walks no further: done", artillery, OrderAttack, {4, 6},
       [&](Unit* u) {
         other = world.addUnit(tank, red, {4, 6});
         u->fuel = 0;
         u->movePointsLeft = 5;  // a whole turn's, as every turn starts
         secondSelection = twoSelectionEvents(u);
       },
       false, 0, StateMoved | StateAttacked | StateDone, 0,
       [&](Unit* u) {
         EXPECT_EQ(u->cell, CellPos(4, 4));
         staysOnTheTarget();
       }},
      {"a gun that spent its move points fires and walks no further: done", artillery, OrderAttack, {4, 6},
       [&](Unit* u) {
         other = world.addUnit(tank, red, {4, 6});
         u->setFlag(StateMoved);
         u->movePointsLeft = 0;  // its whole range walked; the tank still full
         secondSelection = twoSelectionEvents(u);
       },
       false, 0, StateMoved | StateAttacked | StateDone, 0, [&](Unit*) { staysOnTheTarget(); }},
      {"attack an empty cell: nothing", tank, OrderAttack, {4, 5},
       [&](Unit*) { other = world.addUnit(tank, red, {5, 5}); }, true, 1, 0, turnMarks,
       [&](Unit*) { EXPECT_TRUE(view.calls.empty()); }},
      {"the weapon choice cancelled: the selection ends", tank, OrderAttack, {4, 5},
       [&](Unit*) {
         other = world.addUnit(tank, red, {4, 5});
         view.weaponAnswer = [](Unit*, Unit*) { return 4; };
       },
       false, 0, 0, turnMarks, [&](Unit*) { EXPECT_EQ(other->troopers, 10); }},
      {"the weapon choice ended by quitting counts as cancelled", tank, OrderAttack, {4, 5},
       [&](Unit*) {
         other = world.addUnit(tank, red, {4, 5});
         view.weaponAnswer = [](Unit*, Unit*) { return -1; };
       },
       false, 0, 0, turnMarks,
       [&](Unit*) {
         EXPECT_EQ(other->troopers, 10);
         EXPECT_TRUE(view.battles.empty());
       }},
      {"a weapon the unit has not, whatever the screen answered, counts as cancelled", tank, OrderAttack, {4, 5},
       [&](Unit*) { other = world.addUnit(tank, red, {4, 5}); view.weaponAnswer = [](Unit*, Unit*) { return 1; }; },
       false, 0, 0, turnMarks, [&](Unit*) { EXPECT_TRUE(view.battles.empty()); }},
      {"a tanker with 3 charges fills a tank missing 10: it may serve more", tanker, OrderRefuel, {4, 5},
       [&](Unit*) {
         other = world.addUnit(tank, blue, {4, 5});
         other->fuel = 40;
       },
       true, 1, StateActed, StateDone | StateMoved,
       [&](Unit* u) {
         EXPECT_EQ(other->fuel, 50);
         EXPECT_EQ(u->ammo[0], 0);
         EXPECT_FALSE(mission.moveMap->anyReachable);  // having acted it stays put
       }},
      {"a slow medic is done after one repair, which dilutes the rank", medic, OrderRepair, {4, 5},
       [&](Unit*) {
         other = world.addUnit(tank, blue, {4, 5});
         other->troopers = 5;
         other->rank = 6;
       },
       false, 0, StateActed | StateDone, StateMoved,
       [&](Unit* u) {
         EXPECT_EQ(other->troopers, 10);
         EXPECT_EQ(other->rank, 3);
         EXPECT_EQ(u->ammo[0], 1);
         EXPECT_EQ(game.cursor, CellPos(4, 5));
         EXPECT_EQ(view.infoUnit, other);
       }},
      {"a supplier that moved is done after one supply", loader, OrderReammo, {4, 5},
       [&](Unit* u) {
         other = world.addUnit(tank, blue, {4, 5});
         other->ammo[0] = 1;
         u->setFlag(StateMoved);
         u->movePointsLeft = 2;
       },
       false, 0, StateActed | StateDone, 0,
       [&](Unit* u) {
         EXPECT_EQ(other->ammo[0], 5);
         EXPECT_EQ(u->ammo[0], 1);
       }},
      {"an enemy is not served", tanker, OrderRefuel, {4, 5},
       [&](Unit*) {
         other = world.addUnit(tank, red, {4, 5});
         other->fuel = 10;
       },
       true, 1, 0, turnMarks, [&](Unit* u) {
         EXPECT_EQ(other->fuel, 10);
         EXPECT_EQ(u->ammo[0], 3);
       }},
      {"a submarine dives", sub, OrderDive, at, [&](Unit*) { world.paint({"wwwwww", "wwwwww", "wwwwww", "wwwwww", "wwwwww", "wwwwww"}); },
       true, 1, 0, turnMarks, [&](Unit* u) { EXPECT_EQ(u->layer, LayerUnderwater); }},
      {"a submarine comes up", sub, OrderClimb, at,
       [&](Unit* u) {
         world.paint({"wwwwww", "wwwwww", "wwwwww", "wwwwww", "wwwwww", "wwwwww"});
         u->layer = LayerUnderwater;
       },
       true, 1, 0, turnMarks, [&](Unit* u) { EXPECT_EQ(u->layer, LayerSurface); }},
      {"a helicopter climbs", heli, OrderClimb, at, nullptr, true, 1, 0, turnMarks,
       [&](Unit* u) { EXPECT_EQ(u->layer, LayerHighAir); }},
      {"a helicopter comes down", heli, OrderDive, at, [&](Unit* u) { u->layer = LayerHighAir; }, true, 1, 0,
       turnMarks, [&](Unit* u) { EXPECT_EQ(u->layer, LayerAir); }},
      {"a tank cannot dive", tank, OrderDive, at, nullptr, true, 1, 0, turnMarks,
       [&](Unit* u) { EXPECT_EQ(u->layer, LayerGround); }},
      {"cancel", tank, OrderCancel, at, nullptr, false, 0, 0, turnMarks, nullptr},
      {"an enemy building does not open", tank, OrderContainer, {4, 5},
       [&](Unit*) { world.addBuilding(shelf.building(ShopLand | ShopFactory), red, {4, 5}); }, true, 1, 0, turnMarks,
       [&](Unit*) { EXPECT_TRUE(view.calls.empty()); }},
      {"an own building opens", tank, OrderContainer, {4, 5},
       [&](Unit*) { world.addBuilding(shelf.building(ShopLand | ShopFactory), blue, {4, 5}); }, true, 1, 0, turnMarks,
       [&](Unit*) { EXPECT_EQ(view.calls, std::vector<std::wstring>{L"container"}); }},
  };
  for (const OrderCase& c : cases) {
    SCOPED_TRACE(c.what);
    clearMap();
    other = nullptr;
    seed(5);

    Unit* actor = world.addUnit(c.kind, blue, at);
    if (c.scene) c.scene(actor);
    seeAll();
    game.clickCell(at);
    ASSERT_EQ(game.selected, actor);
    ASSERT_EQ(blue->orderMode, 1);
    // The buttons of the unit's own cell come with the tap that selected it; for another cell a
    // second tap puts the cursor where its button will be.
    if (c.target != at) game.clickCell(c.target);
    game.doOrder(c.order);
    EXPECT_EQ(game.selected == actor, c.stillSelected);
    EXPECT_EQ(blue->orderMode, c.orderMode);
    EXPECT_EQ(actor->flags & c.marked, c.marked);
    EXPECT_EQ(actor->flags & c.unmarked, 0u);
    if (c.check) c.check(actor);
  }
}

// Orders that a screen should never have offered, or that the map no longer allows since the
// unit's ranges were built: each is checked where it is carried out and does nothing; every unit
// stays where the map's grid holds it.
struct RefusedOrder {
  const char* what;
  UnitType* kind;
  int order;
  CellPos target;
  std::function<void(Unit* actor)> before;  // the scene, before the unit is selected
  std::function<void(Unit* actor)> after;   // what changes once it is
  std::function<void(Unit* actor)> check;
};

TEST_F(Orders, AnOrderThatBreaksARuleIsNotCarriedOut) {
  const CellPos at(4, 4);
  Unit* other = nullptr;
  const uint32_t turnMarks = StateActed | StateMoved | StateAttacked | StateDone;
  const RefusedOrder cases[] = {
      {"a move onto a unit of its side, which it may only pass", tank, OrderMove, {4, 5},
       [&](Unit*) { other = world.addUnit(tank, blue, {4, 5}); }, nullptr,
       [&](Unit*) { EXPECT_EQ(world.map().unitAt({4, 5}), other); }},
      {"a move onto a carrier that has no room left", tank, OrderMove, {4, 6},
       [&](Unit*) {
         other = world.addUnit(truck, blue, {4, 6});
         for (int i = 0; i < 4; ++i) world.addUnit(tank, blue, {4, 6});
       },
       nullptr, [&](Unit*) { EXPECT_EQ(asTransport(other)->unitCount(), 4); }},
      {"a move onto a cell another unit took since the range was built", tank, OrderMove, {4, 6}, nullptr,
       [&](Unit*) { other = world.addUnit(tank, blue, {4, 6}); },
       [&](Unit*) { EXPECT_EQ(world.map().unitAt({4, 6}), other); }},
      {"a refuel of a unit that lacks nothing any more", tanker, OrderRefuel, {4, 5},
       [&](Unit*) {
         other = world.addUnit(tank, blue, {4, 5});
         other->fuel = 40;
       },
       [&](Unit*) { other->fuel = 50; }, [&](Unit* u) { EXPECT_EQ(u->ammo[0], 3); }},
      {"a dive inside a port", sub, OrderDive, at,
       [&](Unit*) {
         world.paint({"wwwwww", "wwwwww", "wwwwww", "wwwwww", "wwwwww", "wwwwww"});
         world.addBuilding(shelf.building(ShopNavy), blue, at);
       },
       nullptr, [&](Unit* u) { EXPECT_EQ(u->layer, LayerSurface); }},
      {"an attack on an enemy in reach that it does not see, while it sees another", tank, OrderAttack, {4, 3},
       [&](Unit*) {
         world.addUnit(tank, red, {4, 5});
         other = world.addUnit(tank, red, {4, 3});
         const size_t hidden = static_cast<size_t>(world.map().index({4, 3}));
         blue->visible[hidden] = blue->unitVisible[hidden] = 0;
         blue->unitSight[hidden] = 0;
       },
       nullptr,
       [&](Unit*) {
         EXPECT_EQ(other->troopers, 10);
         EXPECT_TRUE(view.battles.empty());
       }},
  };
  for (const RefusedOrder& c : cases) {
    SCOPED_TRACE(c.what);
    clearMap();
    other = nullptr;
    seed(5);
    seeAll();
    if (c.before) c.before(nullptr);
    Unit* actor = world.addUnit(c.kind, blue, at);
    if (actor->hasFlag(StateInside))
      game.selectContainedUnit(actor);
    else
      game.clickCell(at);
    ASSERT_EQ(game.selected, actor);
    ASSERT_EQ(blue->orderMode, 1);
    if (c.after) c.after(actor);
    game.doOrder(c.order, c.target);
    EXPECT_EQ(actor->cell, at);
    EXPECT_EQ(actor->flags & turnMarks, 0u);
    EXPECT_EQ(misplacedUnit(mission), "");
    if (c.check) c.check(actor);
  }
}

// Leaving it is the unit's whole turn: beside an enemy it may not fire.
TEST_F(Orders, AUnitThatLeavesATransportEndsItsTurnThere) {
  seeAll();
  Unit* carrier = world.addUnit(truck, blue, {4, 4});
  Unit* rider = world.addUnit(tank, blue, {4, 4});
  Unit* enemy = world.addUnit(tank, red, {4, 7});
  ASSERT_TRUE(rider->hasFlag(StateInside));
  // The container window hands the picked unit over.
  game.selectContainedUnit(rider);
  ASSERT_EQ(game.selected, rider);
  ASSERT_EQ(blue->orderMode, 1);
  game.clickCell({4, 6});
  game.doOrder(OrderMove);
  EXPECT_EQ(rider->cell, CellPos(4, 6));
  EXPECT_FALSE(rider->hasFlag(StateInside));
  EXPECT_EQ(asTransport(carrier)->unitCount(), 0);
  EXPECT_TRUE(rider->hasFlag(StateDone));
  EXPECT_EQ(game.selected, nullptr);
  game.doOrder(OrderAttack, enemy->cell);
  EXPECT_EQ(enemy->troopers, 10);
  EXPECT_TRUE(view.battles.empty());
}

TEST_F(Orders, OnlyTheCurrentPlayersOwnUnitsComeOutOfAContainer) {
  seeAll();
  world.addUnit(truck, red, {4, 4});
  Unit* foreign = world.addUnit(tank, red, {4, 4});
  game.selectContainedUnit(foreign);
  EXPECT_EQ(game.selected, nullptr);
  EXPECT_EQ(blue->orderMode, 0);
  // Nor does one that stands on the map.
  game.selectContainedUnit(world.addUnit(tank, blue, {8, 8}));
  EXPECT_EQ(game.selected, nullptr);
  // Nor does a unit come out while another waits for its order.
  world.addUnit(truck, blue, {6, 6});
  Unit* own = world.addUnit(tank, blue, {6, 6});
  Unit* waiting = world.addUnit(tank, blue, {1, 1});
  game.clickCell({1, 1});
  ASSERT_EQ(game.selected, waiting);
  game.selectContainedUnit(own);
  EXPECT_EQ(game.selected, waiting);
}

TEST_F(Orders, CancellingKeepsADoneUnitThatHasNotMovedAsItIs) {
  seeAll();
  Unit* u = world.addUnit(tank, blue, {4, 4});
  game.clickCell({4, 4});
  u->setFlag(StateDone);
  game.cancelSelection();
  EXPECT_EQ(game.selected, u);
  EXPECT_EQ(blue->orderMode, 1);
  u->setFlag(StateMoved);
  game.cancelSelection();
  EXPECT_EQ(game.selected, nullptr);
  EXPECT_EQ(blue->orderMode, 0);
  game.cancelSelection();  // nothing selected: nothing happens
}

TEST_F(Orders, SupplyWithoutToolChargesDoesNothing) {
  Unit* t = world.addUnit(tanker, blue, {4, 4});
  Unit* needy = world.addUnit(tank, blue, {4, 5});
  needy->fuel = 1;
  t->ammo[0] = 0;
  game.refuelUnit(t, needy);
  EXPECT_EQ(needy->fuel, 1);
  EXPECT_FALSE(t->hasFlag(StateActed));
  // A tool of another kind does not count.
  game.repairUnit(t, needy);
  EXPECT_FALSE(t->hasFlag(StateActed));
}
}  // namespace
