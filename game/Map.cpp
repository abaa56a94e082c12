/*
 * Loads and saves the map grid and keeps the run-time picture of what stands on each cell. Each
 * cell record is six little-endian words plus four track marks; a load decodes everything into
 * locals and assigns the members only once the whole grid has passed its checks. Next to the grid,
 * objects holds one unit or building pointer per cell, and each cell of a building's footprint
 * points back at the building. placeUnit and setBuilding keep these two in step. neighbour and
 * neighbourEx turn stepCell into on-map checks.
 */
#include "game/Map.h"

#include "engine/BinaryFile.h"
#include "game/Building.h"
#include "game/Unit.h"
#include "game/UnitType.h"

const wchar_t* const terrainNames[TerrainCount] = {L"plains", L"forest", L"water-shallow", L"water", L"water-deep",
                                                   L"hills",  L"swamp",  L"rocks",         L"pier"};

Map::Map() = default;
Map::~Map() = default;

// Both vectors get w*h entries, counted in size_t so the product cannot overflow int; every cell
// starts default and empty.
void Map::resize(int w, int h) {
  width = w;
  height = h;
  cells.assign(static_cast<size_t>(w) * static_cast<size_t>(h), MapCell());
  objects.assign(cells.size(), nullptr);
}

// Building pointers, footprint parts and objects are not stored in the file, so after a load they
// must be reset and objects resized to the new grid.
void Map::clearRunTimeParts() {
  for (MapCell& c : cells) {
    c.building = nullptr;
    c.footprintPart = 0;
  }
  objects.assign(cells.size(), nullptr);
}

namespace {
// Zero is rejected as well as anything above MaxMapSide.
bool validSide(uint32_t side) { return side >= 1 && side <= static_cast<uint32_t>(MaxMapSide); }

// A 10 by 10 map thus takes 1600 bytes of cell records.
constexpr uint32_t cellRecordSize = 16;  // six words and the four track marks
constexpr uint32_t landCellSize = 12;    // the six words

// Low byte first: the bytes 0x34 then 0x12 give 0x1234.
uint16_t le16(const uint8_t* b) { return static_cast<uint16_t>(b[0] | b[1] << 8); }

// The six words of a cell record; false for a terrain code outside the table.
bool decodeCellWords(const uint8_t* b, MapCell& c) {
  c.terrain = le16(b);
  c.terrainPicture = le16(b + 2);
  c.road = le16(b + 4);
  c.rail = le16(b + 6);
  c.fortification = le16(b + 8);
  c.object = le16(b + 10);
  return c.terrain < TerrainCount;
}

// A grid of cell records of `size` bytes each, read in one step: null when the file holds fewer.
const uint8_t* takeCells(BinaryFile& file, uint32_t w, uint32_t h, uint32_t size) {
  // The product is taken in 64 bits, so large sides cannot wrap round and slip past the size
  // check.
  if (static_cast<uint64_t>(w) * h * size > file.remaining()) return nullptr;
  return file.readBytes(w * h * size);
}
}  // namespace

// On any false return no member has changed yet, so a failed load leaves the current map as it
// was.
bool Map::load(BinaryFile& file) {
  uint32_t k = file.readU8();
  uint32_t w = file.readU16();
  uint32_t h = file.readU16();
  std::wstring t = file.readString();
  std::wstring fn = file.readString();
  std::wstring next = file.readString();
  uint32_t a = file.readU32();
  uint32_t b = file.readU32();
  if (!validSide(w) || !validSide(h)) return false;
  const uint8_t* record = takeCells(file, w, h, cellRecordSize);  // cut short: read nothing more
  if (!record) return false;
  std::vector<MapCell> grid(static_cast<size_t>(w) * h);
  for (MapCell& c : grid) {
    // One terrain code outside the table rejects the whole map.
    if (!decodeCellWords(record, c)) return false;
    // The track marks are one 32-bit word whose lowest byte is slot 0: the bytes in slot order.
    for (int i = 0; i < 4; ++i) c.tracks[i] = record[12 + i];
    record += cellRecordSize;
  }
  if (file.atEnd()) return false;  // the file ended inside the record
  kind = static_cast<int32_t>(k);
  width = static_cast<int32_t>(w);
  height = static_cast<int32_t>(h);
  title = t;
  fileName = fn;
  nextMap = next;
  scoreA = a;
  scoreB = b;
  // The swap comes before clearRunTimeParts, so objects is sized to the new grid rather than the
  // old one.
  cells.swap(grid);
  clearRunTimeParts();
  return true;
}

// Writes the fields in the order load reads them, with the same low-byte-first words and
// slot-ordered track marks. All cell records go out in one write.
void Map::save(BinaryFile& file) const {
  file.writeU8(static_cast<uint32_t>(kind));
  file.writeU16(static_cast<uint32_t>(width));
  file.writeU16(static_cast<uint32_t>(height));
  file.writeString(title.c_str());
  file.writeString(fileName.c_str());
  file.writeString(nextMap.c_str());
  file.writeU32(scoreA);
  file.writeU32(scoreB);
  std::vector<uint8_t> records(cells.size() * cellRecordSize);
  uint8_t* b = records.data();
  for (const MapCell& c : cells) {
    const uint16_t words[6] = {c.terrain, c.terrainPicture, c.road, c.rail, c.fortification, c.object};
    for (uint16_t word : words) {
      *b++ = static_cast<uint8_t>(word);
      *b++ = static_cast<uint8_t>(word >> 8);
    }
    for (uint8_t mark : c.tracks) *b++ = mark;
  }
  file.writeBytes(records.data(), records.size());
}

// Reads only the first four fields, in load's order, and none of the cells. Only the two sides are
// checked.
bool Map::readHeader(BinaryFile& file, int& outKind, int& outWidth, int& outHeight, std::wstring& outTitle) {
  outKind = static_cast<int>(file.readU8());
  outWidth = static_cast<int>(file.readU16());
  outHeight = static_cast<int>(file.readU16());
  outTitle = file.readString();
  return validSide(static_cast<uint32_t>(outWidth)) && validSide(static_cast<uint32_t>(outHeight));
}

// A cell holds at most one object pointer, so the same entry answers both buildingAt and unitAt.
Building* Map::buildingAt(CellPos cell) const {
  MapObject* o = objectAt(cell);
  return o ? o->asBuilding() : nullptr;
}

Unit* Map::unitAt(CellPos cell) const {
  MapObject* o = objectAt(cell);
  return o ? o->asUnit() : nullptr;
}

// The unit's position is set before it is placed. If a carrier stands on the cell, the unit goes
// into the carrier and the entry stays the carrier's. If a building stands there, the unit goes
// into the building. Otherwise the unit takes the entry itself. The result is the building's add
// result, and 0 in every other case. A null unit clears the entry.
int Map::placeUnit(Unit* unit, CellPos cell) {
  if (!contains(cell)) return 0;
  MapObject*& entry = objects[static_cast<size_t>(index(cell))];
  if (!unit) {
    entry = nullptr;
    return 0;
  }
  unit->setPos(cell);
  Unit* standing = unitAt(cell);
  // A carrier takes the unit in; never the unit itself, which may already hold its own cell.
  if (standing && standing != unit && standing->hasFlag(AbilityTransport)) {
    if (Transport* carrier = asTransport(standing)) {
      carrier->add(unit);
      return 0;
    }
  }
  Building* building = buildingAt(cell);
  if (!building) {
    entry = unit;
    return 0;
  }
  int captured = building->add(unit);
  // On a result of 1 the building and every unit already inside it pass to the unit's owner.
  if (captured == 1) {
    building->owner = unit->owner;
    for (Node* n = building->units.first(); n; n = n->next()) static_cast<UCNode*>(n)->unit->owner = unit->owner;
  }
  return captured;
}

// The entry is set only at the anchor cell; each footprint cell is found through neighbour, so
// footprint cells that fall off the map are skipped. A null building removes the one standing at
// the cell, clearing its marks and entry without deleting it.
void Map::setBuilding(Building* building, CellPos cell) {
  if (!contains(cell)) return;
  if (building) {
    building->setPos(cell);
    objects[static_cast<size_t>(index(cell))] = building;
    const std::vector<FootprintCell>& footprint = building->type->footprint;
    for (size_t i = 0; i < footprint.size(); ++i) {
      CellPos covered;
      if (neighbour(cell, footprint[i].dir0, covered) != 0) continue;
      MapCell& c = cellAt(covered);
      c.building = building;
      c.footprintPart = static_cast<int32_t>(i);
    }
    return;
  }
  Building* standing = buildingAt(cell);
  if (!standing) return;
  for (const FootprintCell& part : standing->type->footprint) {
    CellPos covered;
    if (neighbour(cell, part.dir0, covered) != 0) continue;
    MapCell& c = cellAt(covered);
    c.building = nullptr;
    c.footprintPart = 0;
  }
  objects[static_cast<size_t>(index(cell))] = nullptr;
}

// A mark goes only on plains or on a road, and never on water or a pier. A mark already present is
// not added again. It takes the first empty slot, and when all four slots are full it is dropped.
void Map::addTrack(CellPos cell, uint8_t mark) {
  if (!contains(cell)) return;
  MapCell& c = cellAt(cell);
  if (c.terrain != TerrainPlains && c.road == NoOverlay) return;
  if (c.terrain == TerrainWaterShallow || c.terrain == TerrainWater || c.terrain == TerrainWaterDeep ||
      c.terrain == TerrainPier)
    return;
  for (uint8_t& slot : c.tracks) {
    if (slot == mark) return;
    if (slot == NoTrack) {
      slot = mark;
      return;
    }
  }
}

// Only directions 0 to 5 step; any other direction leaves out at from. out is set even when the
// result is -1 for off the map.
int Map::neighbour(CellPos from, int direction, CellPos& out) const {
  out = (direction >= 0 && direction < HexDirections) ? stepCell(from, direction) : from;
  return contains(out) ? 0 : -1;
}

// Also steps W and E (6 and 7); every other direction gives from.
int Map::neighbourEx(CellPos from, int direction, CellPos& out) const {
  out = stepCell(from, direction);
  return contains(out) ? 0 : -1;
}

// Reads records without track marks and without the header strings, so the marks stay at their
// defaults. The outputs change only on success.
bool readLandCells(BinaryFile& file, std::vector<MapCell>& cells, int& width, int& height) {
  uint32_t w = file.readU16();
  uint32_t h = file.readU16();
  if (!validSide(w) || !validSide(h)) return false;
  const uint8_t* record = takeCells(file, w, h, landCellSize);
  if (!record) return false;
  std::vector<MapCell> grid(static_cast<size_t>(w) * h);
  for (MapCell& c : grid) {
    if (!decodeCellWords(record, c)) return false;
    record += landCellSize;
  }
  if (file.atEnd()) return false;
  cells.swap(grid);
  width = static_cast<int>(w);
  height = static_cast<int>(h);
  return true;
}
