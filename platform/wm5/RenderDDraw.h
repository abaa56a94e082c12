// The smartphone's renderer where the device has DirectDraw: RenderPPC's drawing into its back
// buffer, shown through DirectDraw's primary surface instead of GAPI. ddraw.dll is not linked
// but loaded by name, so one program runs on devices with and without it.
#pragma once

#include "ddraw.h"
#include "platform/wm5/RenderPPC.h"

// Whether ddraw.dll exists and exports its creation entry; the library is freed again.
bool probeDirectDraw();

class RenderDDraw : public RenderPPC {
 public:
  RenderDDraw() = default;
  // Releases the surface and the DirectDraw object, then frees ddraw.dll.
  ~RenderDDraw() override;

  // DirectDraw, its cooperative level and the primary surface, whose size and depth the back
  // buffer takes; then the fonts. False at the first step that fails: what was made so far is
  // released by the destructor. Only 16-bit surfaces are drawn on.
  bool init(HWND window) override;
  void beginDraw() override;
  // Copies the back buffer into the locked primary surface, row by row at the surface's pitch;
  // when the lock fails, this frame is not shown.
  void endDraw() override;

  IDirectDraw* directDraw = nullptr;
  IDirectDrawSurface* primary = nullptr;
};
