#include "platform/wm5/RenderPPC.h"

#include <algorithm>
#include <cstring>

#include "engine/Texture.h"
#include "gx.h"

RenderPPC::~RenderPPC() { delete[] backBuffer; }

bool RenderPPC::init(HWND window) {
  setViewport();
  GXDisplayProperties p = GXGetDisplayProperties();
  width = static_cast<int32_t>(p.cxWidth);
  height = static_cast<int32_t>(p.cyHeight);
  bitsPerPixel = static_cast<int32_t>(p.cBPP);
  format = p.ffFormat;
  xStep = static_cast<int32_t>(p.cbxPitch / 2);
  yStep = static_cast<int32_t>(p.cbyPitch / 2);
  lowest = highest = 0;
  const int32_t xSpan = (width - 1) * xStep, ySpan = (height - 1) * yStep;
  (xStep < 0 ? lowest : highest) += xSpan;
  (yStep < 0 ? lowest : highest) += ySpan;
  // A second init for a display of another size gets a buffer of the new size.
  const size_t size = static_cast<size_t>(highest - lowest + 1);
  if (backBuffer && size != backBufferSize) {
    delete[] backBuffer;
    backBuffer = origin = nullptr;
  }
  if (!backBuffer && bitsPerPixel == 16 && width > 0 && height > 0) {
    backBuffer = new uint16_t[size]();
    backBufferSize = size;
  }
  // A buffer kept for a layout of the same size still needs the new layout's origin: with other
  // pitches pixel (0, 0) lies elsewhere in it.
  origin = backBuffer ? backBuffer - lowest : nullptr;
  return GenericRender::init(window);
}

uint16_t RenderPPC::nativeColor(Color color) const {
  const uint32_t r = color & 0xFF, g = (color >> 8) & 0xFF, b = (color >> 16) & 0xFF;
  // 565 keeps five bits of green too: its lowest green bit is always 0.
  if (format & kfDirect565) return static_cast<uint16_t>((r >> 3) << 11 | (g >> 3) << 6 | (b >> 3));
  if (format & kfDirect555) return static_cast<uint16_t>((r >> 3) << 10 | (g >> 3) << 5 | (b >> 3));
  return 0;
}

namespace {

// One row of bottom-up B, G, R bytes as native pixels: the conversion of nativeColor, with the
// format chosen once for the whole image rather than for every pixel.
template <int redShift, int greenShift>
void convertRow(const uint8_t* __restrict src, uint16_t* __restrict dst, int w) {
  for (int x = 0; x < w; ++x, src += 3)
    dst[x] = static_cast<uint16_t>((src[2] >> 3) << redShift | (src[1] >> 3) << greenShift | (src[0] >> 3));
}

// The native pixel and the mask value of every pixel read: what the base preparation gets
// through its bottom-up images and convertImage.
template <int bytes, int redShift, int greenShift>
void nativePixels(const uint8_t* __restrict in, size_t n, uint16_t* __restrict px, uint16_t* __restrict mask,
                  uint16_t transparent) {
  for (size_t i = 0; i < n; ++i, in += bytes) {
    const uint32_t c = textureWord<bytes>(in);
    const uint32_t r = (c >> 19) & 0x1F, g = (c >> 11) & 0x1F, b = (c >> 3) & 0x1F;
    px[i] = static_cast<uint16_t>(r << redShift | g << greenShift | b);
    mask[i] = c == textureMagenta ? transparent : 0;
  }
}

template <int redShift, int greenShift>
void nativePixels(int bytes, const uint8_t* in, size_t n, uint16_t* px, uint16_t* mask, uint16_t transparent) {
  switch (bytes) {
    case 1: nativePixels<1, redShift, greenShift>(in, n, px, mask, transparent); break;
    case 4: nativePixels<4, redShift, greenShift>(in, n, px, mask, transparent); break;
    default: nativePixels<3, redShift, greenShift>(in, n, px, mask, transparent); break;
  }
}

}  // namespace

void RenderPPC::prepareTexture(Texture* t) {
  if (!t || !t->pixels) return;
  // Another depth or format, or an empty picture: the base path, which has little or nothing to do.
  if (bitsPerPixel != 16 || !(format & (kfDirect565 | kfDirect555)) || t->width < 1 || t->height < 1) {
    GenericRender::prepareTexture(t);
    return;
  }
  if (t->pinned)
    t->rgb = textureWords(*t);
  else
    t->rgb.reset();
  t->mask.reset();
  t->deferredBy = this;
}

void RenderPPC::finishTexture(Texture* t) {
  if (!t || t->deferredBy != this) return;
  t->deferredBy = nullptr;
  if (!t->pixels) return;
  // The display may have changed its depth or format since the texture was read.
  if (bitsPerPixel != 16 || !(format & (kfDirect565 | kfDirect555))) {
    GenericRender::prepareTexture(t);
    return;
  }
  const size_t n = static_cast<size_t>(t->width) * static_cast<size_t>(t->height);
  std::unique_ptr<uint8_t[]> px(new uint8_t[n * 2]), mask(new uint8_t[n * 2]);
  auto* p16 = reinterpret_cast<uint16_t*>(px.get());
  auto* m16 = reinterpret_cast<uint16_t*>(mask.get());
  const uint16_t transparent = nativeColor(0x00FFFFFF);
  if (format & kfDirect565)
    nativePixels<11, 6>(t->bytesPerPixel, t->pixels.get(), n, p16, m16, transparent);
  else
    nativePixels<10, 5>(t->bytesPerPixel, t->pixels.get(), n, p16, m16, transparent);
  t->pixels = std::move(px);
  t->mask = std::move(mask);
  t->bytesPerPixel = 0;
}

std::unique_ptr<uint8_t[]> RenderPPC::convertImage(int w, int h, const uint8_t* rows) {
  if (!rows || w < 1 || h < 1 || bitsPerPixel != 16) return nullptr;
  std::unique_ptr<uint8_t[]> out(new uint8_t[static_cast<size_t>(w) * h * 2]);
  auto* px = reinterpret_cast<uint16_t*>(out.get());
  const size_t stride = static_cast<size_t>((w + 3) & ~3) * 3;
  for (int y = 0; y < h; ++y) {
    const uint8_t* src = rows + stride * static_cast<size_t>(h - 1 - y);
    uint16_t* dst = px + static_cast<size_t>(y) * w;
    if (format & kfDirect565)
      convertRow<11, 6>(src, dst, w);
    else if (format & kfDirect555)
      convertRow<10, 5>(src, dst, w);
    else
      std::fill(dst, dst + w, 0);
  }
  return out;
}

void RenderPPC::beginDraw() { frame = static_cast<uint16_t*>(GXBeginDraw()); }

void RenderPPC::endDraw() {
  if (frame && backBuffer)
    std::memcpy(frame + lowest, backBuffer, static_cast<size_t>(highest - lowest + 1) * sizeof(uint16_t));
  GXEndDraw();
}

void RenderPPC::clear(Color color) {
  if (!origin) return;
  const uint16_t c = nativeColor(color);
  const size_t size = static_cast<size_t>(highest - lowest + 1);
  // When every pixel of the buffer is a screen pixel the buffer is filled in one go.
  if (size == static_cast<size_t>(width) * height) {
    std::fill(backBuffer, backBuffer + size, c);
    return;
  }
  for (int y = 0; y < height; ++y) rowRun(0, width, y, c);
}

void RenderPPC::setPixel(int x, int y, Color color) {
  if (!origin || x < 0 || y < 0 || x >= width || y >= height || bitsPerPixel != 16) return;
  origin[x * xStep + y * yStep] = nativeColor(color);
}

void RenderPPC::rowRun(int x1, int x2, int y, uint16_t c) {
  if (y < 0 || y >= height) return;
  x1 = std::max(x1, 0);
  x2 = std::min(x2, width);
  if (x1 >= x2) return;
  cursor = origin + x1 * xStep + y * yStep;
  if (xStep == 1) {
    std::fill(cursor, cursor + (x2 - x1), c);
    return;
  }
  for (int n = x2 - x1; n > 0; --n, cursor += xStep) *cursor = c;
}

void RenderPPC::columnRun(int x, int y1, int y2, uint16_t c) {
  if (x < 0 || x >= width) return;
  y1 = std::max(y1, 0);
  y2 = std::min(y2, height);
  if (y1 >= y2) return;
  cursor = origin + x * xStep + y1 * yStep;
  for (int n = y2 - y1; n > 0; --n, cursor += yStep) *cursor = c;
}

void RenderPPC::fillRect(int x, int y, int w, int h, Color color) {
  if (!origin) return;
  if (w > width - x) w = width - x;
  if (x < 0) w += x, x = 0;
  if (y < 0) h += y, y = 0;
  if (h > height - y) h = height - y;
  if (w <= 0 || h <= 0) return;
  const uint16_t c = nativeColor(color);
  for (int row = y; row < y + h; ++row) rowRun(x, x + w, row, c);
}

void RenderPPC::frameRect2(int x1, int y1, int x2, int y2, Color colorRightBottom, Color colorLeftTop) {
  if (!origin) return;
  const uint16_t rb = nativeColor(colorRightBottom), lt = nativeColor(colorLeftTop);
  columnRun(x1, y1, y2, lt);
  columnRun(x2, y1, y2, rb);
  rowRun(x1, x2, y1, lt);
  rowRun(x1, x2, y2, rb);
}

void RenderPPC::fillFramedRect(int x1, int y1, int x2, int y2, Color colorRightBottom, Color colorFill,
                               Color colorLeftTop) {
  fillRect(x1, y1, x2 - x1, y2 - y1, colorFill);
  frameRect2(x1, y1, x2, y2, colorRightBottom, colorLeftTop);
}

void RenderPPC::frameRect(int x1, int y1, int x2, int y2, Color color) { frameRect2(x1, y1, x2, y2, color, color); }

bool RenderPPC::drawImage(int x, int y, int w, int h, Texture* t, int sx, int sy) {
  return copyImage(x, y, w, h, t, sx, sy, false);
}

bool RenderPPC::drawImageMasked(int x, int y, int w, int h, Texture* t, int sx, int sy) {
  return copyImage(x, y, w, h, t, sx, sy, true);
}

bool RenderPPC::drawImageEx(Color, int x, int y, int w, int h, Texture* t, int sx, int sy) {
  return copyImage(x, y, w, h, t, sx, sy, true);
}

namespace {

// Written so that the compiler turns them into vector code: a row of a sprite is short, and the
// map view draws hundreds of them per frame.
void copyRow(uint16_t* __restrict dst, const uint16_t* __restrict src, int n) {
  std::memcpy(dst, src, static_cast<size_t>(n) * sizeof(uint16_t));
}

void copyRowMasked(uint16_t* __restrict dst, const uint16_t* __restrict src, const uint16_t* __restrict mask, int n) {
  for (int i = 0; i < n; ++i) {
    const uint16_t keep = mask[i] ? 0xFFFF : 0;
    dst[i] = static_cast<uint16_t>((dst[i] & keep) | (src[i] & ~keep));
  }
}

}  // namespace

bool RenderPPC::copyImage(int x, int y, int w, int h, Texture* t, int sx, int sy, bool masked) {
  if (!origin || !t) return false;
  const auto* src = reinterpret_cast<const uint16_t*>(t->getPixels());
  const auto* mask = masked ? reinterpret_cast<const uint16_t*>(t->getMaskPixels()) : nullptr;
  if (!src || (masked && !mask)) return false;
  if (w < 1 || h < 1 || sx < 0 || sy < 0 || sx + w > t->width || sy + h > t->height) return false;
  if (x > width || y > height) return true;
  if (bitsPerPixel != 16) return false;
  if (x < 0) sx -= x, w += x, x = 0;
  if (w > width - x) w = width - x;
  if (y < 0) sy -= y, h += y, y = 0;
  if (h > height - y) h = height - y;
  if (w <= 0 || h <= 0) return true;

  const size_t texWidth = static_cast<size_t>(t->width);
  const size_t at = static_cast<size_t>(sy) * texWidth + static_cast<size_t>(sx);
  src += at;
  uint16_t* row = origin + x * xStep + y * yStep;
  // The frame buffer's usual layout, rows of adjacent pixels, has loops of its own.
  if (xStep == 1 && masked) {
    for (mask += at; h > 0; --h, src += texWidth, mask += texWidth, row += yStep) copyRowMasked(row, src, mask, w);
    return true;
  }
  if (xStep == 1) {
    for (; h > 0; --h, src += texWidth, row += yStep) copyRow(row, src, w);
    return true;
  }
  if (masked) mask += at;
  for (; h > 0; --h, src += texWidth, row += yStep) {
    cursor = row;
    for (int i = 0; i < w; ++i, cursor += xStep)
      if (!masked || mask[i] == 0) *cursor = src[i];
    if (masked) mask += texWidth;
  }
  return true;
}
