// The battle landscapes: small prepared hex fields (lands\<name>.land, 13 x 5 cells as the map
// stores them) that the battle window draws behind each side's soldiers. All 29 are read once
// when the interface loads and kept by name for the whole run; a fighting unit's landscape is
// named by the terrain and overlays of its map cell.
#pragma once

#include <string>
#include <unordered_map>
#include <vector>

#include "game/Map.h"

class GenericUI;

// The cells of one landscape, row by row, `width` to a row.
struct BattleLand {
  std::vector<MapCell> cells;
  int width = 0;
  int height = 0;
  // The cell at (column, row), or null outside the grid: a smaller grid than the window's field
  // is drawn only as far as it reaches.
  const MapCell* cellAt(int column, int row) const {
    if (column < 0 || row < 0 || column >= width || row >= height) return nullptr;
    return &cells[static_cast<size_t>(row * width + column)];
  }
};

// The landscapes the game ships, in the order they are loaded.
constexpr int battleLandCount = 29;
extern const wchar_t* const battleLandNames[battleLandCount];

// The loaded landscapes by name ("plains-att"). Only files that were read whole are in it.
extern std::unordered_map<std::wstring, BattleLand> battleLands;

// Empties the cache, then reads each of the 29 landscapes; a file that is missing or damaged is
// left out (and logged when damaged), and that half of a battle is drawn without background.
// Always true: no landscape is needed to play.
bool loadBattleLands();
// Reads lands\<name>.land of the program folder into the cache; false when it cannot be read.
bool loadLand(const std::wstring& name);
void freeBattleLands();

// The stem of a cell's landscape: the terrain ("plains", "forest", "watershallow", "water",
// "waterdeep", "hills", "swamp", "rocks"; empty for the pier) and "-rail", else "-road", else
// "-fort" by its overlays.
std::wstring battleLandName(const MapCell& cell);
// The landscape of a cell for the attacker ("-att") or the defender ("-def"); null when none was
// loaded under that name. A miss adds nothing to the cache.
const BattleLand* findBattleLand(const MapCell& cell, bool attacker);

// Points the UI manager's landscape hooks at loadBattleLands and freeBattleLands.
void installBattleLandHooks(GenericUI& ui);
