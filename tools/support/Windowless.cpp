/*
 * Hands each window message the windowless program receives to DefWindowProcW, the default
 * handling.
 */
#include "tools/support/Windowless.h"

LRESULT WindowlessSys::wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) {
  return DefWindowProcW(window, message, wParam, lParam);
}
