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

// The size another client gave the window, in its ConfigureNotify events (the one the display
// sends whenever it changes).
struct ToldSize {
  Window window;
  int width, height;
  bool other;
};

Bool noteToldSize(Display*, XEvent* event, XPointer size) {
  auto* told = reinterpret_cast<ToldSize*>(size);
  const XConfigureEvent& e = event->xconfigure;
  if (event->type == ConfigureNotify && e.window == told->window && (e.width != told->width || e.height != told->height))
    told->other = true;
  return False;  // every event stays where it is, for SDL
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

bool keepX11WindowSize(void* sdlWindow, int width, int height, bool whenTold) {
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
  using CheckIf = Bool (*)(Display*, XEvent*, Bool (*)(Display*, XEvent*, XPointer), XPointer);
  auto checkIf = reinterpret_cast<CheckIf>(dlsym(xlib, "XCheckIfEvent"));
  dlclose(xlib);
  Display* display = info.info.x11.display;
  const Window window = info.info.x11.window;
  if (whenTold) {
    // The events received, and those on the connection read without waiting.
    ToldSize told{window, width, height, false};
    XEvent none;
    if (!checkIf) return false;
    checkIf(display, &none, noteToldSize, reinterpret_cast<XPointer>(&told));
    if (!told.other) return false;
  }
  Window root;
  int x, y;
  unsigned w = 0, h = 0, border, depth;
  if (!geometry || !resize || !sync || !geometry(display, window, &root, &x, &y, &w, &h, &border, &depth)) return false;
  if (w == static_cast<unsigned>(width) && h == static_cast<unsigned>(height)) return false;
  resize(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  sync(display, False);
  return true;
}

}  // namespace standin::detail
