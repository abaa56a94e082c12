// The PC keyboard as the game's virtual keys, for the SDL backend's windows and for input scripts.
#include <SDL.h>

#include "State.h"

namespace standin::detail {

// The handhelds' buttons come from here too: the arrows are the direction pad, Enter is the
// action key, F1 to F3 are GAPI's buttons A to C, F9 is the phone's '#' key, and F6 stands
// for the hardware button whose code is 0xC6.
int virtualKey(int sdlKey) {
  const SDL_Keycode key = sdlKey;
  switch (key) {
    case SDLK_LEFT: return VK_LEFT;
    case SDLK_RIGHT: return VK_RIGHT;
    case SDLK_UP: return VK_UP;
    case SDLK_DOWN: return VK_DOWN;
    case SDLK_RETURN:
    case SDLK_KP_ENTER: return VK_RETURN;
    case SDLK_SPACE: return VK_SPACE;
    case SDLK_ESCAPE: return VK_ESCAPE;
    case SDLK_BACKSPACE: return VK_BACK;
    case SDLK_TAB: return VK_TAB;
    case SDLK_HOME: return VK_HOME;
    case SDLK_END: return VK_END;
    case SDLK_PAGEUP: return VK_PRIOR;
    case SDLK_PAGEDOWN: return VK_NEXT;
    case SDLK_F6: return 0xC6;
    default: break;
  }
  if (key >= SDLK_F1 && key <= SDLK_F10) return VK_F1 + (key - SDLK_F1);
  if (key >= SDLK_0 && key <= SDLK_9) return '0' + (key - SDLK_0);
  if (key >= SDLK_KP_1 && key <= SDLK_KP_9) return '1' + (key - SDLK_KP_1);
  if (key == SDLK_KP_0) return '0';
  if (key >= SDLK_a && key <= SDLK_z) return 'A' + (key - SDLK_a);
  return 0;
}

}  // namespace standin::detail
