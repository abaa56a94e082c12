// The minimap on the frame-buffer renderer: its scale and margins, the colours of what the current
// player knows, the view frame, a press that moves the view, and a picture of it on the screen.
#include <gtest/gtest.h>

#include "../game/GameTestKit.h"
#include "ScreenStage.h"
#include "engine/GenericSys.h"
#include "screens/UIMinimap.h"
#include "screens/UIScreen.h"

namespace {

constexpr Color kBackground = 0x0000FF;
constexpr Color kPlains = 0x006400;
constexpr Color kWater = 0x640000;

class Minimap : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = gameScreen();
    ASSERT_NE(screen, nullptr);
    ASSERT_NE(screen->minimap, nullptr);
    screen->showMinimap(true);
  }

  // The square on the screen, drawn once.
  Rect drawn() {
    stage.renderer->clear(0);
    screen->minimap->draw();
    return screen->minimap->getScreenRect();
  }

  ScreenStage stage;
  UIScreen* screen = nullptr;
};

}  // namespace

TEST_F(Minimap, AWideMapLiesInTheMiddleBandOfTheSquare) {
  const UIMinimap::Scale sc = UIMinimap::scaleFor(40, 20);
  EXPECT_FLOAT_EQ(sc.s, 1.8f);
  EXPECT_EQ(sc.w, 72);
  EXPECT_EQ(sc.h, 36);
  EXPECT_EQ(sc.offX, 0);
  EXPECT_EQ(sc.offY, 18);

  World world(40, 20);
  Player* blue = world.addPlayer(0, 0);
  world.exploreAll(blue, true);
  const Rect r = drawn();
  ASSERT_EQ(r.width(), 72);
  const int plainsInside = stage.count(kPlains, r.left, r.top + 18, r.right, r.top + 54);
  EXPECT_GT(plainsInside, 72 * 36 - 72 * 2);  // the view frame crosses it
  EXPECT_EQ(stage.count(kBackground, r.left, r.top, r.right, r.top + 18), 72 * 18);
  EXPECT_EQ(stage.count(kBackground, r.left, r.top + 54, r.right, r.bottom), 72 * 18);
}

TEST_F(Minimap, ColoursShowWhatTheCurrentPlayerKnowsAndSees) {
  TypeShelf shelf;
  World world(36, 36);
  Player* blue = world.addPlayer(0, 0);
  Player* red = world.addPlayer(1, 1);
  world.paint({"..~", "...", "..."});
  TypeSpec spec;
  UnitType* tank = shelf.unit(spec);
  world.addUnit(tank, red, CellPos(0, 0));
  world.addUnit(tank, red, CellPos(1, 0));
  world.addBuilding(shelf.building(0), nullptr, CellPos(0, 2));
  world.exploreAll(blue, true);
  auto at = [&](CellPos c) { return static_cast<size_t>(world.map().index(c)); };
  blue->unitVisible[at(CellPos(1, 0))] = 0;  // seen, but not its units: a hidden submarine
  blue->visible[at(CellPos(1, 1))] = 0;      // explored, not seen now
  blue->explored[at(CellPos(0, 1))] = 0;     // never seen
  world.map().cellAt(CellPos(1, 1)).terrain = TerrainForest;

  const Rect r = drawn();
  auto cellPixel = [&](int x, int y) { return stage.pixel(r.left + 2 * x + 1, r.top + 2 * y + 1); };  // s = 2, inside the view frame
  EXPECT_EQ(cellPixel(0, 0), stage.native(red->color));
  EXPECT_EQ(cellPixel(1, 0), stage.native(kPlains));
  EXPECT_EQ(cellPixel(2, 0), stage.native(kWater));
  EXPECT_EQ(cellPixel(0, 1), stage.native(0x141414));
  // The forest's 0x004600 shifted right as one 24-bit number.
  EXPECT_EQ(cellPixel(1, 1), stage.native(0x004600 >> 1));
  EXPECT_EQ(cellPixel(0, 2), stage.native(0x808080));  // a building without owner

  // During the computer's turn its own knowledge is shown.
  world.mission->currentPlayer = 1;
  world.exploreAll(red, false);
  const Rect again = drawn();
  EXPECT_EQ(stage.pixel(again.left + 5, again.top + 5), stage.native(0x006400 >> 1));
}

TEST_F(Minimap, APressBringsItsCellToTheMiddleOfTheView) {
  World world(36, 36);
  Player* blue = world.addPlayer(0, 0);
  world.exploreAll(blue, true);
  const Rect r = drawn();
  // The middle of the square is cell (18, 18); the 240 x 320 view is 15 x 11 cells.
  EXPECT_EQ(screen->minimap->onPenDown(r.left + 36, r.top + 36), 1);
  EXPECT_EQ(screen->viewX, 18 - 240 / 32);
  EXPECT_EQ(screen->viewY, 18 - 320 / 56);
  // The frame follows: from the view's corner, (240 / 16) x (320 / 28) cells.
  drawn();
  const int x1 = r.left + 2 * screen->viewX, y1 = r.top + 2 * screen->viewY;
  EXPECT_EQ(stage.pixel(x1, y1), stage.native(0xC8C8C8));
  EXPECT_EQ(stage.pixel(x1 + 2 * 15, y1 + 2 * 11 - 1), stage.native(0xC8C8C8));
  // A press in the left margin of a tall map: column 0.
  World tall(20, 40);
  Player* p = tall.addPlayer(0, 0);
  tall.exploreAll(p, true);
  const Rect t = drawn();
  screen->minimap->onPenDown(t.left + 2, t.top + 36);
  EXPECT_EQ(screen->viewX, 0);
}

TEST_F(Minimap, WithoutAGameItDrawsNothingAndTakesNoPress) {
  ASSERT_EQ(game.mission, nullptr);
  const Rect r = drawn();
  EXPECT_EQ(stage.count(kBackground, r.left, r.top, r.right, r.bottom), 0);
  EXPECT_EQ(screen->minimap->onPenDown(r.left + 5, r.top + 5), 0);
}

TEST_F(Minimap, BesideTheInformationPanelOnTheGameScreen) {
  ASSERT_TRUE(game.loadMap(L"maps\\frontier.bim"));
  screen->createPanels();
  screen->setView(CellPos(20, 24));
  stage.frame();
  ASSERT_NE(screen->infoPanel, nullptr);
  const Rect panel = screen->infoPanel->getScreenRect();
  // No turn is running: in the panel's bottom-left corner; during a turn, just above the panel.
  EXPECT_EQ(screen->minimap->getScreenRect().left, panel.left);
  EXPECT_EQ(screen->minimap->getScreenRect().bottom, panel.bottom);
  game.turnRunning = 1;
  stage.frame();
  stage.save("minimap-screen");
  EXPECT_EQ(screen->minimap->getScreenRect().bottom, panel.top);
  game.turnRunning = 0;
}
