// The desktop's display: its modes and the temporary switches among them, device contexts and
// their capabilities, the window frame metrics and the version query.
//
// On the SDL backend the modes are the host display's as SDL lists them; a switch is remembered
// here and carried out by the full-screen windows (SdlDesktop.cpp), so it ends with them and with
// the process. The headless backend keeps a table the tests set.
#include <SDL.h>

#include <algorithm>
#include <cstdlib>
#include <cstdio>
#include <string>

#include "State.h"
#include "X11Display.h"

using namespace standin;
using namespace standin::detail;

namespace {

struct DisplayState {
  bool active = false;
  std::vector<DisplayMode> modes;
  DisplayMode desktop;
  DisplayMode current;
  int refusals = 0;
};

DisplayState& display() {
  static DisplayState d;
  return d;
}

bool sameSize(const DisplayMode& a, const DisplayMode& b) { return a.width == b.width && a.height == b.height; }

// The bits a pixel takes on the X display's screen, for a depth SDL has no format for (8, 30).
int hostPixelBits() {
  static int bits = -1;
  int depth = 0;
  if (bits < 0) bits = x11ScreenFormat(&depth, &bits) ? bits : 0;
  return bits;
}

DisplayMode fromSdl(const SDL_DisplayMode& m) {
  DisplayMode mode;
  mode.width = m.w;
  mode.height = m.h;
  // Bytes per pixel, as Windows counts: 32 for 8 bits a colour, where SDL says 24 bits, and 32 for
  // 10 bits.
  mode.bitsPerPixel = SDL_BYTESPERPIXEL(m.format) ? SDL_BYTESPERPIXEL(m.format) * 8 : hostPixelBits();
  mode.frequency = m.refresh_rate;
  return mode;
}

// False without a display (the backend's video says why).
bool queryHost(DisplayState& d) {
  if (!impl().hasDisplay()) return false;
  SDL_DisplayMode m;
  if (SDL_GetDesktopDisplayMode(0, &m) == 0) d.desktop = fromSdl(m);
  const int n = SDL_GetNumDisplayModes(0);
  for (int i = 0; i < n; ++i)
    if (SDL_GetDisplayMode(0, i, &m) == 0 && m.w > 0 && m.h > 0) d.modes.push_back(fromSdl(m));
  // Some drivers (the offscreen one) list no usable mode: the desktop's own is always one.
  bool listed = std::any_of(d.modes.begin(), d.modes.end(), [&](const DisplayMode& x) {
    return sameSize(x, d.desktop) && x.bitsPerPixel == d.desktop.bitsPerPixel;
  });
  if (!listed && d.desktop.width > 0) d.modes.insert(d.modes.begin(), d.desktop);
  return true;
}

void fill(const DisplayMode& mode, LPDEVMODEW out) {
  WORD size = out->dmSize;
  *out = DEVMODEW{};
  out->dmSize = size ? size : sizeof(DEVMODEW);
  out->dmFields = DM_BITSPERPEL | DM_PELSWIDTH | DM_PELSHEIGHT | DM_DISPLAYFLAGS | DM_DISPLAYFREQUENCY;
  out->dmBitsPerPel = static_cast<DWORD>(mode.bitsPerPixel);
  out->dmPelsWidth = static_cast<DWORD>(mode.width);
  out->dmPelsHeight = static_cast<DWORD>(mode.height);
  out->dmDisplayFlags = mode.flags;
  out->dmDisplayFrequency = static_cast<DWORD>(mode.frequency);
}

// Device contexts are handles derived from their window's; the screen's is its own.
HDC const screenDC = reinterpret_cast<HDC>(static_cast<uintptr_t>(0x10));

}  // namespace

namespace standin::detail {

bool desktopDisplay() { return display().active; }
DisplayMode desktopMode() { return display().desktop; }

RECT workArea() {
  const DisplayMode cur = currentDisplayMode();
  RECT r{0, 0, cur.width, cur.height};
  SDL_Rect usable;
  if (impl().kind() == Backend::Sdl && sameSize(cur, display().desktop) && SDL_WasInit(SDL_INIT_VIDEO) &&
      SDL_GetDisplayUsableBounds(0, &usable) == 0 && usable.w > 0 && usable.h > 0)
    r = RECT{usable.x, usable.y, usable.x + usable.w, usable.y + usable.h};
  return r;
}

bool hasFrame(const WindowRec& rec) {
  return desktopDisplay() && !rec.remote && !(rec.style & (WS_POPUP | WS_CHILD));
}

RECT clientArea(const WindowRec& rec) {
  RECT r = rec.rect;
  if (hasFrame(rec)) {
    r.left += kFrameWidth;
    r.right -= kFrameWidth;
    r.top += kFrameHeight + kCaptionHeight;
    r.bottom -= kFrameHeight;
    if (r.right < r.left) r.right = r.left;
    if (r.bottom < r.top) r.bottom = r.top;
  }
  return r;
}

void resetDisplay() { display() = DisplayState{}; }

HWND windowOfDC(HDC dc) {
  auto value = reinterpret_cast<uintptr_t>(dc);
  if (dc == screenDC || (value & 3) != 1) return nullptr;
  HWND window = reinterpret_cast<HWND>(value - 1);
  return findWindow(window) ? window : nullptr;
}

}  // namespace standin::detail

namespace standin {

bool useDesktopDisplay() {
  DisplayState& d = display();
  if (d.active) return true;
  if (impl().kind() == Backend::Sdl) {
    if (!queryHost(d)) return false;
  } else if (d.modes.empty()) {
    d.desktop = DisplayMode{1024, 768, 32, 60, 0};
    d.modes = {DisplayMode{640, 480, 32, 60, 0}, DisplayMode{800, 600, 32, 60, 0}, d.desktop};
  }
  d.active = true;
  d.current = d.desktop;
  return true;
}

void setDisplayModes(const std::vector<DisplayMode>& modes, const DisplayMode& desktop) {
  DisplayState& d = display();
  d.active = true;
  d.modes = modes;
  d.desktop = d.current = desktop;
}

void failDisplayChanges(int count) { display().refusals = count; }

DisplayMode currentDisplayMode() {
  const DisplayState& d = display();
  if (d.active) return d.current;
  // A handheld's device screen.
  return DisplayMode{state().screenWidth, state().screenHeight, 16, 60, 0};
}

}  // namespace standin

BOOL EnumDisplaySettingsW(LPCWSTR, DWORD modeNumber, LPDEVMODEW mode) {
  if (!mode) return FALSE;
  const DisplayState& d = display();
  if (modeNumber == ENUM_CURRENT_SETTINGS || modeNumber == ENUM_REGISTRY_SETTINGS) {
    fill(modeNumber == ENUM_CURRENT_SETTINGS ? currentDisplayMode() : d.desktop, mode);
    return TRUE;
  }
  if (!d.active || modeNumber >= d.modes.size()) return FALSE;
  fill(d.modes[modeNumber], mode);
  return TRUE;
}

LONG ChangeDisplaySettingsW(LPDEVMODEW mode, DWORD flags) {
  DisplayState& d = display();
  char line[96];
  std::snprintf(line, sizeof line, "ChangeDisplaySettingsW %ux%u 0x%x", mode ? static_cast<unsigned>(mode->dmPelsWidth) : 0u,
                mode ? static_cast<unsigned>(mode->dmPelsHeight) : 0u, static_cast<unsigned>(flags));
  recordCall(line);
  if (!d.active) return DISP_CHANGE_FAILED;
  if (d.refusals > 0) {
    --d.refusals;
    return DISP_CHANGE_FAILED;
  }
  DisplayMode wanted = d.desktop;
  if (mode) {
    if (!(mode->dmFields & DM_PELSWIDTH) || !(mode->dmFields & DM_PELSHEIGHT)) return DISP_CHANGE_BADMODE;
    wanted.width = static_cast<int>(mode->dmPelsWidth);
    wanted.height = static_cast<int>(mode->dmPelsHeight);
    // Without a colour depth in the request the display keeps its own.
    wanted.bitsPerPixel = (mode->dmFields & DM_BITSPERPEL) ? static_cast<int>(mode->dmBitsPerPel) : d.current.bitsPerPixel;
  }
  auto it = std::find_if(d.modes.begin(), d.modes.end(), [&](const DisplayMode& m) {
    return sameSize(m, wanted) && m.bitsPerPixel == wanted.bitsPerPixel;
  });
  if (it == d.modes.end()) return DISP_CHANGE_BADMODE;
  const bool changed = !sameSize(*it, d.current);
  d.current = *it;
  if (changed) displayChanged();
  return DISP_CHANGE_SUCCESSFUL;
}

HDC GetDC(HWND window) {
  if (!window) return screenDC;
  if (!findWindow(window)) return nullptr;
  return reinterpret_cast<HDC>(reinterpret_cast<uintptr_t>(window) + 1);
}

int ReleaseDC(HWND, HDC dc) { return dc ? 1 : 0; }

int GetDeviceCaps(HDC dc, int index) {
  if (!dc) return 0;
  const DisplayMode cur = currentDisplayMode();
  switch (index) {
    case BITSPIXEL: return cur.bitsPerPixel;
    case VREFRESH: return cur.frequency;
    default: return 0;
  }
}

HCURSOR SetCursor(HCURSOR cursor) {
  static HCURSOR current = nullptr;
  HCURSOR previous = current;
  current = cursor;
  return previous;
}

BOOL MessageBeep(UINT type) {
  char line[32];
  std::snprintf(line, sizeof line, "MessageBeep 0x%x", type);
  recordCall(line);
  return TRUE;
}

BOOL GetVersionExW(LPOSVERSIONINFOW info) {
  if (!info || info->dwOSVersionInfoSize < sizeof(OSVERSIONINFOW)) {
    SetLastError(ERROR_INSUFFICIENT_BUFFER);
    return FALSE;
  }
  info->dwMajorVersion = 10;
  info->dwMinorVersion = 0;
  info->dwBuildNumber = 0;
  info->dwPlatformId = VER_PLATFORM_WIN32_NT;
  info->szCSDVersion[0] = 0;
  return TRUE;
}
