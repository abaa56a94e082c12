// The desktop's variants of the UI manager and its widgets: no free-memory line; the selectors of
// the video mode and the window mode are shown (their choices come from the video modes).
#include "engine/GenericUI.h"
#include "engine/UISelect.h"

const bool UISelect::showsVideoSettings = true;

void GenericUI::drawFreeMemory() {}
