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
  if (!backBuffer && bitsPerPixel == 16 && width > 0 && height > 0) allocateBackBuffer(size);
  // A buffer kept for a layout of the same size still needs the new layout's origin: with other
  // pitches pixel (0, 0) lies elsewhere in it.
  origin = backBuffer ? backBuffer - lowest : nullptr;
  return GenericRender::init(window);
}

void RenderPPC::allocateBackBuffer(size_t size) {
  delete[] backBuffer;
  backBuffer = new uint16_t[size + copySlack]();
  backBufferSize = size;
}

uint16_t RenderPPC::spareBit() const {
  if (format & kfDirect565) return 0x0020;
  if (format & kfDirect555) return 0x8000;
  return 0;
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
void nativePixels(const uint8_t* __restrict in, size_t n, uint16_t* __restrict px, uint16_t transparentBit) {
  for (size_t i = 0; i < n; ++i, in += bytes) {
    const uint32_t c = textureWord<bytes>(in);
    const uint32_t r = (c >> 19) & 0x1F, g = (c >> 11) & 0x1F, b = (c >> 3) & 0x1F;
    px[i] = static_cast<uint16_t>(r << redShift | g << greenShift | b | (c == textureMagenta ? transparentBit : 0));
  }
}

template <int redShift, int greenShift>
void nativePixels(int bytes, const uint8_t* in, size_t n, uint16_t* px, uint16_t transparentBit) {
  switch (bytes) {
    case 1: nativePixels<1, redShift, greenShift>(in, n, px, transparentBit); break;
    case 4: nativePixels<4, redShift, greenShift>(in, n, px, transparentBit); break;
    default: nativePixels<3, redShift, greenShift>(in, n, px, transparentBit); break;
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
  t->rgb.reset();
  t->mask.reset();
  t->transparentBit = 0;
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
  if (t->pinned) t->rgb = textureWords(*t);
  const size_t n = static_cast<size_t>(t->width) * static_cast<size_t>(t->height);
  std::unique_ptr<uint8_t[]> px(new uint8_t[(n + copySlack) * 2]());
  auto* p16 = reinterpret_cast<uint16_t*>(px.get());
  const uint16_t bit = spareBit();
  if (format & kfDirect565)
    nativePixels<11, 6>(t->bytesPerPixel, t->pixels.get(), n, p16, bit);
  else
    nativePixels<10, 5>(t->bytesPerPixel, t->pixels.get(), n, p16, bit);
  t->pixels = std::move(px);
  t->pixelCount = n + copySlack;
  t->mask.reset();
  t->transparentBit = bit;
  t->bytesPerPixel = 0;
}

std::unique_ptr<uint8_t[]> RenderPPC::convertImage(int w, int h, const uint8_t* rows) {
  if (!rows || w < 1 || h < 1 || bitsPerPixel != 16) return nullptr;
  std::unique_ptr<uint8_t[]> out(new uint8_t[(static_cast<size_t>(w) * h + copySlack) * 2]());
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

namespace {

// Image copies, row by row. A sprite's row is short (glyphs of a few pixels, map cells of 24) and
// the map view draws thousands of them a frame, so each row is a few vector moves of 8 pixels
// without a loop of its own. A row of 8 pixels or more is covered by vectors the last of which ends
// at w and overlaps the one before it: a copy of a pixel gives the same result however often it
// is done, and the last vector is read before the ones it overlaps are written, so the overlap is
// exact. A shorter row is one vector whose lanes past w keep the destination as it is.
typedef uint16_t Px8 __attribute__((vector_size(16)));

template <class V>
inline V loadPx(const uint16_t* p) {
  V v;
  std::memcpy(&v, p, sizeof v);
  return v;
}

template <class V>
inline void storePx(uint16_t* p, V v) {
  std::memcpy(p, &v, sizeof v);
}

// A masked copy takes the source pixels whose transparent bit is clear and keeps the
// destination elsewhere; a plain copy takes every source pixel without that bit.
template <class V, bool masked>
inline V copyPx(const uint16_t* d, const uint16_t* s, uint16_t bit) {
  const V sv = loadPx<V>(s);
  if (!masked) return sv & static_cast<uint16_t>(~bit);
  const V take = reinterpret_cast<V>((sv & bit) == V{});
  return (sv & take) | (loadPx<V>(d) & ~take);
}

// A row of w pixels in k vectors of n lanes, n * (k - 1) < w <= n * k: everything is read before
// anything is written.
template <class V, bool masked, int k>
inline void copySpan(uint16_t* d, const uint16_t* s, int w, uint16_t bit) {
  constexpr int n = sizeof(V) / sizeof(uint16_t);
  V out[k];
  for (int j = 0; j < k - 1; ++j) out[j] = copyPx<V, masked>(d + j * n, s + j * n, bit);
  out[k - 1] = copyPx<V, masked>(d + w - n, s + w - n, bit);
  for (int j = 0; j < k - 1; ++j) storePx(d + j * n, out[j]);
  storePx(d + w - n, out[k - 1]);
}

// 1 to 8 pixels a row. It reads (and writes back as they were) up to 7 pixels past the row, for
// which every source and destination array has room at its end (copySlack).
template <bool masked>
inline void copyNarrow(uint16_t* d, ptrdiff_t dStep, const uint16_t* s, size_t sStep, int w, int h, uint16_t bit) {
  static const uint16_t lanes[16] = {0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF, 0xFFFF};
  const Px8 inside = loadPx<Px8>(lanes + 8 - w);
  for (; h > 0; --h, d += dStep, s += sStep) {
    const Px8 sv = loadPx<Px8>(s);
    const Px8 take = masked ? inside & reinterpret_cast<Px8>((sv & bit) == Px8{}) : inside;
    storePx(d, (sv & take & static_cast<uint16_t>(~bit)) | (loadPx<Px8>(d) & ~take));
  }
}

// A longer row: vectors one after the other, the last read first.
template <class V, bool masked>
inline void copyLongSpan(uint16_t* d, const uint16_t* s, int w, uint16_t bit) {
  constexpr int n = sizeof(V) / sizeof(uint16_t);
  const int last = w - n;
  const V tail = copyPx<V, masked>(d + last, s + last, bit);
  for (int i = 0; i < last; i += n) storePx(d + i, copyPx<V, masked>(d + i, s + i, bit));
  storePx(d + last, tail);
}

template <class V, bool masked, int k>
inline void copyRows(uint16_t* d, ptrdiff_t dStep, const uint16_t* s, size_t sStep, int w, int h, uint16_t bit) {
  for (; h > 0; --h, d += dStep, s += sStep)
    if constexpr (k > 0)
      copySpan<V, masked, k>(d, s, w, bit);
    else
      copyLongSpan<V, masked>(d, s, w, bit);
}

// Rows of w pixels, adjacent in the destination; the shape of a row's copy is chosen once.
template <bool masked>
void copyRect(uint16_t* d, ptrdiff_t dStep, const uint16_t* s, size_t sStep, int w, int h, uint16_t bit) {
  switch ((w + 7) / 8) {
    case 0: return;
    case 1: return copyNarrow<masked>(d, dStep, s, sStep, w, h, bit);
    case 2: return copyRows<Px8, masked, 2>(d, dStep, s, sStep, w, h, bit);
    case 3: return copyRows<Px8, masked, 3>(d, dStep, s, sStep, w, h, bit);
    case 4: return copyRows<Px8, masked, 4>(d, dStep, s, sStep, w, h, bit);
    default: return copyRows<Px8, masked, 0>(d, dStep, s, sStep, w, h, bit);
  }
}

}  // namespace

void RenderPPC::copyRotated(uint16_t* row, const uint16_t* src, size_t texWidth, int w, int h, uint16_t bit,
                            bool masked) {
  for (; h > 0; --h, src += texWidth, row += yStep) {
    cursor = row;
    for (int i = 0; i < w; ++i, cursor += xStep)
      if (!masked || !(src[i] & bit)) *cursor = static_cast<uint16_t>(src[i] & ~bit);
  }
}

void RenderPPC::copyPixelByPixel(uint16_t* row, Texture* t, size_t first, int w, int h, bool masked) {
  const size_t texWidth = static_cast<size_t>(t->width);
  // Pixels that mark no transparency of their own (prepared by the base path) are masked by the
  // texture's mask. It is fetched first: fetching it may read the texture again.
  const auto* mask = masked && !t->transparentBit ? reinterpret_cast<const uint16_t*>(t->getMaskPixels()) : nullptr;
  const auto* pixels = reinterpret_cast<const uint16_t*>(t->getPixels());
  if (!pixels) return;
  const uint16_t* src = pixels + first;
  if (!mask) return copyRotated(row, src, texWidth, w, h, t->transparentBit, masked);
  mask += first;
  for (; h > 0; --h, src += texWidth, mask += texWidth, row += yStep) {
    cursor = row;
    for (int i = 0; i < w; ++i, cursor += xStep)
      if (!mask[i]) *cursor = src[i];
  }
}

template <bool masked>
inline bool RenderPPC::copyImage(int x, int y, int w, int h, Texture* t, int sx, int sy) {
  if (!origin || !t) return false;
  const auto* src = reinterpret_cast<const uint16_t*>(t->getPixels());
  if (!src) return false;
  if (w < 1 || h < 1 || sx < 0 || sy < 0 || sx + w > t->width || sy + h > t->height) return false;
  if (x > width || y > height) return true;
  if (bitsPerPixel != 16) return false;
  if (x < 0) sx -= x, w += x, x = 0;
  if (w > width - x) w = width - x;
  if (y < 0) sy -= y, h += y, y = 0;
  if (h > height - y) h = height - y;
  if (w <= 0 || h <= 0) return true;

  const size_t texWidth = static_cast<size_t>(t->width);
  const size_t first = static_cast<size_t>(sy) * texWidth + static_cast<size_t>(sx);
  uint16_t* row = origin + x * xStep + y * yStep;
  // The frame buffer's usual layout, rows of adjacent pixels, has loops of its own, whose vectors
  // read up to 7 pixels past a row (never past the picture's last pixel by more): only where the
  // pixels have room for that, and when a masked copy finds the transparency marked in the pixels
  // themselves.
  const bool room = t->pixelCount >= texWidth * static_cast<size_t>(t->height) + copySlack - 1;
  if (xStep == 1 && room && (!masked || t->transparentBit))
    copyRect<masked>(row, yStep, src + first, texWidth, w, h, t->transparentBit);
  else
    copyPixelByPixel(row, t, first, w, h, masked);
  return true;
}

bool RenderPPC::drawImage(int x, int y, int w, int h, Texture* t, int sx, int sy) {
  return copyImage<false>(x, y, w, h, t, sx, sy);
}

bool RenderPPC::drawImageMasked(int x, int y, int w, int h, Texture* t, int sx, int sy) {
  return copyImage<true>(x, y, w, h, t, sx, sy);
}

bool RenderPPC::drawImageEx(Color, int x, int y, int w, int h, Texture* t, int sx, int sy) {
  return copyImage<true>(x, y, w, h, t, sx, sy);
}
