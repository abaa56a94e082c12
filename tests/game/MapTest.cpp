/*
 * Tests for the hex map: where tracks are laid and how many marks a cell keeps, how units and
 * buildings go onto the grid, into carriers and buildings and across footprints, and how a map
 * record is written, read back, checked and refused. The placement tests share a fixture world
 * with two players and a small shelf of types. The file tests write records into a temporary
 * folder and read them through Map::load, readLandCells and Map::readHeader.
 */
#include <gtest/gtest.h>

#include "engine/BinaryFile.h"
#include "game/GameTestKit.h"
#include "support/TempDir.h"

namespace {
// Each row sets the middle cell's terrain and road, then lays mark 0x12. Plains take tracks
// without a road, forest and hills only with one, and pier, water, shallow water and swamp take
// none in any row.
TEST(MapTracks, LaidOnlyWhereTracksAreKept) {
  struct {
    uint16_t terrain;
    bool road;
    bool laid;
  } cases[] = {{TerrainPlains, false, true},  {TerrainForest, false, false}, {TerrainForest, true, true},
               {TerrainHills, true, true},    {TerrainPier, true, false},    {TerrainWater, true, false},
               {TerrainWaterShallow, true, false}, {TerrainSwamp, false, false}};
  for (const auto& c : cases) {
    Map map;
    map.resize(3, 3);
    MapCell& cell = map.cellAt({1, 1});
    cell.terrain = c.terrain;
    // 4 stands for any road overlay, and NoOverlay means no road.
    cell.road = c.road ? 4 : NoOverlay;
    map.addTrack({1, 1}, 0x12);
    EXPECT_EQ(cell.tracks[0] == 0x12, c.laid) << terrainNames[c.terrain] << " road " << c.road;
  }
}

TEST(MapTracks, SameMarkOnceAndAFifthDropped) {
  Map map;
  map.resize(2, 2);
  // With marks 1, 2, 2, 3, 4, 5, the repeated 2 is stored once, so 1 to 4 fill the four slots and
  // 5 finds none free.
  for (uint8_t mark : {1, 2, 2, 3, 4, 5}) map.addTrack({0, 0}, mark);
  const uint8_t* t = map.cellAt({0, 0}).tracks;
  EXPECT_EQ(std::vector<int>(t, t + 4), (std::vector<int>{1, 2, 3, 4}));
}

// The members are built in declaration order, so world and shelf exist before the player and type
// pointers are taken from them.
class MapPlacement : public ::testing::Test {
 protected:
  TypeShelf shelf;
  World world;
  Player* blue = world.addPlayer(0, 0);
  Player* red = world.addPlayer(1, 1);
  UnitType* tank = shelf.unit({});
  UnitType* carrierType = shelf.unit([] {
    TypeSpec s;
    s.name = L"carrier";
    s.ability = AbilityTransport;
    s.capacity = 50;
    s.canCarry = {L"tank"};
    return s;
  }());
  BuildingType* depot = shelf.building(ShopLand);
};

TEST_F(MapPlacement, OntoAnEmptyCellAndOffAgain) {
  Unit* u = world.addUnit(tank, blue, {2, 3});
  EXPECT_EQ(world.map().unitAt({2, 3}), u);
  EXPECT_EQ(world.map().buildingAt({2, 3}), nullptr);
  // Placing nullptr clears the grid entry and returns 0, so the cell is empty afterwards.
  EXPECT_EQ(world.map().placeUnit(nullptr, {2, 3}), 0);
  EXPECT_EQ(world.map().unitAt({2, 3}), nullptr);
}

TEST_F(MapPlacement, IntoACarrierStandingThere) {
  Unit* carrier = world.addUnit(carrierType, blue, {4, 4});
  Unit* u = world.addUnit(tank, blue, {1, 1});
  // Clearing (1, 1) first means that, once placed, the tank is held only by the carrier.
  world.map().placeUnit(nullptr, {1, 1});
  EXPECT_EQ(world.map().placeUnit(u, {4, 4}), 0);
  EXPECT_EQ(world.map().unitAt({4, 4}), carrier);
  EXPECT_TRUE(u->hasFlag(StateInside));
  EXPECT_EQ(u->cell, CellPos(4, 4));
  EXPECT_EQ(asTransport(carrier)->getUnit(0), u);
  // Placing the carrier on its own cell again does not make it carry itself.
  EXPECT_EQ(world.map().placeUnit(carrier, {4, 4}), 0);
  EXPECT_EQ(asTransport(carrier)->unitCount(), 1);
}

// The tank type has no transport ability, so the second tank is not loaded into the first; the
// grid entry just points to the newcomer and the first tank is not marked inside.
TEST_F(MapPlacement, ANonCarrierReplacesTheGridEntry) {
  Unit* first = world.addUnit(tank, blue, {3, 3});
  Unit* second = world.addUnit(tank, blue, {0, 0});
  world.map().placeUnit(second, {3, 3});
  EXPECT_EQ(world.map().unitAt({3, 3}), second);
  EXPECT_FALSE(first->hasFlag(StateInside));
}

TEST_F(MapPlacement, EnteringAForeignBuildingCapturesItAndWhatItHolds) {
  Building* b = world.addBuilding(depot, red, {5, 5});
  Unit* guest = world.addUnit(tank, red, {5, 5});
  EXPECT_TRUE(guest->hasFlag(StateInside));
  EXPECT_EQ(world.map().buildingAt({5, 5}), b);
  Unit* raider = world.addUnit(tank, blue, {5, 6});
  world.map().placeUnit(nullptr, {5, 6});
  // A return of 1 reports a capture: the red depot and the red tank inside it turn blue, and the
  // raider joins it, giving two held units.
  EXPECT_EQ(world.map().placeUnit(raider, {5, 5}), 1);
  EXPECT_EQ(b->owner, blue);
  EXPECT_EQ(guest->owner, blue);
  EXPECT_EQ(b->unitCount(), 2);
  // A unit of the new owner coming in captures nothing.
  Unit* friendUnit = world.addUnit(tank, blue, {6, 6});
  world.map().placeUnit(nullptr, {6, 6});
  EXPECT_EQ(world.map().placeUnit(friendUnit, {5, 5}), 0);
}

TEST_F(MapPlacement, FootprintCoversNeighboursAndTheOwnCell) {
  // The first entry is the building's own cell, and each later entry names a direction from that
  // cell.
  BuildingType* big = shelf.building(ShopLand, {{6, 0, 1}, {DirN, 1, 0}, {DirSE, 2, 1}, {DirNW, 3, 0}});
  Building* b = world.addBuilding(big, blue, {0, 4});
  // From (0, 4): N is (0, 3), SE (1, 4), NW (-1, 3) lies outside and is skipped.
  EXPECT_EQ(world.map().cellAt({0, 4}).building, b);
  EXPECT_EQ(world.map().cellAt({0, 4}).footprintPart, 0);
  EXPECT_EQ(world.map().cellAt({0, 3}).footprintPart, 1);
  EXPECT_EQ(world.map().cellAt({1, 4}).footprintPart, 2);
  EXPECT_EQ(world.map().cellAt({1, 4}).building, b);
  EXPECT_EQ(world.map().buildingAt({0, 3}), nullptr);  // only the own cell holds the building
  // Clearing the anchor cell also clears every footprint cell, not only the anchor.
  world.map().setBuilding(nullptr, {0, 4});
  for (CellPos c : {CellPos(0, 4), CellPos(0, 3), CellPos(1, 4)}) EXPECT_EQ(world.map().cellAt(c).building, nullptr);
  EXPECT_EQ(world.map().buildingAt({0, 4}), nullptr);
}

TEST_F(MapPlacement, CellsOutsideTheMapAreRefused) {
  Unit* u = world.addUnit(tank, blue, {1, 1});
  // An off-map cell gives 0 and leaves the unit's cell as it was; addTrack and setBuilding are
  // also called with off-map cells.
  EXPECT_EQ(world.map().placeUnit(u, {10, 0}), 0);
  EXPECT_EQ(u->cell, CellPos(1, 1));
  world.map().addTrack({-1, 0}, 1);
  world.map().setBuilding(nullptr, {0, 10});
}

class MapFile : public ::testing::Test {
 protected:
  std::wstring path() const { return dir.folder() + L"map.bin"; }
  // Writes a map record with the given size and the terrain code of every cell.
  void writeRecord(int w, int h, uint16_t terrain) {
    BinaryFile f;
    ASSERT_TRUE(f.openReplacing(path().c_str()));
    // The record holds a kind byte, the width and height as 16-bit values, three strings and two
    // 32-bit values, then, for each cell, six 16-bit words (terrain first, 7 for the rest) and an
    // all-ones 32-bit word.
    f.writeU8(MapCampaign);
    f.writeU16(w);
    f.writeU16(h);
    for (const wchar_t* s : {L"T", L"f", L"n"}) f.writeString(s);
    f.writeU32(1);
    f.writeU32(2);
    for (int i = 0; i < w * h; ++i) {
      for (int k = 0; k < 6; ++k) f.writeU16(k == 0 ? terrain : 7);
      f.writeU32(0xFFFFFFFF);
    }
    ASSERT_TRUE(f.close());
  }
  TempDir dir;
};

TEST_F(MapFile, RoundTripKeepsEveryField) {
  Map map;
  map.resize(3, 2);
  map.kind = MapHotseat;
  map.title = L"Two rivers";
  map.fileName = L"maps\\two.bim";
  map.nextMap = L"three.bim";
  map.scoreA = 7;
  map.scoreB = 70000;
  map.cellAt({2, 1}).terrain = TerrainPier;
  map.cellAt({2, 1}).road = 3;
  map.cellAt({1, 0}).tracks[0] = 0x21;
  BinaryFile out;
  ASSERT_TRUE(out.openReplacing(path().c_str()));
  map.save(out);
  ASSERT_TRUE(out.close());

  Map back;
  BinaryFile in;
  ASSERT_TRUE(in.open(path().c_str()));
  ASSERT_TRUE(back.load(in));
  EXPECT_EQ(back.width, 3);
  EXPECT_EQ(back.height, 2);
  EXPECT_EQ(back.kind, MapHotseat);
  EXPECT_EQ(back.title, L"Two rivers");
  EXPECT_EQ(back.fileName, L"maps\\two.bim");
  EXPECT_EQ(back.nextMap, L"three.bim");
  EXPECT_EQ(back.scoreB, 70000u);
  EXPECT_EQ(back.cellAt({2, 1}).terrain, TerrainPier);
  EXPECT_EQ(back.cellAt({2, 1}).road, 3);
  EXPECT_EQ(back.cellAt({1, 0}).tracks[0], 0x21);
  EXPECT_EQ(back.cellAt({1, 0}).tracks[1], NoTrack);
  EXPECT_EQ(back.objects.size(), 6u);
  // That is 5 bytes for kind and size; strings of 10, 12 and 9 characters at two bytes each plus a
  // 2-byte prefix; 8 bytes for the two scores; and 6 cells of 12 + 4 bytes each.
  EXPECT_EQ(in.fileSize(), 5u + (2 + 20) + (2 + 24) + (2 + 18) + 8 + 6 * 16);
}

TEST_F(MapFile, RefusesSizesAndTerrainsOutsideTheTables) {
  struct {
    int w, h;
    uint16_t terrain;
    bool ok;
  } cases[] = {{1, 1, TerrainPier, true}, {0, 4, 0, false}, {4, 0, 0, false}, {256, 1, 0, false}, {2, 2, 9, false}};
  for (const auto& c : cases) {
    writeRecord(c.w, c.h, c.terrain);
    Map map;
    BinaryFile in;
    ASSERT_TRUE(in.open(path().c_str()));
    EXPECT_EQ(map.load(in), c.ok) << c.w << "x" << c.h << " terrain " << c.terrain;
    if (!c.ok) {
      EXPECT_EQ(map.width, 0);
    }
  }
}

TEST_F(MapFile, RefusesARecordCutShort) {
  writeRecord(4, 4, 0);
  std::string bytes = dir.read("map.bin");
  // Cutting off the last three bytes breaks into the final cell's 32-bit word, so the load has to
  // report failure.
  dir.write("map.bin", bytes.substr(0, bytes.size() - 3));
  Map map;
  BinaryFile in;
  ASSERT_TRUE(in.open(path().c_str()));
  EXPECT_FALSE(map.load(in));
}

TEST_F(MapFile, LandCellsAndHeader) {
  {
    BinaryFile f;
    ASSERT_TRUE(f.openReplacing(path().c_str()));
    // A bare land record has width, height and six 16-bit words per cell, with no strings; tracks
    // still come back empty even though the words after the terrain are 65535.
    f.writeU16(2);
    f.writeU16(1);
    for (uint16_t t : {TerrainHills, TerrainRocks})
      for (int k = 0; k < 6; ++k) f.writeU16(k == 0 ? t : 65535);
    ASSERT_TRUE(f.close());
  }
  std::vector<MapCell> cells;
  int w = 0, h = 0;
  BinaryFile in;
  ASSERT_TRUE(in.open(path().c_str()));
  ASSERT_TRUE(readLandCells(in, cells, w, h));
  EXPECT_EQ(w, 2);
  EXPECT_EQ(h, 1);
  EXPECT_EQ(cells[1].terrain, TerrainRocks);
  EXPECT_EQ(cells[1].tracks[0], NoTrack);
  in.close();

  // The same record feeds readHeader, which returns the kind, the size and only the first string.
  writeRecord(5, 6, 0);
  int kind = 0;
  std::wstring title;
  ASSERT_TRUE(in.open(path().c_str()));
  EXPECT_TRUE(Map::readHeader(in, kind, w, h, title));
  EXPECT_EQ(kind, MapCampaign);
  EXPECT_EQ(w, 5);
  EXPECT_EQ(h, 6);
  EXPECT_EQ(title, L"T");
}
}  // namespace
