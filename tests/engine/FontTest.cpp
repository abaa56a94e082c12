#include <gtest/gtest.h>

#include <filesystem>

#include "engine/Font.h"
#include "engine/Texture.h"
#include "standin.h"
#include "support/HeadlessScreen.h"

namespace {

constexpr uint32_t green = 0x00FF00, magenta = 0xFF00FF;

// The colour of the picture of the n-th character, as 0x00RRGGBB.
uint32_t pictureColor(int n) { return 0x101010u * static_cast<uint32_t>(n + 1); }

// A font sheet of bands `h` rows high; each band lists its pictures' widths. Pictures are filled
// with their own colour, except for their top-right pixel, which is magenta (transparent).
std::vector<uint32_t> fontSheet(int width, int h, const std::vector<std::vector<int>>& bands) {
  std::vector<uint32_t> px(static_cast<size_t>(width) * bands.size() * (h + 1), magenta);
  int n = 0;
  for (size_t b = 0; b < bands.size(); ++b) {
    const int top = static_cast<int>(b) * (h + 1);
    int x = 0;
    for (int w : bands[b]) {
      for (int y = top; y < top + h; ++y) {
        for (int i = 0; i < w; ++i) px[static_cast<size_t>(y) * width + x + i] = pictureColor(n);
        px[static_cast<size_t>(y) * width + x + w] = green;
      }
      px[static_cast<size_t>(top) * width + x + w - 1] = magenta;
      x += w + 1;
      ++n;
    }
    for (int i = 0; i < width; ++i) px[static_cast<size_t>(top + h) * width + i] = green;
  }
  return px;
}

std::string syms(const std::wstring& chars, bool mark = true) {
  std::string s = mark ? "\xff\xfe" : "";
  for (wchar_t c : chars) {
    s.push_back(static_cast<char>(c & 0xFF));
    s.push_back(static_cast<char>((c >> 8) & 0xFF));
  }
  return s;
}

// A screen whose four fonts are all the same test sheet.
struct FontFixture : ::testing::Test {
  FontFixture() : screen({}, false) {}
  bool install(const std::wstring& chars, int width, int h, const std::vector<std::vector<int>>& bands,
               bool mark = true) {
    return installSheet(chars, width, fontSheet(width, h, bands), mark);
  }
  bool installSheet(const std::wstring& chars, int width, const std::vector<uint32_t>& sheet, bool mark = true) {
    screen.program.dir.write("scripts/syms.txt", syms(chars, mark));
    for (const char* name : {"mainfont", "mainfont-gray", "smallfont", "smallfont-gray"})
      writeTexture(screen.program.dir, name, width, static_cast<int>(sheet.size()) / width, sheet);
    return screen.start();
  }
  const Glyph& glyph(wchar_t c) { return screen.render().fonts[0]->glyphs[c]; }
  HeadlessScreen screen;
};

}  // namespace

TEST_F(FontFixture, CharactersTakeThePicturesBandByBand) {
  // CR and LF are dropped; a code above 1279 takes no picture and shifts nothing.
  ASSERT_TRUE(install(L"AB\r\nC\x0600" L"Db0", 12, 3, {{2, 3, 4}, {1, 5}, {2}}));
  Font& f = *screen.render().fonts[0];
  EXPECT_EQ(f.measureHeight(), 3);
  struct Expect { wchar_t c; int w, x, y; };
  for (const Expect& e : {Expect{L'A', 2, 0, 0}, Expect{L'B', 3, 3, 0}, Expect{L'C', 4, 7, 0}, Expect{L'D', 1, 0, 4},
                          Expect{L'b', 5, 2, 4}, Expect{L'0', 2, 0, 8}}) {
    SCOPED_TRACE(static_cast<char>(e.c));
    EXPECT_EQ(glyph(e.c).width, e.w);
    EXPECT_EQ(glyph(e.c).height, 3);
    EXPECT_EQ(glyph(e.c).x, e.x);
    EXPECT_EQ(glyph(e.c).y, e.y);
  }
  EXPECT_EQ(screen.render().fontHeight(0), 3);
}

TEST_F(FontFixture, MoreCharactersThanPicturesStayWithinTheTexture) {
  ASSERT_TRUE(install(L"ABCDEFGH", 8, 2, {{2, 2}, {3}}));
  EXPECT_EQ(glyph(L'C').width, 3);
  EXPECT_EQ(glyph(L'D').width, 0);
  EXPECT_EQ(glyph(L'H').width, 0);
}

TEST_F(FontFixture, SheetsWithoutPictureRowsStayWithinTheTexture) {
  // Every row starts green, so the bands have no picture rows: the scan goes down a row at a time
  // and ends with the last one.
  std::vector<uint32_t> sheet(6 * 3, magenta);
  for (int y = 0; y < 3; ++y) sheet[static_cast<size_t>(y) * 6] = green;
  ASSERT_TRUE(installSheet(L"ABCDEFGH", 6, sheet));
  EXPECT_EQ(screen.render().fonts[0]->measureHeight(), 0);
  EXPECT_EQ(glyph(L'A').width, 0);
  EXPECT_EQ(glyph(L'H').width, 0);
}

TEST_F(FontFixture, SymbolListAndTexturesMustBeThere) {
  EXPECT_FALSE(install(L"AB", 8, 2, {{2, 2}}, false));  // no byte-order mark
  screen.program.dir.write("scripts/syms.txt", syms(L"AB"));
  std::filesystem::remove(screen.program.dir.file("textures/smallfont.tga"));
  EXPECT_FALSE(screen.start());
}

TEST_F(FontFixture, WidthsSpacesAndColourCodes) {
  ASSERT_TRUE(install(L"AB0b", 16, 3, {{2, 3, 1, 4}}));
  GenericRender& r = screen.render();
  EXPECT_EQ(r.textWidth(0, L" "), 4);  // the width of 'b'
  EXPECT_EQ(r.textWidth(0, L"A B"), 2 + 4 + 3);
  EXPECT_EQ(r.textWidth(0, L"\x0001" L"bAB"), 5);
  EXPECT_EQ(r.textWidth(0, L"A\x0001"), 2);  // a code at the end ends the text
  EXPECT_EQ(r.textWidth(0, L"A\x0600Z"), 2 + 4);  // above 1279: a space; no picture: nothing

  r.clear(0);
  r.drawText(0, 10, 20, L"\x0001" L"bA\x0001zB");
  EXPECT_EQ(r.textColor, 0x0000FFu);  // red stays; 'z' is no colour
  // Glyphs keep the sheet's own colours; their magenta pixel is not drawn.
  EXPECT_EQ(screen.pixel(10, 20), screen.native(0x101010));
  EXPECT_EQ(screen.pixel(11, 20), 0);
  EXPECT_EQ(screen.pixel(11, 21), screen.native(0x101010));
  EXPECT_EQ(screen.pixel(12, 21), screen.native(0x202020));
  EXPECT_EQ(screen.pixel(14, 20), 0);
  EXPECT_EQ(screen.pixel(15, 20), 0);  // after B
  r.drawText(0, 0, 0, L"A");
  EXPECT_EQ(r.textColor, 0x00FFFFFFu);
  r.drawTextF(0, 0, 40, L"%s%d", L"B", 0);
  EXPECT_EQ(screen.pixel(0, 40), screen.native(0x202020));
  EXPECT_EQ(screen.pixel(3, 41), screen.native(0x303030));  // the 0
}

TEST_F(FontFixture, WrappingWordByWord) {
  ASSERT_TRUE(install(L"AB0b", 16, 3, {{2, 3, 1, 4}}));
  GenericRender& r = screen.render();
  // "AB" is 5 wide, a space 4: "AB AB" needs 14.
  EXPECT_EQ(r.wrappedTextHeight(0, 14, L"AB AB"), 3);
  EXPECT_EQ(r.wrappedTextHeight(0, 13, L"AB AB"), 6);
  EXPECT_EQ(r.wrappedTextHeight(0, 13, L""), 3);
  // Runs of spaces are one break; a word wider than the line (a path) is cut where it fills one.
  EXPECT_EQ(r.wrappedTextHeight(0, 3, L"AB   AB"), 12);
  EXPECT_EQ(r.wrappedTextHeight(0, 5, L"AB   AB"), 6);
  r.clear(0);
  r.drawTextWrapped(0, 50, 60, 13, L"AB  AB");
  EXPECT_EQ(screen.pixel(50, 60), screen.native(0x101010));
  EXPECT_EQ(screen.pixel(59, 60), 0);  // nothing on the first line after the first word
  EXPECT_EQ(screen.pixel(50, 63), screen.native(0x101010));
  EXPECT_EQ(screen.pixel(52, 64), screen.native(0x202020));
}
