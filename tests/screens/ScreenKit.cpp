/*
 * Sets up a small game for screen tests: the constructor makes the world with a human and a
 * computer player, both with the whole map explored, marks a turn as running with the cursor shown
 * at (0, 0), and creates the screen's panels; the destructor clears those globals again. The other
 * methods add units and buildings by type name, fill rectangles of per-cell vectors, read texture
 * and sprite texels, and render frames.
 */
#include "ScreenKit.h"

#include <gtest/gtest.h>

#include "engine/GenericRender.h"
#include "engine/Texture.h"
#include "game/Building.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"

ScreenKit::ScreenKit(int width, int height) : world(width, height), screen_(gameScreen()) {
  EXPECT_NE(screen_, nullptr);
  human = world.addPlayer(0, 0, PlayerHuman);
  enemy = world.addPlayer(1, 1, PlayerComputer);
  for (Player* p : {human, enemy}) p->name = p == human ? L"Blue" : L"Green";
  world.exploreAll(human, true);
  world.exploreAll(enemy, true);
  stage.s.loadingScreen = 0;  // as the main loop leaves it
  game.turnRunning = 1;
  game.cursorShown = 1;
  game.cursor = CellPos(0, 0);
  if (screen_) screen_->createPanels();
}

// Undoes the global state the constructor set, and drops any selection or animation, so the next
// test starts without a turn.
ScreenKit::~ScreenKit() {
  game.turnRunning = 0;
  game.cursorShown = 0;
  game.selected = nullptr;
  game.moveAnimation = game.explosion = 0;
}

Unit* ScreenKit::unit(const wchar_t* type, Player* owner, CellPos cell) {
  UnitType* t = getUnitType(type);
  EXPECT_NE(t, nullptr) << "no unit type";
  return t ? world.addUnit(t, owner, cell) : nullptr;
}

Building* ScreenKit::building(const wchar_t* type, Player* owner, CellPos cell) {
  BuildingType* t = getBuildingType(type);
  EXPECT_NE(t, nullptr) << "no shop type";
  if (!t) return nullptr;
  Building* b = world.addBuilding(t, owner, cell);
  b->name = L"Westfort";
  return b;
}

// The vector is first grown with zeros to one entry per map cell; cells outside the map are
// skipped, so the rectangle may run past its edges.
void ScreenKit::grid(std::vector<uint8_t>& cells, const Map& map, int left, int top, int right, int bottom,
                     uint8_t value) {
  cells.resize(map.cells.size(), 0);
  for (int y = top; y < bottom; ++y)
    for (int x = left; x < right; ++x)
      if (map.contains(CellPos(x, y))) cells[static_cast<size_t>(map.index(CellPos(x, y)))] = value;
}

// Returns -2 for a null texture or a point outside it, -1 where the mask is non-zero or, without a
// mask, the transparent bit is set, and otherwise the colour with that bit cleared.
int ScreenKit::texel(Texture* t, int x, int y) const {
  if (!t || x < 0 || y < 0 || x >= t->width || y >= t->height) return -2;
  const auto* pixels = reinterpret_cast<const uint16_t*>(t->getPixels());
  const auto* mask = reinterpret_cast<const uint16_t*>(t->getMaskPixels());
  const size_t i = static_cast<size_t>(y) * t->width + x;
  if (mask ? mask[i] != 0 : (pixels[i] & t->transparentBit) != 0) return -1;
  return pixels[i] & ~t->transparentBit;
}

// The low byte of index is the column and the next byte the row, on a 24-pixel grid: index 0x0102
// reads texel (48 + lx, 24 + ly).
int ScreenKit::spriteTexel(Texture* sheet, int index, int lx, int ly) const {
  return texel(sheet, 24 * (index & 0xFF) + lx, 24 * (index >> 8 & 0xFF) + ly);
}

int ScreenKit::cellPixel(CellPos cell, int lx, int ly) {
  return stage.pixel(screen().cellPixelX(cell) + lx, screen().cellPixelY(cell) + ly);
}

void ScreenKit::frame(const std::string& name) {
  stage.frame();
  if (!name.empty()) stage.save(name);
}
