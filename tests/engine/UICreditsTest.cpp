// The credits: the table of lines, where they stand as time passes, the end by itself on the
// virtual clock or at once by a tap, and the main loop drawing a frame on every pass meanwhile, at
// the display's rate.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "UITestSupport.h"
#include "WidgetScreen.h"
#include "engine/GenericSys.h"
#include "engine/UICredits.h"
#include "standin.h"

namespace {

class Credits : public ::testing::Test {
 protected:
  void SetUp() override {
    linkShippedData(program.dir);
    s.loadWindowStrings(1, 2);
    ASSERT_TRUE(s.createMainWindow(SW_SHOW, nullptr));
    renderer = new RecordingRenderer(true);
    ASSERT_TRUE(s.attachRenderer(renderer));
    s.setUI(&ui);
    ui.root = ui.modalWnd = newUIWnd();
    ui.root->setRect(0, 0, 240, 320);
    ui.root->flags |= WndVisible;
    lh = renderer->fontHeight(0);
  }
  void TearDown() override { delete s.renderer; }
  // As the game screen runs them: under the root, visible, modal.
  int run() {
    UICredits* credits = newUICredits();
    credits->flags |= WndVisible;
    ui.addWindow(credits, nullptr);
    return ui.doModal(credits);
  }

  ProgramFolder program;
  UISys s;
  GenericUI ui;
  RecordingRenderer* renderer = nullptr;
  int lh = 0;
};

int lineCount() {
  int n = 0;
  while (creditLines[n]) ++n;
  return n;
}

}  // namespace

TEST(CreditLines, ThirtyEightLinesEndingInFiveEmptyOnes) {
  ASSERT_EQ(lineCount(), 38);
  EXPECT_EQ(std::wstring(creditLines[0]), L"Tarvenn");
  int rules = 0;
  for (int i = 0; i < 38; ++i) rules += std::wstring(creditLines[i]) == L"-------------";
  EXPECT_EQ(rules, 4);
  for (int i = 33; i < 38; ++i) EXPECT_EQ(std::wstring(creditLines[i]), L"") << i;
}

TEST_F(Credits, LinesRiseFortyPixelsASecondBetweenTheBands) {
  s.tick = 0;  // whole seconds from 0 are exact in float
  UICredits credits;
  EXPECT_EQ(s.keepRedrawing, 1);
  for (int second : {0, 1, 5}) {
    s.tick = 1000 * second;
    renderer->ops.clear();
    credits.draw();
    ASSERT_FALSE(renderer->ops.empty());
    EXPECT_EQ(renderer->ops.front().op, "clear");
    // Every line not empty whose top lies between 0 and H - lh is drawn, centred.
    std::set<int> expected, drawn;
    int y = 320 - lh - 40 * second;
    for (int i = 0; creditLines[i]; ++i, y += lh)
      if (*creditLines[i] && y >= 0 && y <= 320 - lh) expected.insert(y);
    for (const DrawOp& g : renderer->glyphsOf(0)) drawn.insert(g.y);
    EXPECT_EQ(drawn, expected) << second;
    // The two black bands come last, over the lines.
    size_t n = renderer->ops.size();
    ASSERT_GE(n, 2u);
    const DrawOp& top = renderer->ops[n - 2];
    const DrawOp& bottom = renderer->ops[n - 1];
    EXPECT_EQ((std::vector<int>{top.x, top.y, top.w, top.h, int(top.color)}), (std::vector<int>{0, 0, 240, lh, 0}));
    EXPECT_EQ((std::vector<int>{bottom.x, bottom.y, bottom.w, bottom.h, int(bottom.color)}),
              (std::vector<int>{0, 320 - lh, 240, lh, 0}));
  }
  // At the start the title stands at H - lh, centred.
  s.tick = 0;
  renderer->ops.clear();
  credits.draw();
  std::vector<DrawOp> glyphs = renderer->glyphsOf(0);
  ASSERT_FALSE(glyphs.empty());
  EXPECT_EQ(glyphs.front().y, 320 - lh);
  EXPECT_EQ(glyphs.front().x, (240 - renderer->textWidth(0, L"Tarvenn")) / 2);
}

TEST_F(Credits, TheyEndByThemselvesOnceTheLastLineHasGoneAndDrawEveryPassMeanwhile) {
  scheduleQuit(s, 60000);  // a safety net; the credits end long before
  s.tick = GetTickCount();
  const uint32_t start = s.tick;
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(s.quit, 0u);
  // (H + 36 lh) / 40 seconds after the start, within a frame.
  double expected = (320.0 + 36.0 * lh) / 40.0 * 1000.0;
  EXPECT_GE(s.tick - start, expected - 30);
  EXPECT_LE(s.tick - start, expected + 30 + 16);
  // A frame on every pass, each pass waiting only for its frame's time (60 a second here).
  for (uint32_t waited : standin::waitLog()) ASSERT_LE(waited, 16u) << "the loop waited for more than a frame";
  EXPECT_GT(renderer->frames, 1000);
  EXPECT_EQ(s.keepRedrawing, 0);  // back to drawing on demand
  EXPECT_EQ(ui.root->firstChild, nullptr);  // the run destroyed them
}

TEST_F(Credits, ATapAnywhereEndsThemAndKeysDoNot) {
  scheduleKey(s, 1000, WM_KEYDOWN, KeyAction);
  scheduleKey(s, 1050, WM_KEYUP, KeyAction);
  scheduleKey(s, 1100, WM_KEYUP, KeyLeft);
  schedulePen(s, 2000, WM_LBUTTONDOWN, 3, 300);
  schedulePen(s, 2050, WM_LBUTTONUP, 3, 300);
  scheduleQuit(s, 60000);
  EXPECT_EQ(run(), 0);
  EXPECT_GE(s.tick, 2000u);
  EXPECT_LT(s.tick, 2200u);
}

TEST_F(Credits, AHoldOnTheLoopFromElsewhereOutlivesThem) {
  s.keepRedrawing = 1;  // another animation holds it (a battle window)
  schedulePen(s, 500, WM_LBUTTONUP, 0, 0);
  scheduleQuit(s, 60000);
  EXPECT_EQ(run(), 0);
  EXPECT_EQ(s.keepRedrawing, 1);
}

TEST(CreditsPicture, FiveSecondsIn) {
  WidgetScreen w;
  w.screen.sys.tick = 1000;
  UICredits* credits = newUICredits();
  credits->flags |= WndVisible;
  w.ui.addWindow(credits, nullptr);
  w.screen.sys.tick = 6000;
  w.frame();
  w.save("ui-credits");
  int lh = w.screen.render().fontHeight(0);
  // Nothing but black in the bands; white lines between them.
  EXPECT_EQ(w.count(0, 0, 0, 240, lh) + w.count(0, 0, 320 - lh, 240, 320), 2 * 240 * lh);
  EXPECT_GT(w.count(0xFFFFFF, 0, lh, 240, 320 - lh), 200);
  // Every line fits the screen's width with a margin.
  for (int i = 0; creditLines[i]; ++i) EXPECT_LE(w.screen.render().textWidth(0, creditLines[i]), 228) << i;
  w.screen.sys.tick = 15000;  // the thanks
  w.frame();
  w.save("ui-credits-thanks");
}
