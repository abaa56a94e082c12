// GAPI: the game display and input interface of the handhelds.
#pragma once

#include "winapi/types.h"

int GXOpenInput();
int GXCloseInput();
