// The player, unit and building records of the mission file.
#include <gtest/gtest.h>

#include "engine/BinaryFile.h"
#include "game/GameTestKit.h"
#include "support/TempDir.h"

namespace {
// Each test writes one record with write, then reads it back through reread; the file sits in a
// temporary folder that is removed with the fixture.
class Records : public ::testing::Test {
 protected:
  std::wstring path() const { return dir.folder() + L"record.bin"; }
  template <class Fn>
  void write(Fn fn) {
    BinaryFile f;
    // openReplacing starts from an empty file, so bytes from an earlier write cannot trail the new
    // record.
    ASSERT_TRUE(f.openReplacing(path().c_str()));
    fn(f);
    ASSERT_TRUE(f.close());
  }
  // Reopens the file for reading.
  BinaryFile& reread() {
    // The reader is closed and reopened so it starts at the beginning of the latest write; it is a
    // member so the returned reference outlives the call.
    in.close();
    EXPECT_TRUE(in.open(path().c_str()));
    return in;
  }
  TempDir dir;
  BinaryFile in;
};

TEST_F(Records, PlayerRoundTripKeepsVeteransInOrder) {
  Player p;
  p.id = 2;
  p.type = PlayerComputer;
  p.team = 1;
  p.name = L"Ygritte";
  p.cursor = {3, 4};
  p.view = {1, 2};
  // 70000 does not fit in 16 bits, so it comes back as 65535.
  p.energy = 70000;  // more than the file holds: kept at its largest
  p.explored = {1, 0, 1, 1, 0, 0};
  p.veterans.append(new UnitRankHistory(L"bison", 5));
  p.veterans.append(new UnitRankHistory(L"alpha", 2));
  // The 6 is the grid size; it matches explored's six entries and sizes the loaded unitVisible.
  write([&](BinaryFile& f) { p.save(f, 6); });

  Player back;
  // Set before load to show that load replaces the colour rather than keeping it.
  back.color = 0x123456;
  ASSERT_TRUE(back.load(reread()));
  EXPECT_EQ(back.id, 2);
  EXPECT_EQ(back.type, PlayerComputer);
  EXPECT_EQ(back.team, 1);
  EXPECT_EQ(back.name, L"Ygritte");
  EXPECT_EQ(back.cursor, CellPos(3, 4));
  EXPECT_EQ(back.view, CellPos(1, 2));
  EXPECT_EQ(back.energy, 65535);
  EXPECT_EQ(back.explored, p.explored);
  EXPECT_EQ(back.unitVisible.size(), 6u);
  EXPECT_EQ(back.color, 0x22ECF3u);  // yellow, whatever it was before
  ASSERT_EQ(back.veterans.count(), 2);
  EXPECT_EQ(static_cast<UnitRankHistory*>(back.veterans.at(0))->typeName, L"bison");
  EXPECT_EQ(static_cast<UnitRankHistory*>(back.veterans.at(1))->rank, 2);
}

TEST_F(Records, PlayerRecordsThatCannotBeHeldAreRefused) {
  struct {
    uint8_t id, type;
    uint32_t grid;
    bool ok;
  } cases[] = {{3, PlayerHuman, 4, true},  {4, PlayerHuman, 4, false},          {0, 0, 4, false},
               {0, 3, 4, false},           {1, PlayerComputer, MaxGridCells + 1, false}};
  for (const auto& c : cases) {
    write([&](BinaryFile& f) {
      f.writeU8(c.id);
      f.writeU8(c.type);
      f.writeU8(0);
      f.writeString(L"x");
      for (int i = 0; i < 5; ++i) f.writeU16(0);
      f.writeU32(c.grid);
      // At most 16 grid bytes are written, so the oversized case is refused by its count alone,
      // not by the file running short.
      for (uint32_t i = 0; i < c.grid && i < 16; ++i) f.writeU8(1);
      f.writeU16(0);
    });
    Player p;
    EXPECT_EQ(p.load(reread()), c.ok) << int(c.id) << " " << int(c.type) << " " << c.grid;
  }
}

class UnitRecords : public Records {
 protected:
  TypeShelf shelf;
  World world;
  Player* blue = world.addPlayer(1, 0);
  UnitType* tank = shelf.unit({});
};

TEST_F(UnitRecords, RoundTrip) {
  TypeShelf::addWeapon(tank, 30, 1, 1, 9, TargetGround);
  Unit u(tank, blue, {7, 8});
  u.id = -3;
  u.layer = LayerSurface;
  u.flags = AbilityCapture | StateDone;
  u.facing = 4;
  u.rank = 11;
  u.troopers = 6;
  u.fuel = 12;
  u.ammo[0] = 5;
  write([&](BinaryFile& f) { u.save(f); });
  // save writes the type name, owner id and cell first; the test reads those itself, so load
  // begins at the unit body.
  BinaryFile& f = reread();
  EXPECT_EQ(std::wstring(f.readString()), L"tank");
  // 1 is blue's player id, the first argument of addPlayer(1, 0).
  EXPECT_EQ(f.readU8(), 1u);
  EXPECT_EQ(f.readU16(), 7u);
  EXPECT_EQ(f.readU16(), 8u);
  Unit back(tank, blue, {7, 8});
  ASSERT_TRUE(back.load(f));
  EXPECT_EQ(back.id, -3);
  EXPECT_EQ(back.layer, LayerSurface);
  EXPECT_EQ(back.flags, AbilityCapture | StateDone);
  EXPECT_EQ(back.facing, 4);
  EXPECT_EQ(back.rank, 11);
  EXPECT_EQ(back.troopers, 6);
  EXPECT_EQ(back.fuel, 12);
  EXPECT_EQ(back.ammo[0], 5);
  // The type has a single weapon, so the second ammo slot stays 0.
  EXPECT_EQ(back.ammo[1], 0);
}

// Layer and rank outside their ranges are refused; troopers and fuel beyond what the type holds now
// (its script changed since the file was written) are cut to it, so old saves still load.
TEST_F(UnitRecords, ValuesTheUnitCannotHoldAreRefusedOrCut) {
  // Each case writes a body in the order load reads it: a u16, the layer, the flags, the facing,
  // then rank, troopers, fuel and four ammo values; layers 0 and 7 and ranks 0 and 13 are refused,
  // troopers above 10 are cut to 10 and fuel above 50 to 50.
  struct {
    uint8_t layer, rank, troopers, fuel;
    bool ok;
    int keptTroopers, keptFuel;
  } cases[] = {{LayerUnderwater, 12, 10, 50, true, 10, 50}, {0, 1, 1, 1, false, 0, 0},
               {7, 1, 1, 1, false, 0, 0},                   {LayerGround, 0, 1, 1, false, 0, 0},
               {LayerGround, 13, 1, 1, false, 0, 0},        {LayerGround, 1, 11, 1, true, 10, 1},
               {LayerGround, 1, 1, 51, true, 1, 50},        {LayerGround, 1, 255, 255, true, 10, 50}};
  for (const auto& c : cases) {
    write([&](BinaryFile& f) {
      f.writeU16(0);
      f.writeU8(c.layer);
      f.writeU32(0);
      f.writeU8(0);
      f.writeU8(c.rank);
      f.writeU8(c.troopers);
      f.writeU8(c.fuel);
      for (int i = 0; i < 4; ++i) f.writeU16(0);
    });
    Unit u(tank, blue, {0, 0});
    ASSERT_EQ(u.load(reread()), c.ok) << int(c.layer) << " " << int(c.rank) << " " << int(c.troopers);
    if (!c.ok) continue;
    EXPECT_EQ(u.troopers, c.keptTroopers);
    EXPECT_EQ(u.fuel, c.keptFuel);
  }
  // A body cut off after two bytes must be refused.
  write([](BinaryFile& f) { f.writeU16(0); });
  Unit cut(tank, blue, {0, 0});
  EXPECT_FALSE(cut.load(reread()));
}

TEST_F(UnitRecords, BuildingRoundTripKeepsTheFileValues) {
  BuildingType* factory = shelf.building(ShopFactory);
  factory->name = L"factory";
  factory->energy = 9;
  factory->materials = 9;
  Building b(factory);
  // A new building takes its energy income from its type's energy, 9 here; the saved -2 shows the
  // file value wins on load.
  EXPECT_EQ(b.energyIncome, 9);
  b.name = L"North works";
  b.cell = {2, 9};
  b.id = 12;
  b.reserved = 0xDEADBEEF;
  b.stock = 40;
  b.energyIncome = -2;
  b.materialIncome = 5;
  b.buildable = {L"alpha", L"dune runner"};
  write([&](BinaryFile& f) { b.save(f); });
  BinaryFile& f = reread();
  EXPECT_EQ(std::wstring(f.readString()), L"factory");
  // 255 stands for no owner, so back.owner must come back null and be nobody's friend.
  EXPECT_EQ(f.readU8(), 255u);  // no owner
  Building back(factory);
  ASSERT_TRUE(back.load(f));
  EXPECT_EQ(back.name, L"North works");
  EXPECT_EQ(back.cell, CellPos(2, 9));
  EXPECT_EQ(back.id, 12);
  EXPECT_EQ(back.reserved, 0xDEADBEEFu);
  EXPECT_EQ(back.stock, 40);
  EXPECT_EQ(back.energyIncome, -2);
  EXPECT_EQ(back.materialIncome, 5);
  EXPECT_EQ(back.buildable, b.buildable);
  EXPECT_EQ(back.owner, nullptr);
  EXPECT_FALSE(back.isFriendOf(blue));
}
}  // namespace
