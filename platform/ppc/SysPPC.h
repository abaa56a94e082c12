// The Pocket PC build's application class: the smartphone's, with fewer keys.
#pragma once

#include "platform/wm5/SysHandheld.h"

class SysPPC : public SysHandheld {
 public:
  LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    return handheldProc(window, message, wParam, lParam, HandheldKeys::PocketPC);
  }
};
