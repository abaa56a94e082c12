// Desktop windows on the SDL backend: windows whose class has its own device context are drawn
// by OpenGL, at their own size. A popup covering the whole display in its current mode is a
// full-screen window: at the desktop's own mode it covers the desktop, at another mode SDL switches
// the display for as long as the window is shown full screen (the switch ends with the window and
// with the process). Other popups are borderless windows; the rest have a frame and a caption.
#include <SDL.h>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <string>

#include "SdlScreen.h"
#include "State.h"
#include "X11Display.h"

namespace standin::detail {

namespace {

bool popup(const WindowRec& rec) { return (rec.style & WS_POPUP) != 0; }

bool coversDisplay(const WindowRec& rec) {
  if (!desktopDisplay()) return false;
  const DisplayMode cur = currentDisplayMode();
  return rec.rect.left == 0 && rec.rect.top == 0 && rec.rect.right == cur.width && rec.rect.bottom == cur.height;
}

}  // namespace

bool ownsDC(const WindowRec& rec) {
  auto cls = state().classes.find(rec.className);
  return cls != state().classes.end() && (cls->second.style & CS_OWNDC);
}

bool makeOpenGLWindow(WindowRec& rec) {
  if (rec.native) return true;
  if (impl().kind() != Backend::Sdl || !impl().hasDisplay()) return false;
  // The one pixel format the stand-in offers; on X11 it is chosen with the window.
  SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
  SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
  SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
  SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
  const RECT client = clientArea(rec);
  const std::string title = toUtf8(rec.title);
  // The window loads the driver, which makes a context of its own to choose the format: it is
  // watched from here on, and starts no more threads than the limits let it.
  watchOpenGLDriver();
  SDL_Window* win;
  {
    DriverThreadsFitted fitted;
    DriverCall call;
    win = SDL_CreateWindow(title.c_str(), client.left, client.top, std::max(1L, static_cast<long>(client.right - client.left)),
                           std::max(1L, static_cast<long>(client.bottom - client.top)),
                           SDL_WINDOW_HIDDEN | SDL_WINDOW_OPENGL | (popup(rec) ? SDL_WINDOW_BORDERLESS : 0));
  }
  if (!win) {
    // Some depths have no OpenGL at all (8 bits on X): the line names the depth beside the driver's
    // reason.
    const std::string why = SDL_GetError();
    int depth = 0, bits = 0;
    if (x11ScreenFormat(&depth, &bits))
      say("no OpenGL window: %s (the display's depth is %d bits)", why.c_str(), depth);
    else
      say("no OpenGL window: %s", why.c_str());
    return false;
  }
  rec.native = win;
  keepLoadedLibraries();  // the OpenGL driver among them
  placeDesktopWindow(win, rec);
  if (rec.visible) {
    SDL_ShowWindow(win);
    if (rec.minimized) SDL_MinimizeWindow(win);
  }
  return true;
}

void placeDesktopWindow(void* native, const WindowRec& rec) {
  auto* win = static_cast<SDL_Window*>(native);
  if (!win) return;
  if (popup(rec) && coversDisplay(rec)) {
    const DisplayMode cur = currentDisplayMode();
    const DisplayMode desk = desktopMode();
    if (cur.width == desk.width && cur.height == desk.height) {
      SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN_DESKTOP);
    } else {
      SDL_DisplayMode mode{0, cur.width, cur.height, 0, nullptr};
      SDL_SetWindowDisplayMode(win, &mode);
      SDL_SetWindowFullscreen(win, SDL_WINDOW_FULLSCREEN);
    }
    return;
  }
  SDL_SetWindowFullscreen(win, 0);
  screenHolds(rec.rect.right - rec.rect.left, rec.rect.bottom - rec.rect.top);
  const RECT client = clientArea(rec);
  SDL_SetWindowSize(win, std::max(1L, static_cast<long>(client.right - client.left)),
                    std::max(1L, static_cast<long>(client.bottom - client.top)));
  SDL_SetWindowPosition(win, client.left, client.top);
}

bool keepDesktopWindowSize(void* native, const WindowRec& rec, bool whenTold) {
  if (!native) return false;
  const RECT client = clientArea(rec);
  const DisplayMode mode = currentDisplayMode();
  const bool full = popup(rec) && coversDisplay(rec);
  return keepX11WindowSize(native, full ? mode.width : std::max(1L, static_cast<long>(client.right - client.left)),
                           full ? mode.height : std::max(1L, static_cast<long>(client.bottom - client.top)), whenTold);
}

void displayChanged() {
  if (impl().kind() != Backend::Sdl) return;
  for (auto& [handle, rec] : state().windows)
    if (rec.native && ownsDC(rec) && popup(rec)) placeDesktopWindow(rec.native, rec);
}

bool insideClient(void* native, int x, int y) {
  int w = 0, h = 0;
  if (native) SDL_GetWindowSize(static_cast<SDL_Window*>(native), &w, &h);
  return x >= 0 && y >= 0 && x < w && y < h;
}

}  // namespace standin::detail
