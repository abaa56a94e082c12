// Xlib is SDL's, loaded by its X11 driver: the handlers and the calls go in through the library SDL
// loaded, so that the program links no X library of its own.
#include "X11Display.h"

#include "Notice.h"

#include <SDL.h>
#include <SDL_syswm.h>
#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <map>
#include <string>
#include <type_traits>
#include <vector>

namespace standin::detail {

namespace {

void (*whenGone)() = nullptr;
Display* watched = nullptr;  // watchX11Display's connection of its own

// A lost connection: Xlib's own handler calls exit(), whose handlers (SDL_Quit among them) then
// talk to the dead connection for ever. Only the main thread talks to the display, and only it
// writes the game's files (the mixer's and the software renderer's threads write none): it was in
// a call to the display, so no file of the game is half written.
int displayGone(Display*) {
  if (whenGone) whenGone();
  _exit(1);
}

// An error of one request (a context the server cannot make, say) is said in one line. A call that
// waits for the server's answer then fails; one that does not (most requests) never learns of it,
// and what it asked for simply does not happen. Either way the caller goes on without it.
int requestFailed(Display*, XErrorEvent* error) {
  say("the display refused a request (error %d, request %d.%d)", error->error_code, error->request_code,
      error->minor_code);
  return 0;
}

// The calls of SDL's Xlib this file makes, found once SDL has loaded it.
struct Xlib {
  bool loaded = false;
  decltype(&XOpenDisplay) openDisplay;
  decltype(&XCloseDisplay) closeDisplay;
  decltype(&XSetIOErrorHandler) setIOErrorHandler;
  decltype(&XSetErrorHandler) setErrorHandler;
  decltype(&XGetGeometry) getGeometry;
  decltype(&XResizeWindow) resizeWindow;
  decltype(&XSync) sync;
  decltype(&XFlush) flush;
  decltype(&XFree) free;
  decltype(&XListPixmapFormats) listPixmapFormats;
  decltype(&XGetWindowAttributes) getWindowAttributes;
  decltype(&XSetWindowColormap) setWindowColormap;
  decltype(&XAllocColor) allocColor;
  decltype(&XQueryColors) queryColors;
  decltype(&XCreateImage) createImage;
  decltype(&XPutImage) putImage;
  decltype(&XCreatePixmap) createPixmap;
  decltype(&XFreePixmap) freePixmap;
  decltype(&XCreateGC) createGC;
  decltype(&XFreeGC) freeGC;
  decltype(&XSetWindowBackgroundPixmap) setWindowBackgroundPixmap;
  decltype(&XClearWindow) clearWindow;
  decltype(&XCheckIfEvent) checkIfEvent;
};

const Xlib& xlib() {
  static Xlib x;
  if (x.loaded) return x;
  void* library = dlopen("libX11.so.6", RTLD_LAZY | RTLD_NOLOAD);
  if (!library) return x;  // not yet loaded: asked again next time
  bool all = true;
  auto find = [&](auto& call, const char* name) {
    call = reinterpret_cast<std::remove_reference_t<decltype(call)>>(dlsym(library, name));
    all = all && call;
  };
  find(x.openDisplay, "XOpenDisplay");
  find(x.closeDisplay, "XCloseDisplay");
  find(x.setIOErrorHandler, "XSetIOErrorHandler");
  find(x.setErrorHandler, "XSetErrorHandler");
  find(x.getGeometry, "XGetGeometry");
  find(x.resizeWindow, "XResizeWindow");
  find(x.sync, "XSync");
  find(x.flush, "XFlush");
  find(x.free, "XFree");
  find(x.listPixmapFormats, "XListPixmapFormats");
  find(x.getWindowAttributes, "XGetWindowAttributes");
  find(x.setWindowColormap, "XSetWindowColormap");
  find(x.allocColor, "XAllocColor");
  find(x.queryColors, "XQueryColors");
  find(x.createImage, "XCreateImage");
  find(x.putImage, "XPutImage");
  find(x.createPixmap, "XCreatePixmap");
  find(x.freePixmap, "XFreePixmap");
  find(x.createGC, "XCreateGC");
  find(x.freeGC, "XFreeGC");
  find(x.setWindowBackgroundPixmap, "XSetWindowBackgroundPixmap");
  find(x.clearWindow, "XClearWindow");
  find(x.checkIfEvent, "XCheckIfEvent");
  dlclose(library);  // the handle of a library loaded already: SDL's reference keeps it
  x.loaded = all;
  return x;
}

// The screen DISPLAY names: the number after the dot that follows the display's ("host:0.1").
int screenOfDisplay(const char* display) {
  if (!display) return 0;
  const char* colon = std::strrchr(display, ':');
  const char* dot = colon ? std::strchr(colon, '.') : nullptr;
  return dot ? std::atoi(dot + 1) : 0;
}

bool colormapped(const Visual* visual) {
  return visual->c_class == PseudoColor || visual->c_class == GrayScale || visual->c_class == StaticColor ||
         visual->c_class == StaticGray;
}

PixelLayout layoutOf(const Visual* visual, int depth) {
  PixelLayout layout;
  layout.red = static_cast<uint32_t>(visual->red_mask);
  layout.green = static_cast<uint32_t>(visual->green_mask);
  layout.blue = static_cast<uint32_t>(visual->blue_mask);
  // A depth beyond the channels' bits (32 over 24) is alpha: full.
  const uint32_t all = depth >= 32 ? 0xFFFFFFFFu : (1u << depth) - 1;
  layout.fixed = all & ~(layout.red | layout.green | layout.blue);
  return layout;
}

// The cells of a colormap for 8-bit colours: each allocated read-only where the colormap has room
// (or, for a fixed one, the nearest the display has), else the nearest cell it holds already.
class ColourCells {
 public:
  ColourCells(const Xlib& x, Display* display, Colormap colormap, const Visual* visual)
      : x_(x), display_(display), colormap_(colormap), entries_(visual->map_entries) {}
  unsigned long pixel(const Rgb8& c) {
    XColor want{};
    want.red = static_cast<unsigned short>(c.r * 257);
    want.green = static_cast<unsigned short>(c.g * 257);
    want.blue = static_cast<unsigned short>(c.b * 257);
    want.flags = DoRed | DoGreen | DoBlue;
    if (x_.allocColor(display_, colormap_, &want)) return want.pixel;
    if (cells_.empty() && entries_ > 0) {
      cells_.resize(static_cast<size_t>(entries_));
      for (int i = 0; i < entries_; ++i) cells_[static_cast<size_t>(i)].pixel = static_cast<unsigned long>(i);
      x_.queryColors(display_, colormap_, cells_.data(), entries_);
    }
    unsigned long best = 0;
    long bestDistance = -1;
    for (const XColor& cell : cells_) {
      const long dr = (cell.red >> 8) - static_cast<long>(c.r), dg = (cell.green >> 8) - static_cast<long>(c.g),
                 db = (cell.blue >> 8) - static_cast<long>(c.b);
      const long distance = dr * dr + dg * dg + db * db;
      if (bestDistance < 0 || distance < bestDistance) best = cell.pixel, bestDistance = distance;
    }
    return best;
  }

 private:
  const Xlib& x_;
  Display* display_;
  Colormap colormap_;
  int entries_;
  std::vector<XColor> cells_;
};

// A window drawn here: its picture is the background of the window, which the display itself
// puts back wherever the window is uncovered.
struct DrawnWindow {
  Display* display = nullptr;
  Window window = 0;
  Visual* visual = nullptr;
  int depth = 0;
  Colormap colormap = 0;
  // Every handheld pixel value as the window's, for the flag it was made for.
  std::vector<uint32_t> table;
  bool tableIs565 = false;
  XImage* image = nullptr;
  Pixmap pixmap = 0;
  GC gc = nullptr;
};

std::map<void*, DrawnWindow>& drawnWindows() {
  static std::map<void*, DrawnWindow> windows;
  return windows;
}

void release(const Xlib& x, DrawnWindow& w) {
  if (w.image) XDestroyImage(w.image);  // its data too, which malloc gave
  if (w.gc) x.freeGC(w.display, w.gc);
  if (w.pixmap) x.freePixmap(w.display, w.pixmap);
  w.image = nullptr;
  w.gc = nullptr;
  w.pixmap = 0;
}

// The window's pixel for every handheld pixel value: placed at the visual's channels, or the
// nearest of a cube of colours in its colormap (six levels a channel where the colormap has room).
void fillTable(const Xlib& x, DrawnWindow& w, bool is565) {
  w.table.assign(65536, 0);
  w.tableIs565 = is565;
  if (!colormapped(w.visual)) {
    const PixelLayout layout = layoutOf(w.visual, w.depth);
    for (uint32_t v = 0; v < 65536; ++v) w.table[v] = packPixel(static_cast<uint16_t>(v), is565, layout);
    return;
  }
  int levels = 2;
  while (levels < 6 && (levels + 1) * (levels + 1) * (levels + 1) <= w.visual->map_entries) ++levels;
  ColourCells cells(x, w.display, w.colormap, w.visual);
  std::vector<uint32_t> cube(static_cast<size_t>(levels * levels * levels));
  for (int i = 0; i < levels * levels * levels; ++i) {
    auto level = [&](int l) { return static_cast<uint32_t>(l * 255 / (levels - 1)); };
    cube[static_cast<size_t>(i)] =
        static_cast<uint32_t>(cells.pixel(Rgb8{level(i / (levels * levels)), level(i / levels % levels), level(i % levels)}));
  }
  auto nearest = [&](uint32_t c) { return static_cast<int>((c * static_cast<uint32_t>(levels - 1) + 127) / 255); };
  for (uint32_t v = 0; v < 65536; ++v) {
    const Rgb8 c = rgbOf(static_cast<uint16_t>(v), is565);
    w.table[v] = cube[static_cast<size_t>((nearest(c.r) * levels + nearest(c.g)) * levels + nearest(c.b))];
  }
}

bool begin(const Xlib& x, void* sdlWindow, DrawnWindow& w, char* why, size_t whySize) {
  if (w.display) return true;
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (!SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) || info.subsystem != SDL_SYSWM_X11) {
    std::snprintf(why, whySize, "the window is not one of an X display");
    return false;
  }
  XWindowAttributes a;
  if (!x.getWindowAttributes(info.info.x11.display, info.info.x11.window, &a)) {
    std::snprintf(why, whySize, "the X display does not describe the window");
    return false;
  }
  if (a.visual->c_class != TrueColor && a.visual->c_class != DirectColor && !colormapped(a.visual)) {
    std::snprintf(why, whySize, "the X display's visual (class %d, depth %d) is none the game can draw in",
                  a.visual->c_class, a.depth);
    return false;
  }
  w.display = info.info.x11.display;
  w.window = info.info.x11.window;
  w.visual = a.visual;
  w.depth = a.depth;
  w.colormap = a.colormap;
  // SDL gives a window a colormap of its own, which only a window manager installs: where the
  // window's visual is the screen's, its colours go into the screen's colormap, shown with or
  // without one.
  if ((a.visual->c_class == PseudoColor || a.visual->c_class == GrayScale) &&
      a.visual == DefaultVisualOfScreen(a.screen)) {
    w.colormap = DefaultColormapOfScreen(a.screen);
    x.setWindowColormap(w.display, w.window, w.colormap);
  }
  return true;
}

// Writes one row of window pixels into the image, each pixel `scale` times.
void putRow(XImage* image, int y, const uint32_t* values, int count, int scale) {
  char* row = image->data + static_cast<size_t>(y) * static_cast<size_t>(image->bytes_per_line);
  const bool native = image->byte_order == (__BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__ ? LSBFirst : MSBFirst);
  if (native && image->bits_per_pixel == 32) {
    auto* out = reinterpret_cast<uint32_t*>(row);
    for (int x = 0; x < count; ++x)
      for (int i = 0; i < scale; ++i) *out++ = values[x];
  } else if (native && image->bits_per_pixel == 16) {
    auto* out = reinterpret_cast<uint16_t*>(row);
    for (int x = 0; x < count; ++x)
      for (int i = 0; i < scale; ++i) *out++ = static_cast<uint16_t>(values[x]);
  } else if (image->bits_per_pixel == 8) {
    auto* out = reinterpret_cast<uint8_t*>(row);
    for (int x = 0; x < count; ++x)
      for (int i = 0; i < scale; ++i) *out++ = static_cast<uint8_t>(values[x]);
  } else {
    for (int x = 0; x < count; ++x)
      for (int i = 0; i < scale; ++i) XPutPixel(image, x * scale + i, y, values[x]);
  }
}

// The size another client gave the window, in its ConfigureNotify events (the one the display
// sends whenever it changes).
struct ToldSize {
  Window window;
  int width, height;
  bool other;
};

Bool noteToldSize(Display*, XEvent* event, XPointer size) {
  auto* told = reinterpret_cast<ToldSize*>(size);
  const XConfigureEvent& e = event->xconfigure;
  if (event->type == ConfigureNotify && e.window == told->window && (e.width != told->width || e.height != told->height))
    told->other = true;
  return False;  // every event stays where it is, for SDL
}

}  // namespace

void watchX11Display(void (*gone)()) {
  whenGone = gone;
  const Xlib& x = xlib();
  if (!x.loaded) return;
  x.setIOErrorHandler(displayGone);
  x.setErrorHandler(requestFailed);
  if (!watched) watched = x.openDisplay(nullptr);
}

int x11WatchDescriptor() { return watched ? ConnectionNumber(watched) : -1; }

void checkX11Connection() {
  const Xlib& x = xlib();
  if (watched && x.loaded) x.sync(watched, False);
}

void keepToDisplaysScreen() {
  // Without the outputs' list the driver describes the one screen Xlib opens; a setting of the
  // user's own (SDL_VIDEO_X11_XRANDR) goes first.
  if (screenOfDisplay(std::getenv("DISPLAY")) > 0) SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_XRANDR, "0", SDL_HINT_DEFAULT);
}

namespace {

// DISPLAY's screen as the display describes it, asked through a connection of its own once for
// each value of DISPLAY.
struct ScreenFacts {
  bool known = false;
  int depth = 0, bitsPerPixel = 0;
  VisualID visual = 0;
  bool colormapped = false;
};

const ScreenFacts& screenFacts() {
  static std::map<std::string, ScreenFacts> facts;
  const char* name = std::getenv("DISPLAY");
  ScreenFacts& f = facts[name ? name : ""];
  const Xlib& x = xlib();
  if (f.known || !x.loaded) return f;
  Display* display = x.openDisplay(nullptr);
  if (!display) return f;
  const int screen = DefaultScreen(display);
  f.depth = f.bitsPerPixel = DefaultDepth(display, screen);
  int count = 0;
  if (XPixmapFormatValues* formats = x.listPixmapFormats(display, &count)) {
    for (int i = 0; i < count; ++i)
      if (formats[i].depth == f.depth) f.bitsPerPixel = formats[i].bits_per_pixel;
    x.free(formats);
  }
  f.visual = DefaultVisual(display, screen)->visualid;
  f.colormapped = colormapped(DefaultVisual(display, screen));
  f.known = true;
  x.closeDisplay(display);
  return f;
}

}  // namespace

bool x11ScreenFormat(int* depth, int* bitsPerPixel) {
  const ScreenFacts& f = screenFacts();
  if (!f.known) return false;
  *depth = f.depth;
  *bitsPerPixel = f.bitsPerPixel;
  return true;
}

void useScreensVisual() {
  // A depth SDL knows beyond 8 bits is one of channels, as SDL's visual is: nothing to ask.
  SDL_DisplayMode mode;
  if (SDL_GetDesktopDisplayMode(0, &mode) == 0 && SDL_BITSPERPIXEL(mode.format) > 8) return;
  const ScreenFacts& f = screenFacts();
  if (!f.known || !f.colormapped) return;
  char id[32];
  std::snprintf(id, sizeof id, "0x%lx", static_cast<unsigned long>(f.visual));
  SDL_SetHintWithPriority(SDL_HINT_VIDEO_X11_WINDOW_VISUALID, id, SDL_HINT_DEFAULT);
}

bool keepX11WindowSize(void* sdlWindow, int width, int height, bool whenTold) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  if (width <= 0 || height <= 0 || !SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) ||
      info.subsystem != SDL_SYSWM_X11)
    return false;
  const Xlib& x = xlib();
  if (!x.loaded) return false;
  Display* display = info.info.x11.display;
  const Window window = info.info.x11.window;
  if (whenTold) {
    // The events received, and those on the connection read without waiting.
    ToldSize told{window, width, height, false};
    XEvent none;
    x.checkIfEvent(display, &none, noteToldSize, reinterpret_cast<XPointer>(&told));
    if (!told.other) return false;
  }
  Window root;
  int left, top;
  unsigned w = 0, h = 0, border, depth;
  if (!x.getGeometry(display, window, &root, &left, &top, &w, &h, &border, &depth)) return false;
  if (w == static_cast<unsigned>(width) && h == static_cast<unsigned>(height)) return false;
  x.resizeWindow(display, window, static_cast<unsigned>(width), static_cast<unsigned>(height));
  x.sync(display, False);
  return true;
}

bool showOnX11Window(void* sdlWindow, const uint16_t* pixels, int width, int height, bool is565, int scale, char* why,
                     size_t whySize) {
  const Xlib& x = xlib();
  if (!x.loaded) {
    std::snprintf(why, whySize, "the X library is not loaded");
    return false;
  }
  DrawnWindow& w = drawnWindows()[sdlWindow];
  if (!begin(x, sdlWindow, w, why, whySize)) {
    drawnWindows().erase(sdlWindow);
    return false;
  }
  if (w.table.empty() || w.tableIs565 != is565) fillTable(x, w, is565);
  const int outW = width * scale, outH = height * scale;
  if (w.image && (w.image->width != outW || w.image->height != outH)) release(x, w);
  if (!w.image) {
    w.image = x.createImage(w.display, w.visual, static_cast<unsigned>(w.depth), ZPixmap, 0, nullptr,
                            static_cast<unsigned>(outW), static_cast<unsigned>(outH), 32, 0);
    if (w.image) w.image->data = static_cast<char*>(std::calloc(static_cast<size_t>(w.image->bytes_per_line), static_cast<size_t>(outH)));
    if (!w.image || !w.image->data) {
      std::snprintf(why, whySize, "no picture of %d x %d pixels at a depth of %d could be made", outW, outH, w.depth);
      release(x, w);
      return false;
    }
    w.pixmap = x.createPixmap(w.display, w.window, static_cast<unsigned>(outW), static_cast<unsigned>(outH),
                              static_cast<unsigned>(w.depth));
    w.gc = x.createGC(w.display, w.pixmap, 0, nullptr);
  }
  std::vector<uint32_t> row(static_cast<size_t>(width));
  for (int y = 0; y < height; ++y) {
    const uint16_t* src = pixels + static_cast<size_t>(y) * static_cast<size_t>(width);
    for (int i = 0; i < width; ++i) row[static_cast<size_t>(i)] = w.table[src[i]];
    for (int i = 0; i < scale; ++i) putRow(w.image, y * scale + i, row.data(), width, scale);
  }
  x.putImage(w.display, w.pixmap, w.gc, w.image, 0, 0, 0, 0, static_cast<unsigned>(outW), static_cast<unsigned>(outH));
  x.setWindowBackgroundPixmap(w.display, w.window, w.pixmap);
  x.clearWindow(w.display, w.window);
  x.flush(w.display);
  return true;
}

void forgetX11Window(void* sdlWindow) {
  auto it = drawnWindows().find(sdlWindow);
  if (it == drawnWindows().end()) return;
  const Xlib& x = xlib();
  if (x.loaded) release(x, it->second);
  drawnWindows().erase(it);
}

bool x11BoxColours(const Rgb8* wanted, int count, Rgb8* given) {
  const Xlib& x = xlib();
  static Display* display = x.loaded ? x.openDisplay(nullptr) : nullptr;
  if (!display) return false;
  const int screen = DefaultScreen(display);
  Visual* visual = DefaultVisual(display, screen);
  ColourCells cells(x, display, DefaultColormap(display, screen), visual);
  const PixelLayout layout = layoutOf(visual, DefaultDepth(display, screen));
  for (int i = 0; i < count; ++i) {
    const unsigned long pixel = colormapped(visual) ? cells.pixel(wanted[i]) : packRgb8(wanted[i], layout);
    given[i] = Rgb8{static_cast<uint32_t>(pixel >> 16 & 0xFF), static_cast<uint32_t>(pixel >> 8 & 0xFF),
                    static_cast<uint32_t>(pixel & 0xFF)};
  }
  x.flush(display);
  return true;
}

int keyboardGrabOf(const void* sysWmMessage, unsigned long* xWindow) {
  const auto* message = static_cast<const SDL_SysWMmsg*>(sysWmMessage);
  if (!message || message->subsystem != SDL_SYSWM_X11) return 0;
  const XEvent& e = message->msg.x11.event;
  if (e.type != FocusIn && e.type != FocusOut) return 0;
  // The window's own focus, not one passing through it to a child or to the pointer.
  if (e.xfocus.detail == NotifyInferior || e.xfocus.detail == NotifyPointer) return 0;
  *xWindow = e.xfocus.window;
  if (e.type == FocusOut && e.xfocus.mode == NotifyGrab) return -1;
  if (e.type == FocusIn && e.xfocus.mode == NotifyUngrab) return 1;
  return 0;
}

bool isX11Window(void* sdlWindow, unsigned long xWindow) {
  SDL_SysWMinfo info;
  SDL_VERSION(&info.version);
  return sdlWindow && SDL_GetWindowWMInfo(static_cast<SDL_Window*>(sdlWindow), &info) &&
         info.subsystem == SDL_SYSWM_X11 && info.info.x11.window == xWindow;
}

}  // namespace standin::detail
