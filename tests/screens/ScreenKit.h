// The game screen's test kit: the screens' stage (shipped data, the UI manager started with the
// hooks, the frame-buffer renderer) with a fixture mission made in code from the shipped unit and
// shop types, whose players' explored and visible grids the test draws itself, the first player's
// turn running, and the screen's panels made as the game's first start makes them.
#pragma once

#include <string>
#include <vector>

#include "ScreenStage.h"
#include "game/GameTestKit.h"
#include "screens/UIScreen.h"

class Texture;

class ScreenKit {
 public:
  // A width x height plains map; players 0 (human, team 0) and 1 (computer, team 1); player 0 has
  // explored and sees everything until the test says otherwise.
  ScreenKit(int width = 10, int height = 8);
  ~ScreenKit();

  UIScreen& screen() { return *screen_; }
  Mission& mission() { return *world.mission; }
  Map& map() { return world.map(); }

  // A unit of a shipped type for the player, placed as loading places it.
  Unit* unit(const wchar_t* type, Player* owner, CellPos cell);
  Building* building(const wchar_t* type, Player* owner, CellPos cell);
  // Sets a grid of the player over a rectangle of cells (right and bottom edges outside).
  static void grid(std::vector<uint8_t>& cells, const Map& map, int left, int top, int right, int bottom,
                   uint8_t value);
  // The native pixel of a texture at (x, y), or -1 where it is transparent.
  int texel(Texture* texture, int x, int y) const;
  // The same for a 24 x 24 sprite cell of a sheet, at (lx, ly) inside it.
  int spriteTexel(Texture* sheet, int index, int lx, int ly) const;
  // The screen pixel (lx, ly) inside a cell's sprite with the current view.
  int cellPixel(CellPos cell, int lx, int ly);
  // A frame of the main loop; with a name, written to <build>/<name>.png too.
  void frame(const std::string& name = std::string());

  ScreenStage stage;
  World world;
  Player* human;
  Player* enemy;

 private:
  UIScreen* screen_;
};
