/*
 * Builds the game tests' world: SetUp registers five hand-made unit types and one building type in
 * the global type lists, fills the string table and makes the save and map folders, and TearDown
 * puts every touched global of the game back. Tests build missions with newMission, put, building
 * and atTurn, then either hand them to the game with play or save them with writeMap. sealMaps
 * must run after the last writeMap or listMap, so that the check file lists every map before the
 * game loads one.
 */
#include "game/GameRig.h"

#include <filesystem>

#include "engine/BinaryFile.h"
#include "engine/CheckFile.h"
#include "engine/TextTable.h"
#include "game/GameEvent.h"
#include "game/GameTestKit.h"

namespace {
// The type goes into the global unitTypes list, which TearDown empties, so typeNamed and loading
// find a name only within the current test.
UnitType* makeType(const wchar_t* name, uint32_t whereMove, int fuel, uint32_t ability = 0) {
  UnitType* t = new UnitType;
  t->name = t->fileName = t->displayText = name;
  t->whereMove = whereMove;
  t->armor = 10;
  t->maxTroopers = 10;
  t->maxFuel = fuel;
  t->weight = 10;
  t->moveRange = 4;
  t->sightRange = 2;
  t->ability = ability;
  unitTypes.append(t);
  return t;
}

// A linear search by exact name: the first match wins, and an unknown name yields null.
const UnitType* typeNamed(const wchar_t* name) {
  for (const UnitType* t : each<UnitType>(unitTypes))
    if (t->name == name) return t;
  return nullptr;
}
}  // namespace

void GameRig::SetUp() {
  testSys.loadingScreen = 0;
  testSys.setUI(&ui);
  ASSERT_TRUE(testSys.attachRenderer(&renderer));
  ui.setIntVar(L"WasStarted", 1);
  // The announcements format these with a player's name, e.g. "%s wins" with Ann shows "Ann wins".
  texts.table[L"NextTurn"] = L"Turn";
  texts.table[L"GameWin"] = L"%s wins";
  texts.table[L"GameLose"] = L"%s is beaten";
  texts.table[L"HiScorePropose"] = L"Your code: %s";
  texts.table[L"FirstStart"] = L"Welcome";
  texts.table[L"CampaignMapMissing"] = L"The next map is missing";

  UnitType* tank = makeType(L"tank", MoveGround, 50);
  TypeShelf::addWeapon(tank, 20, 1, 1, 5, TargetGround | TargetWater);
  makeType(L"truck", MoveGround, 50);
  UnitType* plane = makeType(L"plane", MoveAir, 3);
  TypeShelf::addWeapon(plane, 20, 1, 1, 5, TargetGround);
  UnitType* lorry = makeType(L"lorry", MoveGround, 50, AbilityTransport);
  lorry->canTransportWeight = 100;
  lorry->canCarry = {L"tank", L"truck"};
  UnitType* airlifter = makeType(L"airlifter", MoveAir, 2, AbilityTransport);
  airlifter->canTransportWeight = 100;
  airlifter->canCarry = {L"tank"};
  BuildingType* depot = new BuildingType;
  depot->name = L"depot";
  depot->flags = ShopWorkshop | ShopLand;
  depot->footprint = {FootprintCell{6, 0, 1}};
  buildingTypes.append(depot);
  // Saves and map files are written under these folders, which must exist before the first save or
  // writeMap.
  std::filesystem::create_directories(program.dir.path() + "/savegames");
  std::filesystem::create_directories(program.dir.path() + "/maps");
}

void GameRig::TearDown() {
  // Mission state is dropped while the mission still exists, and only then is the mission deleted,
  // so the next test starts with no mission and fresh counters.
  game.forgetMissionState();
  delete game.mission;
  game.mission = nullptr;
  game.flags = 0;
  game.campaignTurns = 0;
  game.turnsAtMapStart = 0;
  game.restartingMap = 0;
  game.cursor = CellPos();
  game.veterans.deleteAll();
  game.computerTurn = nullptr;
  game.unitDestroyed = nullptr;
  // The type lists are emptied only after the mission that points into them is gone.
  unitTypes.deleteAll();
  buildingTypes.deleteAll();
  texts.table.clear();
  freeCheckFile();
  // The UI and renderer are members of this rig, so the system object lets go of them before they
  // are destroyed.
  testSys.setUI(nullptr);
  testSys.renderer = nullptr;
}

Mission* GameRig::newMission(int kind, const std::vector<Side>& sides, int width, int height) {
  Mission* m = new Mission;
  m->map = new Map;
  m->map->resize(width, height);
  m->map->kind = kind;
  m->turn = 1;
  for (const Side& s : sides) {
    Player* p = new Player;
    p->id = static_cast<uint8_t>(s.id);
    p->type = static_cast<uint8_t>(s.type);
    p->team = static_cast<uint8_t>(s.team);
    p->name = s.name;
    // One zero per cell, e.g. 64 for the default 8 by 8 map: nothing is explored yet.
    p->explored.assign(static_cast<size_t>(width * height), 0);
    m->players.append(p);
  }
  return m;
}

Unit* GameRig::put(Mission& m, const wchar_t* type, int ownerId, CellPos cell) {
  const UnitType* t = typeNamed(type);
  EXPECT_NE(t, nullptr) << "no type named so";
  Unit* u = m.createUnit(t, ownerId, cell);
  // When the cell already held a carrier or building, the unit comes back marked inside and is
  // handed over to it, as a load does.
  if (u->hasFlag(StateInside)) m.map->placeUnit(u, cell);
  return u;
}

Building* GameRig::building(Mission& m, int ownerId, CellPos cell) {
  // The depot from SetUp is the only registered building type, so every building made here is a
  // depot.
  Building* b = new Building(static_cast<BuildingType*>(buildingTypes.first()));
  b->owner = m.playerById(ownerId);
  m.buildings.append(b);
  m.map->setBuilding(b, cell);
  return b;
}

GameEvent* GameRig::atTurn(Mission& m, int playerId, int turn, int action) {
  GameEvent* e = new GameEvent;
  e->playerId = static_cast<uint8_t>(playerId);
  // Tests may change the condition after the call, as they do for a building capture.
  e->condition = EventTurnReached;
  e->turn = turn;
  e->action = action;
  m.events.append(e);
  return e;
}

void GameRig::play(Mission* m) {
  // The old mission's state is forgotten before it is deleted, in the same order as TearDown.
  game.forgetMissionState();
  delete game.mission;
  game.mission = m;
  m->updateVisibility();  // as a load leaves it
}

void GameRig::writeMap(Mission* m, const std::string& name) {
  m->map->fileName = L"maps\\" + std::wstring(name.begin(), name.end());
  EXPECT_TRUE(m->saveFile(path("maps/" + name).c_str(), nullptr));
  // The mission is deleted after saving, so the caller's pointer must not be used again; the name
  // is kept for sealMaps.
  delete m;
  maps_.push_back(name);
}

void GameRig::sealMaps() {
  std::vector<std::pair<std::wstring, uint32_t>> records;
  for (const std::string& name : maps_) {
    std::string bytes = program.dir.read("maps/" + name);
    // The sum covers the bytes as they lie on disk, starting from checkSumStart, so a file changed
    // after sealing no longer matches its record.
    uint32_t sum = byteSum(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<long>(bytes.size()), checkSumStart);
    records.emplace_back(L"maps\\" + std::wstring(name.begin(), name.end()), sum);
  }
  writeCheckFile(program.dir, records);
  ASSERT_TRUE(loadCheckFile());
}

std::wstring GameRig::path(const std::string& relative) const {
  std::wstring p = program.dir.folder();
  // Each slash becomes a backslash and each char is widened as it is, e.g. "maps/a.bim" gives the
  // folder followed by maps\a.bim.
  for (char c : relative) p.push_back(c == '/' ? L'\\' : static_cast<wchar_t>(c));
  return p;
}

bool GameRig::exists(const std::string& relative) const {
  return std::filesystem::exists(program.dir.path() + "/" + relative);
}

size_t GameRig::boxesStartingWith(const std::wstring& start) const {
  size_t n = 0;
  // rfind from position 0 can only match at the start, so this counts prefixes; the bool adds 0 or
  // 1.
  for (const FakeView::Box& b : view.boxes) n += b.text.rfind(start, 0) == 0;
  return n;
}
