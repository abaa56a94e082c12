// The Pocket PC's display start-up sets no viewport.
#include "platform/wm5/RenderPPC.h"

void RenderPPC::setViewport() {}
