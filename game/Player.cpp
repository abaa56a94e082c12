/*
 * Reads and writes the player's record in a mission file, and gives each player id its colour.
 * load reads every field into locals, checks id, type and grid size, and only then assigns the
 * player, so a refused record leaves its fields as they were. save writes the same fields in the
 * same order, with the explored grid fitted to the map's cell count.
 */
#include "game/Player.h"

#include <algorithm>

#include "engine/BinaryFile.h"

namespace {
// Each coordinate is an unsigned 16-bit word taken as signed, so 0xFFFF reads back as -1.
CellPos readCell(BinaryFile& file) {
  int x = static_cast<int16_t>(file.readU16());
  int y = static_cast<int16_t>(file.readU16());
  return CellPos(x, y);
}
}  // namespace

uint32_t playerColor(int id) {
  static const uint32_t colors[MaxPlayers] = {0xFF6E3B, 0x00FF18, 0x22ECF3, 0x4B4BFF};
  // An id outside 0 to MaxPlayers-1 gets the fallback colour instead of reading past the table.
  return (id >= 0 && id < MaxPlayers) ? colors[id] : 0xC0C0C0;
}

bool Player::load(BinaryFile& file) {
  uint32_t fileId = file.readU8();
  uint32_t fileType = file.readU8();
  uint32_t fileTeam = file.readU8();
  std::wstring fileName = file.readString();
  CellPos fileCursor = readCell(file);
  CellPos fileView = readCell(file);
  int32_t fileEnergy = static_cast<int32_t>(file.readU16());
  uint32_t size = file.readU32();
  if (fileId >= static_cast<uint32_t>(MaxPlayers)) return false;
  if (fileType != PlayerHuman && fileType != PlayerComputer) return false;
  // Nothing is made for more than the file still holds.
  if (size > MaxGridCells || size > file.remaining()) return false;
  std::vector<uint8_t> grid;
  // A size of 0 reads nothing and leaves the grid empty.
  if (const uint8_t* bytes = size ? file.readBytes(size) : nullptr) grid.assign(bytes, bytes + size);
  uint32_t veteranCount = file.readU16();
  if (veteranCount > file.remaining() / 3) return false;  // a veteran is at least 3 bytes
  // Veterans gather in a local list and move to the player's list only after every check has
  // passed.
  NodeList fileVeterans;
  for (uint32_t i = 0; i < veteranCount; ++i) {
    std::wstring typeName = file.readString();
    int32_t veteranRank = static_cast<int32_t>(file.readU8());
    fileVeterans.append(new UnitRankHistory(typeName, veteranRank));
  }
  if (file.atEnd()) return false;
  id = static_cast<uint8_t>(fileId);
  type = static_cast<uint8_t>(fileType);
  team = static_cast<uint8_t>(fileTeam);
  name = fileName;
  cursor = fileCursor;
  view = fileView;
  energy = fileEnergy;
  explored.swap(grid);
  // Both grids are reset to zeros, sized like the explored grid; visible is left as it is.
  unitVisible.assign(explored.size(), 0);
  unitSight.assign(explored.size(), 0);
  while (Node* v = fileVeterans.removeFirst()) veterans.append(v);
  color = playerColor(id);
  return true;
}

void Player::save(BinaryFile& file, uint32_t cellCount) const {
  file.writeU8(id);
  file.writeU8(type);
  file.writeU8(team);
  file.writeString(name.c_str());
  // Written as signed 16-bit values, which readCell reads back.
  file.writeI16(cursor.x);
  file.writeI16(cursor.y);
  file.writeI16(view.x);
  file.writeI16(view.y);
  // For example, energy of -5 is written as 0 and 70000 as 65535.
  file.writeU16(static_cast<uint32_t>(std::clamp(energy, 0, 65535)));
  file.writeU32(cellCount);
  // A grid of another size than the map's (never after a load) is cut or filled up with unexplored cells.
  const size_t have = std::min<size_t>(explored.size(), cellCount);
  file.writeBytes(explored.data(), have);
  // For example, an explored grid of 100 bytes with a cellCount of 120 writes those 100 bytes,
  // then 20 zeros.
  if (have < cellCount) file.writeBytes(std::vector<uint8_t>(cellCount - have, 0).data(), cellCount - have);
  file.writeU16(veterans.count());
  for (Node* n = veterans.first(); n; n = n->next()) {
    const UnitRankHistory* v = static_cast<const UnitRankHistory*>(n);
    file.writeString(v->typeName.c_str());
    // The rank is clamped to fit its byte.
    file.writeU8(static_cast<uint32_t>(std::clamp(v->rank, 0, 255)));
  }
}
