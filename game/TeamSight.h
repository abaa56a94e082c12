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

class TeamSight {
 public:
  explicit TeamSight(uint8_t team) : team(team) {}

  // Brings the grids of each team to what it sees in the mission as it stands now. The units and
  // the buildings are gone through once for all the teams: an update follows every move, and the
  // mission's units are many. The terrain is read when a team first looks at
  // a map (or at one of another size): it does not change while a mission runs.
  static void update(const Mission& mission, const std::vector<TeamSight*>& teams);
  // What the team sees as of the last update (Player::updateVisibility shows it to a player); empty
  // before the first.
  const std::vector<uint8_t>& visible() const { return visible_; }
  const std::vector<uint8_t>& unitVisible() const { return unitVisible_; }
  const std::vector<uint8_t>& unitSight() const { return unitSight_; }

  const uint8_t team;

 private:
  // A unit or building that looks, or an enemy jammer, as it stood at an update. range is the
  // sight or the jamming; height and submarines are the looking unit's. source only pairs the
  // records of one object from one update to the next: records that are alike count alike.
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

  void reset(const Map& map);
  // Fills the sources of this update of every team.
  static void collect(const Mission& mission, const std::vector<TeamSight*>& teams);
  // Counts what changed since the last update, from the sources collected.
  void apply(const Map& map);
  void look(const Source& s, uint32_t delta);
  void lookFromBuilding(const Source& s, uint32_t delta);
  void jam(const Source& s, int32_t sign);
  void touch(size_t i);

  const Map* map_ = nullptr;
  int32_t width_ = 0;
  int32_t height_ = 0;
  std::vector<uint8_t> terrainCosts_;  // sight::terrainCost of every cell
  // Of the last update: the jamming the looks were counted under, the looks, the sources in the
  // order of the mission's lists, and the cells an enemy submarine held.
  std::vector<int32_t> jamming_;
  std::vector<Looks> looks_;
  std::vector<Source> lookers_, jammers_, buildings_;
  std::vector<size_t> submarines_;
  // The sources of this update, and the work it found.
  std::vector<Source> nextLookers_, nextJammers_, nextBuildings_;
  std::vector<size_t> nextSubmarines_;
  std::vector<Source> unseen_, seen_, jamChanges_;
  std::vector<int32_t> jamSigns_;
  // The cells whose looks changed, to be shown again.
  std::vector<size_t> touched_;
  std::vector<uint8_t> touchedMark_;
  std::vector<uint8_t> visible_, unitVisible_, unitSight_;
};
