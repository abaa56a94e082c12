/*
 * Keeps the battle landscapes in a map keyed by name. loadBattleLands empties the map and tries
 * each listed name, and findBattleLand builds a cell's name from its terrain, overlay and side.
 * The pointers that findBattleLand returns point into the map, so a reload or free leaves them
 * dangling. The UI reaches the load and free functions through its hooks.
 */
#include "screens/BattleLands.h"

#include "engine/BinaryFile.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Log.h"

const wchar_t* const battleLandNames[battleLandCount] = {
    L"plains-att",         L"plains-def",         L"plains-fort-att",       L"plains-fort-def",
    L"plains-road-att",    L"plains-road-def",    L"watershallow-att",      L"watershallow-def",
    L"watershallow-road-att", L"watershallow-road-def", L"swamp-att",      L"swamp-def",
    L"swamp-fort-def",     L"hills-att",          L"hills-def",             L"rocks-att",
    L"rocks-def",          L"water-att",          L"water-def",             L"water-road-att",
    L"water-road-def",     L"waterdeep-att",      L"waterdeep-def",         L"waterdeep-road-att",
    L"waterdeep-road-def", L"forest-att",         L"forest-def",            L"forest-road-att",
    L"forest-road-def",
};

std::unordered_map<std::wstring, BattleLand> battleLands;

bool loadLand(const std::wstring& name) {
  if (!sys) return false;
  // For example, plains-att is read from the folder followed by lands\plains-att.land.
  const std::wstring path = std::wstring(sys->folder) + L"lands\\" + name + L".land";
  BinaryFile file;
  if (!file.open(path.c_str())) return false;  // not shipped: no background, nothing to say
  BattleLand land;
  // The reader refuses a size outside the map's limits, an unknown terrain code and a file that
  // ends inside its cells, so a damaged landscape is never drawn half.
  if (!readLandCells(file, land.cells, land.width, land.height) || file.failed()) {
    writeLog(L"Battle landscape %s is damaged; it is not shown\n", name.c_str());
    return false;
  }
  // Only a fully read land enters the map; a name loaded twice replaces the earlier entry.
  battleLands[name] = std::move(land);
  return true;
}

void freeBattleLands() { battleLands.clear(); }

bool loadBattleLands() {
  freeBattleLands();
  // A missing or damaged file only leaves its own name out of the map; the result is true either
  // way.
  for (const wchar_t* name : battleLandNames) loadLand(name);
  return true;
}

std::wstring battleLandName(const MapCell& cell) {
  static const wchar_t* const stems[] = {L"plains", L"forest", L"watershallow", L"water",
                                         L"waterdeep", L"hills", L"swamp", L"rocks"};
  // A terrain code past the stem table gives an empty stem, and names built on it match nothing.
  std::wstring name = cell.terrain < sizeof stems / sizeof stems[0] ? stems[cell.terrain] : L"";
  // Rail wins over road, and road over fortification. For example, terrain 1 with a road gives
  // forest-road, so an attacker looks up forest-road-att. No listed name contains -rail.
  if (cell.rail != NoOverlay)
    name += L"-rail";
  else if (cell.road != NoOverlay)
    name += L"-road";
  else if (cell.fortification != NoOverlay)
    name += L"-fort";
  return name;
}

const BattleLand* findBattleLand(const MapCell& cell, bool attacker) {
  auto found = battleLands.find(battleLandName(cell) + (attacker ? L"-att" : L"-def"));
  return found == battleLands.end() ? nullptr : &found->second;
}

void installBattleLandHooks(GenericUI& ui) {
  ui.hooks.loadBattleLands = loadBattleLands;
  ui.hooks.freeBattleLands = freeBattleLands;
}
