#include "game/Hex.h"

#include <algorithm>
#include <cstdlib>

int cellDirection(CellPos from, CellPos to) {
  bool toOdd = (std::abs(static_cast<int>(to.x)) & 1) != 0;
  if (to.x < from.x) {
    if (to.y < from.y) return DirNW;
    return (to.y != from.y || toOdd) ? DirSW : DirNW;
  }
  if (to.x > from.x) {
    if (to.y < from.y) return DirNE;
    return (to.y != from.y || toOdd) ? DirSE : DirNE;
  }
  return to.y < from.y ? DirN : DirS;
}

bool isAdjacent(CellPos a, CellPos b) { return cellDistance(a, b) == 1; }
