// The two states that the save tests and their helper program write in turn: the saved game of
// Frontier and the settings, each as "old" (0) and "new" (1).
#pragma once

#include <string>

#include "engine/GenericUI.h"
#include "game/Game.h"
#include "game/Mission.h"

inline void setGameState(Mission& mission, GameTrailer& trailer, int which) {
  mission.turn = which ? 9 : 1;
  trailer = which ? GameTrailer{GameSavedInTurn, 4} : GameTrailer{0, 0};
}

inline void setConfigState(GenericUI& ui, int which) {
  ui.setIntVar(L"Language", which ? 2 : 0);
  ui.setIntVar(L"Sound", which ? 9 : 5);
  ui.setStrVar(L"PlayerName", which ? L"B\u00e9r\u00e9nice" : L"Ann");
  // Long enough that a write of it is not over in an instant.
  ui.setStrVar(L"Notes", std::wstring(which ? 3000 : 2000, which ? L'n' : L'o'));
}
