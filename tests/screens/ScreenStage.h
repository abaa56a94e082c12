// What the screens' tests stand on: a program folder that holds the game's shipped data (linked,
// so the real unit scripts, maps, check file, interface script, texts and pictures), a main window
// whose window procedure feeds the UI manager, the frame-buffer renderer on the headless display,
// and the UI manager loaded with the game screens' hooks, as the game builds start it.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "../engine/UITestSupport.h"
#include "engine/GenericUI.h"
#include "platform/wm5/RenderPPC.h"

class ScreenStage {
 public:
  // With `load` false the test changes the folder first and calls load() itself.
  explicit ScreenStage(bool load = true);
  ~ScreenStage();
  ScreenStage(const ScreenStage&) = delete;
  ScreenStage& operator=(const ScreenStage&) = delete;

  // The UI manager's start-up: config.xml, the hooks, loadUI. False when loadUI fails.
  bool load();
  // Replaces a shipped entry of the folder (a link) by a copy of the test's own to change.
  void ownFolder(const std::string& name);
  // Draws one frame as the main loop does.
  void frame();
  // Writes the back buffer to <build folder>/<name>.png for a look.
  void save(const std::string& name) const;
  uint16_t pixel(int x, int y) const;
  uint16_t native(Color c) const { return renderer->nativeColor(c); }
  // Screen pixels of the colour inside the rectangle (right and bottom edges outside).
  int count(Color c, int left, int top, int right, int bottom) const;
  // The item ids of the menu bar down to the command's item, as the interface script nests them
  // (templates named in any case, as the UI manager finds them); empty when no item has that id.
  std::vector<int> menuPath(int command) const;

  // A press and release at a screen point, at the virtual time `at` (milliseconds from now).
  void tap(uint32_t at, int x, int y);
  // A key press and release.
  void key(uint32_t at, int k);

  // The program folder, made before the application object that records it.
  struct ShippedFolder {
    ShippedFolder();
    TempDir dir;
  };
  ShippedFolder folder;
  TempDir& dir;
  UISys s;

 private:
  std::unique_ptr<GenericUI> ownUI_;  // goes before the renderer, as at the end of the game

 public:
  GenericUI& ui;
  RenderPPC* renderer = nullptr;
};
