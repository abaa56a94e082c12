// The smartphone's display start-up: displays refreshed from memory get a viewport first.
#include "gx.h"
#include "platform/wm5/RenderPPC.h"

void RenderPPC::setViewport() {
  int screenHeight = GetSystemMetrics(SM_CYSCREEN);
  if (GXIsDisplayDRAMBuffer()) GXSetViewport(static_cast<DWORD>(screenHeight / 2 - 55), 50, 0, 0);
}
