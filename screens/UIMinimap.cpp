/*
 * Draws the minimap square and turns a press on it into a new view for the game screen. draw and
 * onPenDown both take the map and the viewing player from shownMap and both use scaleFor, so a
 * pixel maps to a cell the same way in each direction. draw first moves the window against the
 * information panel. It then paints each pixel of the fitted picture from the cell under it and
 * frames what the screen's viewX and viewY show. onPenDown turns the pressed pixel back into a
 * cell and hands a view origin to UIScreen::setView.
 */
#include "screens/UIMinimap.h"

#include <algorithm>

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/MapObject.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "screens/UIScreen.h"

namespace {

constexpr Color backgroundColor = 0x0000FF;
constexpr Color unexploredColor = 0x141414;
constexpr Color noOwnerColor = 0x808080;
constexpr Color viewFrameColor = 0xC8C8C8;

// Any terrain code not listed here is drawn black.
Color terrainColor(int terrain) {
  switch (terrain) {
    case TerrainPlains: return 0x006400;
    case TerrainForest: return 0x004600;
    case TerrainWaterShallow:
    case TerrainWater:
    case TerrainWaterDeep: return 0x640000;
    case TerrainHills: return 0x1E641E;
    case TerrainSwamp: return 0x54652B;
    case TerrainRocks: return 0x467846;
    default: return 0x000000;  // the pier
  }
}

// An index past the end reads as false, so a grid shorter than the map (an empty one, say) counts
// as nothing explored or seen instead of being read past its end.
bool gridHas(const std::vector<uint8_t>& grid, size_t index) { return index < grid.size() && grid[index]; }

// What the minimap draws: the mission's map and the player whose eyes it uses (also a computer
// player during his turn); null when either is missing.
const Map* shownMap(const Player*& viewer) {
  viewer = game.mission ? game.mission->current() : nullptr;
  const Map* map = game.mission ? game.mission->map : nullptr;
  // A map with zero width or height also counts as missing, so draw's 1 / sc.s and onPenDown's
  // division by sc.s never meet a zero scale.
  return viewer && map && map->width > 0 && map->height > 0 ? map : nullptr;
}

}  // namespace

UIMinimap::UIMinimap() : UIWnd(L"UIMinimap") { setRect(0, 0, size, size); }

UIMinimap::Scale UIMinimap::scaleFor(int mapWidth, int mapHeight) {
  Scale sc;
  if (mapWidth <= 0 || mapHeight <= 0) return sc;
  // The larger side fills the square and the other is centred. For a 36 x 24 map, s = min(2, 3) =
  // 2, w = 72, h = 48, offX = 0 and offY = 12.
  sc.s = std::min(static_cast<float>(size) / static_cast<float>(mapWidth),
                  static_cast<float>(size) / static_cast<float>(mapHeight));
  sc.w = static_cast<int>(static_cast<float>(mapWidth) * sc.s);
  sc.h = static_cast<int>(static_cast<float>(mapHeight) * sc.s);
  sc.offX = (size - sc.w) / 2;
  sc.offY = (size - sc.h) / 2;
  return sc;
}

UIScreen* UIMinimap::screen() const {
  // Only a parent tagged UIScreen counts; any other parent makes draw and onPenDown do nothing.
  return parent && parent->hasClass(L"UIScreen") ? static_cast<UIScreen*>(parent) : nullptr;
}

void UIMinimap::place(const UIScreen& s) {
  if (!s.infoPanel) return;
  const Rect p = s.infoPanel->getScreenRect();
  const Rect origin = s.getScreenRect();
  const Player* current = game.mission ? game.mission->current() : nullptr;
  // While a human plays a running turn with the panel on, the square sits just above the panel;
  // otherwise its bottom lines up with the panel's bottom. The result is made relative to the game
  // screen's origin.
  const bool abovePanel = current && current->type == PlayerHuman && current->infoPanelShown && game.turnRunning;
  const int top = abovePanel ? p.top - size : p.bottom - size;
  setRect(p.left - origin.left, top - origin.top, size, size);
}

void UIMinimap::draw() {
  GenericRender* r = sys ? sys->renderer : nullptr;
  UIScreen* s = screen();
  const Player* viewer = nullptr;
  const Map* map = shownMap(viewer);
  if (!r || !s || !map) return;
  // Placed before getScreenRect is read, so this frame draws where the panel is now.
  place(*s);
  const Rect R = getScreenRect();
  r->fillRect(R.left, R.top, size, size, backgroundColor);

  const Scale sc = scaleFor(map->width, map->height);
  // Each picture pixel goes back to a cell by multiplying with the inverse scale. With s = 2,
  // pixels 0 and 1 both give cell 0; with s below 1, some cells are never sampled.
  const float inverse = 1 / sc.s;
  for (int py = 0; py < sc.h; ++py) {
    for (int px = 0; px < sc.w; ++px) {
      const CellPos cell(static_cast<int16_t>(static_cast<int>(static_cast<float>(px) * inverse)),
                         static_cast<int16_t>(static_cast<int>(static_cast<float>(py) * inverse)));
      // A pixel whose computed cell is off the map keeps the background colour.
      if (!map->contains(cell)) continue;
      const size_t i = static_cast<size_t>(map->index(cell));
      Color c = terrainColor(map->cells[i].terrain);
      // Unexplored cells get one flat colour. Cells explored but not seen now are darkened by
      // shifting the whole colour right one bit: 0x006400 becomes 0x003200.
      const bool seen = gridHas(viewer->visible, i);
      if (!gridHas(viewer->explored, i))
        c = unexploredColor;
      else if (!seen)
        c = (c & 0xFFFFFF) >> 1;
      // A unit shows only where the player sees units (not a hidden submarine, not a cell seen
      // by a building alone), as on the map; a building wherever the cell is seen.
      if (const MapObject* o = map->objectAt(cell)) {
        const bool shown = o->kind == KindUnit ? gridHas(viewer->unitVisible, i) : seen;
        // Ownerless objects are drawn in noOwnerColor.
        if (shown) c = o->owner ? o->owner->color : noOwnerColor;
      }
      r->setPixel(R.left + sc.offX + px, R.top + sc.offY + py, c);
    }
  }

  const int screenW = s->rect.width(), screenH = s->rect.height();
  // The frame starts at the view origin scaled into the picture. A 240 x 320 screen spans 15
  // columns and 11 rows, times s. Only the right and bottom ends are clamped to the square, since
  // the origin may be negative.
  const int x1 = static_cast<int>(static_cast<float>(s->viewX) * sc.s + static_cast<float>(sc.offX + R.left));
  const int y1 = static_cast<int>(static_cast<float>(s->viewY) * sc.s + static_cast<float>(sc.offY + R.top));
  const int x2 = std::min(static_cast<int>(static_cast<float>(screenW / 16) * sc.s + static_cast<float>(x1)), R.left + size);
  const int y2 = std::min(static_cast<int>(static_cast<float>(screenH / 28) * sc.s + static_cast<float>(y1)), R.top + size);
  r->frameRect(x1, y1, x2, y2, viewFrameColor);
}

int UIMinimap::onPenDown(int x, int y) {
  UIScreen* s = screen();
  const Player* viewer = nullptr;
  const Map* map = shownMap(viewer);
  if (!s || !map) return 0;
  // The press always asks for a redraw, so the moved view and frame show at once.
  if (sys) sys->redraw = 1;
  const Rect R = getScreenRect();
  const Scale sc = scaleFor(map->width, map->height);
  // This reverses draw's mapping. With s = 2 and offY = 12, a press 30 pixels below the square's
  // top gives cy = (30 - 12) / 2 = 9. A press in the margin above the picture gives a row near
  // zero or below, which the clamp below turns into 0.
  const int cx = static_cast<int>(static_cast<float>(x - R.left - sc.offX) / sc.s);
  const int cy = static_cast<int>(static_cast<float>(y - R.top - sc.offY) / sc.s);
  // The pressed cell comes to the middle of the view; the right and bottom edges are not kept.
  s->setView(CellPos(std::max(0, cx - s->rect.width() / 32), std::max(0, cy - s->rect.height() / 56)));
  return 1;
}

UIWnd* newUIMinimap() { return new UIMinimap; }
