// Hex geometry of the map: cells, the six directions, distances and directions between cells.
// Odd columns sit half a hex lower than the even columns beside them.
#pragma once

#include <algorithm>
#include <cstdint>
#include <cstdlib>

struct CellPos {
  int16_t x = 0;
  int16_t y = 0;
  CellPos() = default;
  CellPos(int cx, int cy) : x(static_cast<int16_t>(cx)), y(static_cast<int16_t>(cy)) {}
  bool operator==(const CellPos& o) const { return x == o.x && y == o.y; }
  bool operator!=(const CellPos& o) const { return !(*this == o); }
};

// Directions of the six neighbours; W and E are the straight sideways steps of Map::neighbourEx.
enum Direction { DirN = 0, DirNE = 1, DirSE = 2, DirS = 3, DirSW = 4, DirNW = 5, DirW = 6, DirE = 7 };
constexpr int HexDirections = 6;

// The neighbour of a cell in direction 0 to 7, computed in 16-bit arithmetic (a step left from
// column 0 gives column -1); any other direction gives the cell itself. Map-independent. Inline:
// the ring walks of sight and ranges do little else.
inline CellPos stepCell(CellPos from, int direction) {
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

// The column and row steps of directions 0 to 5 by the parity of the column, as stepCell gives
// them for a cell of a map (column 0 and up): for the searches that step from every cell they take.
constexpr int HexStepX[HexDirections] = {0, 1, 1, 0, -1, -1};
constexpr int HexStepY[2][HexDirections] = {{-1, -1, 0, 1, 0, -1}, {-1, 0, 1, 1, 1, 0}};

// Calls fn(cell) for every cell at hex distance r from the centre, on the map or off it, in the
// order of the ring walk: start r cells north, then r steps each in the directions 2, 3, 4, 5, 0, 1.
// A ring of radius 0 holds no cell.
template <class Fn>
void forEachRingStep(CellPos centre, int r, Fn fn) {
  if (r <= 0) return;
  CellPos c(centre.x, centre.y - r);
  static constexpr int order[HexDirections] = {DirSE, DirS, DirSW, DirNW, DirN, DirNE};
  for (int side = 0; side < HexDirections; ++side) {
    for (int step = 0; step < r; ++step) {
      c = stepCell(c, order[side]);
      fn(c);
    }
  }
}

// Number of neighbour steps between two cells of a map (columns 0 and up: the division truncates,
// so a column left of the map does not measure right). Inline: the computer player's searches
// measure every unit against every other.
inline int hexDistance(int x1, int y1, int x2, int y2) {
  // a is the row difference and b the column-plus-row difference in axial coordinates; C++
  // division truncates towards zero, as the formula needs.
  const int a = x1 / 2 - x2 / 2 - y1 + y2;
  const int b = (x2 + 1) / 2 - (x1 + 1) / 2 - y1 + y2;
  if ((a < 0) != (b < 0)) return std::abs(a) + std::abs(b);
  return std::max(std::abs(a), std::abs(b));
}
inline int cellDistance(CellPos a, CellPos b) { return hexDistance(a.x, a.y, b.x, b.y); }
// The direction 0 to 5 from one cell towards another; for neighbours exactly the step direction.
int cellDirection(CellPos from, CellPos to);
// True when the two cells are neighbours (a cell is not its own neighbour).
bool isAdjacent(CellPos a, CellPos b);
