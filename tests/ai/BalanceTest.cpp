// The roster's balance figures (tools/content/roster.md, written by roster.py from its own copy of
// the combat and production formulas) against the game's: every "counters" entry is an exchange
// the real fight can give, and every "computer score" is what the computer player's production
// scores the shipped type at even odds.
#include <gtest/gtest.h>

#include <algorithm>
#include <fstream>
#include <memory>
#include <sstream>
#include <string>
#include <vector>

#include "ai/AIPlayer.h"
#include "engine/CheckFile.h"
#include "game/Fight.h"
#include "game/GameTestKit.h"
#include "standin.h"
#include "support/ProgramRun.h"

namespace {

std::wstring wide(const std::string& s) { return std::wstring(s.begin(), s.end()); }

std::string trim(const std::string& s) {
  const size_t a = s.find_first_not_of(' ');
  const size_t b = s.find_last_not_of(' ');
  return a == std::string::npos ? "" : s.substr(a, b - a + 1);
}

struct Counter {
  std::string attacker;
  int dealt, taken, distance;
};

struct RosterRow {
  std::string type;
  std::vector<Counter> counters;
  int score;
};

// The roster table's rows: type in the first column, counters in the thirteenth, score last.
std::vector<RosterRow> rosterRows() {
  std::ifstream in(std::string(TVN_SOURCE_DIR) + "/tools/content/roster.md");
  std::vector<RosterRow> rows;
  bool inTable = false;
  for (std::string line; std::getline(in, line);) {
    if (line.rfind("| type |", 0) == 0) {
      inTable = true;
      continue;
    }
    if (!inTable || line.rfind("|---", 0) == 0) continue;
    if (line.empty() || line[0] != '|') break;
    std::vector<std::string> cells;
    std::istringstream split(line.substr(1));
    for (std::string cell; std::getline(split, cell, '|');) cells.push_back(trim(cell));
    if (cells.size() < 14) continue;
    RosterRow row{cells[0], {}, std::atoi(cells[13].c_str())};
    std::istringstream entries(cells[12]);
    for (std::string entry; std::getline(entries, entry, ',');) {
      entry = trim(entry);
      Counter c{"", 0, 0, 1};
      size_t at = entry.find(" at ");
      if (at != std::string::npos) {
        c.distance = std::atoi(entry.c_str() + at + 4);
        entry = entry.substr(0, at);
      }
      const size_t space = entry.rfind(' ');
      c.attacker = entry.substr(0, space);
      std::sscanf(entry.c_str() + space + 1, "%d:%d", &c.dealt, &c.taken);
      row.counters.push_back(c);
    }
    rows.push_back(row);
  }
  return rows;
}

// The layers a unit of the type can be met in, as the roster counts them.
std::vector<int> layersOf(const UnitType& t) {
  if (t.whereMove & (MoveAir | MoveHighAir))
    return t.hasTrait(TraitClimb) ? std::vector<int>{LayerAir, LayerHighAir} : std::vector<int>{LayerAir};
  if (t.whereMove & MoveSpace) return {LayerSpace};
  if (t.whereMove & MoveAnyWater)
    return t.hasTrait(TraitDive) ? std::vector<int>{LayerSurface, LayerUnderwater} : std::vector<int>{LayerSurface};
  return {LayerGround};
}

struct Range {
  int low, high;
  bool holds(int v) const { return v >= low && v <= high; }
};

// What the real fight gives on open ground at rank 1 and full strength, over the whole span of its
// random factor: damage dealt and taken.
struct Exchange {
  Range dealt{0, 0};
  Range taken{0, 0};
};

class Balance : public ::testing::Test {
 protected:
  void SetUp() override {
    // A program folder of the shipped data's own: the log lands there, not in the tree.
    linkProgramData(folder);
    standin::setModulePath(folder.folder() + L"balance_test");
    sys = std::make_unique<TestSys>();
    sys->attachRenderer(&pictures);
    sys->loadingScreen = 0;
    ASSERT_TRUE(loadCheckFile());
  }
  void TearDown() override {
    unitTypes.deleteAll();
    buildingTypes.deleteAll();
    freeCheckFile();
    sys->renderer = nullptr;
    sys.reset();
  }

  Exchange fight(const UnitType* attacker, const UnitType* defender, int layer, int distance) {
    World world(12, 12);
    Player* a = world.addPlayer(0, 0);
    Player* d = world.addPlayer(1, 1);
    Unit* x = world.addUnit(attacker, a, CellPos(5, 1));
    Unit* y = world.addUnit(defender, d, CellPos(5, 1 + distance));
    y->layer = layer;
    Exchange e;
    int slot = -1;
    const WeaponType* w = x->weaponAgainst(*y, &slot);
    if (!w) return e;
    Fight f(world.mission->map, x, y, -1);
    const int tA = x->troopers;
    const int tD = y->troopers;
    f.resolve(false);
    auto span = [](int power, int troopers, float strength, int armour, float toughness, int most) {
      return Range{std::min(most, fightDamage(power, 30, troopers, strength, armour, toughness)),
                   std::min(most, fightDamage(power, 33, troopers, strength, armour, toughness))};
    };
    e.dealt = span(w->power, tA, f.attackerStrength, defender->armor, f.defenderToughness, tD);
    if (f.defenderFired) {
      const WeaponType* back = defender->weapon(f.defenderWeapon);
      e.taken = span(back->power, tD, f.defenderStrength, attacker->armor, f.attackerToughness, tA);
    }
    return e;
  }

  CountingRenderer pictures;
  TempDir folder;
  std::unique_ptr<TestSys> sys;
};

TEST_F(Balance, TheRostersExchangesAreOnesTheGameFights) {
  const std::vector<RosterRow> rows = rosterRows();
  ASSERT_EQ(rows.size(), 35u);
  for (const RosterRow& row : rows) {
    const UnitType* defender = getUnitType(wide(row.type).c_str());
    ASSERT_NE(defender, nullptr) << row.type;
    for (const Counter& c : row.counters) {
      const UnitType* attacker = getUnitType(wide(c.attacker).c_str());
      ASSERT_NE(attacker, nullptr) << c.attacker;
      bool fought = false;
      std::string real;
      for (int layer : layersOf(*defender)) {
        const Exchange e = fight(attacker, defender, layer, c.distance);
        fought |= e.dealt.holds(c.dealt) && e.taken.holds(c.taken);
        real += " layer " + std::to_string(layer) + ": " + std::to_string(e.dealt.low) + "-" +
                std::to_string(e.dealt.high) + ":" + std::to_string(e.taken.low) + "-" + std::to_string(e.taken.high);
      }
      EXPECT_TRUE(fought) << c.attacker << " against " << row.type << " at " << c.distance << ": the roster says "
                          << c.dealt << ":" << c.taken << ", the game gives" << real;
    }
  }
}

TEST_F(Balance, TheRostersScoresAreTheComputersAtEvenOdds) {
  ProductionRatios even;
  even.air = even.ground = even.naval = 1.0f;
  even.ownCapturers = 3;  // no capture bonus: the roster leaves it out
  for (const RosterRow& row : rosterRows()) {
    const UnitType* t = getUnitType(wide(row.type).c_str());
    ASSERT_NE(t, nullptr) << row.type;
    EXPECT_EQ(productionScore(*t, even), row.score) << row.type;
  }
}

}  // namespace
