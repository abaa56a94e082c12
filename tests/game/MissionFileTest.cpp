// The mission file: a golden file made byte by byte here (not by the game's writer) that loads and
// writes back byte for byte, the quirks of the layout, the trailer, carriers and their cargo, the
// damaged files a load must refuse without harm, safe saving, and every shipped map.
#include <gtest/gtest.h>

#include <filesystem>
#include <functional>
#include <map>

#include "engine/BinaryFile.h"
#include "engine/CheckFile.h"
#include "game/GameTestKit.h"
#include "game/HistoryEvent.h"
#include "standin.h"
#include "support/TempDir.h"

namespace {
namespace fs = std::filesystem;

// Little-endian bytes with named places, to write a file by hand and damage it on purpose.
class Bytes {
 public:
  void u8(uint32_t v) { data.push_back(static_cast<char>(v)); }
  void u16(uint32_t v) {
    u8(v);
    u8(v >> 8);
  }
  void u32(uint32_t v) {
    u16(v);
    u16(v >> 16);
  }
  void str(const std::wstring& s) {
    u16(static_cast<uint32_t>(s.size()));
    for (wchar_t c : s) u16(static_cast<uint32_t>(c));
  }
  void mark(const std::string& name) { marks[name] = data.size(); }
  size_t at(const std::string& name) const { return marks.at(name); }
  void set8(const std::string& name, uint32_t v) { data[at(name)] = static_cast<char>(v); }
  void set16(const std::string& name, uint32_t v) {
    set8(name, v);
    data[at(name) + 1] = static_cast<char>(v >> 8);
  }
  void set32(const std::string& name, uint32_t v) {
    set16(name, v);
    data[at(name) + 2] = static_cast<char>(v >> 16);
    data[at(name) + 3] = static_cast<char>(v >> 24);
  }

  std::string data;
  std::map<std::string, size_t> marks;
};

struct GoldenOptions {
  uint32_t version = 0x12;  // format flags 0x10: one more byte after every unit record
  std::wstring enemyUnitType = L"tank";
  std::wstring shopType = L"depot";
};

// Every record kind: veterans, a building without owner and with a reserved word, negative income,
// a carrier with cargo, Hold and Done bits, every event condition and most actions (condition 4
// with action 5 carries its cell twice, condition 1 with action 3 only its turn), and history.
Bytes golden(const GoldenOptions& o = {}) {
  Bytes b;
  const bool extra = (o.version & 0xF0) == 0x10;
  b.mark("magic");
  b.u32(0x41414D46);
  b.mark("version");
  b.u8(o.version);
  b.u16(7);  // turn
  b.mark("current");
  b.u8(1);
  b.mark("players");
  b.u8(2);
  b.mark("player0.id");
  b.u8(0);
  b.u8(PlayerHuman);
  b.u8(0);
  b.str(L"Anna");
  b.u16(1), b.u16(1), b.u16(0), b.u16(0);
  b.u16(50);
  b.mark("player0.explored");
  b.u32(6);
  for (int v : {1, 1, 0, 0, 1, 0}) b.u8(v);
  b.u16(2);
  b.str(L"tank"), b.u8(3);
  b.str(L"carrier"), b.u8(5);
  b.mark("player1.id");
  b.u8(1);
  b.u8(PlayerComputer);
  b.u8(1);
  b.str(L"Bjorn");
  b.u16(2), b.u16(0), b.u16(1), b.u16(0);
  b.u16(65535);
  b.u32(6);
  // What Bjorn's unit sees from (2, 0): loading adds it, so a file that writes back holds it.
  for (int v : {0, 0, 1, 0, 0, 0}) b.u8(v);
  b.u16(0);

  b.mark("map");
  b.u8(MapSingle);
  b.mark("map.width");
  b.u16(3);
  b.u16(2);
  b.str(L"Golden");
  b.str(L"maps\\golden.bim");
  b.str(L"");
  b.u32(65535), b.u32(40);
  const int terrain[6] = {0, 1, 5, 0, 8, 3};
  for (int i = 0; i < 6; ++i) {
    if (i == 0) b.mark("cell0.terrain");
    b.u16(terrain[i]);
    b.u16(static_cast<uint32_t>(i));
    b.u16(i == 0 ? 0x0102 : 0xFFFF);
    b.u16(0xFFFF);
    b.u16(i == 2 ? 1 : 0xFFFF);
    b.u16(i == 5 ? 2 : 0xFFFF);
    b.u32(i == 0 ? 0xFFFFFF21u : 0xFFFFFFFFu);
  }

  b.mark("buildings");
  b.u16(2);
  b.str(o.shopType);
  b.mark("building0.owner");
  b.u8(0xFF);
  b.str(L"Old Mill");
  b.mark("building0.x");
  b.u16(2), b.u16(1);
  b.u16(5);
  b.u32(0xDEADBEEF);
  b.u16(12);
  b.u16(0xFFFD);  // energy income -3
  b.u16(4);
  b.u8(0);
  b.str(L"depot");
  b.u8(0);
  b.str(L"Home");
  b.u16(0), b.u16(0);
  b.u16(6);
  b.u32(0);
  b.u16(30), b.u16(6), b.u16(6);
  b.u8(2);
  b.str(L"tank"), b.str(L"carrier");

  b.mark("units");
  b.u16(3);
  // The carrier, then its cargo on its cell, then an enemy unit.
  b.str(L"carrier");
  b.u8(0);
  b.u16(1), b.u16(1);
  b.u16(20);
  b.u8(LayerGround);
  b.u32(AbilityTransport);
  b.u8(2), b.u8(3), b.u8(10), b.u8(40);
  for (int i = 0; i < 4; ++i) b.u16(0);
  if (extra) b.u8(0);
  b.str(L"tank");
  b.u8(0);
  b.u16(1), b.u16(1);
  b.u16(21);
  b.u8(LayerGround);
  b.u32(StateInside);
  b.u8(0), b.u8(1), b.u8(10), b.u8(50);
  b.u16(5), b.u16(0), b.u16(0), b.u16(0);
  if (extra) b.u8(0);
  b.mark("unit2");
  b.str(o.enemyUnitType);
  b.mark("unit2.owner");
  b.u8(1);
  b.mark("unit2.x");
  b.u16(2), b.u16(0);
  b.u16(22);
  b.mark("unit2.layer");
  b.u8(LayerGround);
  b.u32(StateHold | StateDone);
  b.u8(5);
  b.mark("unit2.rank");
  b.u8(12);
  b.u8(7), b.u8(9);
  b.u16(3), b.u16(0), b.u16(0), b.u16(0);
  if (extra) b.u8(0);

  b.mark("events");
  b.u16(6);
  b.u8(0), b.u8(ActionShowText);
  b.mark("event0.condition");
  b.u8(EventTurnReached);
  b.u16(0);
  b.str(L"maps\\golden-0");
  b.u8(0);
  b.u8(0), b.u8(ActionWin), b.u8(EventTurnReached), b.u16(9);
  b.mark("event1.done");
  b.u8(0);
  b.mark("event2");
  b.u8(1), b.u8(ActionCell), b.u8(EventUnitInArea);
  b.u16(2), b.u16(1), b.u8(2);
  b.u16(2), b.u16(1);
  b.u8(0);
  b.u8(0), b.u8(ActionNewUnit), b.u8(EventUnitDestroyed), b.u16(22), b.str(L"NewUnitAvailable"), b.u8(1);
  b.u8(1), b.u8(ActionLose), b.u8(EventBuildingCaptured), b.u16(6), b.u8(0);
  b.u8(0), b.u8(ActionNone), b.u8(EventUnitSelected), b.u16(21), b.u8(0);

  b.mark("history");
  b.u32(2);
  b.u8(1), b.u16(3), b.str(L"Tank"), b.u16(1), b.u16(0);
  b.u8(0), b.u16(5), b.str(L""), b.u16(2), b.u16(1);
  b.mark("end");
  return b;
}

class MissionFiles : public ::testing::Test {
 protected:
  void SetUp() override {
    UnitType* tank = unitType(L"tank", 0, 50);
    TypeShelf::addWeapon(tank, 20, 1, 1, 5, TargetGround | TargetWater);
    UnitType* carrier = unitType(L"carrier", AbilityTransport, 40);
    carrier->canTransportWeight = 100;
    carrier->canCarry = {L"tank", L"carrier"};
    BuildingType* depot = new BuildingType;
    depot->name = L"depot";
    depot->flags = ShopWorkshop | ShopLand;
    depot->footprint = {FootprintCell{6, 0, 1}};
    buildingTypes.append(depot);
  }
  void TearDown() override {
    unitTypes.deleteAll();
    buildingTypes.deleteAll();
  }
  static UnitType* unitType(const wchar_t* name, uint32_t ability, int fuel) {
    UnitType* t = new UnitType;
    t->name = t->fileName = name;
    t->whereMove = MoveGround;
    t->armor = 10;
    t->maxTroopers = 10;
    t->maxFuel = fuel;
    t->weight = 20;
    t->ability = ability;
    unitTypes.append(t);
    return t;
  }

  std::wstring path(const char* name) const { return dir.folder() + standin::fromUtf8(name); }
  std::unique_ptr<Mission> load(const std::string& bytes, GameTrailer* trailer = nullptr) {
    dir.write("in.bim", bytes);
    return std::unique_ptr<Mission>(Mission::loadFile(path("in.bim").c_str(), trailer));
  }
  std::string save(const Mission& m, const GameTrailer* trailer = nullptr) {
    EXPECT_TRUE(m.saveFile(path("out.bim").c_str(), trailer));
    return dir.read("out.bim");
  }

  TempDir dir;
};

TEST_F(MissionFiles, GoldenFileLoadsEveryRecord) {
  std::unique_ptr<Mission> m = load(golden().data);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->formatFlags, 0x10u);
  EXPECT_EQ(m->turn, 7);
  EXPECT_EQ(m->currentPlayer, 1);
  Player* anna = m->getPlayer(0);
  ASSERT_EQ(m->players.count(), 2);
  EXPECT_EQ(anna->name, L"Anna");
  EXPECT_EQ(anna->veterans.count(), 2);
  EXPECT_EQ(m->getPlayer(1)->energy, 65535);
  EXPECT_EQ(m->map->title, L"Golden");
  EXPECT_EQ(m->map->cellAt(CellPos(0, 0)).tracks[0], 0x21);
  EXPECT_EQ(m->map->cellAt(CellPos(0, 0)).tracks[1], NoTrack);

  Building* mill = m->buildingById(5);
  ASSERT_NE(mill, nullptr);
  EXPECT_EQ(mill->owner, nullptr);
  EXPECT_EQ(mill->reserved, 0xDEADBEEFu);
  EXPECT_EQ(mill->energyIncome, -3);
  EXPECT_EQ(m->map->buildingAt(CellPos(2, 1)), mill);
  EXPECT_EQ(m->buildingById(6)->buildable, (std::vector<std::wstring>{L"tank", L"carrier"}));

  Unit* carrier = m->unitById(20);
  Unit* cargo = m->unitById(21);
  ASSERT_TRUE(carrier && cargo);
  EXPECT_EQ(m->map->unitAt(CellPos(1, 1)), carrier);
  EXPECT_EQ(cargo->container, asTransport(carrier));
  EXPECT_TRUE(cargo->hasFlag(StateInside));
  Unit* enemy = m->unitById(22);
  EXPECT_EQ(enemy->owner, m->getPlayer(1));
  EXPECT_TRUE(enemy->hasFlag(StateHold | StateDone));
  EXPECT_EQ(enemy->ammo[0], 3);

  ASSERT_EQ(m->events.count(), 6);
  auto* area = static_cast<GameEvent*>(m->events.at(2));
  EXPECT_EQ(area->condition, EventUnitInArea);
  EXPECT_EQ(area->radius, 2);
  EXPECT_EQ(static_cast<GameEvent*>(m->events.at(3))->done, 1);
  ASSERT_EQ(m->history.count(), 2);
  EXPECT_EQ(static_cast<HistoryEvent*>(m->history.at(0))->unitText, L"Tank");
}

// The layout version becomes 1, the format flags stay; flags 0x10 alone add the unit byte.
TEST_F(MissionFiles, WritesBackByteForByte) {
  for (auto [version, written] : {std::pair{0x12u, 0x11u}, {0x11u, 0x11u}, {0x21u, 0x21u}, {0x32u, 0x31u}, {0x01u, 0x01u}}) {
    GoldenOptions o;
    o.version = version;
    Bytes in = golden(o);
    std::unique_ptr<Mission> m = load(in.data);
    ASSERT_NE(m, nullptr) << std::hex << version;
    std::string expected = in.data;
    expected[in.at("version")] = static_cast<char>(written);
    EXPECT_EQ(save(*m), expected) << std::hex << version;
  }
}

TEST_F(MissionFiles, AreaEventWithCellKeepsTheSecondPair) {
  Bytes b = golden();
  // The second pair of the area event (condition 4, action 5) differs from the first.
  std::string bytes = b.data;
  const size_t e2 = b.at("event2");
  bytes[e2 + 8] = 0;  // the second x: 2 -> 0
  std::unique_ptr<Mission> m = load(bytes);
  ASSERT_NE(m, nullptr);
  auto* area = static_cast<GameEvent*>(m->events.at(2));
  EXPECT_EQ(CellPos(area->areaX, area->areaY), CellPos(0, 1));
  std::string out = save(*m);
  EXPECT_EQ(out[e2 + 3], 0) << "the writer writes the kept pair twice";
  EXPECT_EQ(out[e2 + 8], 0);
}

// A done byte of 2 marks the closed event whose win or loss the game-over check has yet to act
// on; any other nonzero byte is a plain closed event, as every older save has them.
TEST_F(MissionFiles, AWinAwaitingTheCheckIsKeptInItsEventsDoneByte) {
  struct {
    uint8_t byte;
    uint8_t done;
    int result;
    uint8_t written;
  } cases[] = {{0, 0, EventResultNone, 0}, {1, 1, EventResultNone, 1}, {2, 1, EventResultWin, 2}, {7, 1, EventResultNone, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(int(c.byte));
    Bytes b = golden();
    b.set8("event1.done", c.byte);
    std::unique_ptr<Mission> m = load(b.data);
    ASSERT_NE(m, nullptr);
    EXPECT_EQ(static_cast<GameEvent*>(m->events.at(1))->done, c.done);
    EXPECT_EQ(static_cast<uint8_t>(save(*m)[b.at("event1.done")]), c.written);
    Player* who = nullptr;
    EXPECT_EQ(m->takeEventResult(who), c.result);
    EXPECT_EQ(who, c.result ? m->playerById(0) : nullptr);
    // Once the check has acted, the event is a plain closed one.
    EXPECT_EQ(static_cast<uint8_t>(save(*m)[b.at("event1.done")]), c.done);
  }
}

TEST_F(MissionFiles, TrailerFollowsSavedGamesAndIsZeroAfterMaps) {
  GameTrailer t;
  t.flags = 0xABCD0001;
  t.campaignTurns = 17;
  std::unique_ptr<Mission> m = load(golden().data, &t);
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(t.flags, 0u);
  EXPECT_EQ(t.campaignTurns, 0);

  GameTrailer saved{0x80000001u, 513};
  std::string bytes = save(*m, &saved);
  EXPECT_EQ(bytes.substr(bytes.size() - 6), std::string("\x01\x00\x00\x80\x01\x02", 6));
  GameTrailer back;
  std::unique_ptr<Mission> again = load(bytes, &back);
  ASSERT_NE(again, nullptr);
  EXPECT_EQ(back.flags, 0x80000001u);
  EXPECT_EQ(back.campaignTurns, 513);
}

TEST_F(MissionFiles, HeaderPreviewReadsNoUnits) {
  Bytes b = golden();
  MissionHeader h;
  // Everything after the map's title is garbage: the preview never gets there.
  std::string cut = b.data.substr(0, b.at("map.width") + 4 + 2 + 2 * 6) + std::string(40, '\xEE');
  dir.write("cut.bim", cut);
  BinaryFile f;
  ASSERT_TRUE(f.open(path("cut.bim").c_str()));
  ASSERT_TRUE(Mission::readHeader(f, h));
  EXPECT_EQ(h.kind, MapSingle);
  EXPECT_EQ(h.width, 3);
  EXPECT_EQ(h.height, 2);
  EXPECT_EQ(h.title, L"Golden");
  EXPECT_EQ(h.turn, 7);
  dir.write("bad.bim", std::string("FMAA\x03", 5));
  ASSERT_TRUE(f.open(path("bad.bim").c_str()));
  EXPECT_FALSE(Mission::readHeader(f, h));
}

// Cargo listed before its carrier stays outside: the carrier then takes the cell over it.
TEST_F(MissionFiles, CargoBeforeItsCarrierIsLeftOutside) {
  Bytes b = golden();
  size_t units = b.at("units") + 2;
  size_t carrierSize = 2 + 2 * 7 + 1 + 4 + 2 + 1 + 4 + 4 + 8 + 1;
  size_t cargoSize = 2 + 2 * 4 + 1 + 4 + 2 + 1 + 4 + 4 + 8 + 1;
  std::string bytes = b.data;
  std::string carrier = bytes.substr(units, carrierSize), cargo = bytes.substr(units + carrierSize, cargoSize);
  bytes.replace(units, carrierSize + cargoSize, cargo + carrier);
  std::unique_ptr<Mission> m = load(bytes);
  ASSERT_NE(m, nullptr);
  Unit* tank = m->unitById(21);
  EXPECT_EQ(tank->container, nullptr);
  EXPECT_FALSE(tank->hasFlag(StateInside)) << "a stale Inside bit is dropped";
  EXPECT_EQ(m->map->unitAt(CellPos(1, 1)), m->unitById(20));
}

// Carriers are written first, outer ones before those inside something, whatever the unit list's
// order; so a carrier inside a carrier and cargo of each come back where they were.
TEST_F(MissionFiles, NestedCarriersSurviveSaveAndLoad) {
  std::unique_ptr<Mission> m = load(golden().data);
  ASSERT_NE(m, nullptr);
  Unit* outer = m->unitById(20);
  // A second carrier drives into the first, and the list has the outer carrier last.
  Unit* inner = new Transport(getUnitType(L"carrier"), m->getPlayer(0), CellPos(1, 1));
  inner->id = 23;
  m->units.insertAfter(inner, nullptr);
  m->map->placeUnit(inner, CellPos(1, 1));
  outer->unlink();
  m->units.append(outer);
  ASSERT_EQ(inner->container, asTransport(outer));

  std::string first = save(*m);
  std::unique_ptr<Mission> back = load(first);
  ASSERT_NE(back, nullptr);
  Unit* o = back->unitById(20);
  EXPECT_EQ(back->map->unitAt(CellPos(1, 1)), o);
  EXPECT_EQ(back->unitById(23)->container, asTransport(o));
  EXPECT_EQ(back->unitById(21)->container, asTransport(o));
  EXPECT_EQ(asTransport(o)->unitCount(), 2);
  EXPECT_EQ(save(*back), first);
}

TEST_F(MissionFiles, AmountsBeyondSixteenBitsAreKeptInRange) {
  std::unique_ptr<Mission> m = load(golden().data);
  ASSERT_NE(m, nullptr);
  m->getPlayer(0)->energy = 70000;
  m->buildingById(5)->stock = 123456;
  m->buildingById(6)->stock = -5;
  std::unique_ptr<Mission> back = load(save(*m));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getPlayer(0)->energy, 65535);
  EXPECT_EQ(back->buildingById(5)->stock, 65535);
  EXPECT_EQ(back->buildingById(6)->stock, 0);
}

TEST_F(MissionFiles, FailedSaveLeavesTheOldFileAlone) {
  std::unique_ptr<Mission> m = load(golden().data);
  ASSERT_NE(m, nullptr);
  dir.write("slot.sav", "good old save");
  standin::failFileOperation(standin::FileOp::Rename, 1);
  EXPECT_FALSE(m->saveFile(path("slot.sav").c_str(), nullptr));
  EXPECT_EQ(dir.read("slot.sav"), "good old save");

  Mission empty;  // no map: nothing to write
  EXPECT_FALSE(empty.saveFile(path("slot.sav").c_str(), nullptr));
  EXPECT_EQ(dir.read("slot.sav"), "good old save");
  for (const auto& e : fs::directory_iterator(dir.path()))
    EXPECT_EQ(e.path().filename().string().find("slot.sav."), std::string::npos) << "left behind: " << e.path();

  EXPECT_FALSE(m->saveFile(path("no/such/folder/x.sav").c_str(), nullptr));
  EXPECT_TRUE(m->saveFile(path("slot.sav").c_str(), nullptr));
  EXPECT_NE(dir.read("slot.sav"), "good old save");
}

// What the file's fixed-width fields cannot hold is refused before anything replaces the old
// file: more units, buildings or events than a 16-bit count says, a text longer than its 16-bit
// length, more buildable types than an 8-bit count.
TEST_F(MissionFiles, AMissionTheFileCannotHoldIsNotSaved) {
  struct {
    const char* name;
    std::function<void(Mission&)> grow;
  } cases[] = {
      {"65,536 units",
       [](Mission& m) {
         Unit* model = static_cast<Unit*>(m.units.first());
         for (uint32_t n = m.units.count(); n <= MaxUnits; ++n) m.units.append(new Unit(model->type, model->owner, model->cell));
       }},
      {"65,536 buildings",
       [](Mission& m) {
         Building* model = static_cast<Building*>(m.buildings.first());
         for (uint32_t n = m.buildings.count(); n <= 0xFFFF; ++n) {
           Building* b = new Building(model->type);
           b->cell = model->cell;
           m.buildings.append(b);
         }
       }},
      {"65,536 events",
       [](Mission& m) {
         for (uint32_t n = m.events.count(); n <= 0xFFFF; ++n) m.events.append(new GameEvent);
       }},
      {"a player name of 65,536 units", [](Mission& m) { m.getPlayer(0)->name.assign(65536, L'a'); }},
      {"a map title of 65,536 units", [](Mission& m) { m.map->title.assign(65536, L'a'); }},
      {"256 buildable types",
       [](Mission& m) { static_cast<Building*>(m.buildings.first())->buildable.assign(256, L"tank"); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    std::unique_ptr<Mission> m = load(golden().data);
    ASSERT_NE(m, nullptr);
    dir.write("slot.sav", "good old save");
    c.grow(*m);
    EXPECT_FALSE(m->saveFile(path("slot.sav").c_str(), nullptr));
    EXPECT_EQ(dir.read("slot.sav"), "good old save");
  }
  // At the limits the file holds them, and reads them back.
  std::unique_ptr<Mission> m = load(golden().data);
  m->getPlayer(0)->name.assign(4095, L'a');
  static_cast<Building*>(m->buildings.first())->buildable.assign(255, L"tank");
  ASSERT_TRUE(m->saveFile(path("slot.sav").c_str(), nullptr));
  std::unique_ptr<Mission> back(Mission::loadFile(path("slot.sav").c_str(), nullptr));
  ASSERT_NE(back, nullptr);
  EXPECT_EQ(back->getPlayer(0)->name.size(), 4095u);
  EXPECT_EQ(static_cast<Building*>(back->buildings.first())->buildable.size(), 255u);
}

// No unit is made that a save could not hold: at MaxUnits the shop builds nothing and is paid
// nothing.
TEST_F(MissionFiles, NoUnitIsMadeBeyondWhatASaveHolds) {
  std::unique_ptr<Mission> m = load(golden().data);
  ASSERT_NE(m, nullptr);
  Unit* model = static_cast<Unit*>(m->units.first());
  for (uint32_t n = m->units.count(); n < MaxUnits - 1; ++n) m->units.append(new Unit(model->type, model->owner, model->cell));
  Building* shop = static_cast<Building*>(m->buildings.first());
  shop->owner = m->getPlayer(0);
  shop->owner->energy = 500;
  shop->stock = 500;
  game.mission = m.get();
  Unit* last = shop->buildUnit(model->type);
  EXPECT_NE(last, nullptr) << "the last one a save holds";
  EXPECT_EQ(shop->buildUnit(model->type), nullptr);
  EXPECT_EQ(m->createUnit(model->type, 0, {0, 0}), nullptr);
  game.mission = nullptr;
  EXPECT_EQ(m->units.count(), MaxUnits);
  EXPECT_EQ(shop->owner->energy, 500 - model->type->energy);
  EXPECT_EQ(shop->stock, 500 - model->type->material);
}

struct Damage {
  const char* what;
  std::function<void(Bytes&)> harm;
  GoldenOptions options = {};
  const wchar_t* message = nullptr;  // the box the user sees, when there is one
};

TEST_F(MissionFiles, DamagedFilesFailCleanly) {
  const Damage table[] = {
      {"wrong magic", [](Bytes& b) { b.set32("magic", 0x41414D47); }},
      {"layout version 0", [](Bytes& b) { b.set8("version", 0x10); }},
      {"layout version 3", [](Bytes& b) { b.set8("version", 0x13); }},
      {"no players", [](Bytes& b) { b.set8("players", 0); }},
      {"five players", [](Bytes& b) { b.set8("players", 5); }},
      {"current player out of range", [](Bytes& b) { b.set8("current", 2); }},
      {"player id twice", [](Bytes& b) { b.set8("player1.id", 0); }},
      {"player id without a colour", [](Bytes& b) { b.set8("player1.id", 4); }},
      {"explored grid not the map's", [](Bytes& b) { b.set32("player0.explored", 5); }},
      {"explored grid far too large", [](Bytes& b) { b.set32("player0.explored", 0xFFFFFFF0u); }},
      {"map without width", [](Bytes& b) { b.set16("map.width", 0); }},
      {"unknown terrain", [](Bytes& b) { b.set16("cell0.terrain", 9); }},
      {"building outside the map", [](Bytes& b) { b.set16("building0.x", 3); }},
      {"building of no player", [](Bytes& b) { b.set8("building0.owner", 3); }},
      {"unknown building type", [](Bytes&) {}, {0x12, L"tank", L"tower"}, L"Unknown building type\n"},
      {"unknown unit type", [](Bytes&) {}, {0x12, L"zeppelin", L"depot"}, L"Unknown unit type"},
      {"unit type name that is a path", [](Bytes&) {}, {0x12, L"..\\..\\x", L"depot"}, L"Unknown unit type"},
      {"unit of no player", [](Bytes& b) { b.set8("unit2.owner", 2); }},
      {"unit outside the map", [](Bytes& b) { b.set16("unit2.x", 3); }},
      {"unit left of the map", [](Bytes& b) { b.set16("unit2.x", 0xFFFF); }},
      {"unit layer 7", [](Bytes& b) { b.set8("unit2.layer", 7); }},
      {"unit rank 13", [](Bytes& b) { b.set8("unit2.rank", 13); }},
      {"event condition 0", [](Bytes& b) { b.set8("event0.condition", 0); }},
      {"event condition 6", [](Bytes& b) { b.set8("event0.condition", 6); }},
      {"building count too large", [](Bytes& b) { b.set16("buildings", 0xFFFF); }},
      {"unit count too large", [](Bytes& b) { b.set16("units", 0xFFFF); }},
      {"event count too large", [](Bytes& b) { b.set16("events", 0xFFFF); }},
      {"history count too large", [](Bytes& b) { b.set32("history", 0xFFFFFFFFu); }},
      {"history count one too many", [](Bytes& b) { b.set32("history", 3); }},
  };
  for (const Damage& d : table) {
    standin::reset();
    Bytes b = golden(d.options);
    d.harm(b);
    EXPECT_EQ(load(b.data), nullptr) << d.what;
    if (d.message) {
      ASSERT_EQ(standin::messageBoxes().size(), 1u) << d.what;
      EXPECT_EQ(standin::messageBoxes()[0].text, d.message) << d.what;
    } else {
      EXPECT_TRUE(standin::messageBoxes().empty()) << d.what;
    }
  }
}

// Cut anywhere before the end of the history, the file fails to load (the trailer alone may be
// missing, which the golden file shows by loading at all).
TEST_F(MissionFiles, EveryTruncationFails) {
  const std::string full = golden().data;
  for (size_t n = 0; n < full.size(); ++n) EXPECT_EQ(load(full.substr(0, n)), nullptr) << "cut at " << n;
  EXPECT_NE(load(full), nullptr);
}

// Every shipped map loads with the game's types and writes back byte for byte.
TEST(ShippedMaps, LoadAndWriteBackByteForByte) {
  ScriptFolder folder;
  const fs::path data = std::string(std::getenv("TVN_SOURCE_DIR")) + "/data";
  const fs::path to = folder.program.dir.path();
  for (const char* part : {"scripts/units", "scripts/shops", "textures/units", "textures/shops", "maps"}) {
    fs::create_directories(to / part);
    fs::copy(data / part, to / part, fs::copy_options::recursive | fs::copy_options::overwrite_existing);
  }
  fs::copy_file(data / "checkfile.bin", to / "checkfile.bin", fs::copy_options::overwrite_existing);
  ASSERT_TRUE(loadCheckFile());
  int maps = 0;
  for (const fs::directory_entry& e : fs::directory_iterator(to / "maps")) {
    ++maps;
    const std::wstring path = standin::fromUtf8(e.path().string());
    std::unique_ptr<Mission> m(Mission::loadFile(path.c_str(), nullptr));
    ASSERT_NE(m, nullptr) << e.path();
    EXPECT_TRUE(m->saveFile((path + L".again").c_str(), nullptr));
    EXPECT_EQ(folder.program.dir.read("maps/" + e.path().filename().string() + ".again"),
              folder.program.dir.read("maps/" + e.path().filename().string()))
        << e.path();
    fs::remove(e.path().string() + ".again");
  }
  EXPECT_GE(maps, 3);
}
}  // namespace
