// The game screen's pictures: the map sprite sheets, the map view with its fog, range shading,
// unit marks and cursor, and the status line.
#include <algorithm>

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "engine/Texture.h"
#include "game/Building.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/MoveMap.h"
#include "game/Player.h"
#include "game/SupplyMap.h"
#include "game/TargetMap.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "screens/ScreenRules.h"
#include "screens/UIScreen.h"
#include "windows.h"

Texture* mapSprites[MapSpriteCount] = {};

namespace {

constexpr int kCellW = 16;   // columns are 16 pixels apart
constexpr int kCellH = 24;   // rows 24
constexpr int kOddDrop = 12;  // odd columns sit half a row lower
constexpr int kSprite = 24;

constexpr uint16_t kOffMapSprite = 0x0300;  // plains, column 0, row 3
constexpr int kMaskOutOfRange = 0;
constexpr int kMaskFogged = 1;
constexpr int kMaskUnexplored = 2;

constexpr Color kBlack = 0x000000;
constexpr Color kWhite = 0xFFFFFF;

// The sprite row of an owner's colour; 4 (the neutral row) without one.
int ownerRow(const Player* owner) { return owner ? owner->id : 4; }

int pixelRowOffset(int column) { return (column & 1) ? kOddDrop : 0; }

// The unit's picture as it stands now: high in the air and under water it has its own.
Texture* unitImage(const Unit& u) {
  if ((u.layer == LayerHighAir || u.layer == LayerUnderwater) && u.type->layerImage) return u.type->layerImage;
  return u.type->image;
}

}  // namespace

Texture* terrainSheet(int terrain) {
  return terrain >= 0 && terrain < TerrainCount ? mapSprites[SpriteTerrain + terrain] : nullptr;
}

void drawSpriteCell(GenericRender* r, int x, int y, Texture* sheet, int index) {
  if (!r || !sheet) return;
  const int column = index & 0xFF, row = (index >> 8) & 0xFF;
  r->drawImageMasked(x, y, kSprite, kSprite, sheet, kSprite * column, kSprite * row);
}

bool UIScreen::loadSprites() {
  GenericRender* r = sys ? sys->renderer : nullptr;
  if (!r) return false;
  auto load = [r](int slot, const wchar_t* name) { mapSprites[slot] = r->loadTexture(name, true); };
  load(SpriteCursor, L"cursor");
  load(SpriteIcons, L"icons");
  load(SpriteRank, L"rank");
  load(SpriteMasks, L"masks");
  load(SpriteRoads, L"roads");
  load(SpriteInfoRoads, L"roads");
  load(SpriteFortifications, L"fortifications");
  load(SpriteInfoFortifications, L"fortifications");
  load(SpriteObjects, L"objects");
  load(SpriteExplosion, L"explosion");
  load(SpriteHealthBar, L"health_bar");
  load(SpriteTraces, L"traces");
  static const int required[] = {SpriteIcons,     SpriteCursor,    SpriteMasks, SpriteRoads,   SpriteFortifications,
                                 SpriteExplosion, SpriteHealthBar, SpriteRank,  SpriteObjects, SpriteTraces};
  for (int slot : required)
    if (!mapSprites[slot]) {
      tellCannotLoad(r->fileFailure, true);
      return false;
    }
  // A missing terrain sheet leaves its terrain unpainted; the game still runs.
  static const wchar_t* const terrain[TerrainCount] = {L"plains", L"forest", L"watershallow", L"water", L"waterdeep",
                                                       L"hills",  L"swamp",  L"rocks",        L"pier"};
  for (int t = 0; t < TerrainCount; ++t) load(SpriteTerrain + t, terrain[t]);
  return true;
}

Player* UIScreen::viewer() {
  Mission* m = game.mission;
  if (!m) return nullptr;
  Player* p = m->current();
  if (p && p->type == PlayerComputer) p = m->lastHuman;
  return p;
}

int UIScreen::cellPixelX(CellPos cell) const { return kCellW * (cell.x - viewX); }

int UIScreen::cellPixelY(CellPos cell) const { return kCellH * (cell.y - viewY) + pixelRowOffset(cell.x); }

void UIScreen::fitView() {
  const Mission* m = game.mission;
  if (!m || !m->map) return;
  const Map& map = *m->map;
  // The map's extent in pixels: the last column's sprite reaches 8 pixels past its step, the odd
  // columns 12 pixels below the even ones. It is seen above the information panel's place.
  const int mapW = kCellW * map.width + (kSprite - kCellW);
  const int mapH = kCellH * map.height + (map.width > 1 ? kOddDrop : 0);
  const int areaW = rect.width(), areaH = infoPanel ? infoPanel->rect.top : rect.height();
  if (mapW <= areaW) viewX = -((areaW - mapW) / 2 / kCellW);
  if (mapH <= areaH) viewY = -((areaH - mapH) / 2 / kCellH);
}

void UIScreen::drawMap(GenericRender* r) {
  Mission* m = game.mission;
  const Player* v = viewer();
  if (!m || !m->map || !v) {
    r->clear(kBlack);
    return;
  }
  const Map& map = *m->map;
  const Player* current = m->current();
  const bool ordering = current && current->orderMode == 1;
  // Enough rows that the even columns reach the bottom edge too when the height is no multiple
  // of a row: the strip below would keep the last frame's pixels.
  const int cols = r->width / kCellW, rows = (r->height + kCellH - 1) / kCellH;
  const int vpx = kCellW * viewX, vpy = kCellH * viewY;
  for (int j = -1; j < rows; ++j) {
    for (int i = -1; i < cols; ++i) {
      const CellPos c(viewX + i, viewY + j);
      const int px = kCellW * i, py = kCellH * j + pixelRowOffset(c.x);
      if (!map.contains(c)) {
        drawSpriteCell(r, px, py, mapSprites[SpriteTerrain + TerrainPlains], kOffMapSprite);
        continue;
      }
      const MapCell& cell = map.cellAt(c);
      drawSpriteCell(r, px, py, terrainSheet(cell.terrain), cell.terrainPicture);
      const bool explored = hasExplored(*v, map, c), visible = seesCell(*v, map, c);
      if (explored) {
        const uint16_t overlays[4] = {cell.road, cell.rail, cell.fortification, cell.object};
        const int sheets[4] = {SpriteRoads, SpriteRails, SpriteFortifications, SpriteObjects};
        for (int k = 0; k < 4; ++k)
          if (overlays[k] != NoOverlay) drawSpriteCell(r, px, py, mapSprites[sheets[k]], overlays[k]);
      }
      if (visible) {
        for (uint8_t mark : cell.tracks) {
          if (mark == NoTrack) break;
          drawSpriteCell(r, px, py, mapSprites[SpriteTraces], (mark & 15) | (mark >> 4) << 8);
        }
      }
      if (explored && cell.building) {
        const Building& b = *cell.building;
        const auto& footprint = b.type->footprint;
        if (cell.footprintPart >= 0 && static_cast<size_t>(cell.footprintPart) < footprint.size())
          drawSpriteCell(r, px, py, b.type->image, ownerRow(b.owner) | footprint[cell.footprintPart].image << 8);
      }
      if (explored) {
        if (MapObject* o = map.objectAt(c)) {
          if (const Unit* u = o->asUnit()) {
            if (seesUnit(*v, map, *u)) {
              int row = ownerRow(u->owner);
              if (u->owner == v && u->hasFlag(StateDone)) row = 4;
              drawSpriteCell(r, px, py, unitImage(*u), u->facing | row << 8);
            }
          } else if (const Building* b = o->asBuilding()) {
            drawSpriteCell(r, px, py, b->type->image, ownerRow(b->owner));
          }
        }
      }
      if (!explored) {
        drawSpriteCell(r, px, py, mapSprites[SpriteMasks], kMaskUnexplored);
      } else if (!ordering) {
        if (!visible) drawSpriteCell(r, px, py, mapSprites[SpriteMasks], kMaskFogged);
      } else {
        const bool target = isTargetCell(*m, c);
        if (!target && !isReachableCell(*m, c) && !canSupplyCell(*m, c))
          drawSpriteCell(r, px, py, mapSprites[SpriteMasks], kMaskOutOfRange);
        // The target range marks the cells seen when it was made that held an enemy its weapons
        // reached then; the marks are those of what stands there now.
        if (target)
          if (const Unit* u = map.unitAt(c)) drawUnitMarks(r, u, vpx, vpy, v);
      }
    }
  }

  const Unit* selected = game.selected;
  if (game.moveAnimation) {
    if (selected && (seesUnit(*v, map, *selected) || selected->isFriendOf(v)))
      drawSpriteCell(r, game.pixelX - vpx, game.pixelY - vpy, unitImage(*selected),
                     selected->facing | ownerRow(selected->owner) << 8);
  } else if (game.explosion) {
    drawSpriteCell(r, game.pixelX - vpx, game.pixelY - vpy, mapSprites[SpriteExplosion], game.explosionFrame);
  } else if (map.contains(game.cursor)) {
    const CellPos cur = game.cursor;
    const bool visible = seesCell(*v, map, cur);
    if (selected && visible) drawSpriteCell(r, cellPixelX(cur), cellPixelY(cur), mapSprites[SpriteCursor], 1);
    // Marks only over a unit the map shows: a hidden one would be given away by its health bar.
    const Unit* u = map.unitAt(cur);
    if (u && u->troopers > 0 && visible && seesUnit(*v, map, *u)) drawUnitMarks(r, u, vpx, vpy, v);
  }
  if (game.cursorShown) drawSpriteCell(r, cellPixelX(game.cursor), cellPixelY(game.cursor), mapSprites[SpriteCursor], 0);
}

void UIScreen::drawUnitMarks(GenericRender* r, const Unit* unit, int viewPixelX, int viewPixelY, const Player* viewer) {
  if (!unit) return;
  const int px = kCellW * unit->cell.x - viewPixelX;
  const int py = kCellH * unit->cell.y + pixelRowOffset(unit->cell.x) - viewPixelY;
  Texture* rank = mapSprites[SpriteRank];
  Texture* bar = mapSprites[SpriteHealthBar];
  if (rank) {
    const int n = unit->rank - 1, column = n & 15, row = n >> 4;
    r->drawImage(px - 4, py - 2, 9, 9, rank, 9 * column, 9 * row);
  }
  if (bar) {
    const int w = bar->width, x = px - (w - kSprite) / 2, y = py - 6;
    r->drawImage(x, y, w, 4, bar, 0, 0);
    const int most = unit->maxTroopers();
    const int fill = most > 0 ? std::min(unit->troopers * 20 / most + 1, w) : 1;
    r->drawImageMasked(x, y, fill, 4, bar, 0, 4);
  }
  if (rank && unit->owner == viewer && unit->type->maxFuel > 2 * unit->fuel)
    r->drawImageMasked(px + 20, py - 2, 9, 9, rank, 0, 9);
}

void UIScreen::drawBackground(GenericRender* r) {
  r->clear(kBlack);
  if (!background || background->width <= 0) return;
  const int tw = background->width, th = background->height;
  const int x = (r->width - tw) / 2, y = (r->height - th) / 2;
  if (y >= 0)
    r->drawImage(x, y, tw, th, background, 0, 0);
  else
    r->drawImage(x, 0, tw, th + 2 * y, background, 0, -y);  // taller than the screen: its middle
}

void UIScreen::draw() {
  GenericRender* r = sys ? sys->renderer : nullptr;
  if (!r) return;
  greyMenuItems();
  Mission* m = game.mission;
  Player* current = m ? m->current() : nullptr;
  const bool mapLoaded = m && m->map;
  if (mapLoaded) {
    if (current && current->type == PlayerComputer) current->orderMode = 0;
    if (containerWindow && containerWindow->isVisible())
      r->clear(kBlack);
    else if (game.turnRunning)
      drawMap(r);
    else
      r->clear(kBlack);
  } else {
    drawBackground(r);
  }
  if (infoPanelShown()) {
    // What it describes may have changed since it was filled (a fight, a supply, a repair); not
    // while a window runs over it, so a battle's outcome shows beside it only once it is over.
    if (!sys->modalRunning) refreshInfo();
    infoPanel->flags |= WndVisible;
  }
  drawChildrenAndStatus(r);
  // Outside the draw the panel stays hidden, so input walks over the children never reach it;
  // the presses it covers are taken by the screen (coversMap).
  if (infoPanel) infoPanel->flags &= ~WndVisible;
}

bool UIScreen::infoPanelShown() const {
  const Mission* m = game.mission;
  const Player* current = m && m->map ? m->current() : nullptr;
  return infoPanel && current && current->type == PlayerHuman && current->infoPanelShown && game.turnRunning;
}

bool UIScreen::coversMap(int x, int y) const {
  if (infoPanelShown() && infoPanel->getScreenRect().contains(x, y)) return true;
  for (const UIWnd* w : {cellInfo, minimap})
    if (w && w->isVisible() && w->getScreenRect().contains(x, y)) return true;
  return false;
}

void UIScreen::drawChildrenAndStatus(GenericRender* r) {
  // The status line lies over the map, the panels and the menu bar, but under every window of a
  // modal run (a dialog, the battle window, the container window): nothing of the screen draws
  // over a window that covers it.
  GenericUI* ui = sys ? sys->ui : nullptr;
  bool statusDrawn = false;
  for (UIWnd* c = firstChild; c; c = c->next) {
    if (!c->isVisible()) continue;
    if (!statusDrawn && ui && ui->isModalWindow(c)) {
      drawStatusLine(r);
      statusDrawn = true;
    }
    c->draw();
  }
  if (!statusDrawn) drawStatusLine(r);
}

void UIScreen::drawStatusLine(GenericRender* r) {
  Mission* m = game.mission;
  const Player* current = m && m->map ? m->current() : nullptr;
  const int W = r->width, H = r->height, column = (W - 240) / 2;
  r->textColor = kWhite;
  if (current && current->type == PlayerHuman) {
    if (m->map->kind == MapCampaign)
      r->drawTextF(0, 8, 2, L"Turns: %d (%d)", m->turn, m->turn + game.campaignTurns);
    else
      r->drawTextF(0, 8, 2, L"Turns: %d", m->turn);
  }
  if (current && current->type == PlayerComputer) {
    r->frameRect(column, H - 16, column + 240, H - 1, 0xC8C8C8);
    // The bar may be drawn before the computer player has counted its work.
    const int total = game.computerProgressTotal, done = game.computerProgressDone;
    int w = 0;
    if (total > 0) w = std::clamp(static_cast<int>(static_cast<double>(done) / total * 238.0), 0, 238);
    r->fillRect(column + 1, H - 15, w, 14, 0x32C832);
    r->fillRect(column + 1 + w, H - 15, 238 - w, 14, 0x3232C8);
    const std::wstring line = formatString(L"Computer turn: %s", current->name.c_str());
    r->drawText(0, (W - r->textWidth(0, line.c_str())) / 2 - 16, H - 14, line.c_str());
  }
  if (!game.turnRunning) {
    const wchar_t* version = L"v1.51";
    r->drawText(0, W - r->textWidth(0, version) - 4, 0, version);
  } else if (sys->ui) {
    sys->ui->drawFreeMemory();
  }

  SYSTEMTIME now;
  GetLocalTime(&now);
  wchar_t clock[128];
  if (GetTimeFormatW(LOCALE_USER_DEFAULT, TIME_NOSECONDS, &now, nullptr, clock, 128) > 0)
    r->drawText(0, column + 214 - r->textWidth(0, clock), H - 13, clock);

  const uint32_t power = sys->getPowerStatus();
  const uint32_t flag = power >> 8 & 0xFF, percent = power & 0xFF;
  if (flag == 255 || percent == 255 || (flag & 0x80)) return;
  const int xr = column + 236;
  r->fillFramedRect(xr - 20, H - 12, xr + 1, H - 4, 0xC8C8C8, 0xFF5A00, 0x323232);
  const Color level = (flag & 4) ? 0x003CFF : (flag & 2) ? 0x00DEFF : 0x5AFF00;
  r->fillRect(xr - 19, H - 11, static_cast<int>(percent) * 20 / 100, 7, level);
}
