// The GAPI display: a frame buffer in the stand-in's memory, laid out by the display's pitches like
// a device's, so rotated and bottom-up layouts behave as on the device.
#include <algorithm>
#include <cstdio>

#include "State.h"
#include "gx.h"

namespace standin::detail {

// Swapping with an empty vector releases the memory, where clear would keep its capacity. Clearing
// frameReady makes the next use lay the frame out for the new geometry.
void layOutFrame(State& s) {
  // The memory comes with the first use: a program that draws through DirectDraw needs none.
  std::vector<uint16_t>().swap(s.frame);
  s.frameZero = 0;
  s.frameReady = false;
}

// Pitches are in bytes and are halved to steps of 16-bit pixels. Each span from pixel (0,0) to the
// far edge goes to lowest when negative, else to highest, and frameZero is the index of pixel
// (0,0). Example: 240x320, xPitch 2, yPitch -480 gives xStep 1, yStep -240, lowest -76560, highest
// 239, 76800 pixels, frameZero 76560.
void readyFrame(State& s) {
  if (s.frameReady) return;
  s.frameReady = true;
  const DisplayGeometry& d = s.display;
  long xStep = d.xPitch / 2, yStep = d.yPitch / 2;
  long lowest = 0, highest = 0;
  // max(..., 1) makes a width or height of 0 give a span of 0, and a frame of one pixel.
  long xSpan = (std::max(d.width, 1) - 1) * xStep, ySpan = (std::max(d.height, 1) - 1) * yStep;
  (xSpan < 0 ? lowest : highest) += xSpan;
  (ySpan < 0 ? lowest : highest) += ySpan;
  s.frame.assign(static_cast<size_t>(highest - lowest + 1), 0);
  s.frameZero = -lowest;
}

GXKeyList defaultKeyList() {
  GXKeyList k{};
  k.vkUp = VK_UP;
  k.vkDown = VK_DOWN;
  k.vkLeft = VK_LEFT;
  k.vkRight = VK_RIGHT;
  k.vkA = VK_F1;
  k.vkB = VK_F2;
  k.vkC = VK_F3;
  k.vkStart = VK_RETURN;
  return k;
}

}  // namespace standin::detail

namespace standin {

using namespace detail;

void setDisplayGeometry(const DisplayGeometry& geometry) {
  state().display = geometry;
  layOutFrame(state());
}
const DisplayGeometry& displayGeometry() { return state().display; }
void setDisplayAvailable(bool available) { state().displayAvailable = available; }

uint16_t framePixel(int x, int y) {
  State& s = state();
  readyFrame(s);
  // Indexed exactly as the program writes through GXBeginDraw's pointer. Coordinates outside the
  // display, or an index outside the buffer, read as 0.
  long i = s.frameZero + x * (s.display.xPitch / 2) + y * (s.display.yPitch / 2);
  if (x < 0 || y < 0 || x >= s.display.width || y >= s.display.height || i < 0 ||
      i >= static_cast<long>(s.frame.size()))
    return 0;
  return s.frame[static_cast<size_t>(i)];
}

void setGapiFailures(bool openDisplay, bool openInput) {
  state().failOpenDisplay = openDisplay;
  state().failOpenInput = openInput;
}
void setDefaultKeys(const GXKeyList& keys) { state().keys = keys; }
GXKeyList defaultKeys() { return state().keys; }

const std::vector<uint16_t>& frameMemory() {
  readyFrame(state());
  return state().frame;
}
long frameOrigin() {
  readyFrame(state());
  return state().frameZero;
}
int presentedFrames() { return state().presented; }

}  // namespace standin

using namespace standin::detail;

int GXOpenDisplay(HWND window, DWORD flags) {
  char line[64];
  std::snprintf(line, sizeof line, "GXOpenDisplay 0x%02x", static_cast<unsigned>(flags));
  standin::recordCall(line);
  if (state().failOpenDisplay) return 0;
  state().displayWindow = window;
  return 1;
}

int GXCloseDisplay() {
  standin::recordCall("GXCloseDisplay");
  state().displayWindow = nullptr;
  return 1;
}

void* GXBeginDraw() {
  State& s = state();
  readyFrame(s);
  if (!s.displayAvailable || s.frame.empty()) return nullptr;
  // Points at pixel (0,0), not at the start of the vector, so negative pitches step back into the
  // buffer as on a device. Returns null when the display is set unavailable.
  return s.frame.data() + s.frameZero;
}

int GXEndDraw() {
  State& s = state();
  readyFrame(s);
  // Counted on every call, even when nothing is shown. Only 16-bit frames are shown, and only
  // while a display window is open.
  ++s.presented;
  const standin::DisplayGeometry& d = s.display;
  if (s.displayWindow && !s.frame.empty() && d.bitsPerPixel == 16)
    presentScreen(s.displayWindow, s.frame.data() + s.frameZero, d.xPitch / 2, d.yPitch / 2, d.width, d.height, d.format);
  return 1;
}

GXDisplayProperties GXGetDisplayProperties() {
  const standin::DisplayGeometry& d = state().display;
  GXDisplayProperties p{};
  p.cxWidth = static_cast<DWORD>(d.width);
  p.cyHeight = static_cast<DWORD>(d.height);
  p.cbxPitch = d.xPitch;
  p.cbyPitch = d.yPitch;
  p.cBPP = d.bitsPerPixel;
  p.ffFormat = d.format;
  return p;
}

BOOL GXIsDisplayDRAMBuffer() { return state().display.dramBuffer ? TRUE : FALSE; }

int GXSetViewport(DWORD top, DWORD height, DWORD reserved1, DWORD reserved2) {
  char line[96];
  std::snprintf(line, sizeof line, "GXSetViewport %u %u %u %u", static_cast<unsigned>(top), static_cast<unsigned>(height),
                static_cast<unsigned>(reserved1), static_cast<unsigned>(reserved2));
  standin::recordCall(line);
  return 1;
}

GXKeyList GXGetDefaultKeys(int options) {
  char line[48];
  std::snprintf(line, sizeof line, "GXGetDefaultKeys %d", options);
  standin::recordCall(line);
  // Returns the keys last given to setDefaultKeys; options only appears in the log.
  return state().keys;
}
