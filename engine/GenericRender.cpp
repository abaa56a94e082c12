/*
 * Implements the base renderer: it creates and loads the fonts, keeps the texture cache and draws
 * text. A texture goes from loadTexture to readTexture (the TGA reader), then prepareTexture,
 * which turns the pixels into 0x00RRGGBB words, builds padded bottom-up images for convertImage
 * and keeps the words only for pinned textures. evictTextures frees the data of textures left
 * unused for a minute, and reloadTexture refills a texture in place. All text goes through
 * font(index); drawTextWrapped and wrappedTextHeight share layOutWords, so the height measured
 * matches the lines drawn.
 */
#include "engine/GenericRender.h"

#include <cstdarg>
#include <cstring>
#include <vector>

#include "engine/Font.h"
#include "engine/Format.h"
#include "engine/GenericSys.h"
#include "engine/Log.h"
#include "engine/TGA.h"
#include "engine/Text.h"
#include "engine/Texture.h"
#include "standin.h"

const wchar_t* const GenericRender::fontNames[fontCount] = {L"mainfont", L"mainfont-gray", L"smallfont",
                                                            L"smallfont-gray"};

namespace {

// The 60 s of evictTextures, in the milliseconds of the tick.
constexpr uint32_t unusedMs = 60000;

std::wstring texturePath(const std::wstring& name) {
  return std::wstring(sys ? sys->folder : L"") + L"textures\\" + name + L".tga";
}

template <int bytes>
void wordsOf(const uint8_t* p, size_t n, uint32_t* out) {
  for (size_t i = 0; i < n; ++i, p += bytes) out[i] = textureWord<bytes>(p);
}

}  // namespace

std::unique_ptr<uint32_t[]> GenericRender::textureWords(const Texture& t) {
  const size_t n = static_cast<size_t>(t.width) * t.height;
  // At least one word is allocated, so a zero-sized texture still gets an array.
  std::unique_ptr<uint32_t[]> words(new uint32_t[n > 0 ? n : 1]);
  // One loop per depth: the hundreds of textures of a start-up go through here.
  switch (t.bytesPerPixel) {
    case 1: wordsOf<1>(t.pixels.get(), n, words.get()); break;
    case 4: wordsOf<4>(t.pixels.get(), n, words.get()); break;
    // Any depth other than 1 or 4 is read as 3 bytes a pixel.
    default: wordsOf<3>(t.pixels.get(), n, words.get()); break;
  }
  return words;
}

namespace {

// A 24-bit bottom-up image with rows padded to a multiple of 4 pixels, as the conversion expects.
std::unique_ptr<uint8_t[]> bottomUpRows(int width, int height, const uint32_t* words, bool asMask) {
  // For a width of 5: (5 + 3) & ~3 = 8 pixels, so stride 24 bytes, used 15, and 9 padding bytes
  // zeroed.
  const size_t stride = static_cast<size_t>((width + 3) & ~3) * 3;
  const size_t used = static_cast<size_t>(width) * 3;
  std::unique_ptr<uint8_t[]> rows(new uint8_t[stride * static_cast<size_t>(height)]);
  for (int y = 0; y < height; ++y) {
    // Source row y lands at height-1-y, so the top row ends up last in the buffer.
    uint8_t* dst = rows.get() + stride * static_cast<size_t>(height - 1 - y);
    std::memset(dst + used, 0, stride - used);
    const uint32_t* src = words + static_cast<size_t>(y) * width;
    // Textures are loaded by the hundred at start-up: the choice is made once per row.
    if (asMask) {
      for (int x = 0; x < width; ++x, dst += 3) {
        // Magenta becomes 0xFF and everything else 0, so the pixels copied where the mask is 0 are
        // the opaque ones.
        const uint8_t v = src[x] == textureMagenta ? 0xFF : 0;
        dst[0] = dst[1] = dst[2] = v;
      }
    } else {
      for (int x = 0; x < width; ++x, dst += 3) {
        const uint32_t c = src[x];
        // From 0x00RRGGBB the low byte is blue, which gives the B, G, R order the conversion
        // reads.
        dst[0] = static_cast<uint8_t>(c);
        dst[1] = static_cast<uint8_t>(c >> 8);
        dst[2] = static_cast<uint8_t>(c >> 16);
      }
    }
  }
  return rows;
}

}  // namespace

GenericRender::GenericRender() = default;

GenericRender::~GenericRender() {
  for (Font*& f : fonts) {
    delete f;
    f = nullptr;
  }
  textures.deleteAll();
}

bool GenericRender::init(HWND) {
  for (int i = 0; i < fontCount; ++i) {
    // An existing font is reused, so a second init allocates nothing new; the first font that
    // fails stops the loop, leaving later fonts unloaded.
    if (!fonts[i]) fonts[i] = new Font(*this);
    if (!fonts[i]->load(fontNames[i])) return false;
  }
  return true;
}

void GenericRender::prepareTexture(Texture* t) {
  if (!t || !t->pixels) return;
  // The words are taken before pixels is replaced; they feed both images and possibly rgb.
  std::unique_ptr<uint32_t[]> words = textureWords(*t);
  if (t->width > 0 && t->height > 0) {
    std::unique_ptr<uint8_t[]> image = bottomUpRows(t->width, t->height, words.get(), false);
    // The base convertImage returns null, so pixels and bytesPerPixel stay as read and the mask
    // stays null.
    if (auto native = convertImage(t->width, t->height, image.get())) {
      t->pixels = std::move(native);
      t->pixelCount = static_cast<size_t>(t->width) * static_cast<size_t>(t->height);  // no room past it known
      t->bytesPerPixel = 0;
    }
    std::unique_ptr<uint8_t[]> maskImage = bottomUpRows(t->width, t->height, words.get(), true);
    t->mask = convertImage(t->width, t->height, maskImage.get());
  }
  t->transparentBit = 0;
  // Only pinned textures keep the word copy.
  if (t->pinned)
    t->rgb = std::move(words);
  else
    t->rgb.reset();
  t->freeData(true);
}

void GenericRender::finishTexture(Texture* t) {
  if (t) t->deferredBy = nullptr;
}

std::unique_ptr<uint8_t[]> GenericRender::convertImage(int, int, const uint8_t*) { return nullptr; }

Texture* GenericRender::loadTexture(const wchar_t* name, bool pinned) {
  if (!name) return nullptr;
  for (Texture* t : each<Texture>(textures))
    if (t->name == name) return t;
  writeLog(L"Load texture: %s\n", name);
  const std::wstring path = texturePath(name);
  Texture* t = readTexture(path.c_str(), nullptr);
  if (!t) {
    fileFailure = standin::fileError(path);
    writeLog(L"Cannot load %s\n", fileFailure.c_str());
    return nullptr;
  }
  // Set before prepareTexture, which reads it to decide whether to keep rgb.
  t->pinned = pinned ? 1 : 0;
  prepareTexture(t);
  t->name = name;
  textures.append(t);
  // A load takes time: the texture was used now, not when the pass began.
  t->lastUse = tickNow();
  return t;
}

Texture* GenericRender::readTexture(const wchar_t* path, Texture* texture) {
  Texture* t = texture ? texture : new Texture;
  // The texture is reused when one is given, so pointers to it held elsewhere stay valid.
  int32_t w, h, bpp;
  std::unique_ptr<uint8_t[]> pixels;
  if (!loadTGA(path, &w, &h, &bpp, &pixels)) {
    // Only a texture allocated here is deleted; a given one keeps its fields untouched.
    if (!texture) delete t;
    return nullptr;
  }
  t->width = w;
  t->height = h;
  t->bytesPerPixel = bpp;
  t->pixels = std::move(pixels);
  // Zero until prepareTexture sets the count of native pixels.
  t->pixelCount = 0;
  return t;
}

void GenericRender::reloadTexture(Texture* t) {
  if (!t) return;
  // prepareTexture runs only when the file was read again.
  if (readTexture(texturePath(t->name).c_str(), t)) prepareTexture(t);
}

void GenericRender::evictTextures() {
  if (!sys) return;
  for (Texture* t : each<Texture>(textures)) {
    // For example, a texture last used 61 s ago is freed, while one used 59 s ago is kept.
    if (t->pinned || ticksSince(t->lastUse) <= unusedMs) continue;
    t->freeData(false);
    // Looked at again a minute on, unless it is used first, which stamps it anew.
    t->lastUse = sys->tick;
  }
}

Font* GenericRender::font(int index) const {
  // Out-of-range indexes yield null, which makes the text calls draw nothing and measure 0.
  return index >= 0 && index < fontCount ? fonts[index] : nullptr;
}

int GenericRender::textWidth(int index, const wchar_t* text) {
  Font* f = font(index);
  return f ? f->textWidth(text) : 0;
}

int GenericRender::fontHeight(int index) {
  Font* f = font(index);
  return f ? f->lineHeight() : 0;
}

void GenericRender::drawText(int index, int x, int y, const wchar_t* text) {
  // Colour codes in a string change textColor, so each call starts from white again.
  textColor = 0x00FFFFFF;
  if (Font* f = font(index)) f->drawString(x, y, text);
}

void GenericRender::drawTextF(int index, int x, int y, const wchar_t* format, ...) {
  static wchar_t buffer[sharedTextSize];
  va_list ap;
  va_start(ap, format);
  // A null format prints as empty text.
  formatWideV(buffer, sharedTextSize, format ? format : L"", ap);
  va_end(ap);
  textColor = 0x00FFFFFF;
  if (Font* f = font(index)) f->drawString(x, y, buffer);
}

namespace {

// Copies the text into `buffer` (cut to its size) and cuts it into words at runs of spaces.
std::vector<const wchar_t*> splitWords(wchar_t* buffer, const wchar_t* text) {
  size_t n = text ? std::wcslen(text) : 0;
  if (n > sharedTextSize - 1) n = sharedTextSize - 1;
  if (n) std::wmemcpy(buffer, text, n);
  buffer[n] = 0;
  std::vector<const wchar_t*> words;
  // Spaces become terminators, and a word starts at any other unit that follows the start or a
  // terminator: "a  bc" gives "a" and "bc".
  for (size_t i = 0; i < n; ++i) {
    if (buffer[i] == L' ') {
      buffer[i] = 0;
    } else if (i == 0 || buffer[i - 1] == 0) {
      words.push_back(buffer + i);
    }
  }
  return words;
}

}  // namespace

namespace {

// Lays the words out within `width`, handing each piece to `put` with its offset and line; a word
// wider than the width (a path) is cut where it fills a line of its own. The number of lines.
template <class Put>
int layOutWords(Font* f, int width, const wchar_t* text, Put put) {
  // The word pointers point into this buffer, so they are valid only until the next layout.
  static wchar_t buffer[sharedTextSize];
  int line = 0, lineWidth = 0;
  for (const wchar_t* word : splitWords(buffer, text)) {
    std::wstring rest = word;
    int ww = f->textWidth(rest.c_str());
    // A new line is begun only when the current one holds something, so an overlong word never
    // leaves an empty line above it.
    if (lineWidth + ww > width && lineWidth > 0) {
      ++line;
      lineWidth = 0;
    }
    while (ww > width && rest.size() > 1) {
      size_t fits = 1;
      while (fits < rest.size() && f->textWidth(rest.substr(0, fits + 1).c_str()) <= width) ++fits;
      put(0, line++, rest.substr(0, fits));
      rest.erase(0, fits);
      ww = f->textWidth(rest.c_str());
    }
    put(lineWidth, line, rest);
    lineWidth += ww + f->spaceWidth();
  }
  // The count of lines used; an empty text still counts one.
  return line + 1;
}

}  // namespace

void GenericRender::drawTextWrapped(int index, int x, int y, int width, const wchar_t* text) {
  textColor = 0x00FFFFFF;
  Font* f = font(index);
  if (!f) return;
  const int lineHeight = f->lineHeight();
  layOutWords(f, width, text, [&](int at, int line, const std::wstring& piece) {
    f->drawString(x + at, y + line * lineHeight, piece.c_str());
  });
}

int GenericRender::wrappedTextHeight(int index, int width, const wchar_t* text) {
  Font* f = font(index);
  if (!f) return 0;
  // A put that does nothing lays the text out exactly as drawTextWrapped does.
  return layOutWords(f, width, text, [](int, int, const std::wstring&) {}) * f->lineHeight();
}
