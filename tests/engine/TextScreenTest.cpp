// One screen of text in the game's own fonts, written to text-screen.png in the build folder to be
// looked at, and checked for what can be checked by machine.
#include <gtest/gtest.h>

#include "engine/Font.h"
#include "standin.h"
#include "support/HeadlessScreen.h"

TEST(GameFonts, EveryListedCharacterHasAPictureAndTheScreenReadsWell) {
  HeadlessScreen screen;
  ASSERT_NE(screen.renderer, nullptr);
  GenericRender& r = screen.render();
  // The Latin, accented and punctuation characters the fonts must cover. The full Cyrillic block
  // follows separately.
  const std::wstring letters =
      L"ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789"
      L"\u00c4\u00d6\u00dc\u00e4\u00f6\u00fc\u00df\u00c1\u00c9\u00cd\u00d3\u00da\u00d1\u00e1\u00e9\u00ed\u00f3\u00fa"
      L"\u00f1\u00bf\u00a1\u00ab\u00bb\u0401\u0451.,:;!?()-+%/'\"";
  std::wstring cyrillic;
  // 0x410 up to, but not including, 0x450 adds the 64 basic Cyrillic capital and small letters.
  for (wchar_t c = 0x410; c < 0x450; ++c) cyrillic += c;
  for (int f = 0; f < GenericRender::fontCount; ++f)
    for (wchar_t c : letters + cyrillic) EXPECT_GT(r.fonts[f]->glyphs[c].width, 0) << f << " " << int(c);
  EXPECT_GE(r.fontHeight(0), 11);
  EXPECT_LE(r.fontHeight(0), 13);
  EXPECT_GE(r.fontHeight(2), 8);
  EXPECT_LE(r.fontHeight(2), 9);

  r.beginDraw();
  r.clear(0x302018);
  // A header bar across the top 21 rows of the 240-pixel-wide screen.
  r.fillFramedRect(0, 0, 239, 20, 0x000000, 0x604830, 0xA08860);
  r.drawText(0, 6, 4, L"Tarvenn - Turn 12");
  int y = 26;
  const wchar_t* lines[] = {
      L"English: The quick brown fox jumps over the lazy dog.",
      L"Deutsch: Gr\u00fc\u00dfe aus K\u00f6ln! \u00c4rger \u00fcber \u00d6l, Stra\u00dfe.",
      L"Espa\u00f1ol: \u00bfQu\u00e9 a\u00f1o? \u00a1Ma\u00f1ana! Pi\u00f1a, coraz\u00f3n.",
      L"\u0420\u0443\u0441\u0441\u043a\u0438\u0439: \u0421\u044a\u0435\u0448\u044c \u0436\u0435 "
      L"\u0435\u0449\u0451 \u044d\u0442\u0438\u0445 \u043c\u044f\u0433\u043a\u0438\u0445 "
      L"\u0444\u0440\u0430\u043d\u0446\u0443\u0437\u0441\u043a\u0438\u0445 \u0431\u0443\u043b\u043e\u043a.",
  };
  for (const wchar_t* line : lines) {
    r.drawTextWrapped(0, 6, y, 228, line);
    // Moves down by the wrapped height at 228 pixels wide plus a gap, so the lines never overlap.
    y += r.wrappedTextHeight(0, 228, line) + 4;
  }
  r.drawText(1, 6, y, L"Grey: disabled \u00c4\u00d6\u00dc \u0416\u0451");
  y += r.fontHeight(1) + 6;
  for (const wchar_t* line : lines) {
    r.drawTextWrapped(2, 6, y, 228, line);
    y += r.wrappedTextHeight(2, 228, line) + 2;
  }
  r.drawText(3, 6, y, L"small grey: 0123456789 \u00bf\u00a1 \u0401\u0451");
  y += r.fontHeight(3) + 6;
  // Each control code is a separate literal because a hex escape keeps consuming following hex
  // digits such as e and c.
  r.drawTextF(0, 6, y, L"\x0001" L"eYellow %s \x0001" L"cgreen \x0001" L"hwhite %d", L"code", 42);
  y += r.fontHeight(0) + 4;
  // Fills from the current line to the bottom of the 320-row screen, for text on a light
  // background.
  r.fillRect(0, y, 240, 320 - y, 0xC8D8D0);
  r.drawTextWrapped(0, 6, y + 4, 228, L"On a light ground: Stra\u00dfe, a\u00f1o, \u0416\u0443\u0440\u043d\u0430\u043b.");
  r.drawText(2, 6, y + 30, L"Small on light ground: 12 HP, 3 fuel");
  // Checks the last drawn line still fits above the bottom edge.
  EXPECT_LE(y + 40, 320);
  r.endDraw();

  // The image is only written out for a person to inspect; the test checks that saving succeeded.
  EXPECT_TRUE(screen.savePng(std::string(TVN_OUTPUT_DIR) + "/text-screen.png"));
}
