// The entry function of a handheld build (EntryWM5.cpp, EntryPPC.cpp).
#pragma once

#include "windows.h"

int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int showCommand);
