#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <random>

#include "engine/Texture.h"
#include "gx.h"
#include "standin.h"
#include "support/HeadlessScreen.h"

namespace {

standin::DisplayGeometry geometry(int w, int h, long xPitch, long yPitch, long bpp = 16, DWORD format = kfDirect565) {
  standin::DisplayGeometry g;
  g.width = w;
  g.height = h;
  g.xPitch = xPitch;
  g.yPitch = yPitch;
  g.bitsPerPixel = bpp;
  g.format = format;
  return g;
}

struct Layout {
  const char* name;
  standin::DisplayGeometry g;
  int lowest, highest;
};

const Layout layouts[] = {
    {"portrait 176x220", geometry(176, 220, 2, 352), 0, 38719},
    {"bottom-up 176x220", geometry(176, 220, 2, -352), -38544, 175},
    {"rotated 176x220", geometry(176, 220, 440, -2), -219, 38500},
    {"portrait 240x320 RGB555", geometry(240, 320, 2, 480, 16, kfDirect555), 0, 76799},
};

// A 20 x 4 texture: pixel (x, y) has red 8x and green 40y, except for a magenta column 7.
Texture* testTexture(HeadlessScreen& screen) {
  std::vector<uint32_t> rgb;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 20; ++x) rgb.push_back(x == 7 ? 0xFF00FF : static_cast<uint32_t>((8 * x) << 16 | (40 * y) << 8));
  writeTexture(screen.program.dir, "test", 20, 4, rgb);
  return screen.render().loadTexture(L"test", false);
}

Color texel(int x, int y) { return x == 7 ? 0xFF00FF : static_cast<Color>(8 * x | (40 * y) << 8); }

// One picture that uses every drawing operation, edges and clipping included.
void drawScene(HeadlessScreen& screen, Texture* t) {
  GenericRender& r = screen.render();
  const int w = r.width, h = r.height;
  r.clear(0x203040);
  r.fillRect(w - 6, -3, 20, 10, 0x0000FF);
  r.fillRect(-4, h - 2, 10, 10, 0x00FF00);
  r.frameRect2(2, 3, 6, 8, 0xFF0000, 0xFFFFFF);
  r.fillFramedRect(10, 10, 20, 16, 0x00FFFF, 0x808080, 0xFF00FF);
  r.frameRect(-2, 30, w + 1, 40, 0xFFFF00);
  r.setPixel(0, 0, 0xFFFFFF);
  r.setPixel(w - 1, h - 1, 0x00FF00);
  r.setPixel(w, 0, 0x0000FF);
  r.drawImage(-5, 50, 20, 4, t, 0, 0);
  r.drawImageMasked(w - 10, 60, 20, 4, t, 0, 0);
  r.drawImageEx(0xFFFFFF, 30, h - 2, 4, 4, t, 5, 0);
  r.drawText(0, 4, 80, L"Tarvenn \u00c4\u00d6\u00dc \u0416");
}

}  // namespace

TEST(RenderPPC, EveryLayoutDrawsTheSamePictureAndCopiesItWhole) {
  std::vector<uint32_t> reference;
  for (const Layout& l : layouts) {
    SCOPED_TRACE(l.name);
    standin::reset();
    HeadlessScreen screen(l.g);
    RenderPPC& r = screen.render();
    ASSERT_NE(screen.renderer, nullptr);
    EXPECT_EQ(r.lowest, l.lowest);
    EXPECT_EQ(r.highest, l.highest);
    EXPECT_EQ(static_cast<long>(standin::frameMemory().size()), l.highest - l.lowest + 1);
    Texture* t = testTexture(screen);
    ASSERT_NE(t, nullptr);
    r.beginDraw();
    drawScene(screen, t);
    r.endDraw();
    EXPECT_EQ(standin::presentedFrames(), 1);
    // The frame buffer now holds the back buffer exactly, pixel (0, 0) top left.
    for (int y = 0; y < r.height; ++y)
      for (int x = 0; x < r.width; ++x) ASSERT_EQ(standin::framePixel(x, y), screen.pixel(x, y)) << x << "," << y;
    std::vector<uint32_t> image = screen.image();
    if (l.g.width == 176) {
      if (reference.empty()) reference = image;
      EXPECT_TRUE(image == reference);
    }
  }
}

// Hundreds of copies of a picture with holes, of odd sizes and at every edge of the screen, each
// through its own kind of copy, against a model that copies pixel by pixel: the renderer's row
// loops and clipping must leave exactly the model's screen on every layout.
TEST(RenderPPC, ImageCopiesMatchAPixelByPixelModel) {
  const Layout more[] = {{"portrait 240x320", geometry(240, 320, 2, 480), 0, 0}};
  std::vector<const Layout*> all = {&more[0]};
  for (const Layout& l : layouts) all.push_back(&l);
  for (const Layout* l : all) {
    SCOPED_TRACE(l->name);
    standin::reset();
    HeadlessScreen screen(l->g);
    RenderPPC& r = screen.render();
    std::mt19937 rng(11);
    const int tw = 53, th = 37;
    std::vector<uint32_t> picture;
    for (int i = 0; i < tw * th; ++i) picture.push_back(rng() % 3 == 0 ? 0xFF00FF : rng() & 0xFFFFFF);
    writeTexture(screen.program.dir, "holes", tw, th, picture);
    Texture* t = r.loadTexture(L"holes", false);
    ASSERT_NE(t, nullptr);
    auto native = [&](int sx, int sy) {
      const uint32_t c = picture[static_cast<size_t>(sy) * tw + sx];
      return screen.native((c >> 16) | (c & 0xFF00) | (c & 0xFF) << 16);
    };
    const int w = r.width, h = r.height;
    std::vector<uint16_t> model(static_cast<size_t>(w) * h, screen.native(0x203040));
    r.clear(0x203040);
    for (int call = 0; call < 400; ++call) {
      const int kind = static_cast<int>(rng() % 3);
      const int cw = 1 + static_cast<int>(rng() % tw), ch = 1 + static_cast<int>(rng() % th);
      const int sx = static_cast<int>(rng() % (tw - cw + 1)), sy = static_cast<int>(rng() % (th - ch + 1));
      const int x = static_cast<int>(rng() % (w + 2 * tw)) - tw, y = static_cast<int>(rng() % (h + 2 * th)) - th;
      const bool drawn = kind == 0   ? r.drawImage(x, y, cw, ch, t, sx, sy)
                         : kind == 1 ? r.drawImageMasked(x, y, cw, ch, t, sx, sy)
                                     : r.drawImageEx(0xFFFFFF, x, y, cw, ch, t, sx, sy);
      ASSERT_TRUE(drawn);
      for (int j = 0; j < ch; ++j)
        for (int i = 0; i < cw; ++i) {
          const int X = x + i, Y = y + j;
          if (X < 0 || Y < 0 || X >= w || Y >= h) continue;
          if (kind != 0 && picture[static_cast<size_t>(sy + j) * tw + sx + i] == 0xFF00FF) continue;
          model[static_cast<size_t>(Y) * w + X] = native(sx + i, sy + j);
        }
    }
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x) ASSERT_EQ(screen.pixel(x, y), model[static_cast<size_t>(y) * w + x]) << x << "," << y;
  }
}

// Pixels made elsewhere than the renderer's own preparation: those of the base path mark no
// transparency of their own, so its mask decides; and pixels with no room past the picture (an
// array of exactly its size) are copied without the vector reads that go past a row.
TEST(RenderPPC, PixelsOfOtherMakersDrawThroughTheirMaskAndWithinTheirArray) {
  HeadlessScreen screen(geometry(240, 320, 2, 480));
  RenderPPC& r = screen.render();
  const int tw = 5, th = 3;
  Texture t;
  t.width = tw, t.height = th, t.bytesPerPixel = 3;
  t.pixels.reset(new uint8_t[tw * th * 3]);
  for (int i = 0; i < tw * th; ++i) {
    uint8_t* p = &t.pixels[static_cast<size_t>(i) * 3];
    p[0] = 0x10, p[1] = static_cast<uint8_t>(8 * i), p[2] = 0x20;  // B, G, R as read
    if (i % 2) p[0] = 0xFF, p[1] = 0, p[2] = 0xFF;                   // magenta: transparent
  }
  r.GenericRender::prepareTexture(&t);
  ASSERT_EQ(t.transparentBit, 0);
  ASSERT_NE(t.mask, nullptr);
  const size_t n = static_cast<size_t>(tw) * th;
  std::unique_ptr<uint8_t[]> exact(new uint8_t[n * 2]);
  std::memcpy(exact.get(), t.pixels.get(), n * 2);
  t.pixels = std::move(exact);
  t.pixelCount = n;
  const auto* px = reinterpret_cast<const uint16_t*>(t.pixels.get());
  r.clear(0x203040);
  const uint16_t background = screen.native(0x203040);
  // The last row, narrower than a vector, ends where the array ends.
  ASSERT_TRUE(r.drawImageMasked(10, 10, tw, 1, &t, 0, th - 1));
  ASSERT_TRUE(r.drawImage(10, 20, 3, 1, &t, 2, th - 1));
  for (int x = 0; x < tw; ++x) {
    const size_t i = static_cast<size_t>(th - 1) * tw + x;
    EXPECT_EQ(screen.pixel(10 + x, 10), i % 2 ? background : px[i]) << x;
  }
  for (int x = 0; x < 3; ++x) EXPECT_EQ(screen.pixel(10 + x, 20), px[(th - 1) * tw + 2 + x]) << x;
  EXPECT_EQ(screen.pixel(13, 20), background);
}

class RenderPPCPixels : public ::testing::TestWithParam<int> {};

TEST_P(RenderPPCPixels, EveryOperationClipsAndFramesExactly) {
  const Layout& l = layouts[GetParam()];
  HeadlessScreen screen(l.g);
  RenderPPC& r = screen.render();
  const int w = r.width, h = r.height;
  Texture* t = testTexture(screen);
  ASSERT_NE(t, nullptr);
  drawScene(screen, t);
  auto at = [&](int x, int y) { return screen.pixel(x, y); };
  auto c = [&](Color color) { return screen.native(color); };
  const uint16_t ground = c(0x203040);

  // fillRect is cut at the right and top edges.
  EXPECT_EQ(at(w - 6, 0), c(0x0000FF));
  EXPECT_EQ(at(w - 1, 6), c(0x0000FF));
  EXPECT_EQ(at(w - 7, 0), ground);
  EXPECT_EQ(at(w - 1, 7), ground);
  EXPECT_EQ(at(0, h - 1), c(0x00FF00));
  EXPECT_EQ(at(5, h - 2), c(0x00FF00));
  EXPECT_EQ(at(6, h - 2), ground);

  // A frame: left and top edges in one colour, right and bottom in the other, and no
  // bottom-right corner.
  for (int y = 3; y < 8; ++y) {
    EXPECT_EQ(at(2, y), c(0xFFFFFF)) << y;
    EXPECT_EQ(at(6, y), c(0xFF0000)) << y;
  }
  for (int x = 2; x < 6; ++x) {
    EXPECT_EQ(at(x, 3), c(0xFFFFFF)) << x;
    EXPECT_EQ(at(x, 8), c(0xFF0000)) << x;
  }
  EXPECT_EQ(at(6, 8), ground);
  EXPECT_EQ(at(4, 5), ground);
  // Filled and framed: the fill covers x1..x2-1, y1..y2-1, the frame draws over its edges.
  EXPECT_EQ(at(15, 13), c(0x808080));
  EXPECT_EQ(at(10, 12), c(0xFF00FF));
  EXPECT_EQ(at(20, 12), c(0x00FFFF));
  EXPECT_EQ(at(12, 16), c(0x00FFFF));
  EXPECT_EQ(at(20, 16), ground);
  EXPECT_EQ(at(19, 15), c(0x808080));
  // A frame wider than the screen keeps its visible parts.
  EXPECT_EQ(at(0, 30), c(0xFFFF00));
  EXPECT_EQ(at(w - 1, 40), c(0xFFFF00));
  EXPECT_EQ(at(0, 35), ground);  // its left edge is off screen
  // Pixels, and one outside that is ignored.
  EXPECT_EQ(at(0, 0), c(0xFFFFFF));
  EXPECT_EQ(at(w - 1, h - 1), c(0x00FF00));

  // drawImage at x = -5 puts the texture's columns 5 to 19 at 0 to 14, magenta included.
  for (int x = 0; x < 15; ++x) EXPECT_EQ(at(x, 51), c(texel(x + 5, 1))) << x;
  EXPECT_EQ(at(15, 51), ground);
  // Masked: the magenta column is left out; the right edge cuts the image.
  for (int x = 0; x < 10; ++x) EXPECT_EQ(at(w - 10 + x, 62), x == 7 ? ground : c(texel(x, 2))) << x;
  // drawImageEx is masked too, and clipped at the bottom.
  EXPECT_EQ(at(30, h - 1), c(texel(5, 1)));
  EXPECT_EQ(at(32, h - 2), ground);  // the magenta column
  // Text was drawn in the white main font.
  int white = 0;
  for (int y = 80; y < 80 + r.fontHeight(0); ++y)
    for (int x = 4; x < 4 + r.textWidth(0, L"Tarvenn"); ++x) white += at(x, y) == c(0xFFFFFF);
  EXPECT_GT(white, 30);
}

INSTANTIATE_TEST_SUITE_P(Layouts, RenderPPCPixels, ::testing::Values(1, 2, 3));

TEST(RenderPPC, ImageCallsCheckTheirSourceRectangle) {
  HeadlessScreen screen(geometry(176, 220, 2, 352));
  RenderPPC& r = screen.render();
  Texture* t = testTexture(screen);
  ASSERT_NE(t, nullptr);
  r.clear(0);
  struct Case { const char* name; int x, y, w, h, sx, sy; bool result; };
  const Case cases[] = {
      {"past the texture's right edge", 0, 0, 20, 4, 1, 0, false},
      {"past its bottom", 0, 0, 4, 4, 0, 1, false},
      {"negative source", 0, 0, 4, 4, -1, 0, false},
      {"empty", 0, 0, 0, 4, 0, 0, false},
      {"beyond the right edge", 177, 0, 4, 4, 0, 0, true},
      {"at the right edge", 176, 0, 4, 4, 0, 0, true},
      {"at the bottom edge", 0, 220, 4, 4, 0, 0, true},
      {"left of the screen", -30, 0, 20, 4, 0, 0, true},
      {"above the screen", 0, -4, 20, 4, 0, 0, true},
  };
  for (const Case& k : cases) {
    SCOPED_TRACE(k.name);
    EXPECT_EQ(r.drawImage(k.x, k.y, k.w, k.h, t, k.sx, k.sy), k.result);
    EXPECT_EQ(r.drawImageMasked(k.x, k.y, k.w, k.h, t, k.sx, k.sy), k.result);
    EXPECT_EQ(r.drawImageEx(0, k.x, k.y, k.w, k.h, t, k.sx, k.sy), k.result);
  }
  EXPECT_FALSE(r.drawImage(0, 0, 1, 1, nullptr, 0, 0));
  for (int y = 0; y < 220; ++y)
    for (int x = 0; x < 176; ++x) ASSERT_EQ(screen.pixel(x, y), 0) << x << "," << y;
}

TEST(RenderPPC, NativeColours) {
  struct Case { DWORD format; Color color; uint16_t native; };
  const Case cases[] = {
      {kfDirect565, 0xFFFFFF, 0xFFDF}, {kfDirect565, 0x0000FF, 0xF800}, {kfDirect565, 0x00FF00, 0x07C0},
      {kfDirect565, 0xFF0000, 0x001F}, {kfDirect555, 0xFFFFFF, 0x7FFF}, {kfDirect555, 0x0000FF, 0x7C00},
      {kfDirect555, 0x00FF00, 0x03E0}, {kfDirect555, 0x080808, 0x0421}, {kfDirect, 0xFFFFFF, 0},
  };
  for (const Case& k : cases) {
    RenderPPC r;
    r.format = k.format;
    EXPECT_EQ(r.nativeColor(k.color), k.native) << std::hex << k.format << " " << k.color;
  }
}

TEST(RenderPPC, AnotherDepthDrawsNothingAndDoesNotCrash) {
  HeadlessScreen screen(geometry(240, 320, 3, 720, 24, kfDirect888));
  ASSERT_NE(screen.renderer, nullptr);  // the game still runs
  RenderPPC& r = screen.render();
  EXPECT_EQ(r.backBuffer, nullptr);
  EXPECT_EQ(r.origin, nullptr);
  writeTexture(screen.program.dir, "t", 2, 2, {1, 2, 3, 4});
  Texture* t = r.loadTexture(L"t", false);
  ASSERT_NE(t, nullptr);
  r.beginDraw();
  r.clear(0xFFFFFF);
  r.fillRect(0, 0, 10, 10, 0xFFFFFF);
  r.frameRect(0, 0, 10, 10, 0xFFFFFF);
  r.fillFramedRect(0, 0, 10, 10, 1, 2, 3);
  r.setPixel(1, 1, 0xFFFFFF);
  EXPECT_FALSE(r.drawImage(0, 0, 2, 2, t, 0, 0));
  EXPECT_FALSE(r.drawImageMasked(0, 0, 2, 2, t, 0, 0));
  r.drawText(0, 0, 0, L"text");
  r.endDraw();
  EXPECT_EQ(standin::presentedFrames(), 1);
  EXPECT_TRUE(std::all_of(standin::frameMemory().begin(), standin::frameMemory().end(), [](uint16_t p) { return p == 0; }));
}

TEST(RenderPPC, WithoutTheDisplayTheFrameIsDrawnButNotShown) {
  HeadlessScreen screen(geometry(176, 220, 2, 352));
  RenderPPC& r = screen.render();
  standin::setDisplayAvailable(false);
  r.beginDraw();
  EXPECT_EQ(r.frame, nullptr);
  r.clear(0xFFFFFF);
  r.endDraw();
  EXPECT_EQ(standin::presentedFrames(), 1);
  EXPECT_EQ(screen.pixel(5, 5), 0xFFDF);
  EXPECT_EQ(standin::framePixel(5, 5), 0);
  standin::setDisplayAvailable(true);
  r.beginDraw();
  r.endDraw();
  EXPECT_EQ(standin::framePixel(5, 5), 0xFFDF);
}

TEST(RenderPPC, DisplaysRefreshedFromMemoryGetAViewport) {
  for (bool dram : {false, true}) {
    standin::reset();
    standin::DisplayGeometry g;
    g.dramBuffer = dram;
    HeadlessScreen screen(g);
    ASSERT_NE(screen.renderer, nullptr);
    const auto& calls = standin::callLog();
    bool viewport = std::find(calls.begin(), calls.end(), "GXSetViewport 105 50 0 0") != calls.end();
#ifdef TVN_VARIANT_PPC
    EXPECT_FALSE(viewport);  // the Pocket PC sets none
#else
    EXPECT_EQ(viewport, dram);
#endif
  }
}

TEST(RenderPPC, ASecondInitForAnotherDisplayGetsABufferOfItsSize) {
  HeadlessScreen screen(geometry(176, 220, 2, 352));
  standin::setDisplayGeometry(geometry(240, 320, 2, 480));
  ASSERT_TRUE(screen.render().init(nullptr));
  screen.render().clear(0xFFFFFF);
  screen.render().beginDraw();
  screen.render().endDraw();
  EXPECT_EQ(standin::framePixel(239, 319), 0xFFDF);
}

TEST(RenderPPC, ASecondInitForAnotherLayoutOfTheSameSizeDrawsWithTheNewOrigin) {
  // Portrait and bottom-up 176 x 220 need buffers of the same size; the kept buffer must be
  // addressed from the new layout's pixel (0, 0), which lies at its other end.
  HeadlessScreen screen(geometry(176, 220, 2, 352));
  standin::setDisplayGeometry(geometry(176, 220, 2, -352));
  ASSERT_TRUE(screen.render().init(nullptr));
  RenderPPC& r = screen.render();
  r.clear(0x000000);
  r.setPixel(0, 0, 0xFFFFFF);
  r.fillRect(170, 214, 6, 6, 0x0000FF);
  r.beginDraw();
  r.endDraw();
  EXPECT_EQ(standin::framePixel(0, 0), 0xFFDF);
  EXPECT_EQ(standin::framePixel(175, 219), r.nativeColor(0x0000FF));
  EXPECT_EQ(standin::framePixel(1, 0), 0);
  EXPECT_EQ(standin::framePixel(0, 219), 0);
}

// The renderer prepares textures in one pass, when they are first drawn; the base path, through
// bottom-up padded images and convertImage, is the reference it must match exactly.
TEST(RenderPPC, OnePassPreparationMatchesTheBasePath) {
  std::mt19937 rng(7);
  // Pixels as read: grey, R, G, B or R, G, B, A, with magenta, near-magenta and alphas on both
  // sides of 128 among them.
  auto picture = [&rng](int bytes, size_t n) {
    std::vector<uint8_t> p(n * bytes);
    for (size_t i = 0; i < n; ++i) {
      uint8_t* px = &p[i * bytes];
      for (int b = 0; b < bytes; ++b) px[b] = static_cast<uint8_t>(rng());
      const unsigned kind = rng() % 4;
      if (bytes >= 3 && kind == 0) px[0] = 0xFF, px[1] = 0, px[2] = 0xFF;
      if (bytes >= 3 && kind == 1) px[0] = 0xFF, px[1] = 0, px[2] = 0xFE;
      if (bytes == 4) px[3] = static_cast<uint8_t>(std::vector<int>{0, 127, 128, 255}[rng() % 4]);
    }
    return p;
  };
  for (DWORD format : {kfDirect565, kfDirect555}) {
    HeadlessScreen screen(geometry(240, 320, 2, 480, 16, format));
    RenderPPC& r = screen.render();
    for (int bytes : {1, 3, 4})
      for (bool pinned : {false, true})
        for (auto [w, h] : {std::pair{1, 1}, {5, 3}, {37, 11}, {64, 2}}) {
          SCOPED_TRACE(testing::Message() << std::hex << format << std::dec << " " << bytes << " bytes " << w << "x"
                                          << h << (pinned ? " pinned" : ""));
          const size_t n = static_cast<size_t>(w) * h;
          const std::vector<uint8_t> read = picture(bytes, n);
          Texture fast, base;
          for (Texture* t : {&fast, &base}) {
            t->width = w, t->height = h, t->bytesPerPixel = bytes, t->pinned = pinned;
            t->pixels.reset(new uint8_t[read.size()]);
            std::memcpy(t->pixels.get(), read.data(), read.size());
          }
          r.prepareTexture(&fast);
          r.GenericRender::prepareTexture(&base);
          // Nothing is converted before the texture is first drawn.
          ASSERT_EQ(fast.rgb, nullptr);
          ASSERT_NE(fast.getPixels(), nullptr);
          ASSERT_EQ(fast.rgb != nullptr, pinned);
          ASSERT_TRUE(base.pixels && base.mask);
          EXPECT_EQ(fast.bytesPerPixel, base.bytesPerPixel);
          // The one pass marks transparency in the pixels themselves, with a bit no colour uses.
          const uint16_t bit = fast.transparentBit;
          ASSERT_NE(bit, 0);
          const auto* fp = reinterpret_cast<const uint16_t*>(fast.pixels.get());
          const auto* bp = reinterpret_cast<const uint16_t*>(base.pixels.get());
          const auto* bm = reinterpret_cast<const uint16_t*>(base.mask.get());
          for (size_t i = 0; i < n; ++i) {
            ASSERT_EQ(fp[i] & ~bit, bp[i]) << i;
            ASSERT_EQ((fp[i] & bit) != 0, bm[i] != 0) << i;
            ASSERT_EQ(bp[i] & bit, 0) << i;
          }
          ASSERT_EQ(base.rgb != nullptr, pinned);
          if (pinned) {
            EXPECT_EQ(std::memcmp(fast.rgb.get(), base.rgb.get(), n * 4), 0);
          }
        }
  }
}
