// The map view as the current human sees it, drawn by the frame-buffer renderer from the shipped
// sprite sheets: every probe names the sheet pixel that must be on top at a screen pixel, so the
// layer order, the fog, the range shading, the unit marks and the cursor are checked exactly.
// The fixture's pictures are written to the build folder (map-view-*.png) for a look.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <tuple>

#include "ScreenKit.h"
#include "engine/GenericRender.h"
#include "engine/Texture.h"
#include "game/Building.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/MoveMap.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "screens/UICellInfo.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/UIStatic.h"
#include "standin.h"

namespace {

// Pixels of a 24 x 24 cell at which the three mask cells differ (a checkerboard, a quarter and
// three quarters): (12, 12) is shaded by all of them, (13, 13) by "out of range" only, (12, 13)
// by "unexplored" only.
struct MaskProbe {
  int lx, ly;
};
constexpr MaskProbe kAll{12, 12}, kOutOfRangeOnly{13, 13}, kUnexploredOnly{12, 13};

class MapView : public ::testing::Test {
 protected:
  MapView() {
    // Player 0 has explored columns 0 to 6 and sees columns 0 to 4; on (3, 5) hides a unit he
    // does not see (a submarine's kind of cell).
    ScreenKit::grid(human->explored, k.map(), 0, 0, 10, 8, 0);
    ScreenKit::grid(human->explored, k.map(), 0, 0, 7, 8, 1);
    ScreenKit::grid(human->visible, k.map(), 0, 0, 10, 8, 0);
    ScreenKit::grid(human->visible, k.map(), 0, 0, 5, 8, 1);
    human->unitVisible = human->visible;
    ScreenKit::grid(human->unitVisible, k.map(), 3, 5, 4, 6, 0);
    k.map().cellAt(CellPos(1, 1)).road = 0x0100;
  }
  // The top pixel a probe must find: the sprite's, or the terrain's where the sprite is clear.
  int onTop(Texture* sheet, int index, CellPos cell, int lx, int ly) {
    int t = k.spriteTexel(sheet, index, lx, ly);
    if (t >= 0) return t;
    const MapCell& c = k.map().cellAt(cell);
    return k.spriteTexel(terrainSheet(c.terrain), c.terrainPicture, lx, ly);
  }
  int maskTexel(int mask, MaskProbe p) { return k.spriteTexel(mapSprites[SpriteMasks], mask, p.lx, p.ly); }
  void expectMask(CellPos cell, int mask, const char* what) {
    SCOPED_TRACE(what);
    const int shade = maskTexel(mask, kAll);
    ASSERT_GE(shade, 0);
    EXPECT_EQ(k.cellPixel(cell, kAll.lx, kAll.ly), shade);
    for (MaskProbe p : {kOutOfRangeOnly, kUnexploredOnly}) {
      const int t = maskTexel(mask, p);
      EXPECT_EQ(k.cellPixel(cell, p.lx, p.ly), t >= 0 ? t : onTop(nullptr, 0, cell, p.lx, p.ly)) << p.lx << "," << p.ly;
    }
  }
  void expectNoMask(CellPos cell, const char* what) {
    SCOPED_TRACE(what);
    EXPECT_EQ(k.cellPixel(cell, kAll.lx, kAll.ly), onTop(nullptr, 0, cell, kAll.lx, kAll.ly));
  }
  // The first opaque pixel of a sprite, scanning rows from its middle, with its local position.
  bool opaquePixel(Texture* sheet, int index, int& lx, int& ly) {
    // Columns 16 and up are shared with the next column's sprites, drawn later.
    for (ly = 4; ly < 20; ++ly)
      for (lx = 4; lx < 16; ++lx)
        if (k.spriteTexel(sheet, index, lx, ly) >= 0) return true;
    return false;
  }
  // A pixel of a 9 x 9 mark of the rank sheet that is none of the map's shade (the mark, not its
  // dark ground), as (x, y) in the sheet.
  std::pair<int, int> markPixel(int column, int row) {
    const int shade = k.spriteTexel(mapSprites[SpriteMasks], 2, 12, 12);
    Texture* rank = mapSprites[SpriteRank];
    for (int y = 9 * row; y < 9 * row + 9; ++y)
      for (int x = 9 * column; x < 9 * column + 9; ++x)
        if (k.texel(rank, x, y) >= 0 && k.texel(rank, x, y) != shade) return {x, y};
    ADD_FAILURE() << "no mark pixel";
    return {0, 0};
  }
  // The cell's pixels as a list, to tell whether anything was drawn there.
  std::vector<uint16_t> cellPixels(CellPos cell) {
    std::vector<uint16_t> out;
    for (int y = 0; y < 24; ++y)
      for (int x = 0; x < 16; ++x) out.push_back(static_cast<uint16_t>(k.cellPixel(cell, x, y)));
    return out;
  }

  ScreenKit k;
  Player* human = k.human;
  Player* enemy = k.enemy;
};

}  // namespace

TEST_F(MapView, FogOverlaysBuildingsAndUnitsAsThePlayerKnowsThem) {
  Unit* own = k.unit(L"alpha", human, CellPos(2, 2));
  Unit* done = k.unit(L"alpha", human, CellPos(2, 4));
  done->setFlag(StateDone);
  done->facing = 2;
  Unit* seen = k.unit(L"alpha", enemy, CellPos(4, 3));
  seen->setFlag(StateDone);  // an enemy that is done keeps its colour
  Unit* hidden = k.unit(L"alpha", enemy, CellPos(3, 5));
  Unit* fogged = k.unit(L"alpha", enemy, CellPos(6, 3));
  Building* shop = k.building(L"factory", human, CellPos(1, 6));
  game.cursor = CellPos(7, 7);
  k.frame("map-view-fog");

  expectNoMask(CellPos(3, 1), "seen");
  expectMask(CellPos(6, 1), 1, "explored, not seen now");
  expectMask(CellPos(8, 1), 2, "never explored");
  // Beyond the map: the plains sheet's outside picture, column 0 row 3, and nothing over it.
  for (CellPos off : {CellPos(11, 1), CellPos(-1, 2), CellPos(2, 8)}) {
    SCOPED_TRACE(off.x * 100 + off.y);
    k.screen().viewX = off.x < 0 ? -2 : 0;
    k.frame();
    EXPECT_EQ(k.cellPixel(off, 12, 12), k.spriteTexel(mapSprites[SpriteTerrain], 0x0300, 12, 12));
  }
  k.screen().viewX = 0;
  k.frame();

  // The road of an explored cell; an unexplored one would show none.
  int lx, ly;
  ASSERT_TRUE(opaquePixel(mapSprites[SpriteRoads], 0x0100, lx, ly));
  EXPECT_EQ(k.cellPixel(CellPos(1, 1), lx, ly), k.spriteTexel(mapSprites[SpriteRoads], 0x0100, lx, ly));

  // Units in their owner's row, facing their way; the viewer's own done units from row 4.
  ASSERT_TRUE(opaquePixel(own->type->image, 0, lx, ly));
  EXPECT_EQ(k.cellPixel(own->cell, lx, ly), k.spriteTexel(own->type->image, 0, lx, ly));
  ASSERT_TRUE(opaquePixel(done->type->image, 0x0402, lx, ly));
  EXPECT_EQ(k.cellPixel(done->cell, lx, ly), k.spriteTexel(done->type->image, 0x0402, lx, ly));
  ASSERT_TRUE(opaquePixel(seen->type->image, 0x0100, lx, ly));
  EXPECT_EQ(k.cellPixel(seen->cell, lx, ly), k.spriteTexel(seen->type->image, 0x0100, lx, ly));
  // The building on its own cell in its owner's column, row 0, and its footprint part above it.
  ASSERT_TRUE(opaquePixel(shop->type->image, 0, lx, ly));
  EXPECT_EQ(k.cellPixel(shop->cell, lx, ly), k.spriteTexel(shop->type->image, 0, lx, ly));

  // A unit the player does not see (its cell out of sight, or itself hidden) leaves its cell as
  // it would be without it; one he sees does not.
  auto without = [&](Unit* u) {
    const std::vector<uint16_t> with = cellPixels(u->cell);
    k.map().placeUnit(nullptr, u->cell);
    k.frame();
    const std::vector<uint16_t> bare = cellPixels(u->cell);
    k.map().placeUnit(u, u->cell);
    k.frame();
    return with == bare;
  };
  EXPECT_TRUE(without(hidden));
  EXPECT_TRUE(without(fogged));
  EXPECT_FALSE(without(seen));
}

TEST_F(MapView, ASelectedUnitShadesWhatItCannotReachAttackOrServe) {
  Unit* own = k.unit(L"alpha", human, CellPos(2, 2));
  Unit* target = k.unit(L"alpha", enemy, CellPos(3, 2));  // south-east of it
  target->troopers = 3;
  Unit* far = k.unit(L"alpha", enemy, CellPos(4, 6));
  own->movePointsLeft = own->type->moveRange;
  game.selected = own;
  human->orderMode = 1;
  k.mission().buildMoveMap(own);
  k.mission().buildTargetMap(own);
  const CellPos mark(0, 5);  // the cursor away from the units: the selection mark alone there
  game.cursor = mark;
  k.frame("map-view-ranges");

  expectNoMask(CellPos(2, 1), "reachable");
  expectMask(CellPos(2, 7), 0, "out of reach, seen");
  expectMask(CellPos(6, 1), 0, "out of reach and not seen now: only the range shades");
  expectMask(CellPos(8, 1), 2, "never explored");
  // The target: not shaded, and marked: rank at (px - 4, py - 2), the health bar centred 6 pixels
  // above the cell, filled troopers * 20 / max + 1 pixels.
  const int px = k.screen().cellPixelX(target->cell), py = k.screen().cellPixelY(target->cell);
  Texture* rank = mapSprites[SpriteRank];
  Texture* bar = mapSprites[SpriteHealthBar];
  EXPECT_EQ(k.stage.pixel(px - 4, py - 2), k.texel(rank, 0, 0));
  const int barX = px - (bar->width - 24) / 2, fill = 3 * 20 / 10 + 1;
  EXPECT_EQ(k.stage.pixel(barX + fill - 1, py - 5), k.texel(bar, fill - 1, 5));
  EXPECT_EQ(k.stage.pixel(barX + fill, py - 5), k.texel(bar, fill, 1));
  // A unit out of range gets no marks.
  const auto [mx, my] = markPixel(0, 0);
  EXPECT_EQ(k.stage.pixel(px - 4 + mx, py - 2 + my), k.texel(rank, mx, my));
  const int fx = k.screen().cellPixelX(far->cell), fy = k.screen().cellPixelY(far->cell);
  EXPECT_NE(k.stage.pixel(fx - 4 + mx, fy - 2 + my), k.texel(rank, mx, my));
  // The selection mark on the cursor cell (a seen one), the cursor over it.
  int lx = 0, ly = 0;
  bool found = false;
  for (ly = 0; ly < 24 && !found; ++ly)
    for (lx = 0; lx < 24 && !found; ++lx)
      found = k.spriteTexel(mapSprites[SpriteCursor], 1, lx, ly) >= 0 && k.spriteTexel(mapSprites[SpriteCursor], 0, lx, ly) < 0;
  ASSERT_TRUE(found);
  --lx, --ly;
  EXPECT_EQ(k.cellPixel(mark, lx, ly), k.spriteTexel(mapSprites[SpriteCursor], 1, lx, ly));
}

TEST_F(MapView, TheUnitUnderTheCursorShowsItsMarksAndTheCursorLiesOnTop) {
  Unit* own = k.unit(L"alpha", human, CellPos(2, 2));
  own->rank = 3;
  own->fuel = 4;  // of 40: below half, the low-fuel mark
  Unit* enemyUnit = k.unit(L"alpha", enemy, CellPos(4, 2));
  enemyUnit->fuel = 1;  // only the viewer's own units show their fuel
  Unit* hidden = k.unit(L"alpha", enemy, CellPos(3, 5));
  game.cursor = own->cell;
  k.frame("map-view-cursor");
  Texture* rank = mapSprites[SpriteRank];
  Texture* bar = mapSprites[SpriteHealthBar];
  const int px = k.screen().cellPixelX(own->cell), py = k.screen().cellPixelY(own->cell);
  EXPECT_EQ(k.stage.pixel(px - 4, py - 2), k.texel(rank, 18, 0));  // rank 3: column 2
  const int barX = px - (bar->width - 24) / 2;
  EXPECT_EQ(k.stage.pixel(barX + 20, py - 5), k.texel(bar, 20, 5));  // full: 21 pixels
  EXPECT_EQ(k.stage.pixel(barX + 21, py - 5), k.texel(bar, 21, 1));
  const auto [fx, fy] = markPixel(0, 1);  // the low-fuel mark
  EXPECT_EQ(k.stage.pixel(px + 20 + fx, py - 2 + fy - 9), k.texel(rank, fx, fy));
  // The cursor: its opaque pixels are on top of everything in the cell.
  int drawn = 0;
  for (int y = 0; y < 24; ++y)
    for (int x = 0; x < 24; ++x) {
      const int t = k.spriteTexel(mapSprites[SpriteCursor], 0, x, y);
      if (t < 0) continue;
      ++drawn;
      EXPECT_EQ(k.cellPixel(own->cell, x, y), t) << x << "," << y;
    }
  EXPECT_GT(drawn, 20);

  // The enemy's marks show no fuel; a hidden unit under the cursor shows no marks at all.
  game.cursor = enemyUnit->cell;
  k.frame();
  const int ex = k.screen().cellPixelX(enemyUnit->cell), ey = k.screen().cellPixelY(enemyUnit->cell);
  const auto [rx, ry] = markPixel(0, 0);
  EXPECT_EQ(k.stage.pixel(ex - 4 + rx, ey - 2 + ry), k.texel(rank, rx, ry));
  EXPECT_NE(k.stage.pixel(ex + 20 + fx, ey - 2 + fy - 9), k.texel(rank, fx, fy));
  game.cursor = hidden->cell;
  k.frame();
  const int hx = k.screen().cellPixelX(hidden->cell), hy = k.screen().cellPixelY(hidden->cell);
  EXPECT_NE(k.stage.pixel(hx - 4 + rx, hy - 2 + ry), k.texel(rank, rx, ry));
}

TEST_F(MapView, MovesAndExplosionsAreDrawnAtTheAnimationPixel) {
  Unit* own = k.unit(L"alpha", human, CellPos(2, 2));
  game.selected = own;
  game.moveAnimation = 1;
  game.pixelX = 40;
  game.pixelY = 60;
  k.frame();
  int lx = 12, ly = 12;
  for (ly = 8; ly < 20 && k.spriteTexel(own->type->image, 0, 12, ly) < 0; ++ly) {
  }
  EXPECT_EQ(k.stage.pixel(40 + 12, 60 + ly), k.spriteTexel(own->type->image, 0, 12, ly));
  game.moveAnimation = 0;
  game.explosion = 1;
  game.explosionFrame = 4;
  k.frame();
  for (ly = 0; ly < 24 && k.spriteTexel(mapSprites[SpriteExplosion], 4, lx, ly) < 0; ++ly) {
  }
  ASSERT_LT(ly, 24);
  EXPECT_EQ(k.stage.pixel(40 + lx, 60 + ly), k.spriteTexel(mapSprites[SpriteExplosion], 4, lx, ly));
}

// A window over the screen that draws nothing: it looks at each frame as the screen left it.
class FrameProbe : public UIWnd {
 public:
  void draw() override {
    if (onDraw) onDraw();
  }
  std::function<void()> onDraw;
};

// A computer's unit moving where the human sees the cells is drawn on its way only when he would
// see it standing there: not a submarine under water that his lookers cannot find, not a unit on
// cells that only his building sees. Those steps are not animated either: a pause with nothing
// moving would tell of the unit.
TEST_F(MapView, AMoveIsDrawnOnlyWhereTheViewerWouldSeeTheUnit) {
  Mission& m = k.mission();
  m.currentPlayer = 1;
  m.lastHuman = human;
  game.cursorShown = 0;
  game.cursor = CellPos(-1, -1);
  auto* probe = new FrameProbe;
  probe->setRect(0, 0, 1, 1);
  probe->flags |= WndVisible;
  k.stage.ui.addWindow(probe, nullptr);
  Unit* mover = nullptr;
  int animated = 0, drawn = 0;
  probe->onDraw = [&] {
    if (!game.moveAnimation || game.selected != mover) return;
    ++animated;
    Texture* image = mover->layer == LayerUnderwater && mover->type->layerImage ? mover->type->layerImage
                                                                                : mover->type->image;
    const int x = k.screen().cellPixelX(CellPos(0, 0)) + game.pixelX;
    const int y = k.screen().cellPixelY(CellPos(0, 0)) + game.pixelY;
    int opaque = 0, same = 0;
    for (int ly = 0; ly < 24; ++ly)
      for (int lx = 0; lx < 24; ++lx) {
        const int t = k.spriteTexel(image, mover->facing | mover->owner->id << 8, lx, ly);
        if (t < 0) continue;
        ++opaque;
        same += k.stage.pixel(x + lx, y + ly) == t;
      }
    drawn += opaque > 0 && same == opaque;
  };
  // The mover goes down column 3, rows 1 to 4; the human's looker or building stands at (5, 3).
  auto move = [&](const wchar_t* type, bool underwater, const wchar_t* looker, const wchar_t* building) {
    SCOPED_TRACE(testing::Message() << type << " past " << (looker ? looker : building));
    while (Unit* u = static_cast<Unit*>(m.units.first())) game.destroyUnit(u);
    while (Building* b = static_cast<Building*>(m.buildings.first())) {
      k.map().setBuilding(nullptr, b->cell);
      b->unlink();
      delete b;
    }
    for (MapCell& c : k.map().cells) c.terrain = underwater ? TerrainWaterDeep : TerrainPlains;
    if (looker) k.unit(looker, human, CellPos(5, 3));
    if (building) k.building(building, human, CellPos(5, 3));
    mover = k.unit(type, enemy, CellPos(3, 1));
    if (underwater) mover->layer = LayerUnderwater;
    m.updateVisibility();
    m.buildMoveMap(mover);
    EXPECT_GE(m.moveMap->tracePath(CellPos(3, 4)), 0);
    animated = drawn = 0;
    EXPECT_EQ(game.moveUnit(mover, CellPos(3, 4), m.moveMap), 1);
    EXPECT_EQ(mover->cell, CellPos(3, 4));
    return drawn;
  };
  EXPECT_EQ(move(L"narwhal", true, L"ironclad", nullptr), 0) << "no looker of his finds submarines";
  EXPECT_EQ(animated, 0);
  const int underSeen = move(L"narwhal", true, L"marlin", nullptr);
  EXPECT_GT(animated, 0);
  EXPECT_EQ(underSeen, animated) << "his looker finds submarines";
  EXPECT_EQ(move(L"alpha", false, nullptr, L"bunker"), 0) << "a building shows no units";
  EXPECT_EQ(animated, 0);
  const int seen = move(L"alpha", false, L"alpha", nullptr);
  EXPECT_GT(animated, 0);
  EXPECT_EQ(seen, animated);
  k.stage.ui.destroyWindow(probe);
  m.currentPlayer = 0;
}

TEST_F(MapView, WithoutAViewerOrARunningTurnTheMapIsBlack) {
  k.unit(L"alpha", human, CellPos(2, 2));
  game.turnRunning = 0;
  k.frame();
  EXPECT_EQ(k.stage.count(0x000000, 0, 20, 240, 200), 240 * 180);
  game.turnRunning = 1;
  human->type = PlayerComputer;  // nobody human: nobody to show the map to
  k.frame();
  EXPECT_EQ(k.stage.count(0x000000, 0, 20, 240, 200), 240 * 180);
  human->type = PlayerHuman;
}

TEST_F(MapView, StatusLineTurnsComputerProgressVersionAndBattery) {
  GenericRender& r = *k.stage.renderer;
  // The pixels of a line of text from (x, y) to the screen's edge or 90 pixels on.
  auto screenAt = [&](int x, int y) {
    std::vector<uint16_t> out;
    for (int py = y; py < y + 14; ++py)
      for (int px = x; px < std::min(x + 90, r.width); ++px) out.push_back(k.stage.pixel(px, py));
    return out;
  };
  // What a text looks like where the status line puts it: drawn alone on black.
  auto textAt = [&](int x, int y, const std::wstring& text) {
    r.clear(0);
    r.textColor = 0xFFFFFF;
    r.drawText(0, x, y, text.c_str());
    return screenAt(x, y);
  };
  game.turnRunning = 0;  // the map is black then, so the texts stand on black
  k.map().kind = MapCampaign;
  k.mission().turn = 3;
  game.campaignTurns = 7;
  const std::vector<uint16_t> campaign = textAt(8, 2, L"Turns: 3 (10)");
  const std::vector<uint16_t> version = textAt(240 - r.textWidth(0, L"v1.51") - 4, 0, L"v1.51");
  k.frame("map-view-status");
  EXPECT_EQ(screenAt(8, 2), campaign);
  EXPECT_EQ(screenAt(240 - r.textWidth(0, L"v1.51") - 4, 0), version);
  game.campaignTurns = 0;
  k.map().kind = MapSingle;
  const std::vector<uint16_t> single = textAt(8, 2, L"Turns: 3");
  k.frame();
  EXPECT_EQ(screenAt(8, 2), single);

  // The battery: the test system reports 100 per cent, no flags: a full green bar of 20 pixels.
  const int xr = 236, H = 320;
  EXPECT_EQ(k.stage.count(0x5AFF00, xr - 19, H - 11, xr + 1, H - 4), 20 * 7);
  EXPECT_EQ(k.stage.pixel(xr - 20, H - 12), k.stage.native(0x323232));

  // A computer's turn: its progress bar, green for the work done, red for the rest.
  k.mission().currentPlayer = 1;
  for (auto [done, total, green] : {std::tuple{0, 30, 0}, {30, 30, 238}, {15, 30, 119}, {0, 0, 0}, {40, 30, 238}}) {
    SCOPED_TRACE(done * 100 + total);
    game.computerProgressDone = done;
    game.computerProgressTotal = total;
    k.frame();
    EXPECT_EQ(k.stage.count(0x32C832, 1, H - 15, 239, H - 14), green);
    EXPECT_EQ(k.stage.count(0x3232C8, 1, H - 15, 239, H - 14), 238 - green);
    EXPECT_EQ(k.stage.pixel(0, H - 16), k.stage.native(0xC8C8C8));
  }
  k.mission().currentPlayer = 0;
}

TEST_F(MapView, NothingOfTheScreenDrawsOverAWindowThatCoversIt) {
  // A window of one colour over the whole screen, run modally as the battle window is: neither
  // the turn counter, the free memory, the clock and the battery of a human's turn nor the
  // progress bar of a computer's turn shows on it.
  GenericUI& ui = k.stage.ui;
  const Color fill = 0x804020;
  for (int current : {0, 1}) {
    SCOPED_TRACE(current);
    k.mission().currentPlayer = current;
    game.computerProgressTotal = 30;
    game.computerProgressDone = 10;
    auto* window = new UIStatic;
    window->hasBackColor = 1;
    window->backColor = fill;
    window->setRect(0, 0, 240, 320);
    window->flags |= WndVisible;
    ui.addWindow(window, nullptr);
    int covered = -1;
    standin::setIdleHook([&] {
      k.frame();
      covered = k.stage.count(fill, 0, 0, 240, 320);
      sys->endModal = 1;
    });
    ui.doModal(window);
    standin::setIdleHook(nullptr);
    EXPECT_EQ(covered, 240 * 320);
    // Without the window the status line is there.
    k.frame();
    EXPECT_GT(k.stage.count(0xFFFFFF, 0, 0, 240, 16) + k.stage.count(0x32C832, 0, 304, 240, 320), 0);
  }
  k.mission().currentPlayer = 0;
}

TEST_F(MapView, TheCellPanelShowsTheCursorCellOnTopOfTheInformationPanel) {
  UIWnd* cell = k.screen().cellInfo;
  ASSERT_NE(cell, nullptr);
  cell->flags |= WndVisible;
  const CellPos c(2, 2);
  MapCell& mc = k.map().cellAt(c);
  mc.terrain = TerrainForest;
  mc.terrainPicture = 0;
  mc.road = 0x0100;
  mc.fortification = 0;
  Unit* u = k.unit(L"alpha", enemy, c);
  u->facing = 3;
  game.cursor = c;
  k.frame("map-view-cell-panel");

  // On the panel's top right corner while a human plays with the panel shown, else on its
  // bottom right corner.
  const Rect p = k.screen().infoPanel->getScreenRect();
  Rect r = cell->getScreenRect();
  EXPECT_EQ((std::vector<int>{r.left, r.top, r.right, r.bottom}), (std::vector<int>{p.right - 72, p.top - 72, p.right, p.top}));
  // The cell in the middle: terrain, road, fortification, the unit on top, each where it is drawn.
  const int x = r.left + 24, y = r.top + 24;
  auto topOf = [&](int lx, int ly) {
    for (auto [sheet, index] : {std::pair{u->type->image, 3 | 1 << 8}, {mapSprites[SpriteInfoFortifications], 0},
                                {mapSprites[SpriteInfoRoads], 0x0100}, {terrainSheet(TerrainForest), 0}}) {
      const int t = k.spriteTexel(sheet, index, lx, ly);
      if (t >= 0) return t;
    }
    return -1;
  };
  for (int ly = 0; ly < 24; ly += 3)
    for (int lx = 0; lx < 24; lx += 3)
      if (topOf(lx, ly) >= 0) {
        EXPECT_EQ(k.stage.pixel(x + lx, y + ly), topOf(lx, ly)) << lx << "," << ly;
      }
  // The bars: one pixel per point of the cell's attack and defence bonus, from the middle.
  int attack = 0, defence = 0;
  getCellBonus(c, attack, defence);
  const int mid = r.left + 36;
  auto bar = [&](int row, Color colour) {
    int right = 0, left = 0;
    for (int px = mid; px < r.right; ++px) right += k.stage.pixel(px, row) == k.stage.native(colour);
    for (int px = r.left; px < mid; ++px) left += k.stage.pixel(px, row) == k.stage.native(colour);
    return right - left;
  };
  EXPECT_EQ(bar(r.top + 4, 0x3232C8), attack);
  EXPECT_EQ(bar(r.top + 12, 0x32C832), defence);

  // The panel hidden (the player turned it off): the cell panel takes its bottom right corner.
  human->infoPanelShown = 0;
  k.frame();
  r = cell->getScreenRect();
  EXPECT_EQ((std::vector<int>{r.left, r.top}), (std::vector<int>{p.right - 72, p.bottom - 72}));
  // An unexplored cursor cell: the panel's picture alone.
  ScreenKit::grid(human->explored, k.map(), 2, 2, 3, 3, 0);
  k.frame();
  Texture* picture = static_cast<UICellInfo*>(cell)->background;
  ASSERT_NE(picture, nullptr);
  EXPECT_EQ(k.stage.pixel(r.left + 36, r.top + 36), k.texel(picture, 36, 36));
}

// The cell panel shows what the map view shows: no unit in the fog or out of sight under water,
// and the cell's bonus as if it were not there.
TEST_F(MapView, TheCellPanelShowsOnlyTheUnitsThePlayerSees) {
  UIWnd* cell = k.screen().cellInfo;
  ASSERT_NE(cell, nullptr);
  cell->flags |= WndVisible;
  auto panel = [&] {
    k.frame();
    const Rect r = cell->getScreenRect();
    std::vector<int> pixels;
    for (int y = r.top; y < r.bottom; ++y)
      for (int x = r.left; x < r.right; ++x) pixels.push_back(k.stage.pixel(x, y));
    return pixels;
  };
  struct {
    const char* what;
    CellPos at;  // the fixture hides what stands there
    const wchar_t* type;
  } cases[] = {{"in the fog", {5, 2}, L"alpha"}, {"out of sight under water", {3, 5}, L"narwhal"}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    game.cursor = c.at;
    // A unit of its side beside it would add to the cell's bonus.
    Unit* beside = k.unit(L"alpha", enemy, CellPos(c.at.x, c.at.y - 1));
    const std::vector<int> empty = panel();
    Unit* u = k.unit(c.type, enemy, c.at);
    EXPECT_EQ(panel(), empty);
    const std::vector<uint8_t> visible = human->visible, unitVisible = human->unitVisible;
    ScreenKit::grid(human->visible, k.map(), c.at.x, c.at.y, c.at.x + 1, c.at.y + 1, 1);
    ScreenKit::grid(human->unitVisible, k.map(), c.at.x, c.at.y, c.at.x + 1, c.at.y + 1, 1);
    EXPECT_NE(panel(), empty) << "seen, it shows";
    human->visible = visible;
    human->unitVisible = unitVisible;
    game.destroyUnit(u);
    game.destroyUnit(beside);
  }
}
