// Until the game's first-start work is built, the handheld builds start without it.
#include "game/Game.h"

__attribute__((weak)) void Game::init() {}
