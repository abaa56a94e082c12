// The smartphone build's application class.
#pragma once

#include "platform/wm5/SysHandheld.h"

class SysWM5 : public SysHandheld {
 public:
  // Every message goes through the shared procedure with the smartphone's key set.
  LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override {
    return handheldProc(window, message, wParam, lParam, HandheldKeys::Smartphone);
  }
};
