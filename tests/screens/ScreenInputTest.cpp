// The game screen's input on each build (this file is compiled once per build's variants): the
// pixel of a press and the cell it means, dragging and centring the view, the pop-up action
// buttons each situation gives and the orders they carry, and the keys as each build has them.
// Also: the screens' hooks each build installs, none of them left empty.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ScreenKit.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/UIButton.h"
#include "engine/UIMenu.h"
#include "game/Building.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/MoveMap.h"
#include "game/Player.h"
#include "game/Soundness.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "screens/ScreenHooks.h"
#include "engine/TextTable.h"
#include "standin.h"

namespace {

#if defined(TVN_VARIANT_WM5)
constexpr bool kDigits = true;
#else
constexpr bool kDigits = false;
#endif

class ScreenInput : public ::testing::Test {
 protected:
  // A press and a release as the window procedure hands them over.
  void press(int x, int y) { k.stage.ui.onInput(InputPenDown, x, y); }
  void release(int x, int y) { k.stage.ui.onInput(InputPenUp, x, y); }
  void tap(int x, int y) {
    press(x, y);
    release(x, y);
  }
  void tapCell(CellPos c) { tap(k.screen().cellPixelX(c) + 8, k.screen().cellPixelY(c) + 8); }
  // A key pressed (its first key-down goes out on the next pass of the loop) and released.
  void keyDown(int key) {
    k.stage.ui.onInput(InputKeyDown, key, 0);
    k.stage.s.tick += 1;
    k.stage.ui.updateKeyRepeat();
  }
  void keyUp(int key) { k.stage.ui.onInput(InputKeyUp, key, 0); }
  // The open pop-ups as "template id at x,y".
  std::vector<std::string> popups() {
    std::vector<std::string> out;
    for (UIWnd* b : k.screen().popupButtons) {
      const Rect r = b->getScreenRect();
      out.push_back(std::to_string(b->id) + " at " + std::to_string(r.left) + "," + std::to_string(r.top));
    }
    return out;
  }
  // Lets the selection go, as a second tap on the selected unit does.
  void unselect() {
    game.deselect();
    human->orderMode = 0;
  }
  std::string at(CellPos c, int dx = 0) {
    return std::to_string(k.screen().cellPixelX(c) + dx) + "," + std::to_string(k.screen().cellPixelY(c));
  }

  // Wider than the screen (a map that fits sits still, ScreenInput.ASmallMapSitsCentred...).
  ScreenKit k{20, 10};
  Player* human = k.human;
  Player* enemy = k.enemy;
};

}  // namespace

TEST(ScreenHooks, EveryHookOfThisBuildIsFilled) {
  GenericUI ui;
  installScreenHooks(ui);
  const UIHooks& h = ui.hooks;
  EXPECT_TRUE(h.loadSprites);
  EXPECT_TRUE(h.newScreen);
  EXPECT_TRUE(h.loadBattleLands);
  EXPECT_TRUE(h.freeBattleLands);
  EXPECT_TRUE(h.textsReloaded);
  EXPECT_TRUE(h.playMusic);
  EXPECT_TRUE(h.newTutorialHelp);
  for (const wchar_t* cls : {L"UICellInfo", L"UIContainerWindow", L"UIWeaponType", L"UIMinimap", L"UIFightWindow",
                             L"UIUnitGuideWindow"})
    EXPECT_NE(ui.widgetClass(cls), nullptr) << std::wstring(cls).size();
}

TEST_F(ScreenInput, APixelMeansTheCellItLiesOnColumnFirst) {
  struct Case {
    int viewX, viewY, px, py, x, y;
  };
  for (const Case& c : std::vector<Case>{
           {0, 0, 20, 10, 1, -1},   // column 1 is odd: its top 12 pixels lie above the map
           {0, 0, 15, 23, 0, 0},    {0, 0, 16, 36, 1, 1},  {0, 0, 31, 35, 1, 0}, {0, 0, 32, 24, 2, 1},
           {2, 3, 0, 0, 2, 3},      {2, 3, 17, 40, 3, 4},  // the view origin counts in whole cells
           {-7, -5, 112, 120, 0, 0},  // a negative origin: centred on cell (0, 0)
           // Left of and above the map the divisions round down: no pixel there is cell 0.
           {-1, 0, 10, 30, -1, 0},  {0, -1, 8, 10, 0, -1},  {-7, -5, 111, 119, -1, -1}, {-3, 0, 2, 30, -3, 0},
       }) {
    k.screen().viewX = c.viewX;
    k.screen().viewY = c.viewY;
    const CellPos got = k.screen().cellAt(c.px, c.py);
    EXPECT_EQ((std::vector<int>{got.x, got.y}), (std::vector<int>{c.x, c.y})) << c.px << "," << c.py << " view " << c.viewX;
  }
}

TEST_F(ScreenInput, ATapOnTheGroundLeftOfOrAboveTheMapIsNoTapOnItsCorner) {
  Unit* corner = k.unit(L"alpha", human, CellPos(0, 0));
  k.screen().viewX = -1;
  k.screen().viewY = -1;
  tap(10, 10);  // left of column 0 and above row 0
  EXPECT_EQ(game.selected, nullptr);
  EXPECT_TRUE(popups().empty());
  tapCell(corner->cell);
  EXPECT_EQ(game.selected, corner);
}

TEST(ScreenPanels, APanelOnScreenTakesThePressesItCoversAndTheMapBeneathGetsNone) {
  ScreenKit k(16, 14);
  GenericUI& ui = k.stage.ui;
  UIScreen& s = k.screen();
  Unit* tank = k.unit(L"alpha", k.human, CellPos(5, 6));
  tank->movePointsLeft = tank->type->moveRange;
  k.frame();
  ui.onInput(InputPenDown, s.cellPixelX(tank->cell) + 8, s.cellPixelY(tank->cell) + 8);
  ui.onInput(InputPenUp, s.cellPixelX(tank->cell) + 8, s.cellPixelY(tank->cell) + 8);
  ASSERT_EQ(game.selected, tank);
  // A reachable cell under the information panel, and a pixel of both.
  const Rect panel = s.infoPanel->getScreenRect();
  const CellPos hidden(5, 8);
  const int x = s.cellPixelX(hidden) + 8, y = s.cellPixelY(hidden) + 8;
  ASSERT_TRUE(panel.contains(x, y));
  for (bool shown : {true, false}) {
    SCOPED_TRACE(shown);
    k.human->infoPanelShown = shown;
    k.frame();
    ui.onInput(InputPenDown, x, y);
    EXPECT_EQ(s.popupButtons.size(), shown ? 0u : 1u);
    if (!shown) break;
    ui.onInput(InputPenUp, x, y);
    EXPECT_EQ(tank->cell, CellPos(5, 6));
    EXPECT_EQ(game.selected, tank);
  }
  ui.onInput(InputPenUp, x, y);
  EXPECT_EQ(tank->cell, hidden);  // with the panel off the same tap moves the unit there

  // The cell panel, once shown, the same.
  k.human->infoPanelShown = 0;
  s.runCommand(CmdCellInfo);
  k.frame();
  const Rect cell = s.cellInfo->getScreenRect();
  ui.onInput(InputPenDown, cell.left + 4, cell.top + 4);
  EXPECT_TRUE(s.popupButtons.empty());
  EXPECT_EQ(game.cursor, hidden);
  ui.onInput(InputPenUp, cell.left + 4, cell.top + 4);
}

TEST_F(ScreenInput, DraggingScrollsACellPerSixPixelsAndStopsAtTheEdges) {
  // Every press on the map may drag; the remainder below six pixels carries over.
  press(100, 100);
  k.stage.ui.onInput(InputPenMove, 117, 100);
  EXPECT_EQ(k.screen().viewX, 2);
  EXPECT_EQ(k.screen().dragX, 112);
  k.stage.ui.onInput(InputPenMove, 112, 100);
  EXPECT_EQ(k.screen().viewX, 2);
  k.stage.ui.onInput(InputPenMove, 112 + 6 * 40, 100 + 6 * 40);
  EXPECT_EQ(k.screen().viewX, k.map().width - 1);
  EXPECT_EQ(k.screen().viewY, k.map().height - 1);
  k.stage.ui.onInput(InputPenMove, -500, -500);
  EXPECT_EQ((std::vector<int>{k.screen().viewX, k.screen().viewY}), (std::vector<int>{0, 0}));
  release(0, 0);
  // After the release, moves scroll nothing.
  k.stage.ui.onInput(InputPenMove, 300, 300);
  EXPECT_EQ((std::vector<int>{k.screen().viewX, k.screen().viewY}), (std::vector<int>{0, 0}));

  // Centring on the corner gives a negative origin; the first drag brings it back to the map.
  k.screen().centerOn(0, 0);
  EXPECT_EQ((std::vector<int>{k.screen().viewX, k.screen().viewY}), (std::vector<int>{-7, -5}));
  press(120, 120);
  k.stage.ui.onInput(InputPenMove, 122, 121);
  EXPECT_EQ((std::vector<int>{k.screen().viewX, k.screen().viewY}), (std::vector<int>{0, 0}));
  release(122, 121);
  k.screen().centerOn(50, 50);  // clamped to the map's last cell first
  EXPECT_EQ((std::vector<int>{k.screen().viewX, k.screen().viewY}), (std::vector<int>{19 - 7, 9 - 5}));
}

namespace {

// On 240 x 320 the map is seen above the information panel's place, 208 rows. Along an axis on
// which it fits there it sits centred, in whole cells, whatever changes the view; along the
// others the view follows as it does on a larger map.
void expectFittedView(int width, int height, bool fitsAcross, bool fitsDown) {
  ScreenKit k(width, height);
  UIScreen& s = k.screen();
  ASSERT_EQ(s.infoPanel->rect.top, 208);
  const int x0 = -((240 - (16 * width + 8)) / 2 / 16), y0 = -((208 - (24 * height + 12)) / 2 / 24);
  // Every way the view changes: the turn's start, a cursor key, a drag, the game's centring.
  const std::vector<std::function<void()>> moves = {
      [&] { s.setView(CellPos(0, 0)); },  // as a turn starts with the player's view
      [&] {
        game.cursor = CellPos(width - 1, height - 1);
        k.stage.ui.onInput(InputKeyDown, KeyLeft, 0);
        k.stage.s.tick += 1;
        k.stage.ui.updateKeyRepeat();
        k.stage.ui.onInput(InputKeyUp, KeyLeft, 0);
      },
      [&] {
        k.stage.ui.onInput(InputPenDown, 100, 100);
        k.stage.ui.onInput(InputPenMove, 160, 160);
        k.stage.ui.onInput(InputPenUp, 160, 160);
      },
      [&] { game.centreView(CellPos(width - 1, height - 1)); },
  };
  for (size_t i = 0; i < moves.size(); ++i) {
    moves[i]();
    EXPECT_EQ(s.viewX == x0, fitsAcross) << "change " << i << ": " << s.viewX;
    EXPECT_EQ(s.viewY == y0, fitsDown) << "change " << i << ": " << s.viewY;
  }
}

}  // namespace

TEST(ScreenView, AMapThatFitsTheScreenSitsCentredFromTheFirstFrameAndStaysThere) {
  expectFittedView(10, 4, true, true);  // 168 x 108 pixels
}

TEST(ScreenView, AMapThatFitsOnlyAcrossSitsCentredAcrossAndScrollsDown) { expectFittedView(10, 12, true, false); }

TEST(ScreenView, AMapThatFitsOnlyDownSitsCentredDownAndScrollsAcross) { expectFittedView(20, 4, false, true); }

TEST_F(ScreenInput, PopUpsOfEachSituationAndTheOrdersTheyGive) {
  Unit* tank = k.unit(L"alpha", human, CellPos(2, 2));
  tank->movePointsLeft = tank->type->moveRange;
  Unit* carrier = k.unit(L"rook", human, CellPos(5, 2));
  Unit* rider = k.unit(L"alpha", human, CellPos(5, 2));  // boards the carrier
  ASSERT_TRUE(rider->hasFlag(StateInside));
  Unit* diver = k.unit(L"narwhal", human, CellPos(7, 6));
  k.world.paint({"", "", "", "", "", "      WWW", "      WWW", "      WWW"});
  Building* shop = k.building(L"factory", human, CellPos(1, 5));
  Unit* foe = k.unit(L"alpha", enemy, CellPos(8, 1));

  // A press on an own building with nothing selected: one container button on the cell.
  press(k.screen().cellPixelX(shop->cell) + 8, k.screen().cellPixelY(shop->cell) + 8);
  EXPECT_EQ(popups(), (std::vector<std::string>{"3 at " + at(shop->cell)}));
  release(230, 20);  // over no button (on the map): every pop-up goes
  EXPECT_TRUE(popups().empty());

  // A loaded own transport: its container button beside the cell.
  press(k.screen().cellPixelX(carrier->cell) + 8, k.screen().cellPixelY(carrier->cell) + 8);
  EXPECT_EQ(popups(), (std::vector<std::string>{"3 at " + at(carrier->cell, -24)}));
  release(230, 20);
  ASSERT_EQ(game.selected, carrier);  // the press selected it
  tapCell(carrier->cell);             // a second tap lets it go
  ASSERT_EQ(game.selected, nullptr);

  // A unit selected, a press on a reachable empty cell: a single move button under the pen, and
  // its release moves the unit there.
  tapCell(tank->cell);
  ASSERT_EQ(game.selected, tank);
  const CellPos to(2, 1);
  press(k.screen().cellPixelX(to) + 8, k.screen().cellPixelY(to) + 8);
  EXPECT_EQ(popups(), (std::vector<std::string>{"1 at " + at(to)}));
  release(k.screen().cellPixelX(to) + 8, k.screen().cellPixelY(to) + 8);
  EXPECT_TRUE(popups().empty());
  EXPECT_EQ(tank->cell, to);

  // A press on the diver on the surface selects it; on its own cell it gets neither a move nor
  // an attack, but the dive button 24 pixels right of the cell.
  unselect();
  press(k.screen().cellPixelX(diver->cell) + 8, k.screen().cellPixelY(diver->cell) + 8);
  ASSERT_EQ(game.selected, diver);
  EXPECT_EQ(popups(), (std::vector<std::string>{"8 at " + at(diver->cell, 24)}));
  release(230, 20);
  unselect();

  // A press on a foreign unit the player does not see: as on an empty cell, the cursor goes there.
  ScreenKit::grid(human->visible, k.map(), 8, 1, 9, 2, 0);
  game.cursor = CellPos(0, 0);
  tapCell(foe->cell);
  EXPECT_EQ(game.cursor, foe->cell);
  EXPECT_EQ(game.selected, nullptr);
  EXPECT_TRUE(popups().empty());

  // A press off the map makes nothing and keeps the selection.
  tapCell(carrier->cell);
  ASSERT_EQ(game.selected, carrier);
  k.screen().viewX = -3;
  tap(2, 30);
  EXPECT_EQ(game.selected, carrier);
  EXPECT_TRUE(popups().empty());
}

// A press on the selected unit's own cell, or the action key there, never offers a move there: not
// for a fresh unit, nor for one whose every first step spends all its points (fuel 1), whose range
// never steps back onto its cell and so keeps it as a cell to stop at. The press lets the
// selection go, before any button is chosen.
TEST_F(ScreenInput, NoMoveIsOfferedOntoTheSelectedUnitsOwnCell) {
  for (bool key : {false, true}) {
    for (int fuel : {0, 1}) {
      SCOPED_TRACE(std::string(fuel ? "fuel 1" : "fresh") + (key ? ", the action key" : ", a press"));
      Unit* tank = k.unit(L"alpha", human, CellPos(4, 4));
      if (fuel) tank->fuel = static_cast<uint8_t>(fuel);
      tapCell(tank->cell);
      ASSERT_EQ(game.selected, tank);
      ASSERT_TRUE(game.mission->moveMap->canStopAt(CellPos(4, 5)));
      if (key) {
        game.cursor = tank->cell;
        keyDown(KeyAction);
      } else {
        press(k.screen().cellPixelX(tank->cell) + 8, k.screen().cellPixelY(tank->cell) + 8);
      }
      for (const std::string& p : popups()) EXPECT_NE(p.rfind("1 at ", 0), 0u) << "a move button: " << p;
      EXPECT_EQ(game.selected, nullptr);
      if (key)
        keyUp(KeyAction);
      else
        release(230, 20);
      EXPECT_EQ(tank->cell, CellPos(4, 4));
      unselect();
      game.destroyUnit(tank);
    }
  }
}

// A unit the player does not see plays no part in a tap, the action key or a cursor key: with a
// unit selected, a press on its cell does what it does on the empty cell, and the information
// panel after a cursor key onto its cell shows what the empty cell shows.
TEST_F(ScreenInput, AnUnseenEnemyChangesNothingAPressOrACursorKeyDoes) {
  k.world.paint({"", "", "", "", "", "       WWW", "       WWW", "       WWW"});
  Unit* tank = k.unit(L"alpha", human, CellPos(2, 2));
  const CellPos c(8, 6);  // out of the tank's reach
  enum How { Tap, ActionKey, CursorKey };
  // What the press leaves: the selection, the pop-ups and the information panel's name line.
  auto outcome = [&](How how) {
    unselect();
    tapCell(tank->cell);
    EXPECT_EQ(game.selected, tank);
    if (how == ActionKey) {
      game.cursor = c;
      keyDown(KeyAction);
    } else if (how == CursorKey) {
      game.cursor = CellPos(c.x - 1, c.y);
      keyDown(KeyRight);
    } else {
      press(k.screen().cellPixelX(c) + 8, k.screen().cellPixelY(c) + 8);
    }
    std::string out = std::string(game.selected == tank ? "selected" : "let go") + " mode " +
                      std::to_string(human->orderMode) + " cursor " + std::to_string(game.cursor.x) + "," +
                      std::to_string(game.cursor.y) + " panel " +
                      standin::toUtf8(k.stage.ui.findChild(InfoName, k.screen().infoPanel, true)->text);
    for (const std::string& p : popups()) out += " [" + p + "]";
    if (how == ActionKey)
      keyUp(KeyAction);
    else if (how == CursorKey)
      keyUp(KeyRight);
    else
      release(k.screen().cellPixelX(c) + 8, k.screen().cellPixelY(c) + 8);
    return out + (game.selected == tank ? " selected" : " let go");
  };
  struct {
    const char* what;
    const wchar_t* type;
    bool fogged;  // else the cell is seen but not what is on it, as a dived submarine
  } cases[] = {{"in the fog", L"alpha", true}, {"out of sight under water", L"narwhal", false}};
  for (const auto& c0 : cases) {
    for (How how : {Tap, ActionKey, CursorKey}) {
      SCOPED_TRACE(std::string(c0.what) + (how == Tap ? ", a tap" : how == ActionKey ? ", the action key" : ", a cursor key"));
      ScreenKit::grid(human->visible, k.map(), 0, 0, 10, 8, 1);
      ScreenKit::grid(human->unitVisible, k.map(), 0, 0, 10, 8, 1);
      if (c0.fogged) ScreenKit::grid(human->visible, k.map(), c.x, c.y, c.x + 1, c.y + 1, 0);
      ScreenKit::grid(human->unitVisible, k.map(), c.x, c.y, c.x + 1, c.y + 1, 0);
      const std::string empty = outcome(how);
      Unit* hidden = k.unit(c0.type, enemy, c);
      EXPECT_EQ(outcome(how), empty);
      game.destroyUnit(hidden);
    }
  }
}

TEST_F(ScreenInput, KeysMoveTheCursorAndActAsThisBuildHasThem) {
  Unit* tank = k.unit(L"alpha", human, CellPos(4, 4));
  Building* shop = k.building(L"factory", human, CellPos(6, 4));
  game.cursor = CellPos(4, 4);
  struct Case {
    int key;
    int dx, dy;  // cursor movement
  };
  std::vector<Case> moves = {{KeyLeft, -1, 0}, {KeyRight, 1, 0}, {KeyUp, 0, -1}, {KeyDown, 0, 1}};
  // (Not digits 1 to 4: on the smartphone they are the menu bar's hotkeys.)
  // The smartphone's digits: 0 down, 5 up, 7 left, 9 right; elsewhere digits do nothing.
  for (auto [digit, dx, dy] : {std::tuple{0, 0, 1}, {5, 0, -1}, {7, -1, 0}, {9, 1, 0}, {6, 0, 0}})
    moves.push_back({KeyDigit0 + digit, kDigits ? dx : 0, kDigits ? dy : 0});
  for (const Case& c : moves) {
    SCOPED_TRACE(c.key);
    const CellPos before = game.cursor;
    keyDown(c.key);
    keyUp(c.key);
    EXPECT_EQ(game.cursor, CellPos(before.x + c.dx, before.y + c.dy));
    if (c.dx || c.dy) {  // the view follows: the cursor in the middle
      EXPECT_EQ(k.screen().viewX, game.cursor.x - 7);
      EXPECT_EQ(k.screen().viewY, game.cursor.y - 5);
    }
    game.cursor = CellPos(4, 4);
  }
  // The cursor stops at the map's edges.
  game.cursor = CellPos(0, 0);
  keyDown(KeyLeft);
  keyDown(KeyUp);
  EXPECT_EQ(game.cursor, CellPos(0, 0));
  keyUp(KeyLeft);
  keyUp(KeyUp);

  // The action key: the pop-ups at the cursor cell on key-down, the main one fires on key-up.
  game.cursor = tank->cell;
  keyDown(KeyAction);
  EXPECT_EQ(game.selected, tank);
  keyUp(KeyAction);
  game.cursor = CellPos(4, 3);
  keyDown(KeyAction);
  EXPECT_EQ(popups(), (std::vector<std::string>{"1 at " + at(CellPos(4, 3))}));
  keyUp(KeyAction);
  EXPECT_EQ(tank->cell, CellPos(4, 3));
  EXPECT_TRUE(popups().empty());

  // Key 5 opens the container at the cursor; key 6 asks before it ends the turn.
  std::vector<std::wstring> opened;
  standin::setIdleHook([&] {
    if (k.screen().containerWindow) {
      opened.push_back(k.screen().containerWindow->text);
      sys->endModal = 1;
    }
  });
  game.cursor = shop->cell;
  keyDown(KeyExtra5);
  keyUp(KeyExtra5);
  EXPECT_EQ(opened.size(), 1u);
  standin::setIdleHook(nullptr);
  int asked = 0;
  {
    GameBoxAnswers boxes([&](const GameBoxAnswers::Box&) { return ++asked, 2; });  // Cancel
    const int turn = k.mission().turn;
    keyDown(KeyExtra6);
    keyUp(KeyExtra6);
    EXPECT_EQ(asked, 1);
    EXPECT_EQ(k.mission().turn, turn);
    EXPECT_EQ(boxes.count(texts.get(L"SureEndTurn")), 1u);
  }

  // On the smartphone digits 1 to 4 are the pop-ups' hotkeys.
  unselect();
  tank->movePointsLeft = tank->type->moveRange;
  tank->clearFlag(StateTurnBits);
  tapCell(tank->cell);  // selected again
  game.cursor = CellPos(4, 2);
  keyDown(KeyAction);
  ASSERT_EQ(popups().size(), 1u);
  keyDown(KeyDigit0 + 1);
  keyUp(KeyDigit0 + 1);
  if (kDigits) {
    EXPECT_EQ(tank->cell, CellPos(4, 2));
  } else {
    EXPECT_EQ(tank->cell, CellPos(4, 3));
    EXPECT_EQ(k.screen().onKeyDown(KeyDigit0 + 5), 1);  // given to it anyway, a digit does nothing
    EXPECT_EQ(game.cursor, CellPos(4, 2));
  }
}

// A pop-up gives its order for the cell it was made for, and a cursor move closes the pop-ups:
// the cursor leaving the cell by a key (the view follows it across the wide map, so the button
// would lie under it still) sends no unit onto the cell it comes to, where a unit of its side
// stands. The squall below is selected; b is a cell above it it can reach; two cells left of b
// stands a thistle.
TEST_F(ScreenInput, APopUpActsOnTheCellItWasMadeForAndACursorMoveClosesThem) {
  const CellPos from(6, 5), b(6, 4), friendly(4, 4);
  // Presses at a pixel that stays as the view follows the cursor.
  auto pressAt = [&](CellPos c) {
    const int x = k.screen().cellPixelX(c) + 8, y = k.screen().cellPixelY(c) + 8;
    press(x, y);
    return std::pair<int, int>(x, y);
  };
  auto walk = [&](int key, int times) {
    for (int i = 0; i < times; ++i) {
      keyDown(key);
      keyUp(key);
    }
  };
  // The cursor onto b by a key, which centres the view on it.
  auto toB = [&] {
    game.cursor = from;
    walk(KeyUp, 1);
  };
  struct {
    const char* what;
    std::function<void()> input;
    CellPos ends;  // where the squall ends
  } cases[] = {
      {"the action key held while the cursor walks onto the thistle",
       [&] {
         toB();
         keyDown(KeyAction);
         walk(KeyLeft, 2);
         keyUp(KeyAction);
       },
       from},
      {"a press held while a held cursor key repeats",
       [&] {
         const auto pen = pressAt(b);
         keyDown(KeyLeft);
         k.stage.s.tick += 200;  // past the first repeat
         k.stage.ui.updateKeyRepeat();
         keyUp(KeyLeft);
         release(pen.first, pen.second);
       },
       from},
      {"the digits: 8 the pop-ups, 7 the cursor left, 1 the move's hotkey (the smartphone's)",
       [&] {
         toB();
         walk(KeyDigit0 + 8, 1);
         walk(KeyDigit0 + 7, 2);
         walk(KeyDigit0 + 1, 1);
         // With no pop-up left, 1 is the menu bar's hotkey: the Game menu opens, and goes.
         EXPECT_EQ(mainMenu && mainMenu->popup, kDigits);
         if (mainMenu) mainMenu->closeSubmenu();
       },
       from},
      {"a tap on the pop-up once the cursor went elsewhere",
       [&] {
         toB();
         keyDown(KeyAction);
         const Rect r = k.screen().popupButtons.at(0)->getScreenRect();
         game.cursor = friendly;
         tap(r.left + 4, r.top + 4);
         keyUp(KeyAction);
       },
       b},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    Unit* squall = k.unit(L"squall", human, from);
    Unit* thistle = k.unit(L"thistle", human, friendly);
    k.screen().centerOn(from.x, from.y);
    tapCell(from);
    ASSERT_EQ(game.selected, squall);
    c.input();
    EXPECT_EQ(squall->cell, c.ends);
    EXPECT_EQ(thistle->cell, friendly);
    EXPECT_TRUE(popups().empty());
    EXPECT_EQ(unsoundnessNow(k.mission(), k.stage.dir.folder() + L"a.bim", k.stage.dir.folder() + L"b.bim"), "");
    unselect();
    game.destroyUnit(squall);
    game.destroyUnit(thistle);
  }
}

TEST_F(ScreenInput, KeySevenDivesAndSurfacesTheSelectedUnit) {
  k.world.paint({"WWW", "WWW", "WWW"});
  Unit* diver = k.unit(L"narwhal", human, CellPos(1, 1));
  tapCell(diver->cell);
  ASSERT_EQ(game.selected, diver);
  const int layer = diver->layer;
  keyDown(KeyExtra7);
  keyUp(KeyExtra7);
  EXPECT_NE(diver->layer, layer);
}
