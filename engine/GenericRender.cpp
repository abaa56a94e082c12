#include "engine/GenericRender.h"

bool GenericRender::init(HWND) { return true; }

void GenericRender::evictTextures() {}
