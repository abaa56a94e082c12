// The desktop's renderer: every image a textured quad drawn by OpenGL 1.x in immediate mode, in a
// double-buffered window whose OpenGL units are its pixels (origin top left, y downwards); each
// frame is presented by swapping the buffers. Textures are uploaded once as OpenGL texture
// objects, magenta turned into full transparency, and released together with the cache's own
// eviction. Lines, frames and pixels are one-pixel quads, so they cover exactly the pixels the
// frame-buffer renderers set. Every quad is drawn in one state, consecutive quads of a texture as
// one primitive, which flush() ends (the end of a frame, a clear and an upload do too); small
// pictures share large textures, so a map of many sprites seldom changes the texture.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/GenericRender.h"

class RenderX86_GL : public GenericRender {
 public:
  // Pictures no larger than this a side share the pages.
  static constexpr int kSharedSide = 256;
  static constexpr int kPageSide = 1024;

  RenderX86_GL() = default;
  // Fonts and textures go with their texture objects, and the pages; the context and the device
  // context stay.
  ~RenderX86_GL() override;

  void prepareTexture(Texture* texture) override;
  // The screen's size is the window's client area; false without a pixel format, a context or a
  // font.
  bool init(HWND window) override;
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
  // The frame's state; the frame is not cleared.
  void beginDraw() override;
  void endDraw() override;

  // Hands what has been drawn so far to OpenGL, before its pixels are read.
  void flush();
  // The texture objects the shared pictures live in.
  int pageCount() const { return static_cast<int>(pages.size()); }

  // A side of an OpenGL texture: from 1 to 1024 the next power of two, above that unchanged.
  static int textureSide(int side);

  HDC dc = nullptr;
  HGLRC glContext = nullptr;

 private:
  // A page fills shelf by shelf, each as high as the first picture put on it; a picture keeps its
  // place for the rest of the run, so one read again goes back where it was.
  struct Shelf {
    int y, height, x;
  };
  struct Page {
    uint32_t name;
    int nextY;
    std::vector<Shelf> shelves;
  };

  bool drawQuad(int x, int y, int w, int h, Texture* texture, int sx, int sy);
  // A quad of one colour from (x1, y1) up to, not including, (x2, y2).
  void shape(int x1, int y1, int x2, int y2, Color color);
  // Opens a primitive for quads of the texture, unless one is open.
  void beginRun(uint32_t texture);
  // A place of w x h texels (and a transparent texel's gap right and below) on a page.
  void place(int w, int h, uint32_t* page, int* x, int* y);

  std::vector<Page> pages;
  uint32_t plainPage = 0;  // where the white texel of the shapes lies
  int plainX = 0, plainY = 0;
  bool runOpen = false;
  uint32_t runTexture = 0;
  bool runColoured = false;  // a shape set the colour in the open primitive
};
