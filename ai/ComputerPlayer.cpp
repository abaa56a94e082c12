/*
 * Installs a computer-turn callback that runs a fresh AIPlayer, with the given listener, for each
 * turn.
 */
#include "ai/ComputerPlayer.h"

#include "ai/AIPlayer.h"
#include "game/Game.h"

void installComputerPlayer(Game& target, AITurnListener* listener) {
  target.computerTurn = [&target, listener](Mission& mission) {
    AIPlayer ai(target, &mission);
    ai.listener = listener;
    ai.doTurn();
  };
}
