#include "game/Game.h"

#include "game/Mission.h"

Game game;

Game::~Game() { delete mission; }
