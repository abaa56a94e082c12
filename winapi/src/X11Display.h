// The X display under the SDL backend's X11 driver: what the program does when it goes wrong.
// Apart from State.h, whose Windows names Xlib's would clash with.
#pragma once

namespace standin::detail {

// From now on (the X11 driver's video started): a connection to the display that is lost calls
// `gone`, which ends the program at once; an error the display reports of a request is said in
// one line and the request does not happen (a call that waits for its answer fails), where Xlib's
// default would end the program (a context the driver cannot make is then refused, as without
// OpenGL).
void watchX11Display(void (*gone)());

// Gives an SDL window on X11 this size on the display itself when it has another, whatever SDL
// believes of it (SDL learns of another client's resize only as it reads its events, and resizes
// no full-screen window): asked of the display, and done before it returns. With `whenTold`, only
// when the display has told of another size, in an event received or on its way (looked for
// without a round trip). False when it had the size already, was not told, or is no window on X11.
bool keepX11WindowSize(void* sdlWindow, int width, int height, bool whenTold = false);

}  // namespace standin::detail
