#include "game/Hex.h"

#include <algorithm>
#include <cstdlib>

CellPos stepCell(CellPos from, int direction) {
  // The parity is that of |x|: column -1 behaves like column 1, which keeps walks that leave the
  // map on the left consistent with the ones that come back.
  bool odd = (std::abs(static_cast<int>(from.x)) & 1) != 0;
  int dx = 0;
  int dy = 0;
  switch (direction) {
    case DirN: dy = -1; break;
    case DirS: dy = 1; break;
    case DirNE: dx = 1; dy = odd ? 0 : -1; break;
    case DirSE: dx = 1; dy = odd ? 1 : 0; break;
    case DirSW: dx = -1; dy = odd ? 1 : 0; break;
    case DirNW: dx = -1; dy = odd ? 0 : -1; break;
    case DirW: dx = -1; break;
    case DirE: dx = 1; break;
    default: return from;
  }
  CellPos out;
  out.x = static_cast<int16_t>(static_cast<uint16_t>(from.x) + dx);
  out.y = static_cast<int16_t>(static_cast<uint16_t>(from.y) + dy);
  return out;
}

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
