// The rig of the game object's tests: a temporary program folder with the application object, the
// UI manager (settings) and a recording screen; hand-made unit types that loading finds by name;
// missions built here and handed to the game, or written as map files by the game's own writer.
// The game is left as at program start when the test ends.
#pragma once

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/GenericUI.h"
#include "game/Building.h"
#include "game/FakeView.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "support/TestSys.h"

struct Side {
  int id;
  int type;  // PlayerType
  int team;
  const wchar_t* name;
};

class GameRig : public ::testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // A mission on a plains map of the kind, with the sides in turn order; the caller owns it until
  // it hands it to the game (play) or writes it (writeMap).
  Mission* newMission(int kind, const std::vector<Side>& sides, int width = 8, int height = 8);
  // A unit of a hand-made type ("tank", "truck", "plane", "lorry", "airlifter") placed as loading
  // places it: onto the grid, or into the carrier or building on the cell.
  Unit* put(Mission& m, const wchar_t* type, int ownerId, CellPos cell);
  Building* building(Mission& m, int ownerId, CellPos cell);
  // An event of a player: action on reaching a turn.
  GameEvent* atTurn(Mission& m, int playerId, int turn, int action);
  // The mission becomes the game's, with what its players see as after a load.
  void play(Mission* m);
  // Written as maps\<name> by the game's writer and listed in the check file.
  void writeMap(Mission* m, const std::string& name);
  // A file written by the test under maps\ that the check file is to list as it is.
  void listMap(const std::string& name) { maps_.push_back(name); }
  // The names of every map written or listed so far, with their sums, into checkfile.bin.
  void sealMaps();
  std::wstring path(const std::string& relative) const;
  bool exists(const std::string& relative) const;
  // The boxes shown so far whose text begins so.
  size_t boxesStartingWith(const std::wstring& start) const;

  ProgramFolder program;
  GenericUI ui;
  CountingRenderer renderer;
  TestSys testSys;
  FakeView view;

 private:
  std::vector<std::string> maps_;
};
