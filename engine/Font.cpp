/*
 * Loads and draws bitmap fonts. readSymbols turns syms.txt into the list of characters in picture
 * order. load walks the texture band by band and gives each next character the picture that ends
 * at a green column, using measureHeight for the band height. drawString and textWidth walk text
 * the same way. A colour code switches the renderer's textColor while drawing and takes no width.
 * Spaces and out-of-range codes advance by the width of 'b', and characters of width 0 add
 * nothing.
 */
#include "engine/Font.h"

#include <vector>

#include "crt.h"
#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/Log.h"
#include "engine/Texture.h"
#include "standin.h"
#include "windows.h"

namespace {

// Both the column after each picture and the leftmost pixel of each separator row must equal this
// value exactly; a near-green pixel counts as part of a picture.
constexpr uint32_t separatorGreen = 0x0000FF00;  // 0x00RRGGBB
// Two bytes a character; the sheets hold some hundreds of them.
constexpr size_t symbolFileLimit = 1u << 20;

// The characters of scripts\syms.txt in picture order; false when it is missing or has no mark.
bool readSymbols(std::vector<wchar_t>* symbols, std::wstring* failure) {
  if (!sys) return false;
  std::wstring path = std::wstring(sys->folder) + L"scripts\\syms.txt";
  std::vector<uint8_t> bytes;
  const bool read = crt::readWholeFile(path.c_str(), symbolFileLimit, &bytes);
  const bool marked = read && bytes.size() >= 2 && bytes[0] == 0xFF && bytes[1] == 0xFE;
  // The units are read in pairs from after the mark, so an odd trailing byte is dropped: with 7
  // bytes, units come from bytes 2 to 5 only.
  for (size_t i = 2; marked && i + 1 < bytes.size(); i += 2) {
    wchar_t c = static_cast<wchar_t>(bytes[i] | bytes[i + 1] << 8);
    // Line breaks only lay out the file; every other unit, the space included, takes the next
    // picture.
    if (c != L'\n' && c != L'\r') symbols->push_back(c);
  }
  if (!marked) {
    // A file that was read but lacks the mark gets a last error of its own, because otherwise the
    // message would show whatever error was left from before.
    if (read) SetLastError(ERROR_FILE_CORRUPT);
    *failure = standin::fileError(path);
    writeLog(L"Cannot load %s\n", failure->c_str());
  }
  return marked;
}

}  // namespace

Font::Font(GenericRender& owner) : renderer(owner) {}

bool Font::codeColor(wchar_t letter, uint32_t* color) {
  static const uint32_t colors[8] = {0x000000, 0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFFFF00, 0xFF00FF, 0xFFFFFF};
  // The letter picks an index: 'a' is 0 (black) and 'c' is 2 (0x00FF00).
  if (letter < L'a' || letter > L'h') return false;
  *color = colors[letter - L'a'];
  return true;
}

int Font::measureHeight() {
  const uint32_t* rgb = texture ? texture->getRgbPixels() : nullptr;
  if (!rgb || texture->width <= 0) return 0;  // a texture without columns has no leftmost pixel
  for (int y = 0; y < texture->height; ++y)
    if (rgb[static_cast<size_t>(y) * texture->width] == separatorGreen) return y;
  return texture->height;
}

bool Font::load(const wchar_t* name) {
  std::vector<wchar_t> symbols;
  if (!readSymbols(&symbols, &renderer.fileFailure)) return false;
  texture = renderer.loadTexture(name, true);
  if (!texture) return false;
  const int h = measureHeight();
  const uint32_t* rgb = texture->getRgbPixels();
  const int w = texture->width, th = texture->height;
  if (!rgb) return false;
  int x = 0, y = 0;
  size_t i = 0;
  while (i < symbols.size()) {
    const wchar_t c = symbols[i];
    // Such a character is passed over without moving x, so its picture goes to the next listed
    // character.
    if (c < 0 || c >= glyphCount) {
      ++i;
      continue;
    }
    // The bands end with the texture: the characters left have no picture. Bands of no picture
    // rows (a separator in the first row) still need their one row inside it.
    if (y + h > th || y >= th || w == 0) {
      writeLog(L"Font %s: %d characters have no picture\n", name, static_cast<int>(symbols.size() - i));
      break;
    }
    const uint32_t* row = rgb + static_cast<size_t>(y) * w;
    int g = x;
    while (g < w && row[g] != separatorGreen) ++g;
    if (g < w) {
      // With x = 10 and green at 17, the width is 7 and the next picture starts at 18. The width
      // and height are capped at 255.
      glyphs[c] = Glyph{static_cast<uint8_t>(g - x > 255 ? 255 : g - x), static_cast<uint8_t>(h > 255 ? 255 : h),
                        static_cast<uint16_t>(x), static_cast<uint16_t>(y)};
      x = g + 1;
      ++i;
    } else {
      // Bands follow each other every h + 1 rows: with h = 12 they start at y = 0, 13, 26.
      y += h + 1;
      x = 0;
    }
  }
  return true;
}

void Font::drawString(int x, int y, const wchar_t* text) {
  if (!text) return;
  for (const wchar_t* p = text; *p; ++p) {
    const wchar_t c = *p;
    if (c == colorCode) {
      // A colour code at the very end of the text stops drawing. A letter outside 'a' to 'h' is
      // consumed but leaves the colour as it was.
      if (!p[1]) return;
      Font::codeColor(p[1], &renderer.textColor);
      ++p;
      continue;
    }
    if (c == L' ' || c < 0 || c >= glyphCount) {
      x += spaceWidth();
      continue;
    }
    const Glyph& g = glyphs[c];
    // A character without a picture draws nothing and does not move the pen.
    if (g.width == 0) continue;
    renderer.drawImageEx(renderer.textColor, x, y, g.width, g.height, texture, g.x, g.y);
    x += g.width;
  }
}

int Font::textWidth(const wchar_t* text) const {
  if (!text) return 0;
  int w = 0;
  for (const wchar_t* p = text; *p; ++p) {
    const wchar_t c = *p;
    // This must stay in step with drawString: a code and its letter take no width, and a code at
    // the end stops the measure.
    if (c == colorCode) {
      if (!p[1]) break;
      ++p;
    } else if (c == L' ' || c < 0 || c >= glyphCount) {
      w += spaceWidth();
    } else {
      w += glyphs[c].width;
    }
  }
  return w;
}
