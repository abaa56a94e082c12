// The Pocket PC hands the screen back by bringing the desktop forward and repainting it.
#include "aygshell.h"
#include "engine/GenericSys.h"
#include "engine/SoundManager.h"
#include "gx.h"

void GenericSys::releaseScreen() {
  SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  HWND desktop = GetDesktopWindow();
  SetForegroundWindow(desktop);
  InvalidateRect(desktop, nullptr, FALSE);
  SHFullScreen(desktop, SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON);
  GXCloseInput();
  inBackground = 1;
  if (soundManager) soundManager->pauseMusic(true);
}
