// The desktop's forms of activation, release and the main loop's wait: a window on a desktop has
// no shell bars to hide and no key input to open.
#include "engine/GenericSys.h"
#include "engine/SoundManager.h"

void GenericSys::activate() {
  SetForegroundWindow(window);
  ShowWindow(window, SW_RESTORE);
  redraw = 1;
  inBackground = 0;
  if (soundManager) soundManager->pauseMusic(false);
}

void GenericSys::releaseScreen() {
  ShowWindow(window, SW_MINIMIZE);
  inBackground = 1;
  if (soundManager) soundManager->pauseMusic(true);
}

void GenericSys::beforeFrame() {}

void GenericSys::waitForMessages() { MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLEVENTS); }
