// The software renderer of the handheld builds. Every frame is drawn into a 16-bit back buffer in
// ordinary memory laid out exactly like the device's frame buffer, which endDraw copies to the
// display in one block, so no half-drawn frame is ever seen.
//
// Screen pixel (x, y) is origin[x * xStep + y * yStep]: the display's pitches decide the layout,
// so portrait, rotated and bottom-up frame buffers are all served by the same drawing code.
// Pixels are RGB 565 or RGB 555 as the display's format says. With a depth other than 16 bits
// nothing is drawn and the image operations return false.
#pragma once

#include <cstddef>
#include <cstdint>

#include "engine/GenericRender.h"

class RenderPPC : public GenericRender {
 public:
  RenderPPC() = default;
  ~RenderPPC() override;

  // Display properties, steps, back buffer, then the fonts. The smartphone build first sets a
  // viewport on displays refreshed from memory; the Pocket PC build does not (setViewport).
  bool init(HWND window) override;
  // The base preparation's result without its intermediate images, and without a mask: the
  // native pixels carry their transparency in the bit that the display's format leaves unused
  // (spareBit; Texture::transparentBit), so a masked copy reads only the pixels. Nothing is
  // converted at once: the native pixels, and a pinned texture's 0x00RRGGBB copy, come from the
  // pixels read when the texture is first drawn or its copy first asked for (finishTexture), so
  // a start converts only what its first screen shows.
  void prepareTexture(Texture* texture) override;
  void finishTexture(Texture* texture) override;
  std::unique_ptr<uint8_t[]> convertImage(int width, int height, const uint8_t* rows) override;
  bool drawImage(int x, int y, int w, int h, Texture* texture, int sx, int sy) override;
  bool drawImageMasked(int x, int y, int w, int h, Texture* texture, int sx, int sy) override;
  void fillRect(int x, int y, int w, int h, Color color) override;
  bool drawImageEx(Color color, int x, int y, int w, int h, Texture* texture, int sx, int sy) override;
  void clear(Color color) override;
  void frameRect2(int x1, int y1, int x2, int y2, Color colorRightBottom, Color colorLeftTop) override;
  void fillFramedRect(int x1, int y1, int x2, int y2, Color colorRightBottom, Color colorFill,
                      Color colorLeftTop) override;
  void frameRect(int x1, int y1, int x2, int y2, Color color) override;
  void setPixel(int x, int y, Color color) override;
  void beginDraw() override;
  // Copies the back buffer to the frame buffer when the display gave one, then ends the frame.
  void endDraw() override;

  // The native pixel of a colour in this display's format (0 for formats other than 565 and 555).
  uint16_t nativeColor(Color color) const;
  // The bit that no native pixel of this format sets: the lowest green bit of 565, the top bit of
  // 555; 0 for other formats.
  uint16_t spareBit() const;

  uint16_t* frame = nullptr;
  uint16_t* origin = nullptr;
  uint16_t* backBuffer = nullptr;
  int32_t bitsPerPixel = 0;
  uint32_t format = 0;
  uint16_t* cursor = nullptr;
  int32_t xStep = 0;
  int32_t yStep = 0;
  int32_t lowest = 0;
  int32_t highest = 0;

 protected:
  // Pixels that the image copies may read past the end of a row, and so past the end of the back
  // buffer and of a texture's native pixels: the renderer's own arrays have room for them, and a
  // texture says in pixelCount how much room it has.
  static constexpr size_t copySlack = 8;
  // A new back buffer of `size` pixels, cleared, in place of the old one.
  void allocateBackBuffer(size_t size);

  // Pixels in backBuffer.
  size_t backBufferSize = 0;

 private:
  // Build variant: what the display needs before its properties are read.
  void setViewport();
  template <bool masked>
  bool copyImage(int x, int y, int w, int h, Texture* texture, int sx, int sy);
  // The copies pixel by pixel: for frame buffers whose rows are not rows of adjacent pixels, for
  // pixels without room past them for the vector copies, and through the mask for pixels that
  // carry no mark (transparent where the mask is non-zero). `first` is the first pixel read.
  void copyPixelByPixel(uint16_t* row, Texture* t, size_t first, int w, int h, bool masked);
  void copyRotated(uint16_t* row, const uint16_t* src, size_t texWidth, int w, int h, uint16_t transparentBit,
                   bool masked);
  // Clipped runs of one colour, along a row from column x1 to x2 - 1 or down a column.
  void rowRun(int x1, int x2, int y, uint16_t c);
  void columnRun(int x, int y1, int y2, uint16_t c);
};
