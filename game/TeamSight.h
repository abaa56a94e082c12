// The sight rules of one looking unit, jammer and building, and TeamSight: what one team sees,
// kept between updates so that an update walks the rings of only the units, jammers and buildings
// that changed since the one before. Allies share their sight, so one team's grids serve all its
// players, each shown it by Player::updateVisibility. Player::computeSightFromNothing computes a
// player's grids by the same rules from nothing, the reference the kept sight is checked and
// measured against.
#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/Hex.h"
#include "game/Map.h"
#include "game/UnitType.h"

class MapObject;
class Mission;
class Player;

namespace sight {
// What a cell's terrain takes from the sight of a unit looking at it.
inline int terrainCost(uint16_t terrain) {
  if (terrain == TerrainHills) return 2;
  if (terrain == TerrainRocks) return 6;
  return 0;
}

// The height bonus of a looker that moves by the domains whereMove, standing on the terrain: a
// ground unit on hills or rocks looks over what stands in its way.
inline int lookHeight(uint32_t whereMove, uint16_t terrain) {
  return (whereMove & MoveGround) && terrainCost(terrain) != 0 ? 6 : 0;
}

// A unit of another team than this under water, whom only lookers that see submarines show.
bool isEnemySubmarine(const MapObject* object, uint8_t team);

// The last ring a range of sight or jamming reaches: range - 1, and none wider than the map.
inline int lastRing(const Map& map, int range) { return std::min(range - 1, map.width + map.height); }

// Calls fn(index) for every cell of the map within the rings 1 to range - 1 around the centre:
// what a jammer or a building reaches beyond its own cell.
template <class Fn>
void forEachCellAround(const Map& map, CellPos centre, int range, Fn fn) {
  for (int r = 1; r <= lastRing(map, range); ++r)
    map.forEachRingCell(centre, r, [&](CellPos c) { fn(static_cast<size_t>(map.index(c))); });
}

// Calls fn(index) for every cell beyond its own that a unit at the centre sees, with its sight
// range and height bonus, under the jamming grid and the terrain costs cost(index): the first ring
// always, a cell r away when its jamming and cost, less the height bonus, stay below range - r.
template <class Cost, class Fn>
void forEachCellSeen(const Map& map, CellPos centre, int range, int height, const int32_t* jamming, Cost cost,
                     Fn fn) {
  for (int r = 1; r <= lastRing(map, range); ++r) {
    const int base = (r == 1 ? -100000 : 0) - height;
    map.forEachRingCell(centre, r, [&](CellPos c) {
      const size_t i = static_cast<size_t>(map.index(c));
      if (jamming[i] + base + cost(i) < range - r) fn(i);
    });
  }
}
}  // namespace sight

// What the mission's units gave the sight of the teams at the last update, one record a unit in
// the order of the mission's list, for all the teams at once: an update compares each unit with
// its record and the teams count again only what changed (TeamSight::update).
class UnitSources {
 public:
  // A unit as it stood for the sight: where, whose team (-1 none), of what type, in a shop or a
  // carrier, under water on the grid; then what that makes of it (range, jamming, height and
  // seesSubmarines), set when the record is. A type does not change once read, nor the terrain
  // while a mission runs: records that are alike give alike. source only pairs the records of one
  // unit from one update to the next.
  struct Record {
    uintptr_t source;
    const UnitType* type;
    CellPos cell;
    int16_t team;
    bool onMap;
    bool inside;
    bool submarine;
    bool came;  // came or changed at this update
    bool seesSubmarines;
    int32_t range;
    int32_t jamming;
    int32_t height;
    bool sameAs(const Record& o) const {
      return source == o.source && type == o.type && cell == o.cell && team == o.team && inside == o.inside &&
             submarine == o.submarine;
    }
  };

 private:
  friend class TeamSight;
  const Map* map_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<Record> records_;
  // Of this update: the records of before that changed or left, where in records_ those that
  // came or changed are, and the records of before from where the list changed on.
  std::vector<Record> gone_;
  std::vector<size_t> came_;
  std::vector<Record> tail_;
};

class TeamSight {
 public:
  explicit TeamSight(uint8_t team) : team(team) {}

  // Brings the grids of each team to what it sees in the mission as it stands now. The units are
  // gone through once for all the teams, and each compared with its record in units: an update
  // follows every move, and the mission's units are many. The terrain is read when a team first
  // looks at a map (or at one of another size): it does not change while a mission runs.
  static void update(const Mission& mission, UnitSources& units, const std::vector<TeamSight*>& teams);
  // What the team sees as of the last update (Player::updateVisibility shows it to a player); empty
  // before the first.
  const std::vector<uint8_t>& visible() const { return visible_; }
  const std::vector<uint8_t>& unitVisible() const { return unitVisible_; }
  const std::vector<uint8_t>& unitSight() const { return unitSight_; }

  const uint8_t team;

 private:
  // A looking unit or a building, or an enemy jammer, as counted. range is the sight or the
  // jamming; height and submarines are the looking unit's. source only pairs the records of one
  // building from one update to the next: records that are alike count alike.
  struct Source {
    uintptr_t source;
    CellPos cell;
    int32_t range;
    int32_t height;
    bool seesSubmarines;
    bool sameAs(const Source& o) const {
      return cell == o.cell && range == o.range && height == o.height && seesSubmarines == o.seesSubmarines;
    }
  };
  // How many looks reach a cell: of units that may miss a submarine there, of units that see any
  // unit there (the looking unit's own cell included), and of buildings.
  struct Looks {
    uint32_t units = 0;
    uint32_t sure = 0;
    uint32_t buildings = 0;
  };

  // Whether the team was reset, to count every unit and building from nothing.
  bool reset(const Map& map);
  // Compares the mission's units with their records, noting what changed.
  static void collect(const Mission& mission, UnitSources& units);
  void collectBuildings(const Mission& mission);
  // Counts what changed since the last update, from the records of the units (every one for a team
  // counted from nothing) and the buildings collected.
  void apply(const Map& map, const UnitSources& units, bool fromNothing);
  void look(const Source& s, uint32_t delta);
  void lookFromBuilding(const Source& s, uint32_t delta);
  void jam(const Source& s, int32_t sign);
  void touch(size_t i);

  const Map* map_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint8_t> terrainCosts_;  // sight::terrainCost of every cell
  // Of the last update: the jamming the looks were counted under, the looks, and the buildings in
  // the order of the mission's list.
  std::vector<int32_t> jamming_;
  std::vector<Looks> looks_;
  std::vector<Source> buildings_;
  // The buildings of this update, and the work it found.
  std::vector<Source> nextBuildings_;
  std::vector<Source> unseen_, seen_, jamChanges_;
  std::vector<int32_t> jamSigns_;
  // The cells whose looks changed, to be shown again.
  std::vector<size_t> touched_;
  std::vector<uint8_t> touchedMark_;
  std::vector<uint8_t> visible_, unitVisible_, unitSight_;
};
