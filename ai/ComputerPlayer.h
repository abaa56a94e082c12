// Puts the computer player in charge of the computer sides' turns (Game::computerTurn).
#pragma once

class AITurnListener;
class Game;

// Each computer turn is told to the listener when one is given (the match runner's trace).
void installComputerPlayer(Game& game, AITurnListener* listener = nullptr);
