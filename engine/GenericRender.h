// The drawing interface every renderer implements. It also owns the texture cache and the fonts.
//
// Coordinates are screen pixels, (0, 0) top left. Drawing is clipped to the screen. The image
// operations take a source rectangle (sx, sy, w, h) of a texture and return false when it is not
// inside the texture or the texture has no data; true otherwise, also when nothing was visible.
#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "engine/NodeList.h"
#include "windows.h"

class Font;
class GenericSys;
class Texture;

// 0x00BBGGRR.
typedef uint32_t Color;

// The transparent colour of every texture, as 0x00RRGGBB.
constexpr uint32_t textureMagenta = 0x00FF00FF;

// One pixel of a picture just read (`bytes` per pixel, in the reader's order) as 0x00RRGGBB: grey
// becomes R = G = B; an alpha below 128 becomes magenta, as the content tools write transparency.
template <int bytes>
inline uint32_t textureWord(const uint8_t* p) {
  if constexpr (bytes == 1) return static_cast<uint32_t>(p[0]) * 0x010101u;
  if constexpr (bytes == 4)
    if (p[3] < 128) return textureMagenta;
  return static_cast<uint32_t>(p[0]) << 16 | static_cast<uint32_t>(p[1]) << 8 | p[2];
}

class GenericRender {
 public:
  static constexpr int fontCount = 4;
  // The bitmap fonts by index, loaded from the textures of these names.
  static const wchar_t* const fontNames[fontCount];

  GenericRender();
  GenericRender(const GenericRender&) = delete;
  GenericRender& operator=(const GenericRender&) = delete;

  // Turns the pixels just read into `texture` into the renderer's format and makes its mask:
  // magenta (255, 0, 255) is transparent.
  virtual void prepareTexture(Texture* texture);
  // Completes a preparation that the renderer left for the texture's first use (Texture's
  // accessors call it while its `deferredBy` names this renderer). The base prepares everything
  // at once.
  virtual void finishTexture(Texture* texture);
  // Converts bottom-up rows of 24-bit B, G, R pixels (each row padded to a multiple of 4 pixels)
  // into a new array of native pixels, top row first, `width` per row. Null when the renderer
  // keeps no native copy.
  virtual std::unique_ptr<uint8_t[]> convertImage(int width, int height, const uint8_t* rows);
  // Deletes the fonts, then every cached texture.
  virtual ~GenericRender();
  // A renderer's own init sets `width`, `height` and its display state, then ends with this base
  // part, which loads the four fonts; false when one cannot be loaded.
  virtual bool init(HWND window);
  virtual bool drawImage(int x, int y, int w, int h, Texture* texture, int sx, int sy) = 0;
  // Copies only the pixels whose mask value is 0.
  virtual bool drawImageMasked(int x, int y, int w, int h, Texture* texture, int sx, int sy) = 0;
  virtual void fillRect(int x, int y, int w, int h, Color color) = 0;
  // As drawImageMasked; the colour is not used. Glyphs are drawn through it.
  virtual bool drawImageEx(Color color, int x, int y, int w, int h, Texture* texture, int sx, int sy) = 0;
  virtual void clear(Color color) = 0;
  // One-pixel frames over columns x1..x2 and rows y1..y2 without the bottom-right corner: the left
  // and top edges in `colorLeftTop`, the right and bottom edges in `colorRightBottom`.
  virtual void frameRect2(int x1, int y1, int x2, int y2, Color colorRightBottom, Color colorLeftTop) = 0;
  // Fills (x1, y1, x2 - x1, y2 - y1), then frames it as frameRect2.
  virtual void fillFramedRect(int x1, int y1, int x2, int y2, Color colorRightBottom, Color colorFill,
                              Color colorLeftTop) = 0;
  virtual void frameRect(int x1, int y1, int x2, int y2, Color color) = 0;
  virtual void setPixel(int x, int y, Color color) = 0;
  virtual void beginDraw() {}
  // Presents the frame.
  virtual void endDraw() {}

  // ---- Texture cache ----
  // The cached texture of that name (exact, case-sensitive), else textures\<name>.tga read and
  // prepared; null when it cannot be read (nothing is cached then).
  Texture* loadTexture(const wchar_t* name, bool pinned);
  // Reads a TGA file into `texture`, or into a new texture when it is null. On failure a new
  // texture is deleted; a given one is left without data. Null on failure.
  Texture* readTexture(const wchar_t* path, Texture* texture);
  // Reads a released texture's file again and prepares it.
  void reloadTexture(Texture* texture);
  // Frees the data of textures not pinned and not used for 60 s; once per main-loop pass.
  void evictTextures();

  // ---- Text (fonts by index: 0 main, 1 main grey, 2 small, 3 small grey) ----
  // What Font::drawString would advance.
  int textWidth(int font, const wchar_t* text);
  // The height of the glyph of '0'.
  int fontHeight(int font);
  // In white; colour codes (U+0001 and a letter 'a' to 'h') change the colour for the rest.
  void drawText(int font, int x, int y, const wchar_t* text);
  // Formats with the game's formatter (Windows codes) into a shared 4096-unit buffer first.
  void drawTextF(int font, int x, int y, const wchar_t* format, ...);
  // Word by word within `width`; a word wider than the width (a path) is cut where it fills a line.
  void drawTextWrapped(int font, int x, int y, int width, const wchar_t* text);
  int wrappedTextHeight(int font, int width, const wchar_t* text);

  int32_t width = 0;
  int32_t height = 0;
  GenericSys* sys = nullptr;
  Font* fonts[fontCount] = {};
  NodeList textures;
  // What failed and why when a texture or a font's characters could not be loaded last
  // (standin::fileError; logged as it failed), for the start that cannot go on without it.
  std::wstring fileFailure;
  Color textColor = 0x00FFFFFF;

 protected:
  // The pixels of a texture just read, as 0x00RRGGBB words (transparency as magenta).
  static std::unique_ptr<uint32_t[]> textureWords(const Texture& texture);

 private:
  Font* font(int index) const;
};
