// The OpenGL renderer on a real Mesa context, its pixels read back from the back buffer.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <vector>

#include "desktop/GLScreen.h"
#include "engine/GenericUI.h"
#include "engine/Texture.h"
#include "platform/wm5/RenderPPC.h"
#include "standin.h"
#include "support/HeadlessScreen.h"
#include "support/Images.h"

namespace {

constexpr uint32_t kMagenta = 0xFF00FF;

// A picture whose pixel (x, y) is unique: red 4x, green 4y, blue 0x40; magenta where `hole` says.
std::vector<uint32_t> picture(int w, int h, bool (*hole)(int, int) = nullptr) {
  std::vector<uint32_t> rgb;
  for (int y = 0; y < h; ++y)
    for (int x = 0; x < w; ++x)
      rgb.push_back(hole && hole(x, y) ? kMagenta : static_cast<uint32_t>((4 * x & 0xFF) << 16 | (y & 0xFF) << 8 | 0x40));
  return rgb;
}

#define REQUIRE_GL(screen) \
  if (!(screen).ready()) GTEST_FAIL() << "no OpenGL context on SDL's offscreen driver (Mesa's EGL and llvmpipe)"

}  // namespace

TEST(RenderX86GL, TextureSidesRiseToPowersOfTwoUpTo1024) {
  const std::vector<std::pair<int, int>> sides = {{1, 1}, {2, 2}, {3, 4}, {5, 8}, {256, 256}, {600, 1024},
                                                  {640, 1024}, {1024, 1024}, {1025, 1025}, {2000, 2000}};
  for (auto [side, expected] : sides) EXPECT_EQ(RenderX86_GL::textureSide(side), expected) << side;
}

TEST(RenderX86GL, ATallPictureIsDrawnPixelForPixelFromItsLargerTexture) {
  GLScreen screen(64, 640);
  REQUIRE_GL(screen);
  const std::vector<uint32_t> rgb = picture(40, 600);
  writeTexture(screen.program.dir, "tall", 40, 600, rgb);
  Texture* t = screen.renderer->loadTexture(L"tall", false);
  ASSERT_NE(t, nullptr);
  EXPECT_EQ(t->glWidth, 64);
  EXPECT_EQ(t->glHeight, 1024);
  screen.renderer->beginDraw();
  screen.renderer->clear(0);
  ASSERT_TRUE(screen.renderer->drawImage(0, 0, 40, 600, t, 0, 0));
  const std::vector<uint32_t> shown = screen.image();
  int wrong = 0;
  for (int y = 0; y < 600; ++y)
    for (int x = 0; x < 40; ++x) wrong += shown[static_cast<size_t>(y) * 64 + x] != rgb[static_cast<size_t>(y) * 40 + x];
  EXPECT_EQ(wrong, 0);
  EXPECT_EQ(shown[40], 0u) << "nothing right of the picture";
}

TEST(RenderX86GL, MagentaIsNeverDrawnAndEveryOtherColourIsOpaque) {
  GLScreen screen;
  REQUIRE_GL(screen);
  writeTexture(screen.program.dir, "holes", 8, 8, picture(8, 8, [](int x, int) { return x % 2 == 1; }));
  Texture* t = screen.renderer->loadTexture(L"holes", false);
  ASSERT_NE(t, nullptr);
  GenericRender& r = *screen.renderer;
  r.beginDraw();
  r.fillRect(0, 0, 240, 320, 0x00123456);
  r.drawImage(0, 0, 8, 8, t, 0, 0);
  r.drawImageMasked(20, 0, 8, 8, t, 0, 0);
  r.drawImageEx(0x000000FF, 40, 0, 8, 8, t, 0, 0);
  const uint32_t ground = 0x563412;  // 0x00BBGGRR 0x00123456 read as RGB
  for (int left : {0, 20, 40}) {
    SCOPED_TRACE(left);
    EXPECT_EQ(screen.pixel(left + 0, 3), static_cast<uint32_t>(0 << 16 | 3 << 8 | 0x40));
    EXPECT_EQ(screen.pixel(left + 1, 3), ground);
    EXPECT_EQ(screen.pixel(left + 6, 7), static_cast<uint32_t>(24 << 16 | 7 << 8 | 0x40));
  }
}

TEST(RenderX86GL, ShapesTakeTheColourBytesRedFirstAndCoverTheirPixels) {
  GLScreen screen;
  REQUIRE_GL(screen);
  GenericRender& r = *screen.renderer;
  r.beginDraw();
  r.fillRect(0, 0, 240, 320, 255);  // red is the low byte
  EXPECT_EQ(screen.pixel(0, 0), 0xFF0000u);
  EXPECT_EQ(screen.pixel(239, 319), 0xFF0000u);

  r.clear(0);
  r.frameRect2(10, 10, 20, 15, 0x0000FF00, 0x00FF0000);  // right and bottom green, left and top blue
  const uint32_t blue = 0x0000FF, green = 0x00FF00;
  EXPECT_EQ(screen.pixel(10, 10), blue);
  EXPECT_EQ(screen.pixel(19, 10), blue);
  EXPECT_EQ(screen.pixel(10, 14), blue);
  EXPECT_EQ(screen.pixel(20, 10), green);
  EXPECT_EQ(screen.pixel(20, 14), green);
  EXPECT_EQ(screen.pixel(10, 15), green);
  EXPECT_EQ(screen.pixel(19, 15), green);
  EXPECT_EQ(screen.pixel(20, 15), 0u) << "no bottom-right corner";
  EXPECT_EQ(screen.pixel(15, 12), 0u) << "a frame is not filled";
  EXPECT_EQ(screen.pixel(21, 12), 0u);

  r.setPixel(100, 100, 0x00FFFFFF);
  EXPECT_EQ(screen.pixel(100, 100), 0xFFFFFFu);
  EXPECT_EQ(screen.pixel(101, 100), 0u);
  EXPECT_EQ(screen.pixel(100, 101), 0u);

  r.fillRect(50, 50, -5, 10, 0x00FFFFFF);  // nothing for a negative size
  EXPECT_EQ(screen.pixel(47, 55), 0u);
}

TEST(RenderX86GL, AFrameIsNotClearedWhenItBegins) {
  GLScreen screen;
  REQUIRE_GL(screen);
  GenericRender& r = *screen.renderer;
  r.beginDraw();
  r.fillRect(0, 0, 240, 320, 0x0000FF00);
  r.beginDraw();
  r.fillRect(0, 0, 10, 10, 0x000000FF);
  EXPECT_EQ(screen.pixel(5, 5), 0xFF0000u);
  EXPECT_EQ(screen.pixel(100, 100), 0x00FF00u) << "what the frame does not draw over keeps what it held";
}

TEST(RenderX86GL, ATextureReleasedByTheCacheIsUploadedAgainOnItsNextUse) {
  GLScreen screen;
  REQUIRE_GL(screen);
  GenericUI ui;
  screen.sys.setUI(&ui);
  ui.setIntVar(L"Logging", 1);
  standin::captureDebugOutput(true);
  writeTexture(screen.program.dir, "unit", 4, 4, picture(4, 4));
  GenericRender& r = *screen.renderer;
  Texture* t = r.loadTexture(L"unit", false);
  ASSERT_NE(t, nullptr);
  ASSERT_NE(t->glName, -1);

  screen.sys.tick = static_cast<uint32_t>(t->lastUse * 1000.0f) + 61000;
  r.evictTextures();
  EXPECT_EQ(t->glName, -1);
  EXPECT_EQ(t->pixels, nullptr);

  r.beginDraw();
  r.clear(0);
  EXPECT_TRUE(r.drawImage(0, 0, 4, 4, t, 0, 0));
  EXPECT_NE(t->glName, -1);
  EXPECT_EQ(screen.pixel(3, 3), static_cast<uint32_t>(12 << 16 | 3 << 8 | 0x40));
  EXPECT_TRUE(r.drawImage(0, 0, 4, 4, t, 0, 0));
  size_t reloads = 0;
  for (const std::wstring& line : standin::debugOutput()) reloads += line == L"Reload texture: unit\n";
  EXPECT_EQ(reloads, 1u);

  // Its file gone: nothing is drawn, and it stays in the cache to be tried again.
  screen.sys.tick += 61000;
  r.evictTextures();
  std::remove(screen.program.dir.file("textures/unit.tga").c_str());
  r.clear(0);
  EXPECT_FALSE(r.drawImage(0, 0, 4, 4, t, 0, 0));
  EXPECT_EQ(screen.pixel(3, 3), 0u);
  EXPECT_EQ(r.loadTexture(L"unit", false), t);
  screen.sys.setUI(nullptr);
}

// Small pictures share a texture, each in its own place; one read again larger than it was gets
// a new place, so the picture beside its old one is left whole.
TEST(RenderX86GL, APictureReadAgainLargerTakesANewPlaceBesideTheOthers) {
  GLScreen screen;
  REQUIRE_GL(screen);
  writeTexture(screen.program.dir, "small", 4, 4, picture(4, 4));
  writeTexture(screen.program.dir, "beside", 4, 4, picture(4, 4, [](int x, int) { return x == 0; }));
  GenericRender& r = *screen.renderer;
  Texture* small = r.loadTexture(L"small", false);
  Texture* beside = r.loadTexture(L"beside", false);
  ASSERT_NE(small, nullptr);
  ASSERT_NE(beside, nullptr);
  ASSERT_EQ(small->glName, beside->glName);

  // Only the first is released by the cache: the other was used since.
  const uint32_t loaded = static_cast<uint32_t>(std::max(small->lastUse, beside->lastUse) * 1000.0f);
  screen.sys.tick = loaded + 30000;
  r.beginDraw();
  EXPECT_TRUE(r.drawImage(20, 0, 4, 4, beside, 0, 0));
  screen.sys.tick = loaded + 61000;
  r.evictTextures();
  ASSERT_EQ(small->glName, -1);
  ASSERT_NE(beside->glName, -1);
  writeTexture(screen.program.dir, "small", 8, 8, picture(8, 8));
  r.clear(0);
  EXPECT_TRUE(r.drawImage(0, 0, 8, 8, small, 0, 0));
  EXPECT_TRUE(r.drawImage(20, 0, 4, 4, beside, 0, 0));
  for (int y = 0; y < 8; ++y)
    for (int x = 0; x < 8; ++x)
      ASSERT_EQ(screen.pixel(x, y), static_cast<uint32_t>((4 * x) << 16 | y << 8 | 0x40)) << x << "," << y;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 4; ++x)
      ASSERT_EQ(screen.pixel(20 + x, y), x == 0 ? 0u : static_cast<uint32_t>((4 * x) << 16 | y << 8 | 0x40))
          << x << "," << y;
}

// One scene drawn by both renderers: fills, frames, pixels, pictures with transparent parts, a
// partial source, a picture reaching past the screen's edge, a source outside its picture, and
// text in two fonts. Every pixel of the OpenGL frame is the handheld's within the handheld's
// 5-bit colour steps: at most 7 apart in each of red, green and blue.
TEST(RenderX86GL, DrawsTheSceneTheHandheldRendererDraws) {
  GLScreen screen;
  REQUIRE_GL(screen);
  writeTexture(screen.program.dir, "scene", 40, 24, picture(40, 24, [](int x, int y) { return (x / 5 + y / 6) % 3 == 0; }));
  writeTexture(screen.program.dir, "solid", 30, 20, picture(30, 20));
  RenderPPC handheld;
  handheld.sys = &screen.sys;
  ASSERT_TRUE(handheld.init(nullptr));

  auto draw = [](GenericRender& r) {
    Texture* t = r.loadTexture(L"scene", false);
    Texture* solid = r.loadTexture(L"solid", false);
    ASSERT_NE(t, nullptr);
    ASSERT_NE(solid, nullptr);
    r.beginDraw();
    r.clear(0x00402010);
    r.fillRect(5, 5, 100, 40, 0x000080FF);
    r.fillFramedRect(120, 5, 230, 60, 0x00FFFFFF, 0x00336699, 0x00000000);
    r.frameRect(10, 60, 100, 100, 0x0000FF00);
    r.frameRect2(20, 70, 30, 90, 0x00FF00FF, 0x00FFFF00);
    for (int i = 0; i < 20; ++i) r.setPixel(110 + i, 70 + i, 0x00FFFFFF);
    // The opaque copy of a picture with magenta in it differs by design: OpenGL never draws magenta.
    r.drawImage(10, 110, 30, 20, solid, 0, 0);
    r.drawImageMasked(60, 110, 40, 24, t, 0, 0);
    r.drawImageEx(0x000000FF, 110, 110, 20, 12, t, 10, 6);
    r.drawImageMasked(220, 140, 40, 24, t, 0, 0);  // past the right edge
    r.drawImageMasked(-15, 140, 40, 24, t, 0, 0);  // past the left edge
    EXPECT_FALSE(r.drawImage(60, 170, 40, 24, t, 10, 0)) << "a source reaching past its picture";
    r.drawText(0, 10, 200, L"Tarvenn 1234");
    r.drawText(2, 10, 230, L"Small text, grey below");
    r.drawText(3, 10, 250, L"0123456789");
  };
  draw(*screen.renderer);
  const std::vector<uint32_t> gl = screen.image();
  draw(handheld);

  int worst = 0, worstX = 0, worstY = 0;
  std::vector<uint32_t> expected;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) {
      const uint16_t p = handheld.origin[x * handheld.xStep + y * handheld.yStep];
      const uint32_t r = p >> 11, g = (p >> 6) & 0x1F, b = p & 0x1F;
      const uint32_t want = (r << 3 | r >> 2) << 16 | (g << 3 | g >> 2) << 8 | (b << 3 | b >> 2);
      expected.push_back(want);
      const uint32_t got = gl[static_cast<size_t>(y) * 240 + x];
      for (int shift : {0, 8, 16}) {
        const int d = std::abs(static_cast<int>((got >> shift) & 0xFF) - static_cast<int>((want >> shift) & 0xFF));
        if (d > worst) worst = d, worstX = x, worstY = y;
      }
    }
  EXPECT_LE(worst, 7) << "at " << worstX << ", " << worstY;
  writePng(std::string(TVN_OUTPUT_DIR) + "/desktop-scene-gl.png", 240, 320, gl);
  writePng(std::string(TVN_OUTPUT_DIR) + "/desktop-scene-handheld.png", 240, 320, expected);
}
