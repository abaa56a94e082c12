// The game screen's input: pen presses, drags and releases on the map, the actions of the cursor
// and extra keys, and the pop-up action buttons that carry the orders.
#include <algorithm>

#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/TextTable.h"
#include "engine/UIButton.h"
#include "engine/UIMessageBox.h"
#include "game/Building.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "screens/ScreenRules.h"
#include "screens/UIScreen.h"

namespace {

constexpr int kDragStep = 6;  // pen pixels per cell of scrolling
constexpr int kBeside = 24;   // buttons beside the cell are one sprite away from it

void requestRedraw() {
  if (sys) sys->redraw = 1;
}

// Template names of the action bits, in the order the buttons are made (the last lies on top).
struct ActionTemplate {
  uint32_t bit;
  const wchar_t* name;
};
constexpr ActionTemplate kActions[] = {
    {ActionMove, L"MoveButton"},     {ActionAttack, L"AttackButton"},       {ActionOwnBuilding, L"ContainerButton"},
    {ActionOwnTransport, L"ContainerButton"}, {ActionReammo, L"ReammoButton"}, {ActionRefuel, L"RefuelButton"},
    {ActionRepair, L"RepairButton"}, {ActionClimb, L"ClimbButton"},         {ActionDive, L"DiveButton"},
};

int floorDiv(int a, int b) { return a / b - (a % b != 0 && (a < 0) != (b < 0)); }

// An own transport with at least one unit aboard.
bool isLoadedTransportOf(const Unit* u, const Player* p) {
  const Transport* t = asTransport(u);
  return t && u->owner == p && t->unitCount() > 0;
}

}  // namespace

CellPos UIScreen::cellAt(int px, int py) const {
  // Both divisions round down, so ground left of or above the map (a view scrolled past its edge,
  // the top of an odd column) is a column or row below 0, not column or row 0. The row depends on
  // the column's parity (that of column -1 is odd).
  const int x = floorDiv(px + 16 * viewX, 16);
  const int y = floorDiv(py + 24 * viewY - ((x & 1) ? 12 : 0), 24);
  return CellPos(x, y);
}

void UIScreen::centerOn(int x, int y) {
  Mission* m = game.mission;
  if (!m || !m->map) return;
  x = std::clamp(x, 0, std::max(m->map->width - 1, 0));
  y = std::clamp(y, 0, std::max(m->map->height - 1, 0));
  viewX = x - (rect.width() / 16 - 1) / 2;
  viewY = y - (rect.height() / 24 - 2) / 2;
  fitView();
  requestRedraw();
}

int UIScreen::onPenDown(int x, int y) {
  requestRedraw();
  dragX = x;
  dragY = y;
  if (UIWnd::onPenDown(x, y)) return 1;
  if (coversMap(x, y)) return 1;  // a panel on screen takes the press: the map beneath gets none
  if (!game.mission) return 0;
  showActionButtons(x, y);
  return 1;
}

int UIScreen::onPenUp(int x, int y) {
  requestRedraw();
  dragging = 0;
  if (UIWnd::onPenUp(x, y)) return 1;  // a pop-up button under the pen has fired
  closeActionButtons();
  return 1;
}

int UIScreen::onPenMove(int x, int y) {
  if (UIWnd::onPenMove(x, y)) return 1;
  requestRedraw();
  Mission* m = game.mission;
  if (!dragging || !m || !m->map) return 0;
  // Every 6 pixels of travel move the origin one cell; the remainder waits for the next move.
  const int cx = (x - dragX) / kDragStep, cy = (y - dragY) / kDragStep;
  viewX = std::clamp(viewX + cx, 0, std::max(m->map->width - 1, 0));
  dragX += kDragStep * cx;
  viewY = std::clamp(viewY + cy, 0, std::max(m->map->height - 1, 0));
  dragY += kDragStep * cy;
  fitView();
  return 1;
}

uint32_t UIScreen::actionBits(CellPos cell) const {
  Mission* m = game.mission;
  const Player* p = m ? m->current() : nullptr;
  if (!p || !m->map) return 0;
  const Map& map = *m->map;
  const Unit* selected = game.selected;
  const Unit* cu = seenUnitAt(*p, map, game.cursor);
  if (cu && cu != selected && !asTransport(cu)) cu = nullptr;
  const MapObject* o = map.objectAt(game.cursor);
  const Building* cb = o ? o->asBuilding() : nullptr;
  uint32_t bits = 0;
  if (p->orderMode == 1) {
    // A move needs a cell the unit can end its move on; passing through an own unit is no move.
    if (canStopAtCell(*m, cell) && cu != selected)
      bits |= ActionMove;
    else if (isTargetCell(*m, cell))
      bits |= ActionAttack;
    if (isLoadedTransportOf(cu, p)) bits |= ActionOwnTransport;
    // A supply order under the pen takes the place of the transport's container button.
    if (canSupplyCell(*m, cell, SupplyReammo)) bits = (bits & ~(ActionOwnTransport | ActionReammo)) | ActionReammo;
    if (canSupplyCell(*m, cell, SupplyRefuel)) bits = (bits & ~ActionOwnTransport) | ActionRefuel;
    if (canSupplyCell(*m, cell, SupplyRepair)) bits = (bits & ~ActionOwnTransport) | ActionRepair;
    if (cu && cu->owner == p) {
      if (cu->type->hasTrait(TraitDive))
        bits |= cu->layer == LayerUnderwater ? ActionClimb : ActionDive;
      if (cu->type->hasTrait(TraitClimb))
        bits |= cu->layer == LayerHighAir ? ActionDive : ActionClimb;
    }
  } else {
    if (cb && cb->owner == p) bits |= ActionOwnBuilding;
    if (isLoadedTransportOf(cu, p)) bits |= ActionOwnTransport;
  }
  return bits;
}

int UIScreen::showActionButtons(int px, int py) {
  dragging = 1;
  Mission* m = game.mission;
  if (!m || !m->map) return 0;
  const CellPos c = cellAt(px, py);
  const Map& map = *m->map;
  if (!map.contains(c)) return 0;
  Player* p = m->current();
  if (!p) return 0;
  // A unit the player does not see plays no part in what follows: a press on its cell does what it
  // does on the empty cell.

  // A second press on the container of a carried, selected unit lets the selection go.
  if (game.selected && game.selected->hasFlag(StateInside) && game.selected->cell == c) {
    game.deselect();
    p->orderMode = 0;
    requestRedraw();
    return 1;
  }
  game.clickCell(c);
  // The click may have fired events; read the mission's state again.
  m = game.mission;
  p = m ? m->current() : nullptr;
  if (!p || !m->map) return 1;
  const uint32_t bits = actionBits(c);
  GenericUI* ui = sys->ui;
  if (bits) {
    const int x = cellPixelX(c), y = cellPixelY(c);
    const int beside = x < kBeside ? x + kBeside : x - kBeside;
    for (const ActionTemplate& a : kActions) {
      if (!(bits & a.bit)) continue;
      UIWnd* w = ui->createWindowByName(a.name, this);
      if (!w) continue;  // a template the script lacks gives no button
      int bx = x;
      if (a.bit == ActionOwnTransport || (a.bit == ActionOwnBuilding && bits != ActionOwnBuilding)) bx = beside;
      if (a.bit == ActionClimb || a.bit == ActionDive) bx = x + kBeside;
      if (w->hasClass(L"UIButton"))
        static_cast<UIButton*>(w)->setPosition(bx, y);
      else
        w->setRect(bx, y, w->rect.width(), w->rect.height());
      w->setCallback(onActionButton);
      popupButtons.push_back(w);
      popupCells.push_back(c);
    }
    requestRedraw();
    return 1;
  }
  // A press on a foreign unit that cannot be attacked: the selection goes, and the press inspects it.
  const Unit* there = seenUnitAt(*p, *m->map, game.cursor);
  const Unit* selected = game.selected;
  if (there && selected && there != selected && !there->isFriendOf(selected->owner)) {
    game.deselect();
    p->orderMode = 0;
    return showActionButtons(px, py);
  }
  requestRedraw();
  return 1;
}

void UIScreen::closeActionButtons() {
  GenericUI* ui = sys ? sys->ui : nullptr;
  std::vector<UIWnd*> buttons;
  buttons.swap(popupButtons);
  popupCells.clear();
  if (ui)
    for (UIWnd* b : buttons) ui->destroyWindow(b);
  requestRedraw();
}

void UIScreen::onActionButton(int32_t, UIWnd* sender) {
  // The sender is gone after the buttons close: its order and the cell it was made for first.
  const int order = sender->id;
  UIScreen* screen = gameScreen();
  if (!screen) return;
  const auto made = std::find(screen->popupButtons.begin(), screen->popupButtons.end(), sender);
  if (made == screen->popupButtons.end()) return;
  const CellPos cell = screen->popupCells[static_cast<size_t>(made - screen->popupButtons.begin())];
  screen->closeActionButtons();
  if (order >= OrderCancel && order <= OrderDive) game.doOrder(order, cell);
}

void UIScreen::confirmEndTurn() {
  // Quitting while the question is open counts as its Cancel.
  if (showMessageBox(texts.get(L"SureEndTurn").c_str(), MessageOkCancel) == 1) game.endTurn();
}

int UIScreen::mapKeyDown(int key) {
  Mission* m = game.mission;
  if (!m || !m->map) return 1;
  requestRedraw();
  const Map& map = *m->map;
  if (key >= KeyLeft && key <= KeyDown) {
    static const int dx[4] = {-1, 1, 0, 0}, dy[4] = {0, 0, -1, 1};
    const int x = std::clamp(game.cursor.x + dx[key], 0, map.width - 1);
    const int y = std::clamp(game.cursor.y + dy[key], 0, map.height - 1);
    // The pop-ups were made for the cell the cursor leaves: they go, and no release acts on
    // another cell through them (the view follows the cursor, so they would lie under it still).
    if (game.cursor != CellPos(x, y)) closeActionButtons();
    game.cursor = CellPos(x, y);
    centerOn(x, y);
    // The panel shows what the player sees on the cell: nothing of a cell out of sight, and no
    // unit the map view hides.
    const Player* p = m->current();
    if (!p || !seesCell(*p, map, game.cursor)) {
      showUnitInfo(nullptr);
      showBuildingInfo(nullptr);
    } else if (Unit* u = seenUnitAt(*p, map, game.cursor)) {
      showUnitInfo(u);
    } else {
      showBuildingInfo(map.buildingAt(game.cursor));
    }
    return 1;
  }
  if (key == KeyAction) showActionButtons(cellPixelX(game.cursor), cellPixelY(game.cursor));
  return 1;
}

int UIScreen::mapKeyUp(int key) {
  requestRedraw();
  Mission* m = game.mission;
  switch (key) {
    case KeyAction:
      // A pop-up button on the cursor cell fires; otherwise every pop-up goes.
      return UIScreen::onPenUp(cellPixelX(game.cursor), cellPixelY(game.cursor));
    case KeyExtra5:
      if (m) game.openContainer(game.cursor);
      return 1;
    case KeyExtra6:
      if (m) confirmEndTurn();
      return 1;
    case KeyExtra7: {
      const Unit* u = game.selected;
      if (!m || !u || u->owner != m->current()) return 1;
      if (u->type->hasTrait(TraitDive)) {
        if (u->layer == LayerUnderwater)
          game.climbSelected();
        else
          game.diveSelected();
      } else if (u->type->hasTrait(TraitClimb)) {
        if (u->layer == LayerHighAir)
          game.diveSelected();
        else
          game.climbSelected();
      }
      return 1;
    }
    default:
      return 1;
  }
}
