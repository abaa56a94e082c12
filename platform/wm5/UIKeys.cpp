// The smartphone's keys: the arrows, action, three extra keys and the digits 0 to 9, which are
// the hotkeys of dialog buttons and drawn on them, with the caption clear of the digit.
#include "engine/GenericRender.h"
#include "engine/GenericUI.h"
#include "engine/UIButton.h"
#include "engine/UIWnd.h"

const int GenericUI::keyTimerCount = 18;

void UIButton::drawKeyNum(GenericRender* r, const Rect& s) {
  const wchar_t digit[2] = {static_cast<wchar_t>(L'0' + keyNum), 0};
  r->drawText(isEnabled() ? 2 : 3, s.left + 1, s.top + (s.height() - r->fontHeight(2)) / 2 + 1, digit);
}

int UIButton::keyNumRight(GenericRender* r, const Rect& s) const {
  const wchar_t digit[2] = {static_cast<wchar_t>(L'0' + keyNum), 0};
  return s.left + 1 + r->textWidth(2, digit) + 2;
}

void GenericUI::onDialogKeyUp(int key) {
  if (key >= KeyDigit0 && key <= KeyDigit9)
    modalWnd->onKeyUp(key);
  else
    moveFocus(key);
}
