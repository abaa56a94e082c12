// Fills the UI manager's hooks with the game screens' parts (map sprites, the game screen, battle
// landscapes, texts, music, tutorial hints). Every build calls it before GenericUI::loadUI.
#pragma once

class GenericUI;

void installScreenHooks(GenericUI& ui);
