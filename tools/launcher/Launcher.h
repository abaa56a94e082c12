// tvn-start: the program of the handheld's start menu. It asks the device for its platform type
// and starts the build of the game that fits it from its own folder: tvn-wm5sp on a smartphone,
// tvn-ppc on any other device, with no arguments and without waiting for it. It shows nothing.
#pragma once

#include <string>

#include "windows.h"

// The program to start for a launcher at `modulePath`: its folder (up to and including the last
// backslash or slash) and the build's file name, however long the path. Empty when the path has
// no folder.
std::wstring launcherTarget(const std::wstring& modulePath, bool smartphone);

// The program: 0 when the build was started; 1 when nothing was (its own path has no folder, or
// the build is missing or cannot be started), with one line on stderr that says why.
int WINAPI WinMain(HINSTANCE instance, HINSTANCE previous, LPWSTR commandLine, int show);
