// The neighbours a unit can serve with one of its supply tools: refuel, reammo or repair.
#pragma once

#include <cstdint>

#include "game/Hex.h"

class Map;
class Unit;

class SupplyMap {
 public:
  // kind is a SupplyKind.
  SupplyMap(const Map* map, const Unit* supplier, int kind);

  // Whether the unit on the cell can be served; 0 for a cell that is not a neighbour of the cell
  // the supplier stood on when the map was made.
  uint8_t canSupplyAt(CellPos cell) const;
  // Whether the supplier serves the target with a tool of the kind as they stand now: a neighbour
  // of its own side (allies are not served) that lacks what the tool gives and may take it
  // where it is, and a tool of the kind with charges left.
  static bool serves(const Unit& supplier, const Unit& target, int kind);

  const Map* map;        // not owned
  const Unit* supplier;  // not owned
  int32_t kind;
  uint8_t any = 0;
  uint8_t served[6] = {0, 0, 0, 0, 0, 0};  // by direction

 private:
  // The supplier's cell, kept so the map never has to look at a unit that may be gone.
  CellPos from_;
};
