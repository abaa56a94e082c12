// Xlib is SDL's, loaded by its X11 driver: the handlers go in through the library SDL loaded, so
// that the program links no X library of its own.
#include "X11Display.h"

#include "Notice.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace standin::detail {

namespace {

void (*whenGone)() = nullptr;

// A lost connection: Xlib's own handler calls exit(), whose handlers (SDL_Quit among them) then
// talk to the dead connection for ever. Only the main thread talks to the display, and only it
// writes the game's files (the mixer's and the software renderer's threads write none): it was in
// a call to the display, so no file of the game is half written.
int displayGone(Display*) {
  if (whenGone) whenGone();
  _exit(1);
}

// An error of one request (a context the server cannot make, say) is said in one line. A call that
// waits for the server's answer then fails; one that does not (most requests) never learns of it,
// and what it asked for simply does not happen. Either way the caller goes on without it.
int requestFailed(Display*, XErrorEvent* error) {
  say("the display refused a request (error %d, request %d.%d)", error->error_code, error->request_code,
      error->minor_code);
  return 0;
}

}  // namespace

void watchX11Display(void (*gone)()) {
  whenGone = gone;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return;
  if (auto set = reinterpret_cast<XIOErrorHandler (*)(XIOErrorHandler)>(dlsym(xlib, "XSetIOErrorHandler"))) set(displayGone);
  if (auto set = reinterpret_cast<XErrorHandler (*)(XErrorHandler)>(dlsym(xlib, "XSetErrorHandler"))) set(requestFailed);
  dlclose(xlib);  // the handle of a library loaded already: SDL's reference keeps it
}

bool keepX11WindowSize(void* sdlWindow, int width, int height) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (width <= 0 || height <= 0 || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
      info.subsystem != SDL_SYSWM_X11)
    return false;
  void* xlib = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!xlib) return false;
  using Geometry = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
  auto geometry = reinterpret_cast<Geometry>(dlsym(xlib, "XGetGeometry"));
  auto resize = reinterpret_cast<int (*)(Display*, Window, unsigned, unsigned)>(dlsym(xlib, "XResizeWindow"));
  auto sync = reinterpret_cast<int (*)(Display*, Bool)>(dlsym(xlib, "XSync"));
  dlclose(xlib);
  Display* display = info.info.x11.display;
  const Window window = info.info.x11.window;
  Window root;
  int x, y;
  unsigned w = 0, h = 0, border, depth;
  if (!geometry || !resize || !sync || !geometry(display, window, &root, &x, &y, &w, &h, &border, &depth)) return false;
  if (w == static_cast<unsigned>(width) && h == static_cast<unsigned>(height)) return false;
  resize(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  sync(display, False);
  return true;
}

int keyboardGrabOf(const void* sysWmMessage, unsigned long* xWindow) {
  const auto* message = static_cast<const SDL_SysWMmsg*>(sysWmMessage);
  if (!message || message->subsystem != SDL_SYSWM_X11) return 0;
  const XEvent& e = message->msg.x11.event;
  if (e.type != FocusIn && e.type != FocusOut) return 0;
  // The window's own focus, not one passing through it to a child or to the pointer.
  if (e.xfocus.detail == NotifyInferior || e.xfocus.detail == NotifyPointer) return 0;
  *xWindow = e.xfocus.window;
  if (e.type == FocusOut && e.xfocus.mode == NotifyGrab) return -1;
  if (e.type == FocusIn && e.xfocus.mode == NotifyUngrab) return 1;
  return 0;
}

bool isX11Window(void* sdlWindow, unsigned long xWindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  return sdlWindow && SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) &&
         info.subsystem == SDL_SYSWM_X11 && info.info.x11.window == xWindow;
}

}  // namespace standin::detail
