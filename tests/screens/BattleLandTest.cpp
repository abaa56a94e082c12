// The battle landscapes: the 29 shipped files, the names a map cell gives, and damaged files.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "ScreenStage.h"
#include "engine/GenericSys.h"
#include "screens/BattleLands.h"
#include "standin.h"
#include "support/TempDir.h"

namespace {

MapCell cell(int terrain, bool road = false, bool rail = false, bool fort = false) {
  MapCell c;
  c.terrain = static_cast<uint16_t>(terrain);
  if (road) c.road = 3;
  if (rail) c.rail = 4;
  if (fort) c.fortification = 0;
  return c;
}

void put16(std::string& out, int v) {
  out.push_back(static_cast<char>(v & 0xFF));
  out.push_back(static_cast<char>((v >> 8) & 0xFF));
}

// A landscape file of w x h cells of the terrain, with 65535 overlays.
std::string landFile(int w, int h, int terrain = 1) {
  std::string f;
  put16(f, w);
  put16(f, h);
  for (int i = 0; i < w * h; ++i) {
    put16(f, terrain);
    put16(f, i % 8);
    for (int k = 0; k < 3; ++k) put16(f, 0xFFFF);
    put16(f, 0);
  }
  return f;
}

class BattleLandsTest : public ::testing::Test {
 protected:
  ScreenStage stage{false};
};

}  // namespace

TEST_F(BattleLandsTest, TheShippedTwentyNineLoadOnceEachAndAgainAfterALoad) {
  ASSERT_TRUE(stage.load());  // the UI manager loads them at start-up
  EXPECT_EQ(battleLands.size(), 29u);
  for (const wchar_t* name : battleLandNames) {
    auto found = battleLands.find(name);
    ASSERT_NE(found, battleLands.end()) << standin::toUtf8(name);
    EXPECT_EQ(found->second.width, 13);
    EXPECT_EQ(found->second.height, 5);
  }
  EXPECT_TRUE(loadBattleLands());
  EXPECT_EQ(battleLands.size(), 29u);
  freeBattleLands();
  EXPECT_TRUE(battleLands.empty());
}

TEST_F(BattleLandsTest, ACellNamesItsLandscapeByTerrainAndOverlays) {
  const struct {
    MapCell cell;
    const wchar_t* name;
    bool attacker, defender;  // whether a landscape is shipped for each side
  } cases[] = {
      {cell(0), L"plains", true, true},
      {cell(0, true, false, true), L"plains-road", true, true},  // road before fortification
      {cell(0, false, false, true), L"plains-fort", true, true},
      {cell(0, true, true), L"plains-rail", false, false},       // rail before road; none shipped
      {cell(1, true), L"forest-road", true, true},
      {cell(2), L"watershallow", true, true},
      {cell(4, true), L"waterdeep-road", true, true},
      {cell(5, true), L"hills-road", false, false},
      {cell(6, false, false, true), L"swamp-fort", false, true},  // a defender only
      {cell(7), L"rocks", true, true},
      {cell(8), L"", false, false},                               // the pier
      {cell(8, true), L"-road", false, false},
  };
  ASSERT_TRUE(stage.load());
  for (const auto& c : cases) {
    EXPECT_EQ(battleLandName(c.cell), c.name);
    EXPECT_EQ(findBattleLand(c.cell, true) != nullptr, c.attacker) << standin::toUtf8(c.name);
    EXPECT_EQ(findBattleLand(c.cell, false) != nullptr, c.defender) << standin::toUtf8(c.name);
  }
  EXPECT_EQ(battleLands.size(), 29u);  // a miss adds nothing
}

TEST_F(BattleLandsTest, DamagedFilesAreLeftOutAndSmallerGridsDrawOnlyWhatTheyHave) {
  stage.ownFolder("lands");
  const std::string good = landFile(13, 5);
  ASSERT_EQ(good.size(), 784u);
  // Cut short at every length: never read past the end, never half loaded.
  for (size_t n = 0; n < good.size(); ++n) {
    stage.dir.write("lands/plains-att.land", good.substr(0, n));
    EXPECT_FALSE(loadLand(L"plains-att")) << n << " bytes";
  }
  EXPECT_TRUE(battleLands.empty());
  const struct {
    const char* what;
    std::string bytes;
  } bad[] = {
      {"no width", landFile(0, 5)},
      {"too wide for a map", landFile(256, 1)},
      {"a terrain code past the pier", landFile(13, 5, 9)},
      {"a size the file does not hold", landFile(13, 5).substr(0, 4) + std::string(8, '\0')},
  };
  for (const auto& b : bad) {
    stage.dir.write("lands/plains-att.land", b.bytes);
    EXPECT_FALSE(loadLand(L"plains-att")) << b.what;
  }
  stage.dir.write("lands/plains-att.land", good);
  EXPECT_TRUE(loadLand(L"plains-att"));
  // A grid of 5 x 3 cells is kept as it is; the window asks for cells it does not have.
  stage.dir.write("lands/plains-def.land", landFile(5, 3));
  ASSERT_TRUE(loadLand(L"plains-def"));
  const BattleLand& small = battleLands.at(L"plains-def");
  EXPECT_NE(small.cellAt(4, 2), nullptr);
  EXPECT_EQ(small.cellAt(4, 2)->terrainPicture, 14 % 8);  // row by row, 5 to a row
  EXPECT_EQ(small.cellAt(5, 0), nullptr);
  EXPECT_EQ(small.cellAt(0, 3), nullptr);
  // With the shipped files gone, start-up goes on without landscapes.
  std::filesystem::remove_all(stage.dir.file("lands"));
  EXPECT_TRUE(stage.load());
  EXPECT_TRUE(battleLands.empty());
}
