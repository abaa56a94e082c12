#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <random>

#include "engine/CheckFile.h"
#include "game/GameTestKit.h"
#include "standin.h"
#include "support/ProgramRun.h"
#include "support/TempDir.h"

namespace {
class Sight : public ::testing::Test {
 protected:
  TypeShelf shelf;
  World world{12, 12};
  Player* blue = world.addPlayer(0, 0);
  Player* ally = world.addPlayer(1, 0);
  Player* red = world.addPlayer(2, 1);

  UnitType* looker(int sight, uint32_t whereMove = MoveGround, uint32_t traits = 0) {
    TypeSpec s;
    s.sight = sight;
    s.whereMove = whereMove;
    s.traits = traits;
    return shelf.unit(s);
  }
  UnitType* jammer(int jamming) {
    TypeSpec s;
    s.name = L"jammer";
    s.sight = 1;
    s.jamming = jamming;
    return shelf.unit(s);
  }
  void update() { blue->computeSightFromNothing(*world.mission); }
  bool seen(CellPos c) const { return blue->visible[world.mission->map->index(c)] != 0; }
  bool unitSeen(CellPos c) const { return blue->unitVisible[world.mission->map->index(c)] != 0; }
  bool explored(CellPos c) const { return blue->explored[world.mission->map->index(c)] != 0; }
  // The cells blue sees, in rings around a centre: how many at each distance 0 to 4.
  std::vector<int> seenByDistance(CellPos centre) const {
    std::vector<int> counts(5, 0);
    for (int y = 0; y < world.mission->map->height; ++y)
      for (int x = 0; x < world.mission->map->width; ++x) {
        int d = cellDistance({x, y}, centre);
        if (d < 5 && seen({x, y})) ++counts[static_cast<size_t>(d)];
      }
    return counts;
  }
};

TEST_F(Sight, TheRingsASightRangeReaches) {
  struct {
    int sight;
    bool jammed;
    std::vector<int> rings;
  } cases[] = {{1, false, {1, 0, 0, 0, 0}}, {2, true, {1, 6, 0, 0, 0}}, {4, false, {1, 6, 12, 18, 0}}};
  for (const auto& c : cases) {
    Unit* u = world.addUnit(looker(c.sight), blue, {6, 6});
    Unit* j = c.jammed ? world.addUnit(jammer(5), red, {6, 5}) : nullptr;  // the neighbours are seen all the same
    update();
    EXPECT_EQ(seenByDistance({6, 6}), c.rings) << "sight " << c.sight;
    for (Unit* gone : {u, j}) {
      if (!gone) continue;
      game.destroyUnit(gone);
    }
  }
}

// Sight is walked in steps of the cell index where its rings lie inside the map and cell by cell
// where they reach over an edge: the seen cells are those in range wherever the unit stands, in
// even and odd columns, at the edges and in the corners.
TEST_F(Sight, EveryCellInRangeIsSeenWhereverTheUnitStands) {
  const Map& map = *world.mission->map;
  UnitType* type = looker(4);
  for (int y = 0; y < map.height; ++y)
    for (int x = 0; x < map.width; ++x) {
      Unit* u = world.addUnit(type, blue, {x, y});
      update();
      for (int cy = 0; cy < map.height; ++cy)
        for (int cx = 0; cx < map.width; ++cx)
          ASSERT_EQ(seen({cx, cy}), cellDistance({x, y}, {cx, cy}) <= 3)
              << "unit at " << x << "," << y << ", cell " << cx << "," << cy;
      game.destroyUnit(u);
    }
}

TEST_F(Sight, HillsAndRocksHideWhatLiesBehindHighGroundShowsIt) {
  world.paint({"", "", "", "......h.....", "............", "............", "............", "......r.....",
               "............", "......r....."});
  // Sight 4 from (6, 6): the hill at (6, 3) and the rocks at (6, 9) are three away.
  Unit* u = world.addUnit(looker(4), blue, {6, 6});
  update();
  EXPECT_TRUE(seen({3, 6}));   // plains three away: 0 < 1
  EXPECT_FALSE(seen({6, 3}));  // a hill three away: 2 < 1 fails
  EXPECT_FALSE(seen({6, 9}));
  EXPECT_TRUE(seen({6, 7}));   // rocks next to the unit: the first ring is always seen
  // On a hill a ground unit sees rocks three away (6 - 6 < 1).
  world.map().cellAt(CellPos(6, 6)).terrain = TerrainHills;
  update();
  EXPECT_TRUE(seen({6, 9}));
  EXPECT_TRUE(seen({6, 3}));
  // A flier gains nothing from the hill below it.
  game.destroyUnit(u);
  world.addUnit(looker(4, MoveAir), blue, {6, 6});
  update();
  EXPECT_FALSE(seen({6, 9}));
  EXPECT_FALSE(seen({6, 3}));
}

TEST_F(Sight, EnemyJammersCloudTheirRingsWhenOutInTheOpen) {
  // The looker sees everything two away on plains (0 < 3); the jammer's 3 reaches two from it.
  world.addUnit(looker(5), blue, {2, 6});
  struct {
    Player* owner;
    bool carried;
    bool jammed;
  } cases[] = {{red, false, true}, {red, true, false}, {ally, false, false}};  // a friend's jammer jams nothing
  // In the sight computed from nothing and in the one the game keeps.
  for (bool kept : {false, true})
    for (const auto& c : cases) {
      SCOPED_TRACE(testing::Message() << (kept ? "kept" : "from nothing") << ", carried " << c.carried);
      Unit* j = world.addUnit(jammer(3), c.owner, {5, 6});
      if (c.carried) j->setFlag(StateInside);
      if (kept)
        world.mission->updateVisibility();
      else
        update();
      // (4, 6) is two from the looker and one from the jammer; (3, 4) is two from the looker, three
      // from the jammer; the jammer's own cell is three from the looker (0 < 2 unjammed).
      EXPECT_EQ(seen({5, 6}), !c.jammed);
      EXPECT_EQ(seen({4, 6}), !c.jammed);
      EXPECT_EQ(seen({4, 5}), !c.jammed);  // two from the jammer: jammed too
      EXPECT_TRUE(seen({3, 4}));
      game.destroyUnit(j);
    }
}

// A jammer held in a shop or carried jams nothing: in the sight the game keeps from one update to
// the next as in the sight computed from nothing, after it goes in, moves on and comes out.
TEST_F(Sight, AJammerInAShopOrACarrierJamsNothingInTheKeptSightEither) {
  world.addUnit(looker(5), blue, {2, 6});
  Unit* j = world.addUnit(jammer(3), red, {5, 6});
  Building* shop = world.addBuilding(shelf.building(ShopLand | ShopFactory), red, {5, 5});
  TypeSpec lorry;
  lorry.name = L"lorry";
  lorry.ability = AbilityTransport;
  lorry.capacity = 40;
  lorry.canCarry = {L"jammer"};
  world.addUnit(shelf.unit(lorry), red, {5, 7});
  Player twin;
  twin.team = blue->team;
  twin.explored = blue->explored;
  auto check = [&](const char* where, bool jammed) {
    world.mission->updateVisibility();
    twin.computeSightFromNothing(*world.mission);
    EXPECT_EQ(seen({4, 6}), !jammed) << where;  // one or two from every place of the jammer
    EXPECT_EQ(blue->visible, twin.visible) << where;
  };
  check("in the open", true);
  world.map().placeUnit(nullptr, {5, 6});
  world.map().placeUnit(j, {5, 5});
  ASSERT_EQ(j->container, shop);
  check("held in the shop", false);
  shop->remove(j);
  world.map().placeUnit(j, {5, 7});
  ASSERT_TRUE(j->hasFlag(StateInside));
  check("carried", false);
  j->container->remove(j);
  world.map().placeUnit(j, {5, 6});
  check("out again", true);
}

TEST_F(Sight, SubmarinesHideFromLookersWithoutTheTrait) {
  TypeSpec subSpec;
  subSpec.whereMove = MoveUnderwater | MoveWater | MoveDeepWater;
  UnitType* subType = shelf.unit(subSpec);
  world.paint(std::vector<std::string>(12, "wwwwwwwwwwww"));
  Unit* sub = world.addUnit(subType, red, {6, 5});
  sub->layer = LayerUnderwater;
  Unit* mine = world.addUnit(subType, blue, {6, 8});
  mine->layer = LayerUnderwater;
  Unit* destroyer = world.addUnit(looker(4, MoveWater), blue, {6, 6});
  update();
  EXPECT_TRUE(seen({6, 5}));
  EXPECT_FALSE(unitSeen({6, 5}));
  EXPECT_TRUE(unitSeen({6, 8}));  // one's own submarine
  sub->layer = LayerSurface;
  update();
  EXPECT_TRUE(unitSeen({6, 5}));
  sub->layer = LayerUnderwater;
  game.destroyUnit(destroyer);
  world.addUnit(looker(4, MoveWater, TraitSeeUboat), blue, {6, 6});
  update();
  EXPECT_TRUE(unitSeen({6, 5}));
}

TEST_F(Sight, FriendsShareTheirSightBuildingsSeeOnlyTheMap) {
  BuildingType* tower = shelf.building(ShopLand);
  tower->sight = 3;
  BuildingType* hut = shelf.building(ShopLand);
  hut->sight = 1;
  world.paint({"", "", "", "", "", "", "", "", "hhhhhhhhhhhh"});
  world.addUnit(looker(2), ally, {1, 1});
  world.addBuilding(tower, ally, {6, 9});
  world.addBuilding(tower, nullptr, {10, 2});
  world.addBuilding(hut, blue, {2, 10});
  world.addUnit(jammer(4), red, {6, 10});
  update();
  EXPECT_TRUE(seen({1, 1}) && seen({1, 2}) && unitSeen({1, 2}));  // the ally's unit
  EXPECT_FALSE(seen({1, 3}));
  for (CellPos c : {CellPos(6, 9), CellPos(6, 8), CellPos(6, 7), CellPos(8, 8)}) {
    EXPECT_TRUE(seen(c)) << c.x << "," << c.y;  // over hills and jamming
    EXPECT_FALSE(unitSeen(c)) << c.x << "," << c.y;
  }
  EXPECT_FALSE(seen({6, 6}));
  EXPECT_FALSE(seen({10, 2}));  // a building without owner shows nobody anything
  EXPECT_FALSE(seen({10, 3}));
  EXPECT_TRUE(seen({2, 10}));  // sight 1: only its own cell
  EXPECT_FALSE(seen({2, 11}));
}

TEST_F(Sight, ExploredCellsStayExplored) {
  Unit* u = world.addUnit(looker(3), blue, {2, 2});
  update();
  ASSERT_TRUE(seen({2, 4}));
  world.map().placeUnit(nullptr, {2, 2});
  world.map().placeUnit(u, {9, 9});
  update();
  EXPECT_FALSE(seen({2, 4}));
  EXPECT_TRUE(explored({2, 4}));
  EXPECT_FALSE(explored({5, 5}));
  for (size_t i = 0; i < blue->visible.size(); ++i) {
    EXPECT_LE(blue->unitVisible[i], blue->visible[i]);
    EXPECT_LE(blue->visible[i], blue->explored[i]);
  }
}

// What the game's sight shows goes into the explored grid cell by cell, also on a map of 22 x 14
// (308 cells, no multiple of eight) with its corner cells the last seen.
TEST(SightOfTheGame, IsExploredInEveryCellWhateverTheMapsSize) {
  TypeShelf shelf;
  World world{22, 14};
  Player* blue = world.addPlayer(0, 0);
  TypeSpec eyes;
  eyes.sight = 3;
  world.addUnit(shelf.unit(eyes), blue, {21, 13});
  world.mission->updateVisibility();
  ASSERT_EQ(blue->visible[world.map().index({21, 13})], 1);
  EXPECT_EQ(blue->explored, blue->visible);
}

// The mission's sight, kept by team from one update to the next, against every player's sight
// computed from nothing, after every few changes of a game on the shipped Frontier (every unit
// type, jammers and submarines among them): moves, dives, units lost, built in the open and in
// shops, boarding carriers and buildings near or anywhere (jammers too, held or carried),
// buildings and units changing hands where they stand, a player changing sides.
class KeptSight : public ::testing::Test {
 protected:
  void SetUp() override {
    standin::captureDebugOutput(true);
    // A program folder of the shipped data's own: the log lands there, not in the tree.
    linkProgramData(work);
    standin::setModulePath(work.folder() + L"game_tests");
    sys = std::make_unique<TestSys>();
    ASSERT_TRUE(sys->attachRenderer(&pictures));
    ASSERT_TRUE(loadCheckFile());
    mission.reset(Mission::loadFile((std::wstring(sys->folder) + L"maps\\frontier.bim").c_str(), nullptr));
    ASSERT_NE(mission, nullptr);
    game.mission = mission.get();
  }
  void TearDown() override {
    game.mission = nullptr;
    mission.reset();
    unitTypes.deleteAll();
    buildingTypes.deleteAll();
    freeCheckFile();
    if (sys) sys->renderer = nullptr;
  }

  Map& map() { return *mission->map; }
  template <class T>
  T* pick(const NodeList& list) {
    const int n = list.count();
    return n ? static_cast<T*>(list.at(static_cast<int>(random() % static_cast<unsigned>(n)))) : nullptr;
  }
  // A cell within reach of the given one that nothing stands on or covers.
  bool freeCellNear(CellPos at, int reach, CellPos& out) {
    for (int tries = 0; tries < 20; ++tries) {
      const unsigned side = static_cast<unsigned>(2 * reach + 1);
      CellPos c(at.x + static_cast<int>(random() % side) - reach, at.y + static_cast<int>(random() % side) - reach);
      if (map().contains(c) && !map().objectAt(c) && !map().cellAt(c).building) {
        out = c;
        return true;
      }
    }
    return false;
  }
  // One change of the kinds a game makes between two sight updates. Half of them are of jammers,
  // submarines and those who see them, of which Frontier has few.
  void change() {
    Unit* u = pick<Unit>(mission->units);
    for (int tries = 0; random() % 2 && tries < 50; ++tries) {
      const UnitType& t = *u->type;
      if (t.jamming || t.hasTrait(TraitDive | TraitSeeUboat)) break;
      u = pick<Unit>(mission->units);
    }
    const bool onGrid = u && map().objectAt(u->cell) == u;
    CellPos c;
    switch (random() % 12) {
      case 0:
      case 1:
      case 2:  // a move, its cargo with it; some far, so that the sides mix
        if (onGrid && freeCellNear(u->cell, random() % 2 ? 6 : 64, c)) {
          map().placeUnit(nullptr, u->cell);
          map().placeUnit(u, c);
        }
        break;
      case 3:  // a submarine dives or comes up
        for (Unit* s : each<Unit>(mission->units))
          if (s->type->hasTrait(TraitDive) && random() % 3 == 0)
            s->layer = s->layer == LayerUnderwater ? LayerSurface : LayerUnderwater;
        break;
      case 4:
        if (u) game.destroyUnit(u);
        break;
      case 5:  // built on a free cell, or in a shop
        if (random() % 2) {
          if (u && freeCellNear(u->cell, 6, c)) mission->createUnit(u->type, pick<Player>(mission->players)->id, c);
        } else if (Building* b = pick<Building>(mission->buildings)) {
          if (u) b->buildUnit(u->type);
        }
        break;
      case 6:  // boards a neighbouring carrier or building, or any, or leaves its own
        if (onGrid && random() % 2) {
          const MapObject* into = nullptr;
          if (random() % 2) {
            into = pick<Building>(mission->buildings);
          } else {
            for (int tries = 0; tries < 20 && !into; ++tries)
              if (const Unit* t = pick<Unit>(mission->units); t != u && asTransport(t) && map().objectAt(t->cell) == t)
                into = t;
          }
          if (into) {
            map().placeUnit(nullptr, u->cell);
            map().placeUnit(u, into->cell);
          }
        } else if (onGrid) {
          for (int d = 0; d < HexDirections; ++d) {
            CellPos n;
            if (map().neighbour(u->cell, d, n) != 0 || !map().objectAt(n)) continue;
            map().placeUnit(nullptr, u->cell);
            map().placeUnit(u, n);
            break;
          }
        } else if (u && u->container && freeCellNear(u->cell, 6, c)) {
          u->container->remove(u);
          map().placeUnit(u, c);
        }
        break;
      case 7:
      case 8:
        if (Building* b = pick<Building>(mission->buildings))
          b->owner = random() % 4 == 0 ? nullptr : pick<Player>(mission->players);
        break;
      case 9:  // goes over to another player where it stands, as those in a captured building do
        if (u) u->owner = pick<Player>(mission->players);
        break;
      case 10:  // a jammer let out of its carrier or shop, not set down yet: it jams where it was
        for (Unit* h : each<Unit>(mission->units))
          if (h->container && h->type->jamming && random() % 2) {
            h->container->remove(h);
            break;
          }
        break;
      default:
        if (random() % 4 == 0) {
          Player* p = pick<Player>(mission->players);
          p->team = static_cast<uint8_t>(1 - p->team);
        }
        break;
    }
  }

  TempDir work;
  std::unique_ptr<TestSys> sys;
  CountingRenderer pictures;
  std::unique_ptr<Mission> mission;
  std::mt19937 random{20250611};
};

TEST_F(KeptSight, IsTheSightComputedFromNothingAfterEveryChange) {
  // Each player's twin, seeing from nothing what the player's team sees.
  std::vector<std::unique_ptr<Player>> twins;
  for (const Player* p : each<Player>(mission->players)) {
    twins.push_back(std::make_unique<Player>());
    twins.back()->explored = p->explored;
  }
  // Frontier's submarines keep to their own waters: under water and among the others with them.
  for (Unit* s : each<Unit>(mission->units)) {
    CellPos c;
    if (!s->type->hasTrait(TraitDive) || map().objectAt(s->cell) != s || !freeCellNear(s->cell, 64, c)) continue;
    map().placeUnit(nullptr, s->cell);
    map().placeUnit(s, c);
    s->layer = LayerUnderwater;
  }
  for (int step = 0; step < 600; ++step) {
    for (int n = 1 + static_cast<int>(random() % 3); n > 0; --n) change();
    mission->updateVisibility();
    int k = 0;
    for (const Player* p : each<Player>(mission->players)) {
      Player& twin = *twins[static_cast<size_t>(k++)];
      twin.team = p->team;
      twin.computeSightFromNothing(*mission);
      SCOPED_TRACE(testing::Message() << "step " << step << ", player " << int(p->id));
      ASSERT_EQ(p->visible, twin.visible);
      ASSERT_EQ(p->unitVisible, twin.unitVisible);
      ASSERT_EQ(p->unitSight, twin.unitSight);
      ASSERT_EQ(p->explored, twin.explored);
    }
  }
}
}  // namespace
