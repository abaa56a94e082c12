// The game screen's menu commands, the information panel, the container window and the credits.
#include <algorithm>

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "engine/Texture.h"
#include "engine/UICredits.h"
#include "engine/UIDialog.h"
#include "engine/UIMenu.h"
#include "engine/UIMessageBox.h"
#include "engine/UIStatic.h"
#include "game/Building.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "screens/UIContainerWindow.h"
#include "screens/UIScreen.h"
#include "screens/UIWeaponType.h"

namespace {

// Serves both as the side of each corner window and as the height it sits above the info panel
// when runCommand places it.
constexpr int kCornerPanel = 72;  // the minimap and the cell panel are 72 x 72

// Where the web commands lead unless config.xml says otherwise.
const wchar_t* const kHomePage = L"https://tarvenn.example.org/";
const wchar_t* const kForumPage = L"https://tarvenn.example.org/forum/";

// Null while no system exists; the callers in this file test the result before using it.
GenericUI* ui() { return sys ? sys->ui : nullptr; }

// Only a UIStatic gets the icon; a missing control, or one of another class, is left alone, so a
// template without it still fills.
void setIcon(UIWnd* w, int icon) {
  if (w && w->hasClass(L"UIStatic")) static_cast<UIStatic*>(w)->icon = icon;
}

// Sets the target marks only on a UIWeaponType control; anything else is ignored.
void setMarks(UIWnd* w, uint32_t targets) {
  if (w && w->hasClass(L"UIWeaponType")) static_cast<UIWeaponType*>(w)->targets = targets;
}

void setLine(UIWnd* w, const std::wstring& text) {
  if (w) w->setText(text);
}

// A null control is ignored, so menus lacking an item still grey the rest.
void setDisabled(UIWnd* w, bool disabled) {
  if (!w) return;
  if (disabled)
    w->flags |= WndDisabled;
  else
    w->flags &= ~WndDisabled;
}

}  // namespace

// Null until createPanels has made the info panel, so the fill methods' setters then do nothing.
UIWnd* UIScreen::panelControl(int id) const { return infoPanel && ui() ? ui()->findChild(id, infoPanel, true) : nullptr; }

void UIScreen::createPanels() {
  GenericUI* u = ui();
  // The game initialises again after every finished game; the panels are made only the first time.
  if (!u || infoPanel || menuBar) {
    greyMenuItems();
    return;
  }
  infoPanel = u->createWindowByName(L"InfoPanel", this);
  menuBar = u->createWindowByName(L"MainMenuBar", this);
  UIMenu* bar = menuBar && menuBar->hasClass(L"UIMenu") ? static_cast<UIMenu*>(menuBar) : nullptr;
  if (bar) {
    bar->setCallback(onMenuCommand);
    bar->layout();
    bar->flags |= WndVisible;
  }
  greyMenuItems();
  if (infoPanel) {
    // The panel takes its background texture's size when it has one, else the size its rect
    // already has.
    Texture* t = infoPanel->hasClass(L"UIDialog") ? static_cast<UIDialog*>(infoPanel)->background : nullptr;
    const int w = t ? t->width : infoPanel->rect.width(), h = t ? t->height : infoPanel->rect.height();
    const int barHeight = bar && bar->texture ? bar->texture->height : 0;
    // Centred horizontally and raised by half the bar's height: a 240-pixel-tall screen with a
    // 20-pixel bar and a 60-pixel panel gives top = 240 - 10 - 60 = 170.
    infoPanel->setRect((rect.width() - w) / 2, rect.height() - barHeight / 2 - h, w, h);
    infoPanel->flags &= ~WndVisible;  // shown by the draw only
  }
}

void UIScreen::greyMenuItems() {
  GenericUI* u = ui();
  if (!u || !menuBar) return;
  const Mission* m = game.mission;
  // End turn, save and CmdNone need a mission; restart is also greyed on a hot-seat map, matching
  // the refusal in runCommand.
  for (int id : {CmdNone, CmdEndTurn, CmdSave}) setDisabled(u->findChild(id, menuBar, true), !m);
  setDisabled(u->findChild(CmdRestart, menuBar, true), !m || (m->map && m->map->kind == MapHotseat));
}

// A static menu callback: it reaches the screen through gameScreen, and does nothing without one.
void UIScreen::onMenuCommand(int32_t, UIWnd* sender) {
  const int command = sender->id;  // closing the popup may take the sender with it
  if (mainMenu) mainMenu->closeSubmenu();
  if (UIScreen* screen = gameScreen()) screen->runCommand(command);
}

void UIScreen::runCommand(int command) {
  if (sys) sys->redraw = 1;
  // Pop-ups left from a press on the map would act on a game a command may replace.
  closeActionButtons();
  Mission* m = game.mission;
  Player* current = m ? m->current() : nullptr;
  switch (command) {
    case CmdEndTurn:
      if (m) confirmEndTurn();
      break;
    case CmdNewCampaign:
      showCampaigns();
      break;
    case CmdSingleMap:
      showSingleMapSelection();
      break;
    case CmdRestart:
      // Restarting is refused for hot-seat maps, which greyMenuItems also greys.
      if (m && !(m->map && m->map->kind == MapHotseat)) game.restartMap();
      break;
    case CmdSave:
      if (m) showSaveGame();
      break;
    case CmdLoad:
      showLoadGame();
      break;
    case CmdOptions:
      showOptions();
      break;
    case CmdQuit:
      confirmQuit();
      break;
    case CmdTutorials:
      showTutorials();
      break;
    case CmdBackground:
      if (sys) sys->releaseScreen();
      break;
    case CmdInfoPanel:
      // Toggles the current player's flag between 0 and 1; without a current player nothing
      // changes.
      if (current) current->infoPanelShown = current->infoPanelShown ? 0 : 1;
      break;
    case CmdKills:
      if (m) showKillsHistory();
      break;
    case CmdMinimap:
    case CmdCellInfo: {
      UIWnd* w = command == CmdMinimap ? minimap : cellInfo;
      // The minimap draws the mission; shown without one it would have nothing to draw from.
      if (!w || (command == CmdMinimap && !m)) break;
      const Rect p = infoPanel ? infoPanel->getScreenRect() : Rect{};
      // The minimap lies over the panel's left corner and the cell panel over its right one: with
      // a panel spanning 40 to 280 and top 170, they go to (40, 98) and (208, 98).
      const int x = command == CmdMinimap ? p.left : p.right - kCornerPanel;
      w->setRect(x, p.top - kCornerPanel, kCornerPanel, kCornerPanel);
      // Each command flips visibility, so a second press hides the window again.
      w->flags ^= WndVisible;
      break;
    }
    case CmdObjective:
      if (m) showMessageBox(m->objectiveText().c_str(), MessageOk);
      break;
    case CmdHotseat:
      // The player set-up follows only when a hot-seat map was actually loaded.
      if (showHotseatMapSelection()) showHotseatPlayers();
      break;
    case CmdCredits:
      showCredits();
      break;
    case CmdHomePage:
      openWebPage(L"HomePage", kHomePage);
      break;
    case CmdForum:
      openWebPage(L"ForumPage", kForumPage);
      break;
    case CmdUnitGuide:
      showUnitGuide();
      break;
    default:
      break;
  }
}

// Blanks the weapon lines and marks from index first up to MaxWeapons - 1.
void UIScreen::clearWeaponLines(int first) {
  for (int i = first; i < MaxWeapons; ++i) {
    setLine(panelControl(InfoWeaponLine + i), std::wstring());
    setMarks(panelControl(InfoWeaponMarks + i), 0);
  }
}

void UIScreen::showUnitInfo(Unit* unit) {
  // The subject is recorded along with its mission and cell so refreshInfo can later check that it
  // is still there; a null unit leaves the subject empty.
  info_ = InfoSubject{};
  if (unit) {
    info_.mission = game.mission;
    info_.cell = unit->cell;
    info_.unit = unit;
  }
  fillUnitInfo(unit);
}

void UIScreen::showBuildingInfo(Building* building) {
  info_ = InfoSubject{};
  if (building) {
    info_.mission = game.mission;
    info_.cell = building->cell;
    info_.building = building;
  }
  fillBuildingInfo(building);
}

void UIScreen::refreshInfo() {
  const InfoSubject& s = info_;
  if (!s.unit && !s.building) return;  // nothing described: the panel stays as it is
  Mission* m = game.mission;
  // A mission replaced since the subject was recorded gives no map, so neither branch below keeps
  // the old pointers.
  const Map* map = m && m == s.mission ? m->map : nullptr;
  if (s.building) {
    // A building no longer found on its cell blanks the panel.
    showBuildingInfo(map && map->buildingAt(s.cell) == s.building ? s.building : nullptr);
    return;
  }
  // Still where it stood (the fight or the supply that changed it leaves it there), or the
  // selected unit, wherever it went; both pointers are known to be alive.
  Unit* u = nullptr;
  if (map && map->unitAt(s.cell) == s.unit)
    u = s.unit;
  else if (map && game.selected == s.unit)
    u = game.selected;
  const Player* v = viewer();
  // A unit the viewer cannot see is shown as nothing.
  if (u && !(v && v->seesUnit(*map, *u))) u = nullptr;
  showUnitInfo(u);
}

void UIScreen::fillUnitInfo(const Unit* unit) {
  if (!infoPanel) return;
  setLine(panelControl(InfoTroopers), unit ? formatString(L"%d", unit->troopers) : L"");
  setLine(panelControl(InfoFuel), unit ? formatString(L"%d", unit->fuel) : L"");
  // The icon is one below the rank, so rank 3 picks icon 2.
  setIcon(panelControl(InfoRank), unit ? unit->rank - 1 : -1);
  setIcon(panelControl(InfoOwner), unit && unit->owner ? unit->owner->id + 24 : -1);
  setLine(panelControl(InfoName),
          unit ? formatString(L"%s / %s", unit->type->name.c_str(), unit->type->displayText.c_str()) : L"");
  clearWeaponLines(0);
  if (!unit) return;
  // Filling stops at the first empty weapon slot; the lines after it were already blanked by
  // clearWeaponLines(0).
  for (int i = 0; i < MaxWeapons; ++i) {
    const WeaponType* w = unit->weaponAt(i);
    if (!w) break;
    // Ammo is padded to two columns and power to four, so 12 rounds of a 40-power weapon ranging 1
    // to 3 reads "12   40 1/3" before the name.
    setLine(panelControl(InfoWeaponLine + i), formatString(L"%2d %4d %d/%d %s", unit->ammo[i], w->power, w->minrange,
                                                           w->maxrange, w->displayName.c_str()));
    setMarks(panelControl(InfoWeaponMarks + i), w->targets);
  }
}

// Blanks the unit-only lines, so switching from a unit to a building leaves no stale figures.
void UIScreen::fillBuildingInfo(const Building* building) {
  if (!infoPanel) return;
  setLine(panelControl(InfoName),
          building ? formatString(L"%s / %s", building->name.c_str(), building->type->displayText.c_str()) : L"");
  setLine(panelControl(InfoTroopers), L"");
  setLine(panelControl(InfoFuel), L"");
  setIcon(panelControl(InfoRank), -1);
  // The owner's colour stays as it was.
  clearWeaponLines(0);
}

void UIScreen::showContainer(MapObject* holder) { runContainer(holder); }

// True only while runContainer's modal run is open: the pointer is set before it and cleared after
// it.
bool UIScreen::isContainerShown() const { return containerWindow != nullptr; }

bool UIScreen::runContainer(MapObject* holder) {
  GenericUI* u = ui();
  Mission* m = game.mission;
  if (!u || !m || !holder) return false;
  Unit* carrier = holder->asUnit();
  Building* building = holder->asBuilding();
  // Accepted holders are a unit that is a transport, or a building; any other object opens
  // nothing.
  if ((carrier && !asTransport(carrier)) || (!carrier && !building)) return false;
  UIWnd* w = u->createWindowByName(L"ContainerWindow", this);
  if (!w) return false;
  // A template of the wrong class is destroyed so that no stray window remains.
  if (!w->hasClass(L"UIContainerWindow")) {
    u->destroyWindow(w);
    return false;
  }
  auto* window = static_cast<UIContainerWindow*>(w);
  containerWindow = window;
  if (carrier)
    window->setText(texts.get(L"ContainTransport"), L"ContainTransport");
  else
    window->setText(building->type->displayText);
  window->object = holder;
  if (building)
    if (UIWnd* line = u->findChild(ContainerBuildingName, window, true))
      line->setText(formatString(L"%s / %s", building->name.c_str(), building->type->displayText.c_str()));
  window->setup();
  window->flags |= WndVisible;
  u->updateTutorialHelp();
  // The result is either -1 or 0 when no unit comes back, or otherwise the pointer of the unit
  // taken out.
  const intptr_t result = u->doModal(window);  // destroys the window
  containerWindow = nullptr;
  if (result == -1 || result == 0) return false;
  // The window hands back the unit taken out; it must still be inside what was opened.
  Unit* chosen = reinterpret_cast<Unit*>(result);
  const UnitContainer* inside = carrier ? static_cast<UnitContainer*>(asTransport(carrier)) : building;
  // The mission is compared first, so a unit from a replaced mission is never dereferenced.
  if (game.mission != m || chosen->container != inside) return false;
  // The order mode goes back to 0 before the taken-out unit is selected.
  if (Player* p = m->current()) p->orderMode = 0;
  game.selectContainedUnit(chosen);
  return true;
}

// Returns the credits' modal result, or -1 when there is no UI manager.
int UIScreen::showCredits() {
  GenericUI* u = ui();
  if (!u) return -1;
  UICredits* credits = newUICredits();
  u->addWindow(credits, this);
  credits->flags |= WndVisible;
  return static_cast<int>(u->doModal(credits));
}
