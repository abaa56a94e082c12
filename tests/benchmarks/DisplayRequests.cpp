// The requests a program has sent its X display so far, for the desktop frame's benchmark.
#include <SDL.h>
#include <SDL_syswm.h>

unsigned long nextRequest() {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  SDL_Window* window = SDL_GL_GetCurrentWindow();
  if (!window || !SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return 0;
  return XNextRequest(info.info.x11.display);
}
