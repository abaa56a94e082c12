// The engine widgets on the frame-buffer renderer: the headless screen with the game's fonts and
// interface textures, a UI manager with a plain root over the whole screen, and pictures written
// to the build folder for a look.
#pragma once

#include <string>

#include "engine/GenericUI.h"
#include "support/HeadlessScreen.h"

class WidgetScreen {
 public:
  WidgetScreen();
  // Replaces the interface script; fails the test when it does not parse.
  void script(const char* xml);
  // Builds a template under the root.
  UIWnd* build(const wchar_t* name);
  // Draws the window tree into the back buffer, as a frame of the main loop does.
  void frame();
  // Writes the back buffer to <build folder>/<name>.png.
  void save(const std::string& name);
  uint16_t pixel(int x, int y) const { return screen.pixel(x, y); }
  uint16_t native(Color c) const { return screen.native(c); }
  // Pixels of the colour inside the rectangle (right and bottom edges outside).
  int count(Color c, int left, int top, int right, int bottom) const;

  HeadlessScreen screen;
  GenericUI ui;
};
