// The handheld display in an SDL window without any graphics driver: each picture goes straight
// into the window's software surface, every pixel as a block of scale x scale. Framebuffer
// acceleration stays off, since SDL would otherwise route the window through OpenGL, which
// costs a small program most of its memory and start-up time.
#include "SdlScreen.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <string>
#include <vector>

#include "PixelLayout.h"
#include "X11Display.h"

namespace standin::detail {

namespace {

// The packing of handheld pixels into a surface's format looked up a byte at a time: every bit of
// the result is a copy of one bit of the pixel (or a fixed bit), so a pixel's value is the OR of
// its two bytes' values. The format's masks are copied out, as the surface's bytes could otherwise
// alias them.
struct PackTable {
  PackTable(const SDL_PixelFormat* f, bool is565) {
    PixelLayout layout;
    layout.red = f->Rmask;
    layout.green = f->Gmask;
    layout.blue = f->Bmask;
    layout.fixed = f->Amask;
    for (Uint32 i = 0; i < 256; ++i)
      low[i] = packPixel(static_cast<uint16_t>(i), is565, layout), high[i] = packPixel(static_cast<uint16_t>(i << 8), is565, layout);
  }
  Uint32 operator()(uint16_t v) const { return low[v & 0xFF] | high[v >> 8]; }
  Uint32 low[256], high[256];
};

// The windows whose surface holds a picture, and those whose format SDL has none for.
std::set<SDL_Window*>& shown() {
  static std::set<SDL_Window*> windows;
  return windows;
}
std::set<SDL_Window*>& drawnByX() {
  static std::set<SDL_Window*> windows;
  return windows;
}

// A window that cannot show its pictures is said once: every frame after would say it again.
bool failed(const char* why) {
  static bool said = false;
  if (!said) say("the window shows nothing: %s", why);
  said = true;
  return false;
}

bool usableArea(SDL_Rect* area) {
  return SDL_GetDisplayUsableBounds(0, area) == 0 && area->w > 0 && area->h > 0;
}

}  // namespace

int screenScale(int width, int height) {
  if (const char* chosen = std::getenv("TVN_SCALE")) {
    const int s = std::atoi(chosen);
    if (s >= 1 && s <= 8) return s;
  }
  SDL_Rect usable;
  if (width <= 0 || height <= 0 || !usableArea(&usable)) return 1;
  const int s = std::min(usable.w / width, (usable.h - 40) / height);
  return std::max(1, std::min(s, 3));
}

bool screenHolds(int width, int height) {
  SDL_Rect usable;
  if (!usableArea(&usable) || (width <= usable.w && height <= usable.h)) return true;
  static bool said = false;
  if (!said)
    say("the screen (%d x %d) cannot hold the game's window (%d x %d): part of it stays off the screen", usable.w,
        usable.h, width, height);
  said = true;
  return false;
}

SDL_Point placeOnScreen(int width, int height) {
  SDL_Rect usable;
  if (!usableArea(&usable)) return SDL_Point{SDL_WINDOWPOS_CENTERED, SDL_WINDOWPOS_CENTERED};
  screenHolds(width, height);
  return SDL_Point{usable.x + std::max(0, (usable.w - width) / 2), usable.y + std::max(0, (usable.h - height) / 2)};
}

bool showOnWindowSurface(SDL_Window* window, const ScreenImage& image, int scale) {
  if (image.pixels.empty() || scale < 1) return false;
  const bool is565 = (image.format & 0x80) != 0;
  // Read when the window's surface is made, the first time; a user's own setting goes first.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  SDL_Surface* surface = drawnByX().count(window) ? nullptr : SDL_GetWindowSurface(window);
  if (!surface || SDL_ISPIXELFORMAT_INDEXED(surface->format->format)) {
    // SDL has no format for some visuals, and one of colormap cells for others, whose colours it
    // leaves to the program: the X display is given the picture in the window's own.
    const std::string sdlWhy = drawnByX().count(window) ? ""
                               : surface                ? std::string(SDL_GetPixelFormatName(surface->format->format)) + "; "
                                                        : std::string(SDL_GetError()) + "; ";
    char why[200];
    if (showOnX11Window(window, image.pixels.data(), image.width, image.height, is565, scale, why, sizeof why)) {
      drawnByX().insert(window);
      return true;
    }
    return failed((sdlWhy + why).c_str());
  }
  const int bytes = surface->format->BytesPerPixel;
  if (bytes < 2 || bytes > 4) return failed(SDL_GetPixelFormatName(surface->format->format));
  const PackTable pack(surface->format, is565);

  const int width = std::min(image.width, surface->w / scale);
  const int height = std::min(image.height, surface->h / scale);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return failed(SDL_GetError());
  auto* base = static_cast<Uint8*>(surface->pixels);
  for (int y = 0; y < height; ++y) {
    Uint8* row = base + static_cast<size_t>(y) * scale * surface->pitch;
    const uint16_t* src = image.pixels.data() + static_cast<size_t>(y) * image.width;
    if (bytes == 4 && scale == 1) {
      auto* out = reinterpret_cast<Uint32*>(row);
      for (int x = 0; x < width; ++x) out[x] = pack(src[x]);
    } else if (bytes == 4) {
      auto* out = reinterpret_cast<Uint32*>(row);
      for (int x = 0; x < width; ++x) {
        const Uint32 p = pack(src[x]);
        for (int i = 0; i < scale; ++i) *out++ = p;
      }
    } else if (bytes == 2) {
      auto* out = reinterpret_cast<Uint16*>(row);
      for (int x = 0; x < width; ++x) {
        const Uint16 p = static_cast<Uint16>(pack(src[x]));
        for (int i = 0; i < scale; ++i) *out++ = p;
      }
    } else {
      // Three bytes a pixel, the value's low byte first, as SDL lays out such formats here.
      Uint8* out = row;
      for (int x = 0; x < width; ++x) {
        const Uint32 p = pack(src[x]);
        for (int i = 0; i < scale; ++i, out += 3) out[0] = static_cast<Uint8>(p), out[1] = static_cast<Uint8>(p >> 8), out[2] = static_cast<Uint8>(p >> 16);
      }
    }
    for (int i = 1; i < scale; ++i)
      std::memcpy(row + static_cast<size_t>(i) * surface->pitch, row, static_cast<size_t>(width) * scale * bytes);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  shown().insert(window);
  return SDL_UpdateWindowSurface(window) == 0 || failed(SDL_GetError());
}

void refreshWindowSurface(SDL_Window* window) {
  if (shown().count(window)) SDL_UpdateWindowSurface(window);
}

void forgetWindowSurface(SDL_Window* window) {
  shown().erase(window);
  drawnByX().erase(window);
  forgetX11Window(window);
}

}  // namespace standin::detail
