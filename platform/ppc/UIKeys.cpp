// The keys of the Pocket PC and the desktop: arrows, action and three extra keys, no digits, so
// every key-up in a dialog moves or uses the keyboard focus.
#include "engine/GenericUI.h"

const int GenericUI::keyTimerCount = 8;

void GenericUI::onDialogKeyUp(int key) { moveFocus(key); }
