// Fixtures of the game model tests: hand-made types, a mission with a map that is the game's
// mission while the fixture lives, and a program folder holding scripts for the type reader.
#pragma once

#include <map>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "game/Building.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "support/TestSys.h"

struct TypeSpec {
  std::wstring name = L"tank";
  uint32_t whereMove = MoveGround;
  int armor = 10;
  int troopers = 10;
  int fuel = 50;
  int weight = 10;
  uint32_t ability = 0;
  uint32_t traits = 0;
  uint32_t canSupply = 0;
  int capacity = 0;
  std::vector<std::wstring> canCarry;
  int energy = 0;
  int material = 0;
  int moveRange = 5;
  int sight = 3;
  int jamming = 0;
};

// Owns the types the tests make; declare it before anything that uses them.
class TypeShelf {
 public:
  UnitType* unit(const TypeSpec& spec);
  BuildingType* building(uint32_t flags, std::vector<FootprintCell> footprint = {});
  static WeaponType* addWeapon(UnitType* type, int power, int minrange, int maxrange, int maxammo, uint32_t targets);

 private:
  std::vector<std::unique_ptr<UnitType>> units_;
  std::vector<std::unique_ptr<BuildingType>> buildings_;
};

// A mission with a plains map that is game.mission until the world ends.
class World {
 public:
  explicit World(int width = 10, int height = 10);
  ~World();
  Player* addPlayer(int id, int team, int type = PlayerHuman);
  // A unit made and placed as production and loading make them.
  Unit* addUnit(const UnitType* type, Player* owner, CellPos cell);
  // Takes every unit off the map and out of the mission, the way the game does (Game::destroyUnit).
  void removeUnits();
  Building* addBuilding(const BuildingType* type, Player* owner, CellPos cell);
  Map& map() { return *mission->map; }
  // Terrain from rows of one letter per cell: . plains, f forest, ~ water-shallow, w water,
  // W water-deep, h hills, s swamp, r rocks, p pier. Row y is the y-th string, column x its x-th letter.
  void paint(const std::vector<std::string>& rows);
  // Gives the player's explored grid (and, with seen, the visible one) a 1 on every cell.
  void exploreAll(Player* player, bool seen = false);

  Mission* mission;
};

// A program folder for the type reader: scripts and pictures written into it, a check file listing
// the scripts' sums, a renderer whose texture cache reads the pictures, and the string table.
class ScriptFolder {
 public:
  ScriptFolder();
  ~ScriptFolder();
  void unitScript(const std::string& file, const std::string& xml);
  void shopScript(const std::string& file, const std::string& xml);
  // textures\<name>.tga, a plain 24-bit picture; name as "units/scout".
  void picture(const std::string& name, int width = 144, int height = 120);
  // Writes checkfile.bin with the sums of every unit script written so far and loads it.
  void seal();
  // The names in the renderer's texture cache, in load order.
  std::vector<std::wstring> cached() const;

  ProgramFolder program;
  TestSys sys;
  CountingRenderer renderer;

 private:
  std::vector<std::string> unitFiles_;
};
