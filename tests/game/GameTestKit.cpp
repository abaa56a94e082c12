/*
 * Supplies the building blocks of the model tests. TypeShelf owns unit and building types made
 * from a spec, World makes a mission with a map and installs it as game.mission for its lifetime,
 * and ScriptFolder prepares a program folder with scripts, pictures and a check file for the type
 * reader. Types from the shelf never enter the global type lists, whereas ScriptFolder's
 * destructor empties those lists, the string table and the check file after whatever the reader
 * loaded.
 */
#include "game/GameTestKit.h"

#include <gtest/gtest.h>

#include "engine/CheckFile.h"
#include "engine/TextTable.h"
#include "engine/Texture.h"
#include "game/Game.h"

UnitType* TypeShelf::unit(const TypeSpec& spec) {
  auto t = std::make_unique<UnitType>();
  t->name = spec.name;
  t->fileName = spec.name;
  t->whereMove = spec.whereMove;
  t->armor = spec.armor;
  t->maxTroopers = spec.troopers;
  t->maxFuel = spec.fuel;
  t->weight = spec.weight;
  t->ability = spec.ability;
  t->traits = spec.traits;
  t->canSupply = spec.canSupply;
  t->canTransportWeight = spec.capacity;
  t->canCarry = spec.canCarry;
  t->energy = spec.energy;
  t->material = spec.material;
  t->moveRange = spec.moveRange;
  t->sightRange = spec.sight;
  t->jamming = spec.jamming;
  units_.push_back(std::move(t));
  // The type lives in a unique_ptr, so the returned pointer stays valid when the vector grows,
  // until the shelf is destroyed.
  return units_.back().get();
}

BuildingType* TypeShelf::building(uint32_t flags, std::vector<FootprintCell> footprint) {
  auto t = std::make_unique<BuildingType>();
  // Every shelf building type has this same name; tests tell them apart by flags and footprint.
  t->name = L"shop";
  t->flags = flags;
  t->footprint = std::move(footprint);
  buildings_.push_back(std::move(t));
  return buildings_.back().get();
}

WeaponType* TypeShelf::addWeapon(UnitType* type, int power, int minrange, int maxrange, int maxammo,
                                 uint32_t targets) {
  WeaponType* w = new WeaponType;
  // Each value is narrowed to the width of its weapon field without any range check.
  w->power = static_cast<int16_t>(power);
  w->minrange = static_cast<int8_t>(minrange);
  w->maxrange = static_cast<int8_t>(maxrange);
  w->maxammo = static_cast<int16_t>(maxammo);
  w->targets = static_cast<uint16_t>(targets);
  type->weapons.append(w);
  return w;
}

World::World(int width, int height) : mission(new Mission) {
  mission->map = new Map;
  mission->map->resize(width, height);
  // The game sees this mission at once, so game code called from a test acts on it.
  game.mission = mission;
}

World::~World() {
  // game.mission is cleared before the delete, so the game never holds the freed mission.
  game.mission = nullptr;
  delete mission;
}

Player* World::addPlayer(int id, int team, int type) {
  Player* p = new Player;
  p->id = static_cast<uint8_t>(id);
  p->team = static_cast<uint8_t>(team);
  p->type = static_cast<uint8_t>(type);
  mission->players.append(p);
  return p;
}

Unit* World::addUnit(const UnitType* type, Player* owner, CellPos cell) {
  Unit* u = mission->createUnit(type, owner ? owner->id : 0xFF, cell);
  if (u->hasFlag(StateInside)) map().placeUnit(u, cell);  // the cell held something: hand it over
  return u;
}

void World::removeUnits() {
  // Each call takes one unit at least: as many as there are, unless a rule keeps one.
  for (int left = mission->units.count(); left > 0 && !mission->units.empty(); --left)
    game.destroyUnit(static_cast<Unit*>(mission->units.first()));
  EXPECT_TRUE(mission->units.empty()) << "a destroyed unit stays in the mission";
}

Building* World::addBuilding(const BuildingType* type, Player* owner, CellPos cell) {
  Building* b = new Building(type);
  b->owner = owner;
  mission->buildings.append(b);
  map().setBuilding(b, cell);
  return b;
}

void World::paint(const std::vector<std::string>& rows) {
  // A letter's position in this string is its terrain code, e.g. '.' gives 0 and 'w' gives 3; a
  // letter not in it leaves the cell as it was.
  static const std::string letters = ".f~wWhsrp";
  // Rows and columns beyond the map are ignored, so both short and long strings are accepted.
  for (size_t y = 0; y < rows.size() && static_cast<int>(y) < map().height; ++y) {
    for (size_t x = 0; x < rows[y].size() && static_cast<int>(x) < map().width; ++x) {
      size_t code = letters.find(rows[y][x]);
      if (code != std::string::npos) map().cellAt(CellPos(static_cast<int>(x), static_cast<int>(y))).terrain = static_cast<uint16_t>(code);
    }
  }
}

void World::exploreAll(Player* player, bool seen) {
  // Sized from the map's cells, so the grids fit whatever size the map has.
  size_t n = map().cells.size();
  player->explored.assign(n, 1);
  if (seen) {
    // Only with seen are the visibility grids and unit sight filled; otherwise they keep what they
    // held.
    player->visible.assign(n, 1);
    player->unitVisible.assign(n, 1);
    player->unitSight.assign(n, SightOfUnits);
  }
}

ScriptFolder::ScriptFolder() {
  sys.attachRenderer(&renderer);
  sys.loadingScreen = 0;
}

ScriptFolder::~ScriptFolder() {
  unitTypes.deleteAll();
  buildingTypes.deleteAll();
  texts.table.clear();
  freeCheckFile();
  sys.renderer = nullptr;  // the renderer is a member; the entry function owns it in the game
}

void ScriptFolder::picture(const std::string& name, int width, int height) {
  // An 18-byte TGA header, all zero except the fields set below.
  std::string bytes(18, '\0');
  bytes[2] = 2;  // uncompressed true colour
  // Width and height are stored low byte first, e.g. 144 gives the bytes 144 and 0.
  bytes[12] = static_cast<char>(width);
  bytes[13] = static_cast<char>(width >> 8);
  bytes[14] = static_cast<char>(height);
  bytes[15] = static_cast<char>(height >> 8);
  bytes[16] = 24;
  bytes[17] = 0x20;  // top row first
  // Three bytes per pixel, each 0x40, so the default 144 by 120 picture has 51840 bytes of pixels
  // after the header.
  bytes.append(static_cast<size_t>(width) * height * 3, '\x40');
  program.dir.write("textures/" + name + ".tga", bytes);
}

std::vector<std::wstring> ScriptFolder::cached() const {
  std::vector<std::wstring> names;
  for (Texture* t : each<Texture>(renderer.textures)) names.push_back(t->name);
  return names;
}

void ScriptFolder::unitScript(const std::string& file, const std::string& xml) {
  program.dir.write("scripts/units/" + file + ".xml", xml);
  // Only unit scripts are remembered here, so seal lists them and never the shop scripts.
  unitFiles_.push_back(file);
}

void ScriptFolder::shopScript(const std::string& file, const std::string& xml) {
  program.dir.write("scripts/shops/" + file + ".xml", xml);
}

void ScriptFolder::seal() {
  std::vector<std::pair<std::wstring, uint32_t>> records;
  for (const std::string& file : unitFiles_) {
    std::string bytes = program.dir.read("scripts/units/" + file + ".xml");
    uint32_t sum = byteSum(reinterpret_cast<const uint8_t*>(bytes.data()), static_cast<long>(bytes.size()), checkSumStart);
    records.emplace_back(L"scripts\\units\\" + std::wstring(file.begin(), file.end()) + L".xml", sum);
  }
  writeCheckFile(program.dir, records);
  loadCheckFile();
}
