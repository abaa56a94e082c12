// The display libraries are SDL's, loaded by its video driver: their calls are looked up in the
// libraries SDL loaded, so that the program links none of its own.
#include "DisplayConnection.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <dlfcn.h>

namespace standin::detail {

int displayConnection(void* sdlWindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!sdlWindow || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info)) return -1;
  if (info.subsystem == SDL_SYSWM_X11) return ConnectionNumber(info.info.x11.display);
  if (info.subsystem != SDL_SYSWM_WAYLAND) return -1;
  void* wayland = dlopen("libwayland-client.so.0", RTLD_LAZY | RTLD_NOLOAD);
  if (!wayland) return -1;
  auto fd = reinterpret_cast<int (*)(wl_display*)>(dlsym(wayland, "wl_display_get_fd"));
  dlclose(wayland);  // the handle of a library loaded already: SDL's reference keeps it
  return fd ? fd(info.info.wl.display) : -1;
}

}  // namespace standin::detail
