// The connection to the display under SDL's video driver, which a wait for input watches. Apart
// from State.h, whose Windows names the display libraries' would clash with.
#pragma once

namespace standin::detail {

// The descriptor of the connection that the SDL window's display speaks through (X11's or
// Wayland's), readable when the display has something to say; -1 for another video driver.
int displayConnection(void* sdlWindow);

}  // namespace standin::detail
