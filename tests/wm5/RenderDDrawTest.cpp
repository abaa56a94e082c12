// The DirectDraw renderer on the stand-in's DirectDraw: what it loads and releases, its start on
// every kind of failure, and frames identical to those of the frame-buffer renderer.
#include <gtest/gtest.h>

#include <vector>

#include "engine/Texture.h"
#include "platform/wm5/RenderDDraw.h"
#include "standin.h"
#include "support/HeadlessScreen.h"

namespace {

standin::DisplayGeometry display(DWORD format = kfDirect565, long bits = 16) {
  standin::DisplayGeometry g;  // 240 x 320, rows 480 bytes apart
  g.format = format;
  g.bitsPerPixel = bits;
  return g;
}

// A program folder with the game's fonts, an application object and, once started, a
// RenderDDraw attached to it.
struct Device {
  Device(const standin::DirectDrawDevice& device, const standin::DisplayGeometry& g) {
    standin::reset();
    standin::selectBackend(standin::Backend::Headless);
    standin::setDisplayGeometry(g);
    standin::setDirectDrawDevice(device);
  }
};

struct DirectDrawScreen {
  explicit DirectDrawScreen(const standin::DirectDrawDevice& d = {}, const standin::DisplayGeometry& g = display())
      : device(d, g) {
    program.dir.enter();
    installGameFonts(program.dir);
  }
  // sys is cleared before the delete so that it holds no pointer to the freed renderer; when start
  // failed, renderer is still null and the delete does nothing.
  ~DirectDrawScreen() {
    sys.renderer = nullptr;
    delete renderer;
  }
  bool start() {
    auto* r = new RenderDDraw;
    if (!sys.attachRenderer(r)) return false;  // attachRenderer deleted it
    renderer = r;
    return true;
  }

  Device device;
  ProgramFolder program;
  TestSys sys;
  RenderDDraw* renderer = nullptr;
};

// Every DirectDraw object and surface made has been released, and each load of the library was
// matched by a free.
void expectAllReleased() {
  const standin::DirectDrawCounts n = standin::directDrawCounts();
  EXPECT_EQ(n.objectsAlive, 0);
  EXPECT_EQ(n.surfacesAlive, 0);
  EXPECT_EQ(n.libraryLoads, n.libraryFrees);
}

// A picture that uses the drawing operations, clipped ones included.
void drawScene(GenericRender& r, Texture* t) {
  r.clear(0x203040);
  // Starts 6 pixels from the right edge and 3 above the top, so on the 240-wide display only
  // columns 234 to 239 and rows 0 to 6 remain.
  r.fillRect(r.width - 6, -3, 20, 10, 0x0000FF);
  r.fillFramedRect(10, 10, 60, 36, 0x00FFFF, 0x808080, 0xFF00FF);
  r.frameRect(-2, 40, r.width + 1, 50, 0xFFFF00);
  r.setPixel(r.width - 1, r.height - 1, 0x00FF00);
  r.drawImage(-5, 60, 20, 4, t, 0, 0);
  r.drawImageMasked(r.width - 10, 70, 20, 4, t, 0, 0);
  r.drawText(0, 4, 90, L"Tarvenn \u00c4\u00d6\u00dc \u0416");
}

// A 20 x 4 texture whose column 7 is magenta, which the masked copy leaves out.
Texture* testTexture(const TempDir& dir, GenericRender& r) {
  std::vector<uint32_t> rgb;
  for (int y = 0; y < 4; ++y)
    for (int x = 0; x < 20; ++x) rgb.push_back(x == 7 ? 0xFF00FF : static_cast<uint32_t>((8 * x) << 16 | (40 * y) << 8));
  writeTexture(dir, "test", 20, 4, rgb);
  return r.loadTexture(L"test", false);
}

// The scene as RenderPPC shows it through GAPI on the same display.
std::vector<uint16_t> gapiPicture(const standin::DisplayGeometry& g) {
  standin::reset();
  standin::selectBackend(standin::Backend::Headless);
  HeadlessScreen screen(g);
  RenderPPC& r = screen.render();
  Texture* t = testTexture(screen.program.dir, r);
  r.beginDraw();
  drawScene(r, t);
  r.endDraw();
  std::vector<uint16_t> out;
  for (int y = 0; y < r.height; ++y)
    for (int x = 0; x < r.width; ++x) out.push_back(standin::framePixel(x, y));
  return out;
}

// Reads the surface row by row in the same order as gapiPicture, so the two vectors compare index
// for index.
std::vector<uint16_t> surfacePicture() {
  std::vector<uint16_t> out;
  const standin::DisplayGeometry& g = standin::displayGeometry();
  for (int y = 0; y < g.height; ++y)
    for (int x = 0; x < g.width; ++x) out.push_back(standin::surfacePixel(x, y));
  return out;
}

}  // namespace

TEST(RenderDDraw, TheProbeFindsTheEntryAndLeavesNoLibraryLoaded) {
  const struct {
    const char* what;
    bool library, entry, found;
    int loads;
  } cases[] = {
      {"no ddraw.dll", false, false, false, 0},
      {"ddraw.dll without its entry", true, false, false, 1},
      {"a complete DirectDraw", true, true, true, 1},
  };
  // The library counts as loaded once whenever it exists, even without its entry;
  // expectAllReleased then requires that it was freed again.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    standin::reset();
    standin::DirectDrawDevice d;
    d.library = c.library;
    d.entry = c.entry;
    standin::setDirectDrawDevice(d);
    EXPECT_EQ(probeDirectDraw(), c.found);
    EXPECT_EQ(standin::directDrawCounts().libraryLoads, c.loads);
    expectAllReleased();
  }
}

TEST(RenderDDraw, AFailedStartReleasesWhatItMade) {
  // Each case is a default device with exactly one field changed, so each failure is tested alone.
  auto device = [](auto change) {
    standin::DirectDrawDevice d;
    change(d);
    return d;
  };
  const struct {
    const char* what;
    standin::DirectDrawDevice device;
    long bits;
  } cases[] = {
      {"no ddraw.dll", device([](auto& d) { d.library = false; }), 16},
      {"no entry", device([](auto& d) { d.entry = false; }), 16},
      {"creation", device([](auto& d) { d.failCreate = true; }), 16},
      {"cooperative level", device([](auto& d) { d.failCooperativeLevel = true; }), 16},
      {"primary surface", device([](auto& d) { d.failCreateSurface = true; }), 16},
      {"the first lock", device([](auto& d) { d.failingLocks = {1}; }), 16},
      {"a 24-bit surface", device([](auto&) {}), 24},
      {"an 8-bit surface", device([](auto&) {}), 8},
  };
  // The screen lives in an inner scope so that it is destroyed, and its renderer deleted, before
  // the release counts are checked.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    {
      // The 24- and 8-bit cases keep the 565 format, so only the depth makes the start fail.
      DirectDrawScreen screen(c.device, display(kfDirect565, c.bits));
      EXPECT_FALSE(screen.start());
      EXPECT_EQ(screen.sys.renderer, nullptr);
    }
    expectAllReleased();
  }
}

TEST(RenderDDraw, FramesMatchTheFrameBufferRenderersAtAnyRowPitch) {
  for (DWORD format : {static_cast<DWORD>(kfDirect565), static_cast<DWORD>(kfDirect555)}) {
    const std::vector<uint16_t> reference = gapiPicture(display(format));
    // 512 bytes is wider than the 480 of a row of 240 16-bit pixels, so the copy must step rows by
    // the surface's pitch rather than by the width.
    for (long pitch : {0L, 512L}) {
      SCOPED_TRACE(testing::Message() << "format " << format << ", pitch " << pitch);
      standin::DirectDrawDevice d;
      d.pitch = pitch;
      {
        DirectDrawScreen screen(d, display(format));
        ASSERT_TRUE(screen.start());
        RenderDDraw& r = *screen.renderer;
        EXPECT_EQ(r.width, 240);
        EXPECT_EQ(r.height, 320);
        EXPECT_EQ(r.format, format) << "the surface's own format";
        Texture* t = testTexture(screen.program.dir, r);
        ASSERT_NE(t, nullptr);
        r.beginDraw();
        drawScene(r, t);
        r.endDraw();
        EXPECT_TRUE(surfacePicture() == reference);
      }
      expectAllReleased();
    }
  }
}

TEST(RenderDDraw, AFrameWhoseLockFailsIsNotShownAndTheNextIs) {
  standin::DirectDrawDevice d;
  // The three frames take locks 2, 3 and 4: red is shown, the blue frame whose lock fails is
  // dropped, and the last blue frame is shown.
  d.failingLocks = {3};  // the first lock is the start's, the second the first frame's
  DirectDrawScreen screen(d);
  ASSERT_TRUE(screen.start());
  RenderDDraw& r = *screen.renderer;
  // Colour 0x0000FF is red and 0xFF0000 blue in this renderer's colour order.
  const uint16_t red = r.nativeColor(0x0000FF), blue = r.nativeColor(0xFF0000);
  for (Color c : {0x0000FFu, 0xFF0000u, 0xFF0000u}) {
    r.beginDraw();
    r.clear(c);
    r.endDraw();
    // The second frame's lock fails: the surface stays red.
    if (standin::directDrawCounts().locks <= 3) {
      EXPECT_EQ(standin::surfacePixel(5, 5), red);
    }
  }
  EXPECT_EQ(standin::surfacePixel(5, 5), blue);
  const standin::DirectDrawCounts n = standin::directDrawCounts();
  // Four lock attempts but three unlocks: the failed lock has nothing to unlock.
  EXPECT_EQ(n.locks, 4);
  EXPECT_EQ(n.unlocks, 3);
}

TEST(RenderDDraw, NothingIsCopiedWithoutAValidSurfacePointer) {
  standin::DirectDrawDevice d;
  // The lock succeeds but gives no usable pointer, so the clear must not reach the surface.
  d.pointerValid = false;
  DirectDrawScreen screen(d);
  ASSERT_TRUE(screen.start());
  RenderDDraw& r = *screen.renderer;
  r.beginDraw();
  r.clear(0xFFFFFF);
  r.endDraw();
  EXPECT_EQ(standin::surfacePixel(0, 0), 0);
  // The two unlocks are the start's and the frame's.
  EXPECT_EQ(standin::directDrawCounts().unlocks, 2) << "locked and unlocked all the same";
}
