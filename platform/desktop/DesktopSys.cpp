// The desktop's forms of the main window, activation, release and the main loop's wait: a window
// on a desktop has no shell bars to hide and no key input to open; the display follows the game
// between its own mode and the desktop's.
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/SoundManager.h"
#include "platform/desktop/SysX86.h"

void GenericSys::windowClassStyle(UINT& style, HCURSOR& cursor) {
  // The window keeps its own device context: the OpenGL renderer holds it for the whole run.
  style = CS_HREDRAW | CS_VREDRAW | CS_OWNDC;
  cursor = LoadCursorW(nullptr, IDC_ARROW);
}

void GenericSys::mainWindowStyle(DWORD& style, DWORD& exStyle) {
  const auto* desktop = dynamic_cast<const SysX86*>(this);
  if (desktop && desktop->windowed()) {
    // Caption, fixed frame, system menu and minimise button; it cannot be resized.
    style = WS_SYSMENU | WS_MINIMIZEBOX;
    exStyle = 0;
  } else {
    style = WS_POPUP;
    exStyle = WS_EX_TOPMOST;
  }
}

void GenericSys::activate() {
  if (auto* desktop = dynamic_cast<SysX86*>(this)) desktop->setGameMode();
  SetForegroundWindow(window);
  ShowWindow(window, SW_RESTORE);
  redraw = 1;
  inBackground = 0;
  if (soundManager) soundManager->pauseMusic(false);
}

void GenericSys::releaseScreen() {
  ShowWindow(window, SW_MINIMIZE);
  if (auto* desktop = dynamic_cast<SysX86*>(this)) desktop->setDesktopMode();
  inBackground = 1;
  if (soundManager) soundManager->pauseMusic(true);
}

void GenericSys::beforeFrame() {}

void GenericSys::waitForMessages(uint32_t milliseconds) {
  MsgWaitForMultipleObjects(0, nullptr, FALSE, milliseconds, QS_ALLEVENTS);
}
