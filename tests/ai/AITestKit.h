// Fixtures of the computer player's tests: a plains world (12 x 12 unless a test asks for more)
// with a human side (id 0, team 0) and the computer side (id 1, team 1) whose turn it is, both
// seeing everything, a recording screen, and a small roster of hand-made types.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/AIPlayer.h"
#include "game/FakeView.h"
#include "game/GameTestKit.h"

class AIFixture : public ::testing::Test {
 protected:
  explicit AIFixture(int width = 12, int height = 12);
  ~AIFixture() override;

  Unit* unit(const UnitType* type, Player* owner, int x, int y) { return world.addUnit(type, owner, CellPos(x, y)); }
  // A shop of the given ShopFlag bits (no footprint beyond its own cell).
  Building* building(Player* owner, int x, int y, uint32_t shopFlags = 0, int id = -1);
  // The planner for the computer side, made on first use, after the test has laid out the world;
  // every player sees the whole map by then.
  AIPlayer& ai();
  // Makes the building's capture win the mission for the player (a scripted event).
  void winByCapturing(const Building* b, const Player* p);
  // The objectives in list order as "Capture (3,4) 80", "Attack 20"...
  std::vector<std::string> objectiveList();
  // The type names of an objective's units, in list order.
  static std::vector<std::string> unitNames(const AIObjective& o);
  static std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

  TypeShelf shelf;
  World world;
  FakeView view;
  Player* human;
  Player* computer;
  // The roster: "tank" (gun 1-1, 20, ground and water), "rifle" (captures; rifle 1-1, 10),
  // "howitzer" (slow; 2-4, 30), "flak" (1-2, 25, air only), "jet" (air; cannon 1-1, 20, air and
  // ground), "boat" (water; gun 1-1, 15, water), "truck" (refuel, reammo, repair tools; unarmed).
  UnitType* tank;
  UnitType* rifle;
  UnitType* howitzer;
  UnitType* flak;
  UnitType* jet;
  UnitType* boat;
  UnitType* truck;
  BuildingType* plainShop = nullptr;

 private:
  std::unique_ptr<AIPlayer> ai_;
  std::vector<std::unique_ptr<BuildingType>> shops_;
};
