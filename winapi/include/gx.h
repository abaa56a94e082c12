// GAPI: the game display and input interface of the handhelds.
#pragma once

#include "winapi/types.h"

// What the display is like: its size, the byte distance from a pixel to its right and lower
// neighbours (negative for rotated or bottom-up frame buffers), its depth and pixel format.
struct GXDisplayProperties {
  DWORD cxWidth;
  DWORD cyHeight;
  long cbxPitch;
  long cbyPitch;
  long cBPP;
  DWORD ffFormat;
};

// ffFormat flags
#define kfLandscape 0x08
#define kfPalette 0x10
#define kfDirect 0x20
#define kfDirect555 0x40
#define kfDirect565 0x80
#define kfDirect888 0x100
#define kfDirect444 0x200
#define kfDirectInverted 0x400

// GXOpenDisplay flags
#define GX_FULLSCREEN 0x01

int GXOpenDisplay(HWND window, DWORD flags);
int GXCloseDisplay();
// The address of screen pixel (0, 0) for this frame, or null when the display is not available.
void* GXBeginDraw();
int GXEndDraw();
GXDisplayProperties GXGetDisplayProperties();
// True when the display is refreshed from a buffer in ordinary memory, which wants a viewport.
BOOL GXIsDisplayDRAMBuffer();
int GXSetViewport(DWORD top, DWORD height, DWORD reserved1, DWORD reserved2);

int GXOpenInput();
int GXCloseInput();
