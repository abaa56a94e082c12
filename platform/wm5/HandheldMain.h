// Start-up and shutdown of the handheld builds, after their entry function has made the
// application object.
#pragma once

#include "windows.h"

class GenericRender;
class GenericSys;

// The program's resources: string 1 the window title, string 2 the window class, by which a
// second start finds the running game.
void installHandheldResources();

// In this order: window strings and main window (with the data check), the UI manager and its
// settings, the renderer `newRenderer` makes, the interface, the display, a first frame (the
// loading screen), sound, the game's first start, the main loop; then display and keys closed,
// and the UI manager, renderer and sound manager deleted. The main loop's result (-1), or 0
// when start-up stopped, after deleting what had been made.
int runHandheld(GenericSys& app, int showCommand, GenericRender* (*newRenderer)());
