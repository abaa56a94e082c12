// One side of a mission: a human or the computer, with a team, a name, a colour, where the cursor
// and view were, what the side has explored and sees, its energy and its waiting veterans.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "engine/NodeList.h"
#include "game/Hex.h"

class BinaryFile;
class Map;
class Mission;
class TeamSight;
class Unit;

enum PlayerType : uint8_t { PlayerHuman = 1, PlayerComputer = 2 };

// The players a map may hold: ids 0 to 3 pick the colours and the rows of the sprite sheets.
constexpr int MaxPlayers = 4;
// The largest grid a player record may hold: a map of MaxMapSide x MaxMapSide cells.
constexpr uint32_t MaxGridCells = 255u * 255u;

// A veteran carried between campaign maps: a unit type's name and a rank.
class UnitRankHistory : public Node {
 public:
  UnitRankHistory() = default;
  UnitRankHistory(const std::wstring& type, int32_t r) : typeName(type), rank(r) {}
  UnitRankHistory(const UnitRankHistory& other) : Node(), typeName(other.typeName), rank(other.rank) {}
  UnitRankHistory& operator=(const UnitRankHistory&) = delete;

  std::wstring typeName;
  int32_t rank = 0;
};

// Player::unitSight: the units a cell would show.
constexpr uint8_t SightOfUnits = 1;       // all but enemy submarines under water
constexpr uint8_t SightOfSubmarines = 2;  // those too

// The colour of a player id (0x00BBGGRR); ids above 3 are refused when a player is read.
uint32_t playerColor(int id);

class Player : public Node {
 public:
  Player() = default;

  // The player record of the mission file. False for an id above 3, a type other than human or
  // computer, or an explored grid larger than MaxGridCells; the mission checks the grid against
  // its map. Sets the colour from the id.
  bool load(BinaryFile& file);
  // Writes the explored grid with cellCount bytes (the mission map's width x height); energy is
  // kept within the 16 bits of the file.
  void save(BinaryFile& file, uint32_t cellCount) const;

  // The visible, unit-visibility and unit-sight grids become what the player's team sees, as the
  // sight the mission keeps for the team says (Mission::updateVisibility brings it up to date
  // first), and what they show is explored; an explored grid of another size starts again from
  // nothing.
  void updateVisibility(const TeamSight& sight);
  // Rebuilds the visible, unit-visibility and unit-sight grids, and adds to the explored one, from
  // what the player's team sees in the mission, computed from nothing: the sight of every friendly unit,
  // cut by hills, rocks and enemy jamming and lengthened by high ground, and of every friendly
  // building. Grids of another size than the mission's map start again from nothing. The game
  // keeps each team's sight between updates instead (Mission::updateVisibility); this is the
  // reference it is checked and measured against.
  void computeSightFromNothing(const Mission& mission);
  // Whether the unit is shown to this player: a friend's always, another's where the player's
  // team sees units now (a submarine under water only to those that see submarines). A unit off
  // its cell's grid (on its way in a move) as it would show standing there.
  bool seesUnit(const Map& map, const Unit& unit) const;

  uint8_t id = 0;
  uint8_t type = PlayerHuman;
  uint8_t team = 0;
  std::wstring name = L"Player";
  CellPos cursor;
  CellPos view;
  int32_t orderMode = 0;
  uint32_t color = 0;
  uint8_t minimapShown = 0;
  uint8_t infoPanelShown = 1;
  std::vector<uint8_t> explored;     // ever seen; stored in the file
  std::vector<uint8_t> visible;      // seen now; empty until the first visibility update
  std::vector<uint8_t> unitVisible;  // units seen now
  // What a unit would show of itself on each cell now, whatever stands there: SightOfUnits where
  // a unit of the team looks, and SightOfSubmarines too where one that finds submarines does.
  std::vector<uint8_t> unitSight;
  int32_t energy = 0;
  NodeList veterans;  // of UnitRankHistory
};
