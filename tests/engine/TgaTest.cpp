#include <gtest/gtest.h>

#include <random>
#include <string>
#include <vector>

#include "engine/TGA.h"
#include "support/TempDir.h"

namespace {

// A TGA file: header fields, then the given body bytes.
std::string tga(int type, int depth, int w, int h, bool bit5, const std::string& body, int mapType = 0,
                int mapLength = 0, int mapBits = 0, int idLength = 0) {
  std::string s(18, '\0');
  s[0] = static_cast<char>(idLength);
  s[1] = static_cast<char>(mapType);
  s[2] = static_cast<char>(type);
  s[5] = static_cast<char>(mapLength & 0xFF);
  s[6] = static_cast<char>(mapLength >> 8);
  s[7] = static_cast<char>(mapBits);
  s[12] = static_cast<char>(w & 0xFF);
  s[13] = static_cast<char>(w >> 8);
  s[14] = static_cast<char>(h & 0xFF);
  s[15] = static_cast<char>(h >> 8);
  s[16] = static_cast<char>(depth);
  s[17] = static_cast<char>(bit5 ? 0x20 : 0);
  return s + body;
}

std::string bytes(std::initializer_list<int> v) {
  std::string s;
  for (int b : v) s.push_back(static_cast<char>(b));
  return s;
}

struct Loaded {
  bool ok = false;
  int32_t w = -1, h = -1, bpp = -1;
  std::vector<uint8_t> pixels;
};

Loaded load(const TempDir& dir, const std::string& file) {
  dir.write("t.tga", file);
  Loaded r;
  std::unique_ptr<uint8_t[]> px;
  r.ok = loadTGA((dir.folder() + L"T.TGA").c_str(), &r.w, &r.h, &r.bpp, &px);
  if (r.ok) r.pixels.assign(px.get(), px.get() + static_cast<size_t>(r.w) * r.h * r.bpp);
  return r;
}

// File rows of a 2 x 2 picture: row A = (1,2,3)(4,5,6), row B = (7,8,9)(10,11,12) as R,G,B.
const std::string row24A = bytes({3, 2, 1, 6, 5, 4}), row24B = bytes({9, 8, 7, 12, 11, 10});
const std::string row32A = bytes({3, 2, 1, 100, 6, 5, 4, 101}), row32B = bytes({9, 8, 7, 102, 12, 11, 10, 103});
const std::vector<uint8_t> rgbAB = {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12};
const std::vector<uint8_t> rgbBA = {7, 8, 9, 10, 11, 12, 1, 2, 3, 4, 5, 6};
const std::vector<uint8_t> rgbaAB = {1, 2, 3, 100, 4, 5, 6, 101, 7, 8, 9, 102, 10, 11, 12, 103};
const std::vector<uint8_t> rgbaBA = {7, 8, 9, 102, 10, 11, 12, 103, 1, 2, 3, 100, 4, 5, 6, 101};

struct Case {
  const char* name;
  std::string file;
  int bpp;
  std::vector<uint8_t> expected;  // buffer rows top first
};

}  // namespace

TEST(Tga, EveryTypeDepthAndRowOrder) {
  TempDir dir;
  const std::vector<Case> cases = {
      // 24-bit true colour follows the descriptor: bit 5 clear is bottom row first.
      {"24 bit, bit 5 clear", tga(2, 24, 2, 2, false, row24A + row24B), 3, rgbBA},
      {"24 bit, bit 5 set", tga(2, 24, 2, 2, true, row24A + row24B), 3, rgbAB},
      // 32-bit, grey and run-length files keep the opposite order, as the game's files expect.
      {"32 bit, bit 5 clear", tga(2, 32, 2, 2, false, row32A + row32B), 4, rgbaAB},
      {"32 bit, bit 5 set", tga(2, 32, 2, 2, true, row32A + row32B), 4, rgbaBA},
      {"grey, bit 5 clear", tga(3, 8, 2, 2, false, bytes({1, 2, 3, 4})), 1, {1, 2, 3, 4}},
      {"grey, bit 5 set", tga(3, 8, 2, 2, true, bytes({1, 2, 3, 4})), 1, {3, 4, 1, 2}},
      {"rle 24, literal and repeat", tga(10, 24, 2, 2, false, bytes({0x01}) + row24A + bytes({0x81, 9, 8, 7})), 3,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 7, 8, 9}},
      {"rle 24, bit 5 set", tga(10, 24, 2, 2, true, bytes({0x01}) + row24A + bytes({0x01}) + row24B), 3, rgbBA},
      {"rle 32", tga(10, 32, 2, 2, false, bytes({0x83, 3, 2, 1, 9})), 4, {1, 2, 3, 9, 1, 2, 3, 9, 1, 2, 3, 9, 1, 2, 3, 9}},
      // A packet that runs on past a row's end continues in the next row.
      {"rle packet across rows", tga(10, 24, 2, 2, false, bytes({0x02}) + row24A + bytes({9, 8, 7, 0x80, 12, 11, 10})), 3,
       {1, 2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
      // Colour-mapped files are stored as they stand, whatever the descriptor.
      {"colour-mapped", tga(1, 8, 2, 2, false, bytes({3, 2, 1, 6, 5, 4}) + bytes({1, 0, 0, 1}), 1, 2, 24), 3,
       {4, 5, 6, 1, 2, 3, 1, 2, 3, 4, 5, 6}},
      {"image id is skipped", tga(2, 24, 2, 2, true, bytes({'i', 'd', '!'}) + row24A + row24B, 0, 0, 0, 3), 3, rgbAB},
      {"height 0", tga(2, 24, 2, 0, true, ""), 3, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Loaded r = load(dir, c.file);
    ASSERT_TRUE(r.ok);
    EXPECT_EQ(r.bpp, c.bpp);
    EXPECT_EQ(r.pixels, c.expected);
  }
}

TEST(Tga, RunLengthPacketsRepeatAndCopy) {
  TempDir dir;
  // 0x83 repeats one pixel four times; 0x02 is followed by three literal pixels.
  Loaded r = load(dir, tga(10, 24, 7, 1, false, bytes({0x83, 30, 20, 10, 0x02, 1, 1, 1, 2, 2, 2, 3, 3, 3})));
  ASSERT_TRUE(r.ok);
  EXPECT_EQ(r.pixels, (std::vector<uint8_t>{10, 20, 30, 10, 20, 30, 10, 20, 30, 10, 20, 30, 1, 1, 1, 2, 2, 2, 3, 3, 3}));
}

// A larger picture stored plain and run-length encoded, by an encoder of the test's own with
// packets of every length that may cross rows, decodes to the same buffer: the picture itself.
TEST(Tga, PlainAndRunLengthFilesOfOnePictureDecodeAlike) {
  TempDir dir;
  std::mt19937 rng(3);
  for (int depth : {24, 32}) {
    const int bpp = depth / 8, w = 37, h = 9;
    // Rows of equal pixels and rows of noise, so that both kinds of packet occur.
    std::vector<uint8_t> picture;
    for (int y = 0; y < h; ++y)
      for (int x = 0; x < w; ++x)
        for (int b = 0; b < bpp; ++b) picture.push_back(static_cast<uint8_t>(y % 3 == 0 ? 40 * b + y : rng()));
    // File pixels are B, G, R(, A); the plain 24-bit file with bit 5 set and every other one with
    // bit 5 clear are stored top row first.
    auto filePixel = [&](size_t i) {
      std::string p;
      for (int b : {2, 1, 0, 3})
        if (b < bpp) p.push_back(static_cast<char>(picture[i * bpp + b]));
      return p;
    };
    const size_t n = static_cast<size_t>(w) * h;
    std::string plain, packed;
    for (size_t i = 0; i < n; ++i) plain += filePixel(i);
    for (size_t i = 0; i < n;) {
      size_t same = 1;
      while (i + same < n && same < 128 && filePixel(i + same) == filePixel(i)) ++same;
      if (same > 1) {
        packed += static_cast<char>(127 + same) + filePixel(i);
        i += same;
        continue;
      }
      const size_t count = std::min<size_t>(1 + rng() % 128, n - i);
      packed += static_cast<char>(count - 1);
      for (size_t k = 0; k < count; ++k) packed += filePixel(i + k);
      i += count;
    }
    SCOPED_TRACE(depth);
    const Loaded a = load(dir, tga(2, depth, w, h, depth == 24, plain));
    const Loaded b = load(dir, tga(10, depth, w, h, false, packed));
    ASSERT_TRUE(a.ok && b.ok);
    EXPECT_EQ(a.pixels, picture);
    EXPECT_EQ(b.pixels, picture);
  }
}

// Run-length packets of 128 equal pixels: a picture of any size in a file of 4 bytes per packet.
TEST(Tga, APictureLargerThanTheLimitIsABadFileHoweverSmallItsFile) {
  TempDir dir;
  auto filled = [](int side) {
    std::string packets;
    for (size_t n = static_cast<size_t>(side) * side / 128; n > 0; --n) packets += bytes({0xFF, 1, 2, 3});
    return tga(10, 24, side, side, false, packets);
  };
  EXPECT_TRUE(load(dir, filled(tgaMaxSide)).ok);
  const std::string huge = filled(8192);  // 2 MB for 8192 x 8192 pixels: 192 MB decoded
  EXPECT_FALSE(load(dir, huge).ok);
}

TEST(Tga, DamagedOrUnsupportedFilesFail) {
  TempDir dir;
  const std::vector<std::pair<const char*, std::string>> cases = {
      {"run-length colour-mapped (type 9)", tga(9, 8, 2, 2, false, bytes({0, 0, 0, 0}), 1, 1, 24)},
      {"16-bit true colour", tga(2, 16, 1, 1, false, bytes({0, 0}))},
      {"grey of 16 bits", tga(3, 16, 1, 1, false, bytes({0, 0}))},
      {"palette of 16-bit entries", tga(1, 8, 1, 1, false, bytes({0, 0, 0}), 1, 1, 16)},
      {"colour map type 0 for a mapped image", tga(1, 8, 1, 1, false, bytes({0, 0, 0, 0}), 0, 1, 24)},
      {"palette index past the palette", tga(1, 8, 2, 1, false, bytes({1, 2, 3, 0, 1}), 1, 1, 24)},
      {"empty palette", tga(1, 8, 1, 1, false, bytes({0}), 1, 0, 24)},
      {"truncated pixels", tga(2, 24, 2, 2, true, row24A + bytes({1, 2}))},
      {"truncated run-length data", tga(10, 24, 4, 1, true, bytes({0x03, 1, 2, 3}))},
      {"truncated header", std::string(10, '\0')},
      {"truncated image id", tga(2, 24, 1, 1, true, bytes({1}), 0, 0, 0, 200)},
      {"oversized width", tga(2, 24, 65535, 1, true, "")},
      {"oversized height", tga(3, 8, 1, tgaMaxSide + 1, true, "")},
  };
  for (const auto& [name, file] : cases) {
    SCOPED_TRACE(name);
    Loaded r = load(dir, file);
    EXPECT_FALSE(r.ok);
    EXPECT_EQ(r.w, -1);  // outputs untouched
  }
  int32_t w, h, bpp;
  std::unique_ptr<uint8_t[]> px;
  EXPECT_FALSE(loadTGA((dir.folder() + L"missing.tga").c_str(), &w, &h, &bpp, &px));
}
