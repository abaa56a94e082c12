// The handheld display in an SDL window without any graphics driver: each picture goes straight
// into the window's software surface, every pixel as a block of scale x scale. Framebuffer
// acceleration stays off, since SDL would otherwise route the window through OpenGL, which
// costs a small program most of its memory and start-up time.
#include "SdlScreen.h"

#include <cstdlib>
#include <cstring>
#include <set>
#include <vector>

namespace standin::detail {

namespace {

// A handheld pixel as the surface's: each channel widened to 8 bits, its top bits repeated in
// the low ones so that full intensity stays full, then packed at the surface's shifts. The
// shifts are copied out of the format, which the surface's bytes could otherwise alias.
struct Packer {
  explicit Packer(const SDL_PixelFormat* f, bool is565)
      : is565(is565), rLoss(f->Rloss), gLoss(f->Gloss), bLoss(f->Bloss), rShift(f->Rshift), gShift(f->Gshift),
        bShift(f->Bshift), alpha(f->Amask) {}
  Uint32 operator()(uint16_t v) const {
    Uint32 r = is565 ? v >> 11 : (v >> 10) & 0x1F, b = v & 0x1F;
    Uint32 g = is565 ? (v >> 5) & 0x3F : (v >> 5) & 0x1F;
    r = r << 3 | r >> 2;
    b = b << 3 | b >> 2;
    g = is565 ? (g << 2 | g >> 4) : (g << 3 | g >> 2);
    return (r >> rLoss) << rShift | (g >> gLoss) << gShift | (b >> bLoss) << bShift | alpha;
  }
  bool is565;
  int rLoss, gLoss, bLoss, rShift, gShift, bShift;
  Uint32 alpha;
};

// The same packing looked up a byte at a time: every bit of the result is a copy of one bit of the
// pixel (or the alpha), so a pixel's value is the OR of its two bytes' values.
struct PackTable {
  explicit PackTable(const Packer& pack) {
    for (Uint32 i = 0; i < 256; ++i) low[i] = pack(static_cast<uint16_t>(i)), high[i] = pack(static_cast<uint16_t>(i << 8));
  }
  Uint32 operator()(uint16_t v) const { return low[v & 0xFF] | high[v >> 8]; }
  Uint32 low[256], high[256];
};

// The windows whose surface holds a picture.
std::set<SDL_Window*>& shown() {
  static std::set<SDL_Window*> windows;
  return windows;
}

}  // namespace

int screenScale(int width, int height) {
  if (const char* chosen = std::getenv("TVN_SCALE")) {
    const int s = std::atoi(chosen);
    if (s >= 1 && s <= 8) return s;
  }
  SDL_Rect usable;
  if (width <= 0 || height <= 0 || SDL_GetDisplayUsableBounds(0, &usable) != 0) return 1;
  const int s = std::min(usable.w / width, (usable.h - 40) / height);
  return std::max(1, std::min(s, 3));
}

bool showOnWindowSurface(SDL_Window* window, const ScreenImage& image, int scale) {
  if (image.pixels.empty() || scale < 1) return false;
  // Read when the window's surface is made, the first time; a user's own setting goes first.
  SDL_SetHintWithPriority(SDL_HINT_FRAMEBUFFER_ACCELERATION, "0", SDL_HINT_DEFAULT);
  SDL_Surface* surface = SDL_GetWindowSurface(window);
  if (!surface) return false;
  const int bytes = surface->format->BytesPerPixel;
  if (bytes != 2 && bytes != 4) return false;
  const PackTable pack(Packer(surface->format, (image.format & 0x80) != 0));

  const int width = std::min(image.width, surface->w / scale);
  const int height = std::min(image.height, surface->h / scale);
  if (SDL_MUSTLOCK(surface) && SDL_LockSurface(surface) != 0) return false;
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
    } else {
      auto* out = reinterpret_cast<Uint16*>(row);
      for (int x = 0; x < width; ++x) {
        const Uint16 p = static_cast<Uint16>(pack(src[x]));
        for (int i = 0; i < scale; ++i) *out++ = p;
      }
    }
    for (int i = 1; i < scale; ++i)
      std::memcpy(row + static_cast<size_t>(i) * surface->pitch, row, static_cast<size_t>(width) * scale * bytes);
  }
  if (SDL_MUSTLOCK(surface)) SDL_UnlockSurface(surface);
  shown().insert(window);
  return SDL_UpdateWindowSurface(window) == 0;
}

void refreshWindowSurface(SDL_Window* window) {
  if (shown().count(window)) SDL_UpdateWindowSurface(window);
}

void forgetWindowSurface(SDL_Window* window) { shown().erase(window); }

}  // namespace standin::detail
