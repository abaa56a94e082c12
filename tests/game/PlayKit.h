// A game to give orders in: the world of the model tests with an application object on the
// virtual clock, a UI manager for the settings and the hints, the recording screen, two sides
// (blue, human, whose turn it is; red, the computer) and the unit types the orders need.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GenericUI.h"
#include "game/FakeView.h"
#include "game/Game.h"
#include "game/GameTestKit.h"
#include "game/MoveMap.h"
#include "game/SupplyMap.h"
#include "game/TargetMap.h"

class PlayKit : public ::testing::Test {
 protected:
  PlayKit();
  ~PlayKit() override;

  // Every player sees and has explored the whole map, so every target shows.
  void seeAll();
  // What blue sees before a move: nothing but these cells (the rest of the grid hidden).
  void blueSees(const std::vector<CellPos>& cells);
  // No unit, building or event, plains everywhere, nothing selected: for the next row of a table.
  void clearMap();
  // The game's random sequence from a fixed seed.
  static void seed(unsigned value);
  // Kill records of the mission, as "player:text@x,y".
  std::vector<std::string> kills() const;

  ProgramFolder program;
  TestSys s;
  GenericUI ui;
  TypeShelf shelf;
  World world{12, 12};
  FakeView view;
  Player* blue;
  Player* red;
  Mission& mission;

  UnitType* tank;       // a ground unit with a gun that reaches one hex
  UnitType* artillery;  // a gun for two to three hexes, moves after firing
  UnitType* tanker;     // refuels its neighbours: 3 charges
  UnitType* medic;      // repairs: 2 charges; slow
  UnitType* loader;     // reammunitions: 2 charges
  UnitType* sub;        // dives
  UnitType* heli;       // climbs
  UnitType* truck;      // carries tanks
  UnitType* crawler;    // leaves tracks
};
