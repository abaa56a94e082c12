// The one running game. Only the mission it owns is here yet; selection, turns, orders and saving
// join it with their own work.
#pragma once

class Mission;

class Game {
 public:
  Game() = default;
  ~Game();  // deletes the mission
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  Mission* mission = nullptr;  // the loaded mission, null when no game is loaded
};

extern Game game;
