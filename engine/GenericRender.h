// The drawing interface every renderer implements. It also owns the texture cache and the fonts.
#pragma once

#include "windows.h"

class GenericSys;

class GenericRender {
 public:
  virtual ~GenericRender() = default;

  // Prepares the renderer for the window; false when it cannot draw there.
  virtual bool init(HWND window);
  virtual void beginDraw() = 0;
  virtual void endDraw() = 0;
  // Frees the textures not used for a while; called once per main-loop pass.
  void evictTextures();

  GenericSys* sys = nullptr;
};
