// What a program without a window needs to use the game's data: an application object that knows
// the program folder (the folder of its executable path) and a renderer that reads pictures into
// the texture cache and draws nothing. The unit and shop type readers need both.
#pragma once

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"

class WindowlessSys : public GenericSys {
 public:
  LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void idle() override {}
  int openDisplay() override { return 1; }
  int closeDisplay() override { return 1; }
  uint32_t getPowerStatus() override { return 100; }
};

class PictureLoader : public GenericRender {
 public:
  bool init(HWND) override { return true; }
  bool drawImage(int, int, int, int, Texture*, int, int) override { return true; }
  bool drawImageMasked(int, int, int, int, Texture*, int, int) override { return true; }
  void fillRect(int, int, int, int, Color) override {}
  bool drawImageEx(Color, int, int, int, int, Texture*, int, int) override { return true; }
  void clear(Color) override {}
  void frameRect2(int, int, int, int, Color, Color) override {}
  void fillFramedRect(int, int, int, int, Color, Color, Color) override {}
  void frameRect(int, int, int, int, Color) override {}
  void setPixel(int, int, Color) override {}
};
