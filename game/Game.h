// The one running game. Only the mission it owns and the trailer of its saved games are here yet;
// selection, turns, orders and saving join it with their own work.
#pragma once

#include <cstdint>

class BinaryFile;
class Mission;

// What a saved game stores after the mission records.
struct GameTrailer {
  uint32_t flags = 0;          // bit 0: saved in the middle of a turn
  uint16_t campaignTurns = 0;  // turns of the earlier maps of the running campaign
};

void writeGameTrailer(BinaryFile& file, const GameTrailer& trailer);
// A map file has no trailer: past the end both values read as 0.
GameTrailer readGameTrailer(BinaryFile& file);

class Game {
 public:
  Game() = default;
  ~Game();  // deletes the mission
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  Mission* mission = nullptr;  // the loaded mission, null when no game is loaded
};

extern Game game;
