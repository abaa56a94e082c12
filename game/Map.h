// The hex map of a mission: size, kind, title, campaign links, one MapCell per cell and the object
// grid that tells which building or unit stands on each cell.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "game/Hex.h"

class BinaryFile;
class Building;
class MapObject;
class Unit;

enum Terrain : uint16_t {
  TerrainPlains = 0,
  TerrainForest = 1,
  TerrainWaterShallow = 2,
  TerrainWater = 3,
  TerrainWaterDeep = 4,
  TerrainHills = 5,
  TerrainSwamp = 6,
  TerrainRocks = 7,
  TerrainPier = 8,
  TerrainCount = 9
};

// Shown by the cell information panel; also the stems of the battle landscape names.
extern const wchar_t* const terrainNames[TerrainCount];

enum MapKind { MapCampaign = 1, MapSingle = 2, MapHotseat = 4 };

constexpr uint16_t NoOverlay = 0xFFFF;
constexpr uint8_t NoTrack = 0xFF;
// The largest map side we read: it keeps cell indexes, CellPos and the pixel maths of the view
// in range.
constexpr int MaxMapSide = 255;

struct MapCell {
  uint16_t terrain = TerrainPlains;
  uint16_t terrainPicture = 0;
  uint16_t road = NoOverlay;
  uint16_t rail = NoOverlay;
  uint16_t fortification = NoOverlay;
  uint16_t object = NoOverlay;
  uint8_t tracks[4] = {NoTrack, NoTrack, NoTrack, NoTrack};
  // Run time only: the building whose footprint covers the cell and the index of the cell in that
  // building type's footprint list.
  Building* building = nullptr;
  int32_t footprintPart = 0;
};

class Map {
 public:
  Map();
  ~Map();
  Map(const Map&) = delete;
  Map& operator=(const Map&) = delete;

  // Makes an empty map of plains cells; for maps made at run time and for tests.
  void resize(int width, int height);

  // The map record of the mission file. load fails (and leaves the map empty) on a side outside
  // 1..MaxMapSide or a terrain code above 8; the run-time cell parts and the object grid start empty.
  bool load(BinaryFile& file);
  void save(BinaryFile& file) const;
  // The first four fields of a map record, for file previews. False for a record load would refuse.
  static bool readHeader(BinaryFile& file, int& kind, int& width, int& height, std::wstring& title);

  bool contains(CellPos cell) const { return cell.x >= 0 && cell.y >= 0 && cell.x < width && cell.y < height; }
  int index(CellPos cell) const { return cell.x + cell.y * width; }
  MapCell& cellAt(CellPos cell) { return cells[static_cast<size_t>(index(cell))]; }
  const MapCell& cellAt(CellPos cell) const { return cells[static_cast<size_t>(index(cell))]; }
  MapObject* objectAt(CellPos cell) const { return contains(cell) ? objects[static_cast<size_t>(index(cell))] : nullptr; }

  // The building standing on the cell (its own cell, not its other footprint cells), else null.
  Building* buildingAt(CellPos cell) const;
  // The unit standing on the cell, else null. Carried and held units are not on the grid.
  Unit* unitAt(CellPos cell) const;

  // Puts a unit on a cell: into a carrier standing there, into a building standing there (which
  // captures it when the owners differ), or onto the grid. A null unit clears the cell's grid
  // entry. Returns 1 when the placing captured a building. Cells outside the map are refused.
  int placeUnit(Unit* unit, CellPos cell);
  // Lays a building and its footprint on the map at a cell; a null building takes away the one
  // standing there.
  void setBuilding(Building* building, CellPos cell);
  // Adds a track mark to a cell where tracks are kept (plains, or any land with a road).
  void addTrack(CellPos cell, uint8_t mark);

  // The neighbour of a cell in direction 0 to 5 (other directions give the cell itself). out is
  // written in every case, so a walk may pass outside the map; returns 0 inside, -1 outside.
  int neighbour(CellPos from, int direction, CellPos& out) const;
  // The same for directions 0 to 7 (6 W, 7 E), in 16-bit arithmetic.
  int neighbourEx(CellPos from, int direction, CellPos& out) const;

  // Calls fn(cell) for every cell inside the map at hex distance r from the centre, in the order
  // of the ring walk (forEachRingStep).
  template <class Fn>
  void forEachRingCell(CellPos centre, int r, Fn fn) const {
    forEachRingStep(centre, r, [&](CellPos c) {
      if (contains(c)) fn(c);
    });
  }

  int32_t width = 0;
  int32_t height = 0;
  int32_t kind = MapSingle;
  std::wstring title = L"Untitled map";
  std::wstring fileName;
  std::wstring nextMap;
  uint32_t scoreA = 65535;
  uint32_t scoreB = 65535;
  std::vector<MapCell> cells;
  std::vector<MapObject*> objects;  // not owned

 private:
  void clearRunTimeParts();
};

// A bare cell grid (16-bit width and height, then six 16-bit words per cell, no track marks), as the
// battle landscapes store it. False, with the outputs untouched, on a bad size or terrain code.
bool readLandCells(BinaryFile& file, std::vector<MapCell>& cells, int& width, int& height);
