/*
 * Builds a two-player game around a 12 x 12 world for order tests. The constructor attaches the UI
 * manager to the test system, adds blue (human, current player) and red (computer), opens turn 1,
 * and fills the shelf with nine unit types made from a few TypeSpec variants. seeAll and blueSees
 * set what the players see, clearMap empties the board between table rows, and kills turns the
 * mission history into short strings. The destructor clears the game's selection, cursor and
 * animation state and the text table, then detaches the UI, so the next test starts without them.
 */
#include "game/PlayKit.h"

#include <sstream>

#include "crt.h"
#include "engine/TextTable.h"
#include "game/HistoryEvent.h"
#include "standin.h"

namespace {
// Fills in the display text and move sound from the name itself, so no script or string file has
// to be loaded; for "tank" they become "The tank" and "move_tank".
UnitType* typed(TypeShelf& shelf, const wchar_t* name, TypeSpec spec) {
  spec.name = name;
  UnitType* t = shelf.unit(spec);
  t->displayText = std::wstring(L"The ") + name;
  t->moveSound = std::wstring(L"move_") + name;
  return t;
}
}  // namespace

// mission binds to the world's mission here; world is declared before mission in the class, so it
// is already built at this point.
PlayKit::PlayKit() : mission(*world.mission) {
  s.setUI(&ui);
  s.loadingScreen = 0;
  blue = world.addPlayer(0, 0, PlayerHuman);
  red = world.addPlayer(1, 1, PlayerComputer);
  mission.currentPlayer = 0;
  mission.turn = 1;
  game.turnRunning = 1;

  TypeSpec ground;
  ground.sight = 2;
  tank = typed(shelf, L"tank", ground);
  // The numbers after the type are a first value (0 on the supply tools), the minimum and maximum
  // reach, and the charges; the range tests show 2 and 3 becoming minRange and maxRange.
  TypeShelf::addWeapon(tank, 20, 1, 1, 5, TargetGround);
  // Copying ground keeps sight 2 for every type derived from it; boat and flier start from a
  // default spec instead.
  TypeSpec gun = ground;
  gun.traits = TraitMoveAfterFire;
  artillery = typed(shelf, L"artillery", gun);
  TypeShelf::addWeapon(artillery, 30, 2, 3, 4, TargetGround);
  TypeSpec supplier = ground;
  supplier.canSupply = supplyBitOfLayer(LayerGround) | supplyBitOfLayer(LayerAir);
  tanker = typed(shelf, L"tanker", supplier);
  TypeShelf::addWeapon(tanker, 0, 1, 1, 3, TargetRefuel);
  // Copies supplier so the medic keeps the ground and air supply bits and only adds the slow
  // ability.
  TypeSpec slowSupplier = supplier;
  slowSupplier.ability = AbilitySlow;
  medic = typed(shelf, L"medic", slowSupplier);
  TypeShelf::addWeapon(medic, 0, 1, 1, 2, TargetRepair);
  loader = typed(shelf, L"loader", supplier);
  TypeShelf::addWeapon(loader, 0, 1, 1, 2, TargetReammo);
  TypeSpec boat;
  boat.whereMove = MoveWater | MoveUnderwater;
  boat.traits = TraitDive;
  sub = typed(shelf, L"sub", boat);
  TypeSpec flier;
  flier.whereMove = MoveAir | MoveHighAir;
  flier.traits = TraitClimb;
  heli = typed(shelf, L"heli", flier);
  TypeSpec carrier = ground;
  carrier.ability = AbilityTransport;
  carrier.capacity = 40;
  carrier.canCarry = {L"tank"};
  carrier.weight = 20;
  truck = typed(shelf, L"truck", carrier);
  TypeSpec tracked = ground;
  tracked.traits = TraitTracks;
  tracked.moveRange = 6;
  crawler = typed(shelf, L"crawler", tracked);
}

PlayKit::~PlayKit() {
  // selected can point at a unit owned by this fixture's world, which is destroyed after this body
  // runs, so the pointer is cleared first.
  game.selected = nullptr;
  game.turnRunning = 0;
  game.moveAnimation = 0;
  game.explosion = 0;
  game.cursor = CellPos();
  game.cursorShown = 0;
  texts.table.clear();
  // ui is destroyed before s, so the test system is detached from it first.
  s.setUI(nullptr);
}

void PlayKit::seeAll() {
  for (Player* p : each<Player>(mission.players)) world.exploreAll(p, true);
}

void PlayKit::blueSees(const std::vector<CellPos>& cells) {
  for (Player* p : each<Player>(mission.players)) world.exploreAll(p, false);
  // assign overwrites whatever exploreAll left, so only the listed cells end up seen; on this 12 x
  // 12 map n is 144.
  size_t n = world.map().cells.size();
  blue->visible.assign(n, 0);
  blue->unitVisible.assign(n, 0);
  blue->unitSight.assign(n, 0);
  for (CellPos c : cells) {
    const size_t i = static_cast<size_t>(world.map().index(c));
    blue->visible[i] = blue->unitVisible[i] = 1;
    blue->unitSight[i] = SightOfUnits;
  }
}

void PlayKit::clearMap() {
  world.removeUnits();
  // Each building is taken off its cell before deleteAll, so no cell keeps a pointer to a deleted
  // building.
  for (Building* b : each<Building>(mission.buildings)) world.map().setBuilding(nullptr, b->cell);
  mission.buildings.deleteAll();
  for (MapCell& c : world.map().cells) c = MapCell();
  mission.history.deleteAll();
  mission.events.deleteAll();
  game.selected = nullptr;
  blue->orderMode = 0;
  red->orderMode = 0;
  view.calls.clear();
  view.battles.clear();
  view.weaponAnswer = nullptr;
  view.explosionFrames = 0;
}

void PlayKit::seed(unsigned value) { crt::srand(value); }

std::vector<std::string> PlayKit::kills() const {
  std::vector<std::string> out;
  for (const HistoryEvent* h : each<HistoryEvent>(mission.history)) {
    std::ostringstream line;
    // int() makes the player id print as a number; player 1 with text "tank" at (4, 5) gives
    // "1:tank@4,5".
    line << int(h->playerId) << ":" << standin::toUtf8(h->unitText) << "@" << h->cell.x << "," << h->cell.y;
    out.push_back(line.str());
  }
  return out;
}
