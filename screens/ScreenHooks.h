// Fills the UI manager's hooks with the game screens' parts (map sprites, the game screen, battle
// landscapes, texts, music, tutorial hints) and registers the screens' widget classes. Every
// build calls it before GenericUI::loadUI.
#pragma once

class GenericUI;

void installScreenHooks(GenericUI& ui);

// The dialogs' part of it, called by installScreenHooks: their widget classes (minimap, battle
// window, unit guide) and the battle landscapes' hooks (loadBattleLands, freeBattleLands).
void installDialogHooks(GenericUI& ui);
