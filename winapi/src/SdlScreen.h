// The handheld display in an SDL window, and where windows go on the host's screen (SdlScreen.cpp).
#pragma once

#include <SDL.h>

#include "State.h"

namespace standin::detail {

// The whole factor the handheld screen is shown at: TVN_SCALE (1 to 8) when set, else the
// largest up to 3 that fits the desktop.
int screenScale(int width, int height);
// Where a window of this size goes on the host's screen: centred on its usable part where it fits,
// else from that part's left or top edge, so that its caption and the top of what it shows stay on
// the screen. A screen that cannot hold it is said once (screenHolds).
SDL_Point placeOnScreen(int width, int height);
// Whether the usable part of the host's screen holds a window of this size (its frame included);
// when it does not, that is said once: part of the window stays off the screen.
bool screenHolds(int width, int height);
// Puts the picture in the window's software surface, converted to the surface's format, and shows
// it; where SDL has no surface for the window's format (an X display's depth of 8 or 30), the X
// display gets it converted to the window's visual. False when it cannot: said once, on stderr
// and in the log.
bool showOnWindowSurface(SDL_Window* window, const ScreenImage& image, int scale);
// Shows the window's surface again, after the window system lost what it showed.
void refreshWindowSurface(SDL_Window* window);
// Before the window is destroyed.
void forgetWindowSurface(SDL_Window* window);

}  // namespace standin::detail
