// Movement: steps, fuel and move points, track marks, the step animation on the clock, the
// ambush at the end of a move, and the computer's moves as the human side is shown them.
#include <gtest/gtest.h>

#include <set>

#include "engine/SoundManager.h"
#include "game/PlayKit.h"
#include "standin.h"

namespace {
class Moves : public PlayKit {
 protected:
  // Traces the unit's path and moves it there as a move order does.
  int moveTo(Unit* u, CellPos target) {
    mission.buildMoveMap(u);
    EXPECT_GE(mission.moveMap->tracePath(target), 0);
    return game.moveUnit(u, target, mission.moveMap);
  }
};

TEST_F(Moves, EveryHexCostsOneFuelAndOneMovePointWhateverItsTerrain) {
  seeAll();
  world.paint({"", "", "", "ffffffff", "ffffffff", "ffffffff", "ffffffff", "ffffffff"});
  tank->moveCosts[TerrainForest] = 1.5f;
  Unit* u = world.addUnit(tank, blue, {4, 3});
  EXPECT_EQ(moveTo(u, {4, 6}), 1);
  EXPECT_EQ(u->cell, CellPos(4, 6));
  EXPECT_EQ(u->movePointsLeft, 2);
  EXPECT_EQ(u->fuel, 47);
  EXPECT_TRUE(u->hasFlag(StateMoved));
  EXPECT_FALSE(u->hasFlag(StateDone));
  EXPECT_EQ(game.selected, u);  // the mover stays the selected unit
  // A unit that stands on the target only goes through the end rule.
  EXPECT_EQ(game.moveUnit(u, {4, 6}, mission.moveMap), 1);
  EXPECT_EQ(u->fuel, 47);
}

// A second move on a range built before the first (the computer's tasks once did this) is not
// made: having moved, the unit has no range left; nor is a move that ends off the path laid.
TEST_F(Moves, AMoveTheRangeDoesNotAllowIsNotMade) {
  seeAll();
  Unit* u = world.addUnit(tank, blue, {4, 3});
  mission.buildMoveMap(u);
  MoveMap& range = *mission.moveMap;
  ASSERT_GE(range.tracePath({4, 6}), 0);
  EXPECT_EQ(game.moveUnit(u, {6, 3}, &range), 1);  // not where the path leads
  EXPECT_EQ(u->cell, CellPos(4, 3));
  EXPECT_EQ(game.moveUnit(u, {4, 4}, &range), 1);  // on the way: a move
  EXPECT_EQ(u->cell, CellPos(4, 4));
  EXPECT_EQ(game.moveUnit(u, {4, 6}, &range), 1);
  EXPECT_EQ(u->cell, CellPos(4, 4));
  EXPECT_EQ(u->fuel, 49);
}

// The last unit of fuel takes the unit one hex, and then it goes nowhere more.
TEST_F(Moves, TheLastUnitOfFuelIsSpentOnTheLastHex) {
  seeAll();
  Unit* u = world.addUnit(tank, blue, {4, 4});
  u->fuel = 1;
  EXPECT_EQ(moveTo(u, {4, 5}), 1);
  EXPECT_EQ(u->fuel, 0);
  u->clearFlag(StateMoved | StateDone);
  u->movePointsLeft = u->type->moveRange;
  mission.buildMoveMap(u);
  for (CellPos c : {CellPos(4, 4), CellPos(4, 6), CellPos(5, 5), CellPos(3, 5)})
    EXPECT_FALSE(mission.moveMap->canStopAt(c)) << c.x << "," << c.y;
}

TEST_F(Moves, TheEndRuleMakesSlowUnitsAndUnitsThatFiredDone) {
  seeAll();
  Unit* slow = world.addUnit(medic, blue, {1, 1});
  EXPECT_EQ(moveTo(slow, {1, 3}), 1);
  EXPECT_TRUE(slow->hasFlag(StateDone));
  EXPECT_EQ(game.selected, nullptr);
  Unit* gun = world.addUnit(artillery, blue, {6, 1});
  gun->setFlag(StateMoved | StateAttacked);
  gun->movePointsLeft = 3;
  EXPECT_EQ(moveTo(gun, {6, 3}), 1);
  EXPECT_TRUE(gun->hasFlag(StateDone));
}

TEST_F(Moves, TrackedUnitsMarkTheCellsTheyLeaveUnlessTheyTurnSharply) {
  seeAll();
  struct {
    int first, second;
    uint8_t mark;  // left on the cell between the two steps
  } turns[] = {{DirN, DirN, 0}, {DirN, DirNE, 1}, {DirN, DirSE, NoTrack}, {DirSW, DirS, 1}};
  int x = 1;
  for (const auto& t : turns) {
    Unit* u = world.addUnit(crawler, blue, {x, 6});
    u->facing = static_cast<uint8_t>(t.first);
    game.moveStep(u, t.first);
    CellPos between = u->cell;
    game.moveStep(u, t.second);
    EXPECT_EQ(world.map().cellAt(between).tracks[0], t.mark) << t.first << " then " << t.second;
    EXPECT_EQ(u->facing, t.second);
    x += 3;
  }
  // The first cell got the mark of going straight on.
  EXPECT_EQ(world.map().cellAt({1, 6}).tracks[0], 0);
  // Units without the trait leave nothing.
  Unit* plain = world.addUnit(tank, blue, {10, 10});
  game.moveStep(plain, DirN);
  EXPECT_EQ(world.map().cellAt({10, 10}).tracks[0], NoTrack);
}

TEST(TrackTable, AMarkJoinsTheEdgeOfEntryToTheEdgeOfExitTheSameBothWays) {
  std::set<std::pair<int, int>> seen;
  for (int step = 0; step < 6; ++step) {
    for (int facing = 0; facing < 6; ++facing) {
      int turn = (step - facing + 6) % 6;
      uint8_t mark = trackMark(step, facing);
      EXPECT_EQ(mark != NoTrack, turn == 0 || turn == 1 || turn == 5) << step << "," << facing;
      if (mark == NoTrack) continue;
      EXPECT_LE(mark, 8);
      // Crossing the same two edges the other way: enter by the exit edge, leave by the entry edge.
      int entry = (facing + 3) % 6;
      EXPECT_EQ(trackMark(entry, (step + 3) % 6), mark) << step << "," << facing;
      seen.insert({std::min(entry, step), std::max(entry, step)});
    }
  }
  EXPECT_EQ(seen.size(), 9u);  // nine marks for the nine edge pairs a gentle path can cross
  EXPECT_EQ(trackMark(-1, 0), NoTrack);
  EXPECT_EQ(trackMark(0, 13), trackMark(0, 1));
}

TEST_F(Moves, EachShownStepTakesATenthOfASecondOnTheClockAndStartsAtItsCell) {
  seeAll();
  standin::setClockStep(30);
  Unit* u = world.addUnit(tank, blue, {2, 2});
  struct Frame {
    int x, y;
    uint8_t animated;
    uint32_t at;
  };
  std::vector<Frame> frames;
  view.onFrame = [&] { frames.push_back({game.pixelX, game.pixelY, game.moveAnimation, standin::clockNow()}); };
  s.tick = GetTickCount();
  uint32_t start = s.tick;
  ASSERT_EQ(moveTo(u, {2, 4}), 1);  // two steps south
  ASSERT_GE(frames.size(), 3u);
  EXPECT_EQ(frames.front().x, 32);  // at the start pixel of (2,2)
  EXPECT_EQ(frames.front().y, 48);
  EXPECT_EQ(frames.back().animated, 0);  // the last frame: the unit placed, animation over
  std::vector<Frame> firstStep, secondStep;
  for (const Frame& f : frames) {
    if (!f.animated) continue;
    (f.y < 72 ? firstStep : secondStep).push_back(f);
  }
  ASSERT_FALSE(firstStep.empty());
  ASSERT_FALSE(secondStep.empty());
  EXPECT_EQ(secondStep.front().x, 32);  // (2,3)
  EXPECT_EQ(secondStep.front().y, 72);
  for (size_t i = 1; i < firstStep.size(); ++i) EXPECT_GT(firstStep[i].y, firstStep[i - 1].y);
  EXPECT_GE(s.tick - start, 200u);
  EXPECT_LT(s.tick - start, 300u);
}

TEST_F(Moves, AComputerMoveIsShownOnlyWhereTheHumanSees) {
  mission.currentPlayer = 1;
  Unit* u = world.addUnit(tank, red, {6, 1});
  blueSees({{6, 3}, {6, 4}});
  int animated = 0;
  std::vector<int> rows;
  view.onFrame = [&] {
    if (game.moveAnimation) {
      ++animated;
      rows.push_back(game.pixelY / 24);
    }
  };
  ASSERT_EQ(moveTo(u, {6, 5}), 1);
  // Four steps; only those leaving a seen cell, (6,3) and (6,4), are animated.
  EXPECT_GT(animated, 0);
  for (int row : rows) EXPECT_TRUE(row == 3 || row == 4) << row;
}

TEST_F(Moves, HiddenEnemiesNextToTheTargetEachFireAndTheSurvivorIsDone) {
  UnitType* picket = shelf.unit([] {
    TypeSpec t;
    t.name = L"picket";
    return t;
  }());
  TypeShelf::addWeapon(picket, 5, 1, 1, 5, TargetGround);
  Unit* u = world.addUnit(tank, blue, {4, 2});
  Unit* west = world.addUnit(picket, red, {3, 5});
  Unit* east = world.addUnit(picket, red, {5, 5});
  Unit* seen = world.addUnit(picket, red, {4, 6});
  blueSees({{4, 2}, {4, 3}, {4, 4}, {4, 6}});
  seed(11);
  EXPECT_EQ(moveTo(u, {4, 5}), 0);
  ASSERT_EQ(view.battles.size(), 2u);
  // In the order of the directions: south-east, then south-west; the visible one holds fire.
  EXPECT_EQ(view.battles[0].attacker, east);
  EXPECT_EQ(view.battles[1].attacker, west);
  for (const BattleReport& b : view.battles) EXPECT_EQ(b.defender, u);
  EXPECT_EQ(seen->ammo[0], 5);
  EXPECT_EQ(west->ammo[0], 4);
  EXPECT_EQ(east->ammo[0], 4);
  EXPECT_TRUE(u->hasFlag(StateMoved | StateAttacked));
  EXPECT_TRUE(u->hasFlag(StateDone));
  EXPECT_LT(u->troopers, 10);
  EXPECT_GT(u->troopers, 0);
}

TEST_F(Moves, AMoveOrderIntoAnAmbushEndsTheSelection) {
  SoundManager sound;
  sound.init();
  soundManager = &sound;
  Unit* u = world.addUnit(tank, blue, {4, 2});
  world.addUnit(tank, red, {4, 6});
  blueSees({{4, 2}, {4, 3}, {4, 4}, {4, 5}});
  game.clickCell({4, 2});
  ASSERT_EQ(blue->orderMode, 1);
  game.clickCell({4, 5});
  game.doOrder(OrderMove);
  soundManager = nullptr;
  EXPECT_EQ(view.battles.size(), 1u);
  EXPECT_EQ(game.selected, nullptr);
  EXPECT_EQ(blue->orderMode, 0);
  EXPECT_TRUE(u->hasFlag(StateDone));
  // The type's move sound, on the first effect channel.
  bool played = false;
  for (const std::string& line : standin::soundLog())
    played = played || (line.find("FSOUND_Sample_Load") == 0 && line.find("move_tank.ogg") != std::string::npos);
  EXPECT_TRUE(played);
}

TEST_F(Moves, AnAmbushThatDestroysTheMoverEndsTheMoveAndLeavesNothingOfIt) {
  UnitType* fortress = shelf.unit([] {
    TypeSpec t;
    t.name = L"fortress";
    t.armor = 40;
    return t;
  }());
  TypeShelf::addWeapon(fortress, 200, 1, 1, 5, TargetGround);
  Unit* u = world.addUnit(tank, blue, {4, 2});
  u->troopers = 1;
  Unit* e = world.addUnit(fortress, red, {4, 6});
  blueSees({{4, 2}, {4, 3}, {4, 4}, {4, 5}});
  game.clickCell({4, 2});
  game.clickCell({4, 5});
  game.doOrder(OrderMove);
  EXPECT_EQ(game.selected, nullptr);
  EXPECT_EQ(world.map().unitAt({4, 5}), nullptr);
  EXPECT_EQ(mission.units.count(), 1);
  EXPECT_EQ(blue->orderMode, 0);
  EXPECT_EQ(view.explosionFrames, 6);  // blue's turn: blue sees its unit go
  EXPECT_EQ(kills(), std::vector<std::string>{"0:The tank@4,5"});
  EXPECT_EQ(e->rank, 3);
}

// An ambusher that falls to the return fire goes as a defender goes: seen by the human whose turn
// it is or whose unit it was, and recorded when it was a human's.
TEST_F(Moves, AnAmbusherLostToTheReturnFireIsShownAndRecordedByItsOwner) {
  UnitType* picket = shelf.unit([] {
    TypeSpec t;
    t.name = L"picket";
    return t;
  }());
  picket->displayText = L"The picket";
  TypeShelf::addWeapon(picket, 5, 1, 1, 5, TargetGround);
  struct {
    const char* what;
    Player* mover;
    std::vector<std::string> kills;
  } cases[] = {
      {"a human's picket on the computer's turn", red, {"0:The picket@4,6"}},
      {"a computer's picket on the human's turn", blue, {}},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    clearMap();
    Player* other = c.mover == blue ? red : blue;
    mission.currentPlayer = c.mover == blue ? 0 : 1;
    mission.lastHuman = blue;
    Unit* u = world.addUnit(tank, c.mover, {4, 2});
    Unit* e = world.addUnit(picket, other, {4, 6});
    e->troopers = 1;
    for (Player* p : each<Player>(mission.players)) world.exploreAll(p);
    for (Player* p : each<Player>(mission.players)) p->visible.assign(world.map().cells.size(), 0);
    seed(11);
    EXPECT_EQ(moveTo(u, {4, 5}), 0);
    EXPECT_EQ(world.map().unitAt({4, 6}), nullptr);
    EXPECT_EQ(view.explosionFrames, 6);
    EXPECT_EQ(kills(), c.kills);
  }
  mission.currentPlayer = 0;
}

TEST_F(Moves, AUnitThatEntersACarrierCannotBeAmbushedThereAndIsDone) {
  Unit* u = world.addUnit(tank, blue, {4, 2});
  Unit* carrier = world.addUnit(truck, blue, {4, 5});
  world.addUnit(tank, red, {4, 6});
  blueSees({{4, 2}, {4, 3}, {4, 4}, {4, 5}});
  EXPECT_EQ(moveTo(u, {4, 5}), 1);
  EXPECT_TRUE(u->hasFlag(StateInside));
  EXPECT_EQ(u->container, asTransport(carrier));
  EXPECT_TRUE(view.battles.empty());
  EXPECT_TRUE(u->hasFlag(StateDone));
}

TEST_F(Moves, TheEnemyMoveCursorWalksToTheTargetPausingOnlyWhereTheHumanSees) {
  struct {
    int setting;
    float delay;
  } speeds[] = {{0, 0.01f}, {1, 0.01f}, {2, 0.04f}, {3, 0.09f}, {7, 0.09f}};
  std::vector<std::pair<int, int>> shown;  // the cursor's row on each frame, and whether it showed
  view.onFrame = [&] { shown.push_back({game.cursor.y, game.cursorShown}); };
  for (const auto& sp : speeds) {
    ui.setIntVar(L"EnemySpeed", sp.setting);
    blueSees({{2, 4}, {2, 5}, {2, 6}});
    view.waits.clear();
    game.cursor = CellPos(2, 1);
    shown.clear();
    game.showEnemyMove({2, 6});
    EXPECT_EQ(game.cursor, CellPos(2, 6));
    // Rows 2 and 3 are hidden; 4, 5 and 6 are seen: a pause and a frame each, and a longer
    // pause at the end.
    std::vector<float> waits = {sp.delay, sp.delay, sp.delay, 2 * sp.delay};
    ASSERT_EQ(view.waits.size(), waits.size()) << sp.setting;
    for (size_t i = 0; i < waits.size(); ++i) EXPECT_NEAR(view.waits[i], waits[i], 1e-6) << sp.setting;
    EXPECT_EQ(shown, (std::vector<std::pair<int, int>>{{4, 1}, {5, 1}, {6, 1}}));
  }
  // The last cell unseen: no closing pause, and the cursor hidden.
  ui.setIntVar(L"EnemySpeed", 1);
  blueSees({{2, 3}});
  view.waits.clear();
  game.cursor = CellPos(2, 1);
  game.showEnemyMove({2, 6});
  ASSERT_EQ(view.waits.size(), 1u);
  EXPECT_NEAR(view.waits[0], 0.01f, 1e-6);
  EXPECT_EQ(game.cursorShown, 0);
}

TEST_F(Moves, TheEnemyMoveScrollsTheViewToKeepTheCursorOnScreen) {
  World big(40, 40);  // replaces the mission for this test
  Player* human = big.addPlayer(0, 0);
  big.addPlayer(1, 1, PlayerComputer);
  big.exploreAll(human, true);
  ui.setIntVar(L"EnemySpeed", 1);
  view.viewCell = CellPos(0, 0);
  game.cursor = CellPos(0, 5);
  game.showEnemyMove({20, 5});
  // 240 pixels hold 15 columns: the cursor stays in the last one.
  EXPECT_EQ(view.viewCell.x, 20 - 14);
  game.cursor = CellPos(20, 0);
  view.viewCell = CellPos(20, 0);
  game.showEnemyMove({20, 20});
  // 320 pixels hold 13 rows; the last two stay free for the panel.
  EXPECT_EQ(view.viewCell.y, 20 - 11);
}
}  // namespace
