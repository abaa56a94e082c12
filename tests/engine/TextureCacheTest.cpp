#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>

#include "engine/Texture.h"
#include "standin.h"
#include "support/HeadlessScreen.h"

namespace {

constexpr uint32_t magentaRgb = 0xFF00FF;

struct TextureCache : ::testing::Test {
  TextureCache() { standin::captureDebugOutput(true); }
  int logged(const std::wstring& line) const {
    return static_cast<int>(std::count(standin::debugOutput().begin(), standin::debugOutput().end(), line));
  }
  // Moves the main loop's clock on and runs the cache's pass, as the main loop does.
  void passSeconds(float seconds) {
    standin::advanceClock(static_cast<uint32_t>(seconds * 1000));
    screen.sys.tick = GetTickCount();
    screen.render().evictTextures();
  }
  HeadlessScreen screen;
};

// A prepared texture's pixel i: its native colour and whether it is transparent, read from the
// mask or from the transparent bit the pixels carry.
uint16_t colourAt(Texture* t, size_t i) {
  return reinterpret_cast<const uint16_t*>(t->getPixels())[i] & ~t->transparentBit;
}
bool transparentAt(Texture* t, size_t i) {
  if (const auto* mask = reinterpret_cast<const uint16_t*>(t->getMaskPixels())) return mask[i] != 0;
  return (reinterpret_cast<const uint16_t*>(t->getPixels())[i] & t->transparentBit) != 0;
}

}  // namespace

TEST_F(TextureCache, OneReadForTwoLoadsAndNothingCachedForMissingFiles) {
  writeTexture(screen.program.dir, "unit", 2, 1, {0x102030, 0x405060});
  Texture* a = screen.render().loadTexture(L"unit", false);
  ASSERT_NE(a, nullptr);
  EXPECT_EQ(screen.render().loadTexture(L"unit", false), a);
  EXPECT_EQ(logged(L"Load texture: unit\n"), 1);
  // The cache compares names exactly.
  writeTexture(screen.program.dir, "UNIT", 2, 1, {0, 0});
  EXPECT_NE(screen.render().loadTexture(L"UNIT", false), a);
  const uint16_t count = screen.render().textures.count();
  EXPECT_EQ(screen.render().loadTexture(L"nothing", false), nullptr);
  EXPECT_EQ(logged(L"Load texture: nothing\n"), 1);
  EXPECT_EQ(screen.render().textures.count(), count);
}

TEST_F(TextureCache, UnusedTexturesAreReleasedAfterAMinuteAndComeBackWhenDrawn) {
  writeTexture(screen.program.dir, "used", 1, 1, {0x00FF00});
  writeTexture(screen.program.dir, "idle", 1, 1, {0x0000FF});
  writeTexture(screen.program.dir, "pinned", 1, 1, {0xFF0000});
  Texture* used = screen.render().loadTexture(L"used", false);
  Texture* idle = screen.render().loadTexture(L"idle", false);
  Texture* pinned = screen.render().loadTexture(L"pinned", true);
  ASSERT_TRUE(used && idle && pinned);
  passSeconds(40);
  EXPECT_TRUE(screen.render().drawImage(0, 0, 1, 1, used, 0, 0));
  passSeconds(20.5f);  // idle is 60.5 s old, used 20.5 s
  EXPECT_EQ(idle->pixels, nullptr);
  EXPECT_EQ(idle->mask, nullptr);
  EXPECT_NE(used->pixels, nullptr);
  passSeconds(3600);
  EXPECT_EQ(used->pixels, nullptr);
  EXPECT_NE(pinned->pixels, nullptr);
  EXPECT_NE(pinned->getRgbPixels(), nullptr);  // the fonts read it
  EXPECT_EQ(logged(L"Reload texture: pinned\n"), 0);
  EXPECT_EQ(logged(L"Reload texture: idle\n"), 0);
  // Drawing a released texture reads it again, transparently.
  EXPECT_TRUE(screen.render().drawImage(3, 4, 1, 1, idle, 0, 0));
  EXPECT_EQ(logged(L"Reload texture: idle\n"), 1);
  EXPECT_EQ(screen.pixel(3, 4), screen.native(0xFF0000));  // 0x0000FF as RGB is blue
  EXPECT_EQ(screen.render().textures.count(), 7);  // four fonts and these three, each once
}

TEST_F(TextureCache, ATextureWhoseFileIsGoneStaysCachedWithoutData) {
  writeTexture(screen.program.dir, "gone", 1, 1, {0x123456});
  Texture* t = screen.render().loadTexture(L"gone", false);
  ASSERT_NE(t, nullptr);
  passSeconds(61);
  std::filesystem::remove(screen.program.dir.file("textures/gone.tga"));
  EXPECT_FALSE(screen.render().drawImage(0, 0, 1, 1, t, 0, 0));
  EXPECT_FALSE(screen.render().drawImageMasked(0, 0, 1, 1, t, 0, 0));
  EXPECT_EQ(screen.render().loadTexture(L"gone", false), t);
  writeTexture(screen.program.dir, "gone", 1, 1, {0x123456});
  EXPECT_TRUE(screen.render().drawImage(0, 0, 1, 1, t, 0, 0));
}

TEST_F(TextureCache, PreparationConvertsPaddedRowsAndMasksMagenta) {
  // Five pixels wide: the conversion's rows are padded to eight.
  std::vector<uint32_t> rgb;
  for (int y = 0; y < 3; ++y)
    for (int x = 0; x < 5; ++x) rgb.push_back(x == 2 && y == 1 ? magentaRgb : static_cast<uint32_t>(x * 0x300000 + y * 0x40 + 8));
  writeTexture(screen.program.dir, "five", 5, 3, rgb);
  Texture* t = screen.render().loadTexture(L"five", false);
  ASSERT_NE(t, nullptr);
  for (int i = 0; i < 15; ++i) {
    const uint32_t c = rgb[i];
    const Color color = (c >> 16) | (c & 0xFF00) | (c & 0xFF) << 16;
    EXPECT_EQ(colourAt(t, i), screen.native(color)) << i;
    EXPECT_EQ(transparentAt(t, i), c == magentaRgb) << i;
  }
  EXPECT_EQ(t->rgb, nullptr);  // only pinned textures keep it

  // Magenta is transparent through the mask and drawn as it is otherwise.
  screen.render().clear(0x000000);
  screen.render().drawImageMasked(10, 10, 5, 3, t, 0, 0);
  EXPECT_EQ(screen.pixel(12, 11), 0);
  EXPECT_EQ(screen.pixel(11, 11), colourAt(t, 6));
  screen.render().drawImage(10, 10, 5, 3, t, 0, 0);
  EXPECT_EQ(screen.pixel(12, 11), screen.native(0xFF00FF));
}

TEST_F(TextureCache, GreyAndThirtyTwoBitFilesAreConverted) {
  std::string grey(18, '\0');
  grey[2] = 3, grey[12] = 2, grey[14] = 1, grey[16] = 8;
  screen.program.dir.write("textures/grey.tga", grey + std::string("\x10\xf0", 2));
  std::string rgba(18, '\0');
  rgba[2] = 2, rgba[12] = 2, rgba[14] = 1, rgba[16] = 32;
  // B, G, R, A: an opaque red pixel and a see-through one.
  screen.program.dir.write("textures/rgba.tga", rgba + std::string("\x00\x00\xff\xff\x11\x22\x33\x10", 8));
  Texture* g = screen.render().loadTexture(L"grey", false);
  Texture* a = screen.render().loadTexture(L"rgba", false);
  ASSERT_TRUE(g && a);
  EXPECT_EQ(colourAt(g, 0), screen.native(0x101010));
  EXPECT_EQ(colourAt(g, 1), screen.native(0xF0F0F0));
  EXPECT_EQ(colourAt(a, 0), screen.native(0x0000FF));
  EXPECT_FALSE(transparentAt(a, 0));
  EXPECT_TRUE(transparentAt(a, 1));
}
