#include "screens/UICellInfo.h"

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/TextTable.h"
#include "engine/Texture.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "screens/ScreenRules.h"
#include "screens/UIScreen.h"

namespace {

constexpr int kSide = 72;
constexpr Color kAttackBar = 0x3232C8;
constexpr Color kDefenceBar = 0x32C832;

// A bar one pixel per point from the middle: to the right for a bonus, to the left for a penalty.
void bonusBar(GenericRender* r, int mid, int y, int points, Color color) {
  if (points >= 0)
    r->fillRect(mid, y, points, 6, color);
  else
    r->fillRect(mid + points, y, -points, 6, color);
}

}  // namespace

UIWnd* newUICellInfo() { return new UICellInfo; }

UICellInfo::UICellInfo() : UIWnd(L"UICellInfo") {
  if (GenericRender* r = sys ? sys->renderer : nullptr) background = r->loadTexture(L"interface\\cellinfo", false);
}

UICellInfo::~UICellInfo() = default;

void UICellInfo::draw() {
  GenericRender* r = sys ? sys->renderer : nullptr;
  Mission* m = game.mission;
  if (!r || !m || !m->map) return;
  const UIScreen* screen = parent && parent->hasClass(L"UIScreen") ? static_cast<const UIScreen*>(parent) : nullptr;
  if (screen && screen->infoPanel) {
    // On top of the information panel while it is shown, else in its bottom right corner.
    const Rect p = screen->infoPanel->getScreenRect();
    const Player* current = m->current();
    const bool panelShown = current && current->type == PlayerHuman && current->infoPanelShown && game.turnRunning;
    setRect(p.right - kSide, panelShown ? p.top - kSide : p.bottom - kSide, kSide, kSide);
  }
  const Rect s = getScreenRect();
  if (background) r->drawImageMasked(s.left, s.top, background->width, background->height, background, 0, 0);
  const Map& map = *m->map;
  const CellPos c = game.cursor;
  // With the map view's eyes: during a computer's turn the human's, not the computer's.
  const Player* v = UIScreen::viewer();
  if (!map.contains(c) || !v || !hasExplored(*v, map, c)) return;

  int attack = 0, defence = 0;
  getCellBonus(c, attack, defence, v);
  const int mid = s.left + s.width() / 2;
  bonusBar(r, mid, s.top + 4, attack, kAttackBar);
  bonusBar(r, mid, s.top + 12, defence, kDefenceBar);

  const int x = s.left + (s.width() - 24) / 2, y = s.top + (s.height() - 24) / 2;
  const MapCell& cell = map.cellAt(c);
  drawSpriteCell(r, x, y, terrainSheet(cell.terrain), cell.terrainPicture);
  if (cell.road != NoOverlay) drawSpriteCell(r, x, y, mapSprites[SpriteInfoRoads], cell.road);
  if (cell.rail != NoOverlay) drawSpriteCell(r, x, y, mapSprites[SpriteInfoRails], cell.rail);
  if (cell.fortification != NoOverlay) drawSpriteCell(r, x, y, mapSprites[SpriteInfoFortifications], cell.fortification);
  // Only a unit the map view shows: none in the fog, none out of sight under water.
  if (const Unit* u = seenUnitAt(*v, map, c)) drawSpriteCell(r, x, y, u->type->image, u->facing | (u->owner ? u->owner->id : 4) << 8);

  if (cell.terrain < TerrainCount) {
    const std::wstring& name = texts.get(terrainNames[cell.terrain]);
    r->drawText(2, s.left + (s.width() - r->textWidth(2, name.c_str())) / 2, s.top + 54, name.c_str());
  }
}
