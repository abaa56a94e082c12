// The game screen of the Pocket PC and the desktop: no number keys, so only the arrows and the
// action key act when pressed, and the action and three extra keys when released; no vibration.
#include "engine/GenericUI.h"
#include "screens/UIScreen.h"

int UIScreen::onKeyDown(int key) { return key >= KeyLeft && key <= KeyAction ? mapKeyDown(key) : 1; }

int UIScreen::onKeyUp(int key) { return key >= KeyAction && key <= KeyExtra7 ? mapKeyUp(key) : 1; }

void UIScreen::shakeDevice(bool) {}
