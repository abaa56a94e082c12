// The handheld display in an SDL window (SdlScreen.cpp).
#pragma once

#include <SDL.h>

#include "State.h"

namespace standin::detail {

// The whole factor the handheld screen is shown at: TVN_SCALE (1 to 8) when set, else the
// largest up to 3 that fits the desktop.
int screenScale(int width, int height);
// Puts the picture in the window's software surface and shows it; false when it cannot.
bool showOnWindowSurface(SDL_Window* window, const ScreenImage& image, int scale);
// Shows the window's surface again, after the window system lost what it showed.
void refreshWindowSurface(SDL_Window* window);
// Before the window is destroyed.
void forgetWindowSurface(SDL_Window* window);

}  // namespace standin::detail
