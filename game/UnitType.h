// Unit, weapon and building types, read from the scripts scripts\units\<name>.xml and
// scripts\shops\<name>.xml on first use and kept for the rest of the run in unitTypes and
// buildingTypes. The bit words below come from the word lists of those scripts.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/NodeList.h"
#include "game/Map.h"

class Texture;

// where_move. The words are matched as substrings, so "underwater", "shallowwater" and "deepwater"
// also set Water, and "highair" also sets Air.
enum MoveDomain : uint32_t {
  MoveUnderwater = 1,
  MoveShallowWater = 2,
  MoveWater = 4,
  MoveDeepWater = 8,
  MoveGround = 16,
  MoveAir = 64,
  MoveHighAir = 128,
  MoveSpace = 0x100,
  MoveAnyWater = 0x0F,
  MoveAnyAir = 0x1C0,  // the air movers: fuel burns every turn, no terrain modifiers
};

// The ability word, copied into the low byte of a unit's flags.
enum UnitAbility : uint32_t {
  AbilityCapture = 1,
  AbilitySlow = 2,
  AbilityTransport = 4,
  AbilityMine = 8,
  AbilityRepair = 16,
  AbilityRefuel = 32,
  AbilityMineSweeper = 64,
  AbilityReammo = 128,
  AbilityBits = 0xFF,
};

enum UnitTrait : uint32_t {
  TraitTracks = 1,
  TraitMoveAfterFire = 2,
  TraitClimb = 4,
  TraitDive = 8,
  TraitSeeUboat = 16,
};

// What a weapon hits. The three tool classes make a weapon a supply tool instead; the tool words
// do not count for the classes hidden in them ("repair" holds "air").
enum TargetClass : uint32_t {
  TargetBuilding = 1,
  TargetUnderwater = 2,
  TargetWater = 4,
  TargetGround = 8,
  TargetAir = 32,
  TargetHighAir = 64,
  TargetSpace = 128,
  TargetRepair = 0x100,
  TargetRefuel = 0x200,
  TargetReammo = 0x400,
  TargetRealMask = 0xFF,  // any class that fires
  TargetAllMask = 0xFFFF,
};

enum ShopFlag : uint32_t {
  ShopWorkshop = 1,
  ShopFactory = 2,
  ShopLand = 16,
  ShopNavy = 32,
  ShopAirborne = 64,
};

class WeaponType : public Node {
 public:
  bool isTool() const { return (targets & TargetRealMask) == 0; }

  int8_t minrange = 0;
  int8_t maxrange = 0;
  int16_t power = 0;
  int16_t maxammo = 0;
  uint16_t targets = 0;
  std::wstring name;
  std::wstring displayName;
};

// The weapon slots a unit has (one ammunition counter each).
constexpr int MaxWeapons = 4;

class UnitType : public Node {
 public:
  int weaponCount() const { return weapons.count(); }
  const WeaponType* weapon(int slot) const {
    if (slot < 0 || slot >= MaxWeapons) return nullptr;
    return static_cast<const WeaponType*>(weapons.at(static_cast<uint16_t>(slot)));
  }
  // Calls fn(slot, weapon) for each slot that has a weapon, in slot order: one walk of the list,
  // where weapon(slot) walks it from its head every time (the computer weighs every enemy's).
  template <class Fn>
  void forEachWeapon(Fn fn) const {
    int slot = 0;
    for (const WeaponType* w : each<WeaponType>(weapons)) {
      if (slot >= MaxWeapons) return;
      fn(slot++, w);
    }
  }
  bool hasAbility(uint32_t bits) const { return (ability & bits) != 0; }
  bool hasTrait(uint32_t bits) const { return (traits & bits) != 0; }
  // The move cost of a terrain code; pier and codes outside the table cost 1.
  float moveCost(int terrain) const {
    if (terrain < 0 || terrain >= TerrainPier) return 1.0f;
    return moveCosts[terrain];
  }

  std::wstring name;      // the script's name attribute
  std::wstring fileName;  // the name it was read by (the script's file name): cache and reload key
  std::wstring displayText;
  Texture* image = nullptr;       // not owned (the texture cache owns it)
  Texture* layerImage = nullptr;  // drawn while flying high or diving; may be null
  std::wstring moveSound;
  int32_t initiative = 0;
  int32_t weight = 0;
  int32_t armor = 0;
  int32_t moveRange = 0;
  int32_t maxFuel = 0;
  int32_t sightRange = 0;
  int32_t maxTroopers = 0;
  uint32_t whereMove = 0;
  uint32_t canSupply = 0;
  int32_t canTransportWeight = 0;
  int32_t jamming = 0;
  uint32_t ability = 0;
  uint32_t traits = 0;
  int32_t energy = 0;
  int32_t material = 0;
  std::vector<std::wstring> canCarry;
  float moveCosts[TerrainCount] = {1, 1, 1, 1, 1, 1, 1, 1, 1};
  NodeList weapons;  // of WeaponType, at most MaxWeapons
};

struct FootprintCell {
  int32_t dir0 = 0;  // direction from the building's cell; outside 0..5 the building's own cell
  int32_t image = 0;  // row of the shop sheet drawn on the cell
  int32_t canmove = 0;  // 0: impassable
};

class BuildingType : public Node {
 public:
  bool hasFlag(uint32_t bits) const { return (flags & bits) != 0; }
  // Whether units of the unit type may enter buildings of the building type.
  static bool accepts(const UnitType& unit, const BuildingType& building);

  std::wstring name;
  std::wstring displayText;
  uint32_t flags = 0;
  Texture* image = nullptr;  // not owned
  int32_t materials = 0;
  int32_t energy = 0;
  int32_t sight = 0;
  std::vector<FootprintCell> footprint;
};

// The loaded types, in the order they were read.
extern NodeList unitTypes;
extern NodeList buildingTypes;

// The loaded type named so (its name attribute or its file name, ignoring case), else the script
// read now and kept. Null for a name that is not a bare file name, a script that cannot be read or
// fails validation, or a missing picture. A unit script that fails the data-file check ends the
// program there.
UnitType* getUnitType(const wchar_t* name);
BuildingType* getBuildingType(const wchar_t* name);

// Reads a type without keeping it; the caller owns the result.
UnitType* readUnitType(const wchar_t* name, bool withImages);
BuildingType* readBuildingType(const wchar_t* name);
// Reads the display texts of every loaded unit type and its weapons again, after a language change.
void reloadUnitTypeTexts();

// A type name that may become part of a path: 1 to 45 characters, no separator, no "..", no
// control character, no leading or trailing blank.
bool isSafeTypeName(const wchar_t* name);
// Names compared without regard to ASCII letter case.
bool sameNameIgnoringCase(const std::wstring& a, const std::wstring& b);

// The bit words of the script attributes (substring matching), for the reader and its tests.
uint32_t parseMoveDomain(const char* text);
uint32_t parseCanSupply(const char* text);
uint32_t parseAbility(const char* text);
uint32_t parseTraits(const char* text);
uint32_t parseTargets(const char* text);
uint32_t parseShopType(const char* text);
uint32_t parseAcceptUnits(const char* text);  // null (absent attribute): land
