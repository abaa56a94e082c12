// Checking and firing the scripted events. Minimal definitions: nothing fires yet; the events
// work replaces this file.
#include "game/Mission.h"

void Mission::checkTurnEvents() {}

void Mission::checkUnitEvents(int, Unit*, int) {}

void Mission::fireEvent(GameEvent*, Player* player) { eventPlayer = player; }
