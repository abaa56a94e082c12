#include "screens/ScreenHooks.h"

#include "engine/GenericUI.h"

// The game screens are not here yet: the engine runs with its plain root window.
void installScreenHooks(GenericUI&) {}
