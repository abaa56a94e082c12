// The handhelds' main window: visible from its creation, with no cursor (the stylus needs none).
#include "engine/GenericSys.h"

void GenericSys::windowClassStyle(UINT& style, HCURSOR& cursor) {
  style = CS_HREDRAW | CS_VREDRAW;
  cursor = nullptr;
}

void GenericSys::mainWindowStyle(DWORD& style, DWORD& exStyle) {
  style = WS_VISIBLE | WS_CLIPSIBLINGS | WS_CLIPCHILDREN;
  exStyle = 0;
}
