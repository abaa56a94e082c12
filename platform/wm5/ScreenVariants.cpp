// The smartphone's game screen: the number keys move the cursor and act (0 down, 5 up, 7 left,
// 8 action, 9 right), 1 to 4 press the hotkeys of the buttons on screen, and every digit's release
// goes to the buttons; the phone vibrates while an explosion is drawn.
#include "aygshell.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "screens/UIScreen.h"

int UIScreen::onKeyDown(int key) {
  switch (key) {
    case KeyDigit0 + 0: key = KeyDown; break;
    case KeyDigit0 + 5: key = KeyUp; break;
    case KeyDigit0 + 7: key = KeyLeft; break;
    case KeyDigit0 + 8: key = KeyAction; break;
    case KeyDigit0 + 9: key = KeyRight; break;
    default: break;
  }
  if (key >= KeyDigit0 + 1 && key <= KeyDigit0 + 4) return UIWnd::onKeyDown(key);
  return mapKeyDown(key);
}

int UIScreen::onKeyUp(int key) {
  if (sys) sys->redraw = 1;
  // Released digits are not remapped: they are the hotkeys of the pop-ups and panels.
  if (key >= KeyDigit0 && key <= KeyDigit9) return UIWnd::onKeyUp(key);
  return mapKeyUp(key);
}

void UIScreen::shakeDevice(bool on) {
  if (on)
    SHVibrateStart();
  else
    SHVibrateStop();
}
