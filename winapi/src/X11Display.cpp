// Xlib is SDL's, loaded by its X11 driver: the handlers go in through the library SDL loaded, so
// that the program links no X library of its own.
#include "X11Display.h"

#include <X11/Xlib.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>

namespace standin::detail {

namespace {

void (*whenGone)() = nullptr;

// A lost connection: Xlib's own handler calls exit(), whose handlers (SDL_Quit among them) then
// talk to the dead connection for ever. The program has one thread, which was waiting on the
// display, so no file of it is half written.
int displayGone(Display*) {
  if (whenGone) whenGone();
  _exit(1);
}

// An error of one request (a context the server cannot make, say): the call fails, and its caller
// goes on as it would without what it asked for.
int requestFailed(Display*, XErrorEvent* error) {
  std::fprintf(stderr, "%s: the display refused a request (error %d, request %d.%d)\n", program_invocation_short_name,
               error->error_code, error->request_code, error->minor_code);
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

}  // namespace standin::detail
