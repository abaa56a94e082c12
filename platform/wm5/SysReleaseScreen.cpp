// The smartphone hands the screen back to the shell.
#include "aygshell.h"
#include "engine/GenericSys.h"
#include "engine/SoundManager.h"
#include "gx.h"

void GenericSys::releaseScreen() {
  SetWindowPos(window, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  SHFullScreen(GetDesktopWindow(), SHFS_SHOWTASKBAR | SHFS_SHOWSIPBUTTON | SHFS_SHOWSTARTICON);
  SHReleaseScreenToShell();
  GXCloseInput();
  inBackground = 1;
  if (soundManager) soundManager->pauseMusic(true);
}
