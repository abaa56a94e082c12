#include "ai/ComputerPlayer.h"

#include "ai/AIPlayer.h"
#include "game/Game.h"

void installComputerPlayer(Game& target) {
  target.computerTurn = [&target](Mission& mission) {
    AIPlayer ai(target, &mission);
    ai.doTurn();
  };
}
