#include "game/Game.h"

#include "engine/BinaryFile.h"
#include "game/Mission.h"

Game game;

Game::~Game() { delete mission; }

void writeGameTrailer(BinaryFile& file, const GameTrailer& trailer) {
  file.writeU32(trailer.flags);
  file.writeU16(trailer.campaignTurns);
}

GameTrailer readGameTrailer(BinaryFile& file) {
  GameTrailer t;
  t.flags = file.readU32();
  t.campaignTurns = static_cast<uint16_t>(file.readU16());
  return t;
}
