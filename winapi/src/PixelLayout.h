// The handheld display's pixels (RGB565, or RGB555 without the 565 flag) in a display's own layout
// of red, green and blue bits: for the window surfaces SDL keeps and for the X windows whose
// format SDL has none for (X11Display.cpp). Apart from State.h, as the X display's file uses it.
#pragma once

#include <cstdint>

namespace standin::detail {

// A channel of `from` bits as one of `to` bits: narrowed by its low bits, or widened by repeating
// it from the top, so that full intensity stays full (5 bits 0x1F are 8 bits 0xFF, 10 bits 0x3FF).
inline uint32_t widenChannel(uint32_t value, int from, int to) {
  if (to <= from) return value >> (from - to);
  uint32_t out = 0;
  int filled = 0;
  while (filled < to) out = out << from | value, filled += from;
  return out >> (filled - to);
}

// A handheld pixel's channels as it holds them: red and blue of 5 bits, green of 6 or 5.
struct HandheldChannels {
  uint32_t r, g, b;
  int greenBits;
};
inline HandheldChannels channelsOf(uint16_t v, bool is565) {
  return {is565 ? v >> 11 : (v >> 10) & 0x1Fu, is565 ? (v >> 5) & 0x3Fu : (v >> 5) & 0x1Fu, v & 0x1Fu, is565 ? 6 : 5};
}

// A handheld pixel's red, green and blue as 8 bits each.
struct Rgb8 {
  uint32_t r, g, b;
};
inline Rgb8 rgbOf(uint16_t v, bool is565) {
  const HandheldChannels c = channelsOf(v, is565);
  return {widenChannel(c.r, 5, 8), widenChannel(c.g, c.greenBits, 8), widenChannel(c.b, 5, 8)};
}

// Where a display keeps each channel of a pixel (any width, 10 bits at a depth of 30), and the bits
// set in every pixel (a full alpha).
struct PixelLayout {
  uint32_t red = 0, green = 0, blue = 0, fixed = 0;
};

inline int maskShift(uint32_t mask) {
  int s = 0;
  while (mask && !(mask & 1)) mask >>= 1, ++s;
  return s;
}
inline int maskBits(uint32_t mask) {
  int n = 0;
  for (; mask; mask >>= 1) n += static_cast<int>(mask & 1);
  return n;
}

// A channel of `bits` bits where `mask` keeps it.
inline uint32_t placeChannel(uint32_t value, int bits, uint32_t mask) {
  return (widenChannel(value, bits, maskBits(mask)) << maskShift(mask)) & mask;
}

// A handheld pixel in the layout: each channel widened from its own bits, not from 8.
inline uint32_t packPixel(uint16_t v, bool is565, const PixelLayout& layout) {
  const HandheldChannels c = channelsOf(v, is565);
  return placeChannel(c.r, 5, layout.red) | placeChannel(c.g, c.greenBits, layout.green) |
         placeChannel(c.b, 5, layout.blue) | layout.fixed;
}

// An 8-bit colour in the layout.
inline uint32_t packRgb8(const Rgb8& c, const PixelLayout& layout) {
  return placeChannel(c.r, 8, layout.red) | placeChannel(c.g, 8, layout.green) | placeChannel(c.b, 8, layout.blue) |
         layout.fixed;
}

}  // namespace standin::detail
