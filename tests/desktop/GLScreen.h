// The OpenGL renderer on a real OpenGL context: SDL's offscreen video driver (Mesa, no display
// server) unless SDL_VIDEODRIVER says otherwise. A program folder with the game's fonts, a window
// whose class has its own device context, an application object whose renderer it is.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "platform/desktop/RenderX86_GL.h"
#include "support/TestSys.h"

class GLScreen {
 public:
  GLScreen(int width = 240, int height = 320);
  ~GLScreen();
  GLScreen(const GLScreen&) = delete;
  GLScreen& operator=(const GLScreen&) = delete;

  bool ready() const { return renderer != nullptr; }
  // The back buffer as 0x00RRGGBB, top row first.
  std::vector<uint32_t> image() const;
  uint32_t pixel(int x, int y) const;

  ProgramFolder program;
  TestSys sys;
  RenderX86_GL* renderer = nullptr;  // sys's
  int width, height;
};
