// The handhelds have one screen mode and no window mode: selectors of those settings stay hidden.
#include "engine/UISelect.h"

const bool UISelect::showsVideoSettings = false;
