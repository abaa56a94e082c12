// One record of the kill history: whose unit was destroyed, when, what it was and where.
#pragma once

#include <cstdint>
#include <string>

#include "engine/NodeList.h"
#include "game/Hex.h"

class BinaryFile;

class HistoryEvent : public Node {
 public:
  // The history record of the mission file; false when the file ends inside it.
  bool load(BinaryFile& file);
  void save(BinaryFile& file) const;

  uint16_t turn = 0;
  uint8_t playerId = 0;  // owner of the destroyed unit
  std::wstring unitText;  // display text of its type, in the language of that moment
  CellPos cell;
};

// A new record with these values, for Mission::addHistory.
HistoryEvent* makeHistoryEvent(int playerId, int turn, const std::wstring& unitText, CellPos cell);
