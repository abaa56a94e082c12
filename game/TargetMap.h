// The cells a unit can attack now: enemies its owner sees, within reach of a loaded weapon that
// hits their layer.
#pragma once

#include <cstdint>
#include <vector>

class Map;
class Unit;

class TargetMap {
 public:
  // Scans unless the unit has fired, acted or sits inside a carrier or building.
  TargetMap(const Map* map, const Unit* unit);
  ~TargetMap();
  TargetMap(const TargetMap&) = delete;
  TargetMap& operator=(const TargetMap&) = delete;

  void scan(const Unit& unit);
  // The hex distance stored at a target's cell; 0 for a cell that holds no target or lies outside.
  int distanceAt(int x, int y) const;

  std::vector<uint8_t> distances;  // width x height: at each target's cell its distance, else 0
  int32_t minRange = 100000;       // over the loaded weapons
  int32_t maxRange = 0;
  uint8_t anyTarget = 0;
  const Map* map;  // not owned
  const Unit* unit = nullptr;  // whose targets these are; compared, never followed
};
