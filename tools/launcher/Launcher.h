// tvn-start: the program of the handheld's start menu. It asks the device for its platform type
// and starts the build of the game that fits it from its own folder: tvn-wm5sp on a smartphone,
// tvn-ppc on any other device, with no arguments and without waiting for it. It shows nothing.
#pragma once

#include <string>

#include "windows.h"

// The program to start for a launcher at `modulePath`: its folder (up to and including the last
// backslash or slash) and the build's file name. Empty when the path has no folder or the result
// would not fit a path buffer of MAX_PATH.
std::wstring launcherTarget(const std::wstring& modulePath, bool smartphone);

// The program; it always returns 0, whether or not the build could be started.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);
