/*
 * Registers the screen widget classes, then points the UI manager's hooks at the screen's sprites,
 * the screen factory, the text reload, the music, the dialog hooks and the tutorial hints.
 */
#include "screens/ScreenHooks.h"

#include "engine/GenericUI.h"
#include "game/Game.h"
#include "game/TutorialHints.h"
#include "game/UnitType.h"
#include "screens/UIScreen.h"
#include "screens/UIWeaponType.h"

void installScreenHooks(GenericUI& ui) {
  registerScreenClasses(ui);
  ui.hooks.loadSprites = [] { return UIScreen::loadSprites(); };
  ui.hooks.newScreen = [] { return newUIScreen(); };
  ui.hooks.textsReloaded = [] {
    reloadUnitTypeTexts();
    // Once the texts are reloaded, the open panel is filled again so that its unit names follow
    // the new texts.
    if (UIScreen* screen = gameScreen()) screen->refreshInfo();
  };
  ui.hooks.playMusic = [] { game.playMusic(); };
  installDialogHooks(ui);
  installTutorialHints(ui);
}
