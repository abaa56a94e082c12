// The animated picture: its series of frames found by number, which frame shows when, and that
// the seconds per frame never reach zero.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "WidgetScreen.h"
#include "engine/GenericSys.h"
#include "engine/Texture.h"
#include "engine/UIAnimPic.h"

namespace {

// Frame n is a 6 x 4 picture of kColors[n]; intro05 is missing, so intro06 is never reached.
const Color kColors[] = {0x0000FF, 0x00FF00, 0xFF0000, 0x00FFFF, 0xFF00FF, 0, 0xFFFF00};

// Each test starts with frames intro00 to intro04 and intro06 written to the program folder and
// the clock at 5000 ms, so every time a test sets is measured from that build moment.
class AnimPic : public ::testing::Test {
 protected:
  void SetUp() override {
    // Number 5 is left out, so intro05 does not exist; the series has to stop at intro04 even
    // though intro06 is on disk.
    for (int n : {0, 1, 2, 3, 4, 6}) {
      Color c = kColors[n];
      // Swaps the low and high bytes and keeps the middle one, so 0x0000FF is written as 0xFF0000;
      // the ring test below shows the same order, writing 0xE0C080 and reading back
      // native(0x80C0E0).
      uint32_t rgb = (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF);
      // Writes 24 pixels, one 6 x 4 frame of a single colour.
      writeTexture(w.screen.program.dir, "intro0" + std::to_string(n), 6, 4, std::vector<uint32_t>(24, rgb));
    }
    w.screen.sys.tick = 5000;  // built five seconds into the run
  }
  UIAnimPic* build(const std::string& attributes) {
    // The widget is given only 1 x 1 pixel, so any frame drawn larger than that shows the frame is
    // drawn at its own size at (10, 20).
    std::string xml = "<Window name=\"Pic\" class=\"UIAnimPic\" x=\"10\" y=\"20\" w=\"1\" h=\"1\" " + attributes + "/>";
    w.script(xml.c_str());
    return static_cast<UIAnimPic*>(w.build(L"Pic"));
  }
  // The frame on screen `seconds` after the widget was built, by its colour; -1 for none.
  int shownAt(float seconds) {
    // The 0.5 rounds to the nearest millisecond, so 0.999 s gives a tick of 5999 and 2.5 s gives
    // 7500.
    w.screen.sys.tick = 5000 + static_cast<uint32_t>(seconds * 1000.0f + 0.5f);
    w.frame();
    for (int n = 0; n < 7; ++n)
      if (n != 5 && w.pixel(10, 20) == w.native(kColors[n])) return n;
    return -1;
  }

  WidgetScreen w;
};

}  // namespace

TEST_F(AnimPic, TheSeriesEndsAtTheFirstMissingNumber) {
  UIAnimPic* pic = build("texture=\"intro\"");
  ASSERT_NE(pic, nullptr);
  ASSERT_EQ(pic->frames.size(), 5u);
  for (int n = 0; n < 5; ++n) EXPECT_EQ(pic->frames[n]->name, L"intro0" + std::to_wstring(n));
  // Walks the renderer's whole texture list to check that intro06 was never loaded.
  for (Node* t = w.screen.render().textures.first(); t; t = t->next())
    EXPECT_NE(static_cast<Texture*>(t)->name, L"intro06");
}

// Each case gives seconds per frame: with fps 3, frame 0 is still shown at 2.99 s and frame 1 from
// 3.0 s; with fps 1, 60 s is past the last frame, so frame 4 stays on screen.
TEST_F(AnimPic, EachFrameStaysTheGivenSecondsThenTheLastIsHeld) {
  struct Case {
    const char* fps;
    float seconds;
    int frame;
  };
  const Case cases[] = {
      {"", 0.0f, 0},          {"", 0.999f, 0},       {"fps=\"1\"", 2.5f, 2}, {"fps=\"1\"", 4.0f, 4},
      {"fps=\"1\"", 60.0f, 4}, {"fps=\"3\"", 2.99f, 0}, {"fps=\"3\"", 3.0f, 1}, {"fps=\"3\"", 5.99f, 1},
      {"fps=\"3\"", 6.0f, 2},  {"fps=\"0\"", 2.5f, 2},  {"fps=\"-4\"", 1.5f, 1},
  };
  for (const Case& c : cases) {
    // Replaces the root and resets the clock to 5000 on every pass, so each case builds a fresh
    // Pic whose time runs from zero.
    w.ui.destroyWindow(w.ui.root);
    UIWnd* root = newUIWnd();
    root->setRect(0, 0, 240, 320);
    root->flags |= WndVisible;
    w.ui.root = w.ui.modalWnd = root;
    w.screen.sys.tick = 5000;
    UIAnimPic* pic = build(std::string("texture=\"intro\" ") + c.fps);
    ASSERT_NE(pic, nullptr);
    // Zero and negative values are raised to at least 1; the cases with 0 and -4 then step once a
    // second, as frames 2 and 1 show.
    EXPECT_GE(pic->fps, 1) << c.fps;
    EXPECT_EQ(shownAt(c.seconds), c.frame) << c.fps << " at " << c.seconds;
  }
}

TEST_F(AnimPic, TheFrameKeepsItsOwnSizeWhateverTheWidgetsSize) {
  build("texture=\"intro\"");
  shownAt(0);
  // 24 pixels means exactly one 6 x 4 frame; (15, 23) is its last pixel, and (16, 20) and (10, 24)
  // lie just past its right and bottom edges.
  EXPECT_EQ(w.count(kColors[0], 0, 0, 240, 320), 24);
  EXPECT_EQ(w.pixel(15, 23), w.native(kColors[0]));
  EXPECT_EQ(w.pixel(16, 20), w.native(0));
  EXPECT_EQ(w.pixel(10, 24), w.native(0));
}

TEST_F(AnimPic, WithoutAFrameZeroNothingIsDrawn) {
  UIAnimPic* pic = build("texture=\"outro\"");
  ASSERT_NE(pic, nullptr);
  EXPECT_TRUE(pic->frames.empty());
  EXPECT_EQ(shownAt(1.0f), -1);
  // With no frames, all 240 x 320 pixels stay black.
  EXPECT_EQ(w.count(0, 0, 0, 240, 320), 240 * 320);
}

TEST_F(AnimPic, ASingleFrameShowsAtOnceAndStays) {
  // 0x00FF00 has only its middle byte set, so the byte swap leaves it as it is; it equals
  // kColors[1], which is why shownAt reports 1.
  writeTexture(w.screen.program.dir, "flag00", 6, 4, std::vector<uint32_t>(24, 0x00FF00));
  build("texture=\"flag\"");
  EXPECT_EQ(shownAt(0.0f), 1);
  EXPECT_EQ(shownAt(500.0f), 1);
}

// The ring radius is 10 + 10n, so 10, 20 and 30; built at 1000 ms and drawn at 3500 ms with fps 2,
// 2.5 s have passed, which is frame 1 with radius 20.
TEST(AnimPicPicture, ASpreadingRingHalfwayThrough) {
  WidgetScreen w;
  // Three 64 x 64 frames: a ring that widens, on a dark ground with magenta left opaque.
  for (int n = 0; n < 3; ++n) {
    std::vector<uint32_t> rgb(64 * 64, 0x203028);
    for (int y = 0; y < 64; ++y)
      for (int x = 0; x < 64; ++x) {
        // A pixel belongs to the ring when its squared distance from (32, 32) lies between (r -
        // 4)² and r², so the band is 4 pixels wide.
        int dx = x - 32, dy = y - 32, d2 = dx * dx + dy * dy, r = 10 + 10 * n;
        if (d2 <= r * r && d2 >= (r - 4) * (r - 4)) rgb[y * 64 + x] = 0xE0C080;
      }
    writeTexture(w.screen.program.dir, "ring0" + std::to_string(n), 64, 64, rgb);
  }
  w.screen.sys.tick = 1000;
  w.script("<Window name=\"Ring\" class=\"UIAnimPic\" x=\"88\" y=\"128\" texture=\"ring\" fps=\"2\"/>");
  ASSERT_NE(w.build(L"Ring"), nullptr);
  w.screen.sys.tick = 3500;  // 2.5 s: the second frame
  w.frame();
  w.save("ui-animpic");
  // 19 to the right of the centre, d2 = 361 falls between 256 and 400, so the pixel is on the
  // radius-20 ring; at 9 to the right, d2 = 81 falls inside the ring, on the ground.
  EXPECT_EQ(w.pixel(88 + 32 + 19, 128 + 32), w.native(0x80C0E0));
  EXPECT_EQ(w.pixel(88 + 32 + 9, 128 + 32), w.native(0x283020));
}
