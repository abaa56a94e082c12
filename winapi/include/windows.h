// The Windows stand-in: the Windows and Windows CE functions the game calls, over Linux.
#pragma once

#include "winapi/types.h"
#include "winapi/user.h"
#include "winapi/kernel.h"
#include "winapi/gdi.h"
#include "winapi/handheld.h"
#include "shellapi.h"
