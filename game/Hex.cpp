#include "game/Hex.h"

#include <algorithm>
#include <cstdlib>

int hexDistance(int x1, int y1, int x2, int y2) {
  // a is the row difference and b the column-plus-row difference in axial coordinates; C++
  // division truncates towards zero, as the formula needs.
  int a = x1 / 2 - x2 / 2 - y1 + y2;
  int b = (x2 + 1) / 2 - (x1 + 1) / 2 - y1 + y2;
  if ((a < 0) != (b < 0)) return std::abs(a) + std::abs(b);
  return std::max(std::abs(a), std::abs(b));
}

int cellDistance(CellPos a, CellPos b) { return hexDistance(a.x, a.y, b.x, b.y); }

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
