// Every shipped map drawn cell by cell, the way the map view lays them out (columns 16 pixels
// apart, rows 24 high, odd columns 12 lower), through the frame-buffer renderer: terrain, roads,
// fortifications, objects, buildings and units, into map-<name>.png in the build folder, to be
// looked at. What a machine can see is checked too: the terrain alone covers every pixel of the
// map, so the hexes tile without a gap.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/BinaryFile.h"
#include "engine/CheckFile.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "engine/Texture.h"
#include "game/Building.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "standin.h"
#include "support/HeadlessScreen.h"

namespace {
namespace fs = std::filesystem;

const wchar_t* const terrainSheets[TerrainCount] = {L"plains", L"forest", L"watershallow", L"water", L"waterdeep",
                                                    L"hills",  L"swamp",  L"rocks",        L"pier"};
constexpr Color background = 0xFF00FF;  // never a terrain colour

standin::DisplayGeometry displayFor(int width, int height) {
  standin::DisplayGeometry g;
  g.width = width * 16 + 8;
  g.height = height * 24 + 12;
  g.yPitch = g.width * 2;
  return g;
}

// The size of a shipped map, read before the screen is made for it.
void mapSize(const std::string& name, int& width, int& height) {
  BinaryFile f;
  MissionHeader h;
  const std::string path = std::string(std::getenv("TVN_SOURCE_DIR")) + "/data/maps/" + name + ".bim";
  ASSERT_TRUE(f.open(standin::fromUtf8(path).c_str()));
  ASSERT_TRUE(Mission::readHeader(f, h));
  width = h.width;
  height = h.height;
}

class MapPicture : public ::testing::TestWithParam<const char*> {};

TEST_P(MapPicture, TerrainTilesAndTheMapIsDrawn) {
  const std::string name = GetParam();
  int width = 0, height = 0;
  mapSize(name, width, height);
  HeadlessScreen screen(displayFor(width, height));
  ASSERT_NE(screen.renderer, nullptr);
  const fs::path data = std::string(std::getenv("TVN_SOURCE_DIR")) + "/data";
  const fs::path to = screen.program.dir.path();
  for (const char* part : {"scripts/units", "scripts/shops", "scripts/strings", "textures", "maps"})
    fs::copy(data / part, to / part, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  fs::copy_file(data / "checkfile.bin", to / "checkfile.bin", fs::copy_options::overwrite_existing);
  ASSERT_TRUE(loadCheckFile());
  screen.sys.loadingScreen = 0;

  std::unique_ptr<Mission> mission(
      Mission::loadFile((screen.program.dir.folder() + L"maps\\" + standin::fromUtf8(name) + L".bim").c_str(), nullptr));
  ASSERT_NE(mission, nullptr);
  const Map& map = *mission->map;
  GenericRender& r = screen.render();
  Texture* terrain[TerrainCount];
  for (int t = 0; t < TerrainCount; ++t) ASSERT_NE(terrain[t] = r.loadTexture(terrainSheets[t], true), nullptr);
  Texture* roads = r.loadTexture(L"roads", true);
  Texture* forts = r.loadTexture(L"fortifications", true);
  Texture* objects = r.loadTexture(L"objects", true);
  ASSERT_TRUE(roads && forts && objects);

  auto sprite = [&](Texture* sheet, CellPos c, int index) {
    int px = 16 * c.x, py = 24 * c.y + (c.x & 1 ? 12 : 0);
    return r.drawImageMasked(px, py, 24, 24, sheet, 24 * (index & 0xFF), 24 * (index >> 8));
  };
  r.beginDraw();
  r.clear(background);
  for (int y = 0; y < map.height; ++y)
    for (int x = 0; x < map.width; ++x) {
      const MapCell& c = map.cellAt(CellPos(x, y));
      ASSERT_TRUE(sprite(terrain[c.terrain], CellPos(x, y), c.terrainPicture)) << x << "," << y;
    }
  // Inside the map's outline (the ragged half hexes of the edges aside) no pixel is left uncovered.
  const uint16_t hole = screen.native(background);
  int holes = 0;
  for (int y = 24; y < 24 * map.height - 12; ++y)
    for (int x = 12; x < 16 * map.width - 4; ++x) holes += screen.pixel(x, y) == hole;
  EXPECT_EQ(holes, 0) << name << ": the terrain leaves gaps between the hexes";

  for (int y = 0; y < map.height; ++y)
    for (int x = 0; x < map.width; ++x) {
      const MapCell& c = map.cellAt(CellPos(x, y));
      if (c.road != NoOverlay) sprite(roads, CellPos(x, y), c.road);
      if (c.fortification != NoOverlay) sprite(forts, CellPos(x, y), c.fortification);
      if (c.object != NoOverlay) sprite(objects, CellPos(x, y), c.object);
      if (c.building)
        sprite(c.building->type->image, CellPos(x, y),
               (c.building->owner ? c.building->owner->id : 4) | (c.building->type->footprint[c.footprintPart].image << 8));
    }
  for (Unit* u : each<Unit>(mission->units))
    if (!u->hasFlag(StateInside)) sprite(u->type->image, u->cell, u->facing | (u->owner->id << 8));
  r.endDraw();
  EXPECT_TRUE(screen.savePng(std::string(TVN_OUTPUT_DIR) + "/map-" + name + ".png"));

  unitTypes.deleteAll();
  buildingTypes.deleteAll();
  texts.table.clear();
  freeCheckFile();
}

INSTANTIATE_TEST_SUITE_P(ShippedMaps, MapPicture,
                         ::testing::Values("duel", "crossroads", "frontier", "campaign1", "campaign2", "campaign3",
                                           "campaign4", "campaign5", "campaign6", "archipelago", "highlands", "fjords",
                                           "twinrivers", "tutorial0", "attack", "supply"));
}  // namespace
