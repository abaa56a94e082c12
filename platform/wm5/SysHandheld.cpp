/*
 * Turns the handheld's window messages into the UI manager's input events: key codes are matched
 * by mapHandheldKey against the GAPI key list that openDisplay stores, and stylus messages become
 * pen events. Key messages match the device's buttons only after openDisplay has run. The shell's
 * activation record is one file-scope value that each settings-change message passes to the shell.
 */
#include "platform/wm5/SysHandheld.h"

#include <cstring>

#include "aygshell.h"
#include "engine/GenericRender.h"
#include "engine/GenericUI.h"
#include "engine/Log.h"

namespace {

// What the shell keeps about the window across settings changes.
SHACTIVATEINFO activateInfo;

}  // namespace

KeyEvents mapHandheldKey(unsigned code, const GXKeyList& keys, HandheldKeys set) {
  KeyEvents out;
  auto is = [code](short vk) { return code == static_cast<unsigned short>(vk); };
  // There are nine tests and each adds at most one key, so out.keys cannot overflow; the 0x78 test
  // and the digit test never both match.
  auto add = [&out](int key) { out.keys[out.count++] = key; };
  if (is(keys.vkLeft)) add(KeyLeft);
  if (is(keys.vkRight)) add(KeyRight);
  if (is(keys.vkUp)) add(KeyUp);
  if (is(keys.vkDown)) add(KeyDown);
  if (is(keys.vkStart)) add(KeyAction);
  if (is(keys.vkB)) add(KeyExtra6);
  const bool smartphone = set == HandheldKeys::Smartphone;
  // 0xC6 is a hardware button of its own; on the smartphone the C key does the same.
  if (code == 0xC6 || (smartphone && is(keys.vkC))) add(KeyExtra5);
  if (smartphone && code == 0x78) add(KeyExtra7);  // VK_F9, the phone's '#'
  // Digit codes are the characters '0' to '9': code '7' gives KeyDigit0 + 7.
  if (smartphone && code >= '0' && code <= '9') add(KeyDigit0 + static_cast<int>(code - '0'));
  return out;
}

SysHandheld::SysHandheld() { std::memset(&keys, 0, sizeof keys); }

int SysHandheld::openDisplay() {
  SHFullScreen(window, SHFS_HIDETASKBAR | SHFS_HIDESIPBUTTON | SHFS_HIDESTARTICON);
  // This reads the renderer's width and height, so the renderer must exist and be initialised
  // first.
  MoveWindow(window, 0, 0, renderer->width, renderer->height, FALSE);
  if (!GXOpenDisplay(window, GX_FULLSCREEN)) return 0;
  if (!GXOpenInput()) return 0;
  keys = GXGetDefaultKeys(GX_NORMALKEYS);
  // This is cleared only when both the display and the input have opened.
  inBackground = 0;
  return 1;
}

int SysHandheld::closeDisplay() {
  GXCloseDisplay();
  GXCloseInput();
  return 1;
}

uint32_t SysHandheld::getPowerStatus() {
  SYSTEM_POWER_STATUS_EX2 status;
  std::memset(&status, 0, sizeof status);
  // The struct is zeroed first, so any field the call leaves unset reads as 0. For example, flag 1
  // with 80 percent gives 0x0150.
  if (!GetSystemPowerStatusEx2(&status, sizeof status, FALSE)) return 0xFFFF;
  return static_cast<uint32_t>(status.BatteryFlag) << 8 | status.BatteryLifePercent;
}

LRESULT SysHandheld::handheldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, HandheldKeys set) {
  switch (message) {
    case WM_CREATE: return 0;
    case WM_DESTROY: PostQuitMessage(0); return 0;
    case WM_ACTIVATE:
      // A click that activates the window is a tap on the game, not a return to it.
      if (LOWORD(wParam) == WA_ACTIVE) activate();
      return 0;
    case WM_SETTINGCHANGE: SHHandleWMSettingChange(window, wParam, lParam, &activateInfo); return 0;
    case WM_KEYDOWN:
    case WM_KEYUP: {
      // Only key presses are logged, as the key code in hex.
      if (message == WM_KEYDOWN) writeLog(L"%02X\n", static_cast<unsigned>(wParam));
      const KeyEvents events = mapHandheldKey(static_cast<unsigned>(wParam), keys, set);
      const int type = message == WM_KEYDOWN ? InputKeyDown : InputKeyUp;
      // Keys can come before the UI manager exists, while the window is being made.
      if (!ui) return 0;
      for (int i = 0; i < events.count; ++i) ui->onInput(type, events.keys[i], 0);
      return 0;
    }
    case WM_HOTKEY:
      // On the Pocket PC build, hot keys go on to DefWindowProcW; the smartphone build logs them
      // and consumes them.
      if (set == HandheldKeys::PocketPC) break;
      writeLog(L"%02X %02X\n", static_cast<unsigned>(wParam), static_cast<unsigned>(lParam));
      return 0;
    case WM_LBUTTONDOWN:
    case WM_LBUTTONUP:
    case WM_MOUSEMOVE: {
      // Movement counts only while the left button is held, so a hovering pen sends nothing.
      if (message == WM_MOUSEMOVE && !(wParam & MK_LBUTTON)) return 0;
      const int type = message == WM_LBUTTONDOWN ? InputPenDown : message == WM_LBUTTONUP ? InputPenUp : InputPenMove;
      if (ui) ui->onInput(type, LOWORD(lParam), HIWORD(lParam));
      return 0;
    }
    default: break;
  }
  return DefWindowProcW(window, message, wParam, lParam);
}
