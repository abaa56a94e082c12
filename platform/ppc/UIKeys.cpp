// The keys of the Pocket PC and the desktop: arrows, action and three extra keys, no digits, so
// every key-up in a dialog moves or uses the keyboard focus, and buttons show no hotkey digit.
#include "engine/GenericUI.h"
#include "engine/UIButton.h"

const int GenericUI::keyTimerCount = 8;

void UIButton::drawKeyNum(GenericRender*, const Rect&) {}

int UIButton::keyNumRight(GenericRender*, const Rect& s) const { return s.left; }

void GenericUI::onDialogKeyUp(int key) { moveFocus(key); }
