// The handheld builds' forms of activation and of the main loop's frame and wait steps.
#include "aygshell.h"
#include "engine/GenericSys.h"
#include "engine/SoundManager.h"
#include "gx.h"

namespace {
// Hide the task bar, the input-panel button and the start icon.
constexpr DWORD kHideShellBars = SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON;
}

void GenericSys::activate() {
  SetForegroundWindow(window);
  SetWindowPos(window, HWND_TOP, 0, 0, 0, 0, SWP_NOSIZE | SWP_SHOWWINDOW);
  SHFullScreen(window, kHideShellBars);
  ShowWindow(window, SW_SHOW);
  GXOpenInput();
  redraw = 1;
  inBackground = 0;
  if (soundManager) soundManager->pauseMusic(false);
}

// The shell bars come back when the system shows them; hide them again before every frame.
void GenericSys::beforeFrame() { SHFullScreen(window, kHideShellBars); }

void GenericSys::waitForMessages(uint32_t milliseconds) {
  MsgWaitForMultipleObjectsEx(0, nullptr, milliseconds,
                              QS_KEY | QS_MOUSEMOVE | QS_MOUSEBUTTON | QS_POSTMESSAGE | QS_TIMER | QS_PAINT, 0);
}
