// Fixtures of the computer player's tests: a plains world (12 x 12 unless a test asks for more)
// with a human side (id 0, team 0) and the computer side (id 1, team 1) whose turn it is, both
// seeing everything, a recording screen, and a small roster of hand-made types.
#pragma once

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "ai/AIPlayer.h"
#include "engine/GenericUI.h"
#include "game/FakeView.h"
#include "game/GameTestKit.h"

inline std::string narrow(const std::wstring& w) { return std::string(w.begin(), w.end()); }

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

// What a computer turn did, one line per order: "move tank (5,5)->(5,8)", "attack tank on tank",
// "repair truck -> tank", "served tank in shop1", "build rifle in shop1".
class OrderLog : public AITurnListener {
 public:
  void moving(const Unit& u, CellPos from, CellPos to) override;
  void moved(int) override {}
  void attacking(const Unit& a, const Unit& d) override;
  void attacked(int) override {}
  void supplying(const Unit& s, const Unit& t, int kind) override;
  void served(const Building& shop, const Unit& u) override;
  void built(const Building& shop, const Unit& u) override;
  // The lines that begin with the word.
  std::vector<std::string> only(const std::string& word) const;

  std::vector<std::string> lines;
};

// The same world with an application object on the virtual clock and a UI manager for the
// settings (no battle window), for turns that act through the game's orders. The computer's sight
// is what its units see (Mission::updateVisibility), so hidden enemies can ambush.
class AITurnFixture : public AIFixture {
 protected:
  explicit AITurnFixture(int width = 12, int height = 12);
  ~AITurnFixture() override;
  // The planner with the order log attached; on first use the sight of every side is computed.
  AIPlayer& planner();
  static std::string cell(CellPos c) { return "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")"; }

  ProgramFolder program;
  TestSys sys;
  GenericUI ui;
  OrderLog log;

 private:
  bool planned_ = false;
};
