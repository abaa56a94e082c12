// The two states that the save tests and their helper program write in turn: the running game of
// Frontier saved as savegames\slot.sav (and by the automatic save), and the settings; each as
// "old" (0) and "new" (1).
#pragma once

#include <string>

#include "engine/GenericUI.h"
#include "game/Game.h"
#include "game/Mission.h"

inline bool saveGameState(Game& g, int which) {
  g.mission->turn = which ? 9 : 1;
  g.campaignTurns = which ? 4 : 0;
  return g.saveGame(L"slot.sav", which == 1);
}

inline void setConfigState(GenericUI& ui, int which) {
  ui.setIntVar(L"Language", which ? 2 : 0);
  ui.setIntVar(L"Sound", which ? 9 : 5);
  ui.setStrVar(L"PlayerName", which ? L"B\u00e9r\u00e9nice" : L"Ann");
  // Long enough that a write of it is not over in an instant.
  ui.setStrVar(L"Notes", std::wstring(which ? 3000 : 2000, which ? L'n' : L'o'));
}
