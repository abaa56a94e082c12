#include "ai/ComputerPlayer.h"

#include "game/Game.h"

// The computer player is not here yet: its sides only end their turns.
void installComputerPlayer(Game& target) { target.computerTurn = nullptr; }
