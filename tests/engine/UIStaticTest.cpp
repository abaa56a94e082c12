// Static labels: icons from their sheet, the fill and its colour, and where the text goes.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/GenericUI.h"
#include "engine/Texture.h"
#include "engine/UIStatic.h"

namespace {

// Each test builds one UIStatic from a one-element script at x 10, y 20, 60 by 30 under the
// stage's root at 0,0, so the screen positions below are those numbers.
class Static : public ::testing::Test {
 protected:
  // WidgetStage leaves renderer null when attaching the recording renderer failed; every test
  // reads its ops, so none can run without it.
  void SetUp() override { ASSERT_NE(renderer, nullptr); }
  UIStatic* build(const std::string& attributes) {
    std::string xml = "<Window name='S' class='UIStatic' x='10' y='20' w='60' h='30' " + attributes + "/>";
    // Clearing first keeps earlier definitions named S out of the lookup, so each call builds from
    // this string alone.
    ui.uiScript.Clear();
    ui.uiScript.Parse(xml.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    UIWnd* w = ui.createWindowByName(L"S", nullptr);
    EXPECT_TRUE(w && w->hasClass(L"UIStatic"));
    // Returns null rather than casting a window of another class; callers assert on the result.
    return w && w->hasClass(L"UIStatic") ? static_cast<UIStatic*>(w) : nullptr;
  }
  std::vector<DrawOp> drawn(UIWnd* w) {
    // Earlier ops are cleared, so only the ops of this one draw come back.
    renderer->ops.clear();
    w->draw();
    return renderer->ops;
  }

  // Never loaded from a file; the test sets its size by hand, which is all the icon cell
  // arithmetic needs.
  Texture sheet;
  WidgetStage stage;
  GenericUI& ui = stage.ui;
  RecordingRenderer* renderer = stage.renderer;
};

}  // namespace

TEST_F(Static, IconsComeFromTheirCellOfTheSheet) {
  UIStatic* st = build("");
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->icon, -1);
  EXPECT_FALSE(st->hasBackColor);
  EXPECT_EQ(st->wrap, 0);
  sheet.width = 256;
  sheet.height = 64;
  st->texture = &sheet;
  EXPECT_TRUE(drawn(st).empty());  // icon -1 draws nothing, even with a sheet
  struct Case {
    int icon, sx, sy;
  };
  // The expected source positions fit 16-pixel cells laid sixteen to a row across the 256-wide
  // sheet. Icon 17 is column 1 of row 1, so (16, 16). Icon 49 is column 1 of row 3, so (16, 48).
  // Icon 15 is the last cell of row 0, at x 240.
  for (const Case& c : {Case{0, 0, 0}, Case{17, 16, 16}, Case{15, 240, 0}, Case{49, 16, 48}}) {
    st->icon = c.icon;  // a change shows at the next frame
    std::vector<DrawOp> ops = drawn(st);
    ASSERT_EQ(ops.size(), 1u) << c.icon;
    EXPECT_EQ(ops[0].op, "masked");
    EXPECT_EQ(std::vector<int>({ops[0].x, ops[0].y, ops[0].w, ops[0].h, ops[0].sx, ops[0].sy}),
              std::vector<int>({10, 20, 16, 16, c.sx, c.sy}))
        << c.icon;
  }
  EXPECT_EQ(st->rect.width(), 60);  // setting the sheet by hand leaves the size
}

TEST_F(Static, TextSitsAtTheCornerOrCentredOnTheFillOrWraps) {
  UIStatic* plain = build("text='Nothing'");
  ASSERT_NE(plain, nullptr);
  plain->setText(L"Label");
  drawn(plain);
  std::vector<DrawOp> glyphs = renderer->glyphsOf(0);
  ASSERT_FALSE(glyphs.empty());
  EXPECT_EQ(glyphs[0].x, 10);
  EXPECT_EQ(glyphs[0].y, 20);
  ui.destroyWindow(plain);

  UIStatic* filled = build("backColor='FF0000' font='small'");
  ASSERT_NE(filled, nullptr);
  EXPECT_TRUE(filled->hasBackColor);
  EXPECT_EQ(filled->backColor, 0x0000FFu);  // red, as a Color
  filled->setText(L"Label");
  std::vector<DrawOp> ops = drawn(filled);
  ASSERT_FALSE(ops.empty());
  EXPECT_EQ(ops[0].op, "fill");
  EXPECT_EQ(std::vector<int>({ops[0].x, ops[0].y, ops[0].w, ops[0].h}), std::vector<int>({10, 20, 60, 30}));
  EXPECT_EQ(ops[0].color, 0x0000FFu);
  glyphs = renderer->glyphsOf(2);
  ASSERT_FALSE(glyphs.empty());
  EXPECT_EQ(glyphs[0].x, 12);
  // The small font is font 2. Its text starts 2 pixels in from the fill's left edge and is centred
  // in the 30-pixel height, one pixel below the exact middle.
  EXPECT_EQ(glyphs[0].y, 20 + (30 - renderer->fontHeight(2)) / 2 + 1);
  ui.destroyWindow(filled);

  UIStatic* wrapped = build("wrap='1' backColor='102030'");
  ASSERT_NE(wrapped, nullptr);
  wrapped->setText(L"Wrapped words go on");
  drawn(wrapped);
  glyphs = renderer->glyphsOf(0);
  ASSERT_FALSE(glyphs.empty());
  EXPECT_EQ(glyphs[0].x, 10);
  EXPECT_EQ(glyphs[0].y, 20);
  bool secondLine = false;
  // A glyph back at x 10 one font height lower shows the text broke onto a second line. With wrap
  // the first glyph stays at the corner despite the fill.
  for (const DrawOp& g : glyphs) secondLine = secondLine || (g.y == 20 + renderer->fontHeight(0) && g.x == 10);
  EXPECT_TRUE(secondLine);
  // No glyph may end more than a pixel past the right edge at 10 + 60.
  for (const DrawOp& g : glyphs) EXPECT_LE(g.x + g.w, 10 + 60 + 1);
}

TEST_F(Static, ASheetSizesTheStaticAndAMissingOneLeavesItAlone) {
  // Loading this sheet resizes the static to 32 by 16 and keeps its position. A name that loads
  // nothing leaves texture null and the scripted 60 by 30, and without a sheet even icon 3 draws
  // nothing.
  UIStatic* st = build("texture='interface\\button-uparrow' icon='3'");
  ASSERT_NE(st, nullptr);
  ASSERT_NE(st->texture, nullptr);
  EXPECT_EQ(st->rect.left, 10);
  EXPECT_EQ(st->rect.width(), 32);
  EXPECT_EQ(st->rect.height(), 16);
  EXPECT_EQ(st->icon, 3);
  ui.destroyWindow(st);
  st = build("texture='interface\\missing' icon='3'");
  ASSERT_NE(st, nullptr);
  EXPECT_EQ(st->texture, nullptr);
  EXPECT_EQ(st->rect.width(), 60);
  EXPECT_EQ(st->rect.height(), 30);
  EXPECT_TRUE(drawn(st).empty());
}
