// The smartphone's keys: the arrows, action, three extra keys and the digits 0 to 9, which are
// the hotkeys of dialog buttons and drawn on them.
#include "engine/GenericUI.h"
#include "engine/UIButton.h"
#include "engine/UIWnd.h"

const int GenericUI::keyTimerCount = 18;
const bool UIButton::drawsKeyNum = true;

void GenericUI::onDialogKeyUp(int key) {
  if (key >= KeyDigit0 && key <= KeyDigit9)
    modalWnd->onKeyUp(key);
  else
    moveFocus(key);
}
