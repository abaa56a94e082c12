/*
 * Reads and writes one kill record in a fixed field order: owner byte, turn word, type text, then
 * column and row as 16-bit words; makeHistoryEvent fills a record allocated with new.
 */
#include "game/HistoryEvent.h"

#include "engine/BinaryFile.h"

bool HistoryEvent::load(BinaryFile& file) {
  playerId = static_cast<uint8_t>(file.readU8());
  turn = static_cast<uint16_t>(file.readU16());
  unitText = file.readString();
  // The words are read unsigned and cast to signed, so a cell saved with a negative column or row
  // reads back as the same cell.
  int x = static_cast<int16_t>(file.readU16());
  int y = static_cast<int16_t>(file.readU16());
  cell = CellPos(x, y);
  return !file.atEnd();
}

void HistoryEvent::save(BinaryFile& file) const {
  file.writeU8(playerId);
  file.writeU16(turn);
  file.writeString(unitText.c_str());
  file.writeI16(cell.x);
  file.writeI16(cell.y);
}

HistoryEvent* makeHistoryEvent(int playerId, int turn, const std::wstring& unitText, CellPos cell) {
  HistoryEvent* e = new HistoryEvent;
  e->playerId = static_cast<uint8_t>(playerId);
  e->turn = static_cast<uint16_t>(turn);
  e->unitText = unitText;
  e->cell = cell;
  return e;
}
