// Bitmap fonts: a texture of glyph pictures and the table of where each character's picture lies.
//
// Which character each picture shows comes from scripts\syms.txt (UTF-16LE with a byte-order mark),
// which lists the characters in picture order, the same for every font. A font texture is cut into
// bands of h + 1 rows: h rows of pictures side by side from the left edge, each followed by a
// column of pure green, then one separator row whose leftmost pixel is pure green.
#pragma once

#include <cstdint>

class GenericRender;
class Texture;

struct Glyph {
  uint8_t width;  // 0: the font has no picture for the character
  uint8_t height;
  uint16_t x;
  uint16_t y;
};

// The colour code: U+0001 followed by a letter 'a' to 'h' selects the text colour.
constexpr wchar_t colorCode = 0x0001;

class Font {
 public:
  static constexpr int glyphCount = 1280;  // character codes 0 to 1279

  explicit Font(GenericRender& owner);
  Font(const Font&) = delete;
  Font& operator=(const Font&) = delete;

  // Reads scripts\syms.txt and loads the texture `name` pinned; false when either is missing or
  // syms.txt lacks its byte-order mark. Characters beyond the texture's pictures keep width 0.
  bool load(const wchar_t* name);
  // The index of the first row whose leftmost pixel is pure green, or the texture height.
  int measureHeight();
  // From (x, y), its top-left corner, in the renderer's current text colour.
  void drawString(int x, int y, const wchar_t* text);
  int textWidth(const wchar_t* text) const;
  int spaceWidth() const { return glyphs[L'b'].width; }
  int lineHeight() const { return glyphs[L'0'].height; }
  // The colour of a code's letter; false for a letter outside 'a' to 'h'.
  static bool codeColor(wchar_t letter, uint32_t* color);

  Glyph glyphs[glyphCount] = {};
  Texture* texture = nullptr;

 private:
  GenericRender& renderer;
};
