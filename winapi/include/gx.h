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

// The device's buttons as virtual-key codes, each with the point of the screen it lies beside.
struct GXKeyList {
  short vkUp;
  POINT ptUp;
  short vkDown;
  POINT ptDown;
  short vkLeft;
  POINT ptLeft;
  short vkRight;
  POINT ptRight;
  short vkA;
  POINT ptA;
  short vkB;
  POINT ptB;
  short vkC;
  POINT ptC;
  short vkStart;
  POINT ptStart;
};

// GXGetDefaultKeys options
#define GX_NORMALKEYS 0x02
#define GX_LANDSCAPEKEYS 0x03

GXKeyList GXGetDefaultKeys(int options);
