// Puts the computer player in charge of the computer sides' turns (Game::computerTurn).
#pragma once

class Game;

void installComputerPlayer(Game& game);
