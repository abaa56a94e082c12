// The desktop's variants of the UI manager: no free-memory line.
#include "engine/GenericUI.h"

void GenericUI::drawFreeMemory() {}
