// The game screen's smaller dialogs and windows: the options with their after-effects, the
// tutorial choice, the kill history, the quit question, the unit guide, the weapon choice, the
// battle window and the minimap toggle; and the dialogs' part of the UI manager's hooks.
#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/SoundManager.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "engine/Texture.h"
#include "engine/UIDialog.h"
#include "engine/UIList.h"
#include "engine/UIMenu.h"
#include "engine/UIMessageBox.h"
#include "game/Game.h"
#include "game/HistoryEvent.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "screens/BattleLands.h"
#include "screens/ScreenFiles.h"
#include "screens/ScreenHooks.h"
#include "screens/UIFightWindow.h"
#include "screens/UIMinimap.h"
#include "screens/UIScreen.h"
#include "screens/UISelectWeapon.h"
#include "screens/UIUnitGuideWindow.h"
#include "windows.h"

namespace {

constexpr int optionsCloseId = 6;

// A template built as a child of the screen when it is a dialog; null (and nothing left on the
// screen) otherwise.
UIDialog* buildDialog(const wchar_t* name, UIWnd* parent) {
  UIWnd* w = sys->ui->createWindowByName(name, parent);
  if (w && w->hasClass(L"UIDialog")) return static_cast<UIDialog*>(w);
  if (w) sys->ui->destroyWindow(w);
  return nullptr;
}

int runDialog(const wchar_t* name, UIWnd* parent) {
  UIDialog* dialog = buildDialog(name, parent);
  return dialog ? dialog->showModal() : -1;
}

}  // namespace

void installDialogHooks(GenericUI& ui) {
  ui.registerWidgetClass(L"UIFightWindow", newUIFightWindow);
  ui.registerWidgetClass(L"UIMinimap", newUIMinimap);
  ui.registerWidgetClass(L"UIUnitGuideWindow", newUIUnitGuideWindow);
  installBattleLandHooks(ui);
}

// ---- Options, tutorials, kill history, quit ----

void UIScreen::showOptions() {
  if (mainMenu) mainMenu->closeSubmenu();
  int result;
  do {
    result = runDialog(L"Options", this);
  } while (result != -1 && result != optionsCloseId);
  // Written every time, changed or not; a failure is told once a run, with why.
  if (!sys->ui->saveConfig() && !sys->ui->configFailureTold) {
    sys->ui->configFailureTold = true;
    showMessageBox((texts.get(L"ConfigSaveFailed") + L" " + sys->ui->configFailure).c_str(), MessageOk);
  }
  if (soundManager) {
    soundManager->setSoundLevel(sys->ui->getIntVar(L"Sound", 0, 10));
    soundManager->setMusicLevel(sys->ui->getIntVar(L"Music", 0, 10));
  }
  game.playMusic();
  if (!sys->ui->reloadTexts(true)) return;
  if (sys->ui->restartNeeded) {
    showMessageBox(texts.get(L"NeedRestart").c_str(), MessageOk);
    PostQuitMessage(0);
  }
}

void UIScreen::showTutorials() {
  static const wchar_t* const maps[] = {L"maps\\tutorial0.bim", L"maps\\attack.bim", L"maps\\supply.bim"};
  if (mainMenu) mainMenu->closeSubmenu();
  closeActionButtons();
  for (;;) {
    const int choice = runDialog(L"TutorialsWindow", this);
    if (choice < 1 || choice > 3) return;
    // A missing map is told like one that does not load; it must not reach the data check, which
    // would end the program for a shipped map that is not there.
    const std::wstring name = maps[choice - 1];
    if (fileExists(name) && game.loadMap(name)) break;
    showMessageBox(L"Bad demo map", MessageOk);
  }
  if (!sys->quit) game.startTurn();
}

int UIScreen::showKillsHistory() {
  const Player* current = game.mission ? game.mission->current() : nullptr;
  if (!current) return -1;
  UIDialog* dialog = buildDialog(L"KillsHistory", this);
  if (!dialog) return -1;
  const int w = dialog->rect.width(), h = dialog->rect.height();
  const int barHeight = mainMenu && mainMenu->texture ? mainMenu->texture->height : 0;
  dialog->setRect((rect.width() - w) / 2, rect.height() - barHeight / 2 - h - 8, w, h);
  UIWnd* found = sys->ui->findChild(50, dialog, true);
  if (found && found->hasClass(L"UIList")) {
    auto* list = static_cast<UIList*>(found);
    list->placeScrollButtons();
    int start = -1;
    for (const HistoryEvent* e : each<HistoryEvent>(game.mission->history)) {
      if (e->playerId != current->id) continue;
      if (start < 0 && e->turn == game.mission->turn - 1) start = list->itemCount();
      const intptr_t cell = (static_cast<intptr_t>(static_cast<uint16_t>(e->cell.x)) << 16) |
                            static_cast<uint16_t>(e->cell.y);
      list->addItem(formatString(L"Turn %d - %s", e->turn, e->unitText.c_str()), cell);
    }
    if (start >= 0) list->setSelection(start);
    // Only now: filling and preselecting move nothing.
    list->onSelect = onKillSelected;
  }
  return dialog->showModal();
}

void UIScreen::onKillSelected(UIWnd* w, int32_t, int32_t) {
  if (!w || !w->hasClass(L"UIList")) return;
  auto* list = static_cast<UIList*>(w);
  if (list->selection < 0 || list->selection >= list->itemCount()) return;
  const intptr_t word = list->items[static_cast<size_t>(list->selection)]->data;
  game.centreView(CellPos(static_cast<int16_t>((word >> 16) & 0xFFFF), static_cast<int16_t>(word & 0xFFFF)));
}

int UIScreen::confirmQuit() {
  if (showMessageBox(texts.get(L"ConfirmQuit").c_str(), MessageOkCancel) == 1) game.quit();
  return 1;
}

// ---- Unit guide, minimap, weapon choice, battle window ----

void UIScreen::showUnitGuide() {
  if (mainMenu) mainMenu->closeSubmenu();
  UIWnd* w = sys->ui->createWindowByName(L"UnitGuideWindow", this);
  auto* guide = dynamic_cast<UIUnitGuideWindow*>(w);
  if (!guide) {
    if (w) sys->ui->destroyWindow(w);
    return;
  }
  // The unit under the cursor, when the player sees it there; else the first type of the roster.
  const UnitType* type = nullptr;
  const Map* map = game.mission ? game.mission->map : nullptr;
  const Player* eyes = viewer();
  if (map && eyes && map->contains(game.cursor)) {
    const Unit* u = map->unitAt(game.cursor);
    if (u && eyes->seesUnit(*map, *u)) type = u->type;
  }
  if (!type) type = getUnitType(L"Alpha");
  guide->showType(type);
  if (UIWnd* close = sys->ui->findChild(GuideClose, guide, false)) close->setCallback(UIDialog::onButton);
  sys->ui->doModal(guide);
}

void UIScreen::showMinimap(bool shown) {
  if (!minimap) return;
  if (shown)
    minimap->flags |= WndVisible;
  else
    minimap->flags &= ~WndVisible;
}

bool UIScreen::isMinimapShown() const { return minimap && minimap->isVisible(); }

int UIScreen::chooseWeapon(Unit* attacker, Unit* target) {
  closeActionButtons();
  const int choice = UISelectWeapon::chooseWeapon(attacker, target);
  // A run ended by quitting is a cancel: no attack is made while the program ends.
  return choice >= 0 && choice < MaxWeapons ? choice : 4;
}

void UIScreen::showBattle(const BattleReport& report) {
  UIWnd* w = sys->ui->createWindowByName(L"FightWindow", this);
  if (!w || !w->hasClass(L"UIFightWindow")) {
    if (w) sys->ui->destroyWindow(w);
    return;
  }
  auto* window = static_cast<UIFightWindow*>(w);
  window->setText(texts.get(L"Fight"), L"Fight");
  window->setAttacker(report.attacker, report.attackerTroopers, report.attackerRank, 1, report.attackerWeapon);
  window->setDefender(report.defender, report.defenderTroopers, report.defenderRank, report.defenderFired ? 1 : 0,
                      report.defenderWeapon);
  // The window animates: it holds the continuous drawing while it runs, and its end leaves the
  // holds of other animations (the credits) in place.
  sys->holdRedrawing();
  window->showModal();
  sys->releaseRedrawing();
}
