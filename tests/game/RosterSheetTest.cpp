// Every unit and shop sheet of the roster, read by the type reader into the texture cache and drawn
// through the mask by the frame-buffer renderer onto plain ground: roster-sheets.png in the build
// folder, to be looked at. What a machine can see is checked too: the corners of every cell are
// transparent, every cell holds a picture, and the row of units that are done is grey.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>

#include "engine/CheckFile.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "engine/Texture.h"
#include "game/UnitType.h"
#include "support/HeadlessScreen.h"

namespace {
const char* const preload[] = {"alpha",   "anvil",  "badger",  "bastion", "bison",       "boulder", "bramble",
                               "cinder",  "condor", "cormorant", "delta", "drake",       "dune runner", "ember",
                               "ferret",  "flint",  "gannet",  "glacier", "heron",       "ironclad", "lantern",
                               "marlin",  "mole",   "narwhal", "otter",   "pelican",     "quarry",  "rook",
                               "sky eye", "squall", "tern",    "thistle", "torrent",     "vane",    "warden"};
const char* const shops[] = {"factory", "shipyard", "airfield", "workshop", "powerplant", "bunker"};

constexpr Color ground = 0x3C8050;  // a grass green, 0x00BBGGRR
constexpr int tileW = 150, tileH = 136, perRow = 7;

standin::DisplayGeometry bigDisplay() {
  standin::DisplayGeometry g;
  g.width = tileW * perRow;
  g.height = tileH * 5 + 100;
  g.yPitch = g.width * 2;
  return g;
}

class RosterSheets : public ::testing::Test {
 protected:
  void SetUp() override {
    namespace fs = std::filesystem;
    const fs::path data = std::string(std::getenv("TVN_SOURCE_DIR")) + "/data";
    const fs::path to = screen.program.dir.path();
    for (const char* part : {"scripts/units", "scripts/shops", "scripts/strings", "textures/units", "textures/shops"})
      fs::copy(data / part, to / part, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
    fs::copy_file(data / "checkfile.bin", to / "checkfile.bin", fs::copy_options::overwrite_existing);
    ASSERT_NE(screen.renderer, nullptr);
    ASSERT_TRUE(loadCheckFile());
    ASSERT_TRUE(texts.loadFile(LangEnglish, L"strings\\units.xml"));
    screen.sys.loadingScreen = 0;
  }
  void TearDown() override {
    unitTypes.deleteAll();
    buildingTypes.deleteAll();
    texts.table.clear();
    freeCheckFile();
  }

  // Counts, in a 24 x 24 cell of the screen, the pixels the picture covered, and checks its corners.
  int covered(int x, int y, const std::string& what) {
    int n = 0;
    const uint16_t g = screen.native(ground);
    for (int dy = 0; dy < 24; ++dy)
      for (int dx = 0; dx < 24; ++dx) n += screen.pixel(x + dx, y + dy) != g;
    for (auto [cx, cy] : {std::pair{0, 0}, {23, 0}, {0, 23}, {23, 23}})
      EXPECT_EQ(screen.pixel(x + cx, y + cy), g) << what << ": a corner is not transparent";
    return n;
  }
  // The share of covered pixels of a cell whose red, green and blue lie close together.
  double greyShare(int x, int y) {
    int grey = 0, all = 0;
    const uint16_t g = screen.native(ground);
    for (int dy = 0; dy < 24; ++dy)
      for (int dx = 0; dx < 24; ++dx) {
        uint16_t p = screen.pixel(x + dx, y + dy);
        if (p == g) continue;
        int r = (p >> 11) << 1, gr = (p >> 5) & 0x3F, b = (p & 0x1F) << 1;
        ++all;
        grey += std::max({r, gr, b}) - std::min({r, gr, b}) <= 6;
      }
    return all ? static_cast<double>(grey) / all : 0.0;
  }

  HeadlessScreen screen{bigDisplay()};
};

TEST_F(RosterSheets, DrawnThroughTheGamesRenderer) {
  GenericRender& r = screen.render();
  r.beginDraw();
  r.clear(0x202020);
  int i = 0;
  for (const char* name : preload) {
    std::wstring wname(name, name + std::strlen(name));
    UnitType* t = getUnitType(wname.c_str());
    ASSERT_NE(t, nullptr) << name;
    int x = (i % perRow) * tileW, y = (i / perRow) * tileH;
    ++i;
    r.drawText(2, x + 2, y + 1, (wname + L" - " + t->displayText).c_str());
    r.fillRect(x + 2, y + 14, 144, 120, ground);
    ASSERT_TRUE(r.drawImageMasked(x + 2, y + 14, 144, 120, t->image, 0, 0)) << name;
    for (int row = 0; row < 5; ++row)
      for (int facing = 0; facing < 6; ++facing)
        EXPECT_GT(covered(x + 2 + 24 * facing, y + 14 + 24 * row, name), 30) << name << " " << facing << "/" << row;
    EXPECT_GT(greyShare(x + 2, y + 14 + 96), 0.8) << name << ": the done row is not grey";
    EXPECT_LT(greyShare(x + 2, y + 14), 0.8) << name << ": the first owner's row is grey";
  }
  int x = 0, y = tileH * 5;
  for (const char* name : shops) {
    std::wstring wname(name, name + std::strlen(name));
    BuildingType* b = getBuildingType(wname.c_str());
    ASSERT_NE(b, nullptr) << name;
    r.drawText(2, x + 2, y + 1, (wname + L" - " + b->displayText).c_str());
    r.fillRect(x + 2, y + 14, 120, b->image->height, ground);
    ASSERT_TRUE(r.drawImageMasked(x + 2, y + 14, 120, b->image->height, b->image, 0, 0)) << name;
    for (int owner = 0; owner < 5; ++owner) EXPECT_GT(covered(x + 2 + 24 * owner, y + 14, name), 60) << name;
    x += 126 + 24;
  }
  r.endDraw();
  EXPECT_TRUE(screen.savePng(std::string(TVN_OUTPUT_DIR) + "/roster-sheets.png"));
}
}  // namespace
