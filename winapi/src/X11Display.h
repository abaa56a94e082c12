// The X display under the SDL backend's X11 driver: what the program does when it goes wrong.
// Apart from State.h, whose Windows names Xlib's would clash with.
#pragma once

namespace standin::detail {

// From now on (the X11 driver's video started): a connection to the display that is lost calls
// `gone`, which ends the program at once; an error the display reports of a request is said in
// one line and the request fails, where Xlib's default would end the program (a context the
// driver cannot make is then refused, as without OpenGL).
void watchX11Display(void (*gone)());

}  // namespace standin::detail
