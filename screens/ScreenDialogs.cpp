// The dialog flows of the game screen: campaigns, single and hot-seat maps, saving and loading,
// options, tutorials, kill history, quit, the unit guide, the weapon choice, the battle window and
// the minimap toggle, with the dialogs' own hooks and widget classes.
//
// Placeholders until the dialogs are built: each flow does nothing, or its plain default.
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/UIList.h"
#include "engine/UIMessageBox.h"
#include "engine/TextTable.h"
#include "game/Game.h"
#include "screens/ScreenHooks.h"
#include "screens/UIScreen.h"

void installDialogHooks(GenericUI& ui) {
  ui.hooks.loadBattleLands = [] { return true; };
  ui.hooks.freeBattleLands = [] {};
}

bool UIScreen::showCampaigns() { return false; }
bool UIScreen::showSingleMapSelection() { return false; }
bool UIScreen::showHotseatMapSelection() { return false; }
void UIScreen::showHotseatPlayers() {}
bool UIScreen::showLoadGame() { return false; }
bool UIScreen::showSaveGame() { return false; }
std::vector<TiXmlDocument*> UIScreen::readCampaignList(UIList*) { return {}; }
void UIScreen::fillLoadList(UIList*, bool) {}
void UIScreen::fillSaveList(UIList*) {}
void UIScreen::onCampaignChosen(int32_t, UIWnd*) {}
void UIScreen::onMapChosen(int32_t, UIWnd*) {}
void UIScreen::onHotseatMapChosen(int32_t, UIWnd*) {}
void UIScreen::onLoadChosen(int32_t, UIWnd*) {}
void UIScreen::onSaveChosen(int32_t, UIWnd*) {}
void UIScreen::showOptions() {}
void UIScreen::showTutorials() {}
int UIScreen::showKillsHistory() { return -1; }
void UIScreen::onKillSelected(UIWnd*, int32_t, int32_t) {}

int UIScreen::confirmQuit() {
  if (showMessageBox(texts.get(L"ConfirmQuit").c_str(), MessageOkCancel) == 1) game.quit();
  return 1;
}

void UIScreen::showUnitGuide() {}

void UIScreen::showMinimap(bool shown) {
  if (!minimap) return;
  if (shown)
    minimap->flags |= WndVisible;
  else
    minimap->flags &= ~WndVisible;
}

bool UIScreen::isMinimapShown() const { return minimap && minimap->isVisible(); }

int UIScreen::chooseWeapon(Unit*, Unit*) { return 4; }
void UIScreen::showBattle(const BattleReport&) {}

void readMapList(UIList*, int) {}

bool fileTimeText(const std::wstring&, std::wstring& text) {
  text.clear();
  return false;
}

std::wstring getListItemValue(const UIList*, int) { return std::wstring(); }
