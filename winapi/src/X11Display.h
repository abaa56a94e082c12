// The X display under the SDL backend's X11 driver: what the program does when it goes wrong, the
// screen DISPLAY names, and the depths SDL has no pixel format for. Apart from State.h, whose
// Windows names Xlib's would clash with.
#pragma once

#include <cstddef>
#include <cstdint>

#include "PixelLayout.h"

namespace standin::detail {

// From now on (the X11 driver's video started): a connection to the display that is lost calls
// `gone`, which ends the program at once; an error the display reports of a request is said in
// one line and the request does not happen (a call that waits for its answer fails), where Xlib's
// default would end the program (a context the driver cannot make is then refused, as without
// OpenGL).
void watchX11Display(void (*gone)());
// A connection of the stand-in's own to the display, made as the X11 driver's video starts (so it
// is the server SDL opened, whatever takes its number later) and never given a request: a wait
// that reads no events of SDL's (a message box's) watches its descriptor (-1 without one) and,
// when it reports anything, calls checkX11Connection, which asks the server: a connection lost
// ends the program as above.
int x11WatchDescriptor();
void checkX11Connection();

// Before SDL's video starts: when DISPLAY names a screen other than the first (":0.1"), SDL's X11
// driver is kept to that screen. Its list of the display's outputs holds every screen's, each at
// (0, 0), and a window would open on whichever comes first, drawn with another screen's visual.
void keepToDisplaysScreen();

// The depth of DISPLAY's screen and the bits a pixel takes there (8 and 8, 30 and 32), asked of
// the display itself once: SDL has no pixel format for some depths. False without an X display.
bool x11ScreenFormat(int* depth, int* bitsPerPixel);

// Before SDL makes a window that is drawn without OpenGL: where the screen's own visual has a
// colormap (a depth of 8), the window takes it, and its colours show with or without a window
// manager. SDL would take a TrueColor visual of that depth, whose pixels the screen then shows
// through its own colormap unless a window manager installs the window's.
void useScreensVisual();

// Gives an SDL window on X11 this size on the display itself when it has another, whatever SDL
// believes of it (SDL learns of another client's resize only as it reads its events, and resizes
// no full-screen window): asked of the display, and done before it returns. With `whenTold`, only
// when the display has told of another size, in an event received or on its way (looked for
// without a round trip). False when it had the size already, was not told, or is no window on X11.
bool keepX11WindowSize(void* sdlWindow, int width, int height, bool whenTold = false);

// Whether an X event that SDL passed on (an SDL_SysWMmsg) moves the keyboard by a grab, which SDL
// lets pass unseen: -1 when another client's grab takes it from a window (a window manager's
// switcher, a hot key), 1 when the grab's end gives it back, 0 for anything else. `xWindow` is
// then the window's.
int keyboardGrabOf(const void* sysWmMessage, unsigned long* xWindow);
// Whether the SDL window is that X window.
bool isX11Window(void* sdlWindow, unsigned long xWindow);

// Shows a picture of the handheld display in an SDL window on X11 whose visual SDL has no format
// for (a depth of 8 or 30), every pixel as a block of scale x scale: converted to the window's
// visual (its channels at their own widths; at a colormap's depth, the nearest of a colour cube
// in the screen's colormap) and kept by the display, which shows it again wherever the window is
// uncovered. False when it cannot, with the reason in `why`.
bool showOnX11Window(void* sdlWindow, const uint16_t* pixels, int width, int height, bool is565, int scale, char* why,
                     size_t whySize);
// Before the window is destroyed.
void forgetX11Window(void* sdlWindow);

// SDL's message box on X11 gives the display its colours as pixel values 0xRRGGBB, whatever the
// screen's visual: at a depth of 8 they index an arbitrary colormap, at 16 they fall apart, at 30
// they lose their red. The colours to give it so that the default screen of DISPLAY shows `wanted`:
// a cell of its colormap, or each channel at its own bits (those beyond 24 bits lost, so that a
// depth of 30 shows green and blue only). The connection that holds the cells stays open to the
// end of the process (the box's own). False without an X display.
bool x11BoxColours(const Rgb8* wanted, int count, Rgb8* given);

}  // namespace standin::detail
