/*
 * Maps the two-character cell notation to terrain codes and overlays, then chooses every cell's
 * picture frames from its neighbours. readCellChars runs on each cell first and leaves a present
 * road or fortification as 0, which only marks that it is there. pickPictures must run once the
 * whole map is read, because a cell's frame depends on the terrain and roads of the cells around
 * it. It replaces those marks with frame numbers.
 */
#include "tools/content/TerrainText.h"

#include <cstring>

int terrainOf(char c) {
  switch (c) {
    case '.': return TerrainPlains;
    case 'f': return TerrainForest;
    case ',': return TerrainWaterShallow;
    case '~': return TerrainWater;
    case '=': return TerrainWaterDeep;
    case 'h': return TerrainHills;
    case 's': return TerrainSwamp;
    case 'r': return TerrainRocks;
    case 'p': return TerrainPier;
    default: return -1;
  }
}

bool isWaterTerrain(int t) {
  return t == TerrainWaterShallow || t == TerrainWater || t == TerrainWaterDeep || t == TerrainPier;
}

// c && keeps out the zero character, which strchr would otherwise find as the list's terminator.
bool isOverlayChar(char c) { return c && std::strchr(".#+%vxol", c); }

bool readCellChars(MapCell& cell, char terrain, char overlay) {
  int t = terrainOf(terrain);
  if (t < 0) return false;
  cell.terrain = static_cast<uint16_t>(t);
  // An overlay that is not listed here leaves the field as it was.
  if (overlay == '#' || overlay == '%') cell.road = 0;
  if (overlay == '+' || overlay == '%') cell.fortification = 0;
  return true;
}

namespace {

// Bits 0–2 of the six-direction mask go to the low byte and bits 3–5 to the high byte: mask 43
// (binary 101011) gives 3 | 5 << 8 = 0x0503.
uint16_t maskFrame(int mask) { return static_cast<uint16_t>((mask & 7) | ((mask >> 3) << 8)); }

// A fixed scatter over the cells, so neighbouring plains do not repeat one picture.
uint32_t scatter(int x, int y) {
  uint32_t h = static_cast<uint32_t>(x) * 73856093u ^ static_cast<uint32_t>(y) * 19349663u;
  h ^= h >> 13;
  h *= 0x5bd1e995u;
  return h ^ (h >> 15);
}

}  // namespace

void pickPictures(Map& map, const std::vector<std::string>& rows, const std::set<int>& buildingCells) {
  auto terrainAt = [&](CellPos c) { return map.cellAt(c).terrain; };
  for (int y = 0; y < map.height; ++y) {
    for (int x = 0; x < map.width; ++x) {
      CellPos here(x, y);
      MapCell& cell = map.cellAt(here);
      int land = 0, forest = 0, road = 0;
      for (int d = 0; d < HexDirections; ++d) {
        CellPos n;
        // neighbour returns 0 when the neighbouring cell lies on the map.
        bool in = map.neighbour(here, d, n) == 0;
        if (in && !isWaterTerrain(terrainAt(n))) land |= 1 << d;
        // Forest runs on over the edge of the map.
        if (!in || terrainAt(n) == TerrainForest) forest |= 1 << d;
        // A road joins neighbouring roads, piers and building cells.
        if (in && (map.cellAt(n).road != NoOverlay || terrainAt(n) == TerrainPier ||
                   buildingCells.count(map.index(n))))
          road |= 1 << d;
      }
      uint32_t h = scatter(x, y);
      switch (cell.terrain) {
        // The low byte is h & 3 and the high byte is (h >> 2) % 3: for example, h = 14 gives 2 and
        // 0.
        case TerrainPlains: cell.terrainPicture = static_cast<uint16_t>((h & 3) | (((h >> 2) % 3) << 8)); break;
        case TerrainForest: cell.terrainPicture = maskFrame(forest); break;
        case TerrainWaterShallow:
        case TerrainWater:
        case TerrainWaterDeep:
        case TerrainPier: cell.terrainPicture = maskFrame(land); break;
        default: cell.terrainPicture = static_cast<uint16_t>(h & 3); break;
      }
      // The overlay is the second character of the cell's pair, so every row needs at least 2 *
      // width characters.
      char overlay = rows[static_cast<size_t>(y)][static_cast<size_t>(2 * x + 1)];
      if (cell.road != NoOverlay) cell.road = maskFrame(road);
      // The fortification frame is 0 or 1, taken from bit 4 of the scatter.
      if (cell.fortification != NoOverlay) cell.fortification = static_cast<uint16_t>((h >> 4) & 1);
      const char* objects = "vxol";
      // Characters v, x, o and l become objects 0 to 3. Any other overlay leaves the object as it
      // was, and the zero character is excluded because strchr would match the terminator.
      if (const char* o = std::strchr(objects, overlay); o && overlay)
        cell.object = static_cast<uint16_t>(o - objects);
    }
  }
}

