/*
 * Builds the computer player's test fixtures: two players and a roster of unit types on the shelf,
 * shops whose types the fixture keeps, a planner made on first use, and a listener that writes
 * each order as one text line. AITurnFixture adds a UI manager, a running turn and a fixed random
 * seed, and hangs the log on the planner the first time planner() is called.
 */
#include "ai/AITestKit.h"

#include "crt.h"
#include "game/Building.h"
#include "game/GameEvent.h"
#include "support/Runaway.h"

namespace {
// A power of 0 or less leaves the type unarmed; otherwise it gets a single weapon with that power,
// range span and target bits.
UnitType* make(TypeShelf& shelf, TypeSpec spec, int power, int minrange, int maxrange, uint32_t targets) {
  UnitType* t = shelf.unit(spec);
  if (power > 0) TypeShelf::addWeapon(t, power, minrange, maxrange, 10, targets);
  return t;
}

TypeSpec spec(const wchar_t* name, uint32_t whereMove = MoveGround, uint32_t ability = 0) {
  TypeSpec s;
  s.name = name;
  s.whereMove = whereMove;
  s.ability = ability;
  return s;
}
}  // namespace

AIFixture::AIFixture(int width, int height) : world(width, height) {
  human = world.addPlayer(0, 0, PlayerHuman);
  computer = world.addPlayer(1, 1, PlayerComputer);
  // Makes it the computer's turn.
  world.mission->currentPlayer = 1;
  game.computerProgressTotal = game.computerProgressDone = 0;
  tank = make(shelf, spec(L"tank"), 20, 1, 1, TargetGround | TargetWater);
  rifle = make(shelf, spec(L"rifle", MoveGround, AbilityCapture), 10, 1, 1, TargetGround);
  howitzer = make(shelf, spec(L"howitzer", MoveGround, AbilitySlow), 30, 2, 4, TargetGround | TargetWater);
  flak = make(shelf, spec(L"flak"), 25, 1, 2, TargetAir);
  jet = make(shelf, spec(L"jet", MoveAir), 20, 1, 1, TargetAir | TargetGround);
  boat = make(shelf, spec(L"boat", MoveWater | MoveDeepWater | MoveShallowWater), 15, 1, 1, TargetWater);
  TypeSpec t = spec(L"truck", MoveGround, AbilityRefuel | AbilityReammo | AbilityRepair);
  // The truck can supply units on the ground and air layers.
  t.canSupply = supplyBitOfLayer(LayerGround) | supplyBitOfLayer(LayerAir);
  truck = shelf.unit(t);
  // Its three tools are zero-power weapons reaching 0 to 1 cells, one for each of repair, refuel
  // and reammo.
  TypeShelf::addWeapon(truck, 0, 0, 1, 4, TargetRepair);
  TypeShelf::addWeapon(truck, 0, 0, 1, 200, TargetRefuel);
  TypeShelf::addWeapon(truck, 0, 0, 1, 6, TargetReammo);
}

AIFixture::~AIFixture() {
  // game is not the fixture's own, so the planner goes first and the selection is cleared, leaving
  // no later test a unit of this world.
  ai_.reset();
  game.selected = nullptr;
}

Building* AIFixture::building(Player* owner, int x, int y, uint32_t shopFlags, int id) {
  // Each call makes a new type; shops_ keeps it alive as long as the fixture, since the building
  // only points at it.
  auto type = std::make_unique<BuildingType>();
  type->name = L"shop";
  type->flags = shopFlags;
  type->footprint = {FootprintCell{6, 0, 1}};
  Building* b = world.addBuilding(type.get(), owner, CellPos(x, y));
  b->id = static_cast<int16_t>(id);
  // Counted after the building is added, so the first shop is named shop1.
  b->name = L"shop" + std::to_wstring(world.mission->buildings.count());
  shops_.push_back(std::move(type));
  return b;
}

AIPlayer& AIFixture::ai() {
  if (!ai_) {
    // Both sides see the whole map before the planner is built.
    world.exploreAll(human, true);
    world.exploreAll(computer, true);
    ai_ = std::make_unique<AIPlayer>(game, world.mission);
  }
  return *ai_;
}

void AIFixture::winByCapturing(const Building* b, const Player* p) {
  GameEvent* e = new GameEvent;
  e->playerId = p->id;
  e->condition = EventBuildingCaptured;
  e->action = ActionWin;
  e->objectId = b->id;
  world.mission->events.append(e);
}

std::vector<std::string> AIFixture::objectiveList() {
  std::vector<std::string> out;
  // Calls ai(), so it makes the planner if no test has yet.
  for (const AIObjective* o : each<AIObjective>(ai().objectives)) {
    std::string s = narrow(o->name);
    if (o->target) s += " (" + std::to_string(o->target->cell.x) + "," + std::to_string(o->target->cell.y) + ")";
    out.push_back(s + " " + std::to_string(o->priority));
  }
  return out;
}

std::vector<std::string> AIFixture::unitNames(const AIObjective& o) {
  std::vector<std::string> out;
  // An allocation node without a unit shows as "-".
  for (const AIAllocNode* n : each<AIAllocNode>(o.units)) out.push_back(n->unit ? narrow(n->unit->type->name) : "-");
  return out;
}

namespace {
std::string where(CellPos c) { return "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")"; }
std::string named(const Unit& u) { return narrow(u.type->name); }
}  // namespace

void OrderLog::moving(const Unit& u, CellPos from, CellPos to) {
  recordBounded(lines, "move " + named(u) + " " + where(from) + "->" + where(to), "orders");
}

void OrderLog::attacking(const Unit& a, const Unit& d) {
  recordBounded(lines, "attack " + named(a) + " on " + named(d), "orders");
}

void OrderLog::supplying(const Unit& s, const Unit& t, int kind) {
  // kind must be 0, 1 or 2.
  static const char* const kinds[] = {"refuel", "reammo", "repair"};
  recordBounded(lines, std::string(kinds[kind]) + " " + named(s) + " -> " + named(t), "orders");
}

void OrderLog::served(const Building& shop, const Unit& u) {
  recordBounded(lines, "served " + named(u) + " in " + narrow(shop.name), "orders");
}

void OrderLog::built(const Building& shop, const Unit& u) {
  recordBounded(lines, "build " + named(u) + " in " + narrow(shop.name), "orders");
}

std::vector<std::string> OrderLog::only(const std::string& word) const {
  std::vector<std::string> out;
  for (const std::string& l : lines)
    if (l.compare(0, word.size() + 1, word + " ") == 0) out.push_back(l);
  return out;
}

AITurnFixture::AITurnFixture(int width, int height) : AIFixture(width, height) {
  sys.setUI(&ui);
  sys.loadingScreen = 0;
  ui.setIntVar(L"BattleSpeed", 2);
  world.mission->turn = 1;
  game.turnRunning = 1;
  // A fixed seed gives each test the same random draws.
  crt::srand(1);
}

// Undoes the turn state the constructor and any orders left in game, and detaches the UI manager
// from sys.
AITurnFixture::~AITurnFixture() {
  game.selected = nullptr;
  game.turnRunning = 0;
  game.moveAnimation = 0;
  game.cursor = CellPos();
  sys.setUI(nullptr);
}

AIPlayer& AITurnFixture::planner() {
  if (!planned_) {
    // ai() runs first, so its explored map is in place before updateVisibility recomputes every
    // side's sight; the log is attached only once.
    ai();
    world.mission->updateVisibility();
    ai().listener = &log;
    planned_ = true;
  }
  return ai();
}
