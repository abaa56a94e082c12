// Units on the map (or inside a building or carrier), and transports, the units that carry others.
#pragma once

#include <algorithm>
#include <cstdint>

#include "engine/NodeList.h"
#include "game/MapObject.h"
#include "game/UnitContainer.h"
#include "game/UnitType.h"

class BinaryFile;
class Building;
class Mission;

enum UnitLayer : int32_t {
  LayerGround = 1,
  LayerAir = 2,
  LayerHighAir = 3,
  LayerSpace = 4,
  LayerSurface = 5,
  LayerUnderwater = 6,
};

// State bits kept above the ability byte of a unit's flags.
enum UnitState : uint32_t {
  StateActed = 0x400000,
  StateHold = 0x800000,
  StateMoved = 0x1000000,
  StateAttacked = 0x2000000,
  StateInside = 0x4000000,
  StateDone = 0x8000000,
  StateAssigned = 0x10000000,
  StateTurnBits = StateActed | StateMoved | StateAttacked | StateDone | StateAssigned,
};

enum SupplyKind { SupplyRefuel = 0, SupplyReammo = 1, SupplyRepair = 2 };

constexpr int MinRank = 1;
constexpr int MaxRank = 12;

// The target class that hits a layer, 0 outside 1..6.
uint32_t targetClassOfLayer(int layer);
// The canSupply bit of a layer: 1 shifted left by the layer.
uint32_t supplyBitOfLayer(int layer);

class Unit : public Node, public MapObject {
 public:
  Unit(const UnitType* unitType, Player* unitOwner, CellPos where);
  // Leaves the container that holds it, so no container keeps a pointer to a deleted unit.
  ~Unit() override;

  virtual void takeLosses(int losses);

  // The rest of a unit record, after type name, owner and cell (Mission::loadUnit reads those).
  // False for a record the unit cannot hold: a layer outside 1..6 or a rank outside 1..12. More
  // troopers or fuel than the type allows now are cut to its maximum, and the cut is logged.
  bool load(BinaryFile& file);
  // The whole unit record.
  void save(BinaryFile& file) const;

  bool isHitBy(const WeaponType* weapon) const;
  void addRank(int delta);
  // The strongest usable weapon whose targets meet the mask and, when distance is not 0, whose
  // range holds the distance; the first wins among equal powers. slot (may be null) gets its
  // index, -1 when there is none.
  const WeaponType* bestWeapon(uint32_t mask, int* slot, int distance) const;
  int bestWeaponPower(uint32_t mask) const;
  const WeaponType* longestRangeWeapon(uint32_t mask) const;
  const WeaponType* longestRangeWeaponVs(const Unit& target) const;
  const WeaponType* weaponAgainst(const Unit& target, int* slot) const;
  // The same for a target of that layer on that cell.
  const WeaponType* weaponAgainst(int32_t layer, CellPos target, int* slot) const;
  // The distances 1 to 63 at which a usable weapon whose targets meet the mask reaches, bit d for
  // distance d: where bestWeapon(mask, ..., d) finds one, for a unit that asks it of many cells.
  uint64_t distancesReached(uint32_t mask) const;
  // Whether the weapon in the slot can fire at the target from where this unit stands: it has
  // ammunition, hits the target's layer and reaches its distance.
  bool canFireAt(int slot, const Unit& target) const;
  // Combat value: (armor + 30 * rank + power) * troopers / max troopers.
  int strength(const WeaponType* weapon) const;
  const WeaponType* weaponAt(int slot) const { return type->weapon(slot); }
  bool canEnter(const Building& building) const;
  int weight() const { return type->weight; }
  // Full fuel; the refuel tools, or with all every weapon, get their charges back.
  void refuel(bool all);
  // Every weapon that fires gets its ammunition back; tools do not.
  void reammo();
  // Full troopers, the rank diluted by the newcomers.
  void repair();
  bool needsSupplyFrom(const Unit& supplier, int kind) const;
  // High air comes down to air and underwater up to the surface.
  void normalizeLayer();
  bool canAttack(const Unit& target) const;
  // Whether this unit, a carrier, can take one more unit of the type now.
  bool canCarryType(const UnitType& carried) const;

  bool hasFlag(uint32_t bits) const { return (flags & bits) != 0; }
  void setFlag(uint32_t bits) { flags |= bits; }
  void clearFlag(uint32_t bits) { flags &= ~bits; }
  int maxTroopers() const { return type->maxTroopers; }
  // What a unit that may move after firing still walks: the points its move left, no more than
  // its fuel, as for any move.
  int32_t pointsAfterFire() const { return std::min<int32_t>(movePointsLeft, fuel); }

  uint8_t facing = 0;
  int32_t layer = LayerGround;
  uint8_t rank = 1;
  uint8_t troopers = 0;
  uint8_t fuel = 0;
  uint32_t flags = 0;
  int32_t ammo[MaxWeapons] = {0, 0, 0, 0};
  const UnitType* type;  // not owned
  int32_t movePointsLeft = 0;
  // The container holding the unit, kept by UnitContainer::add and UnitContainer::remove.
  UnitContainer* container = nullptr;
  // Its place in the mission's unit list, which only grows at its end: a unit that joined later
  // has a higher number (Mission::addUnit). Searches that meet units in another order break
  // ties by it as the list would.
  uint32_t serial = 0;
};

class Transport : public Unit, public UnitContainer {
 public:
  Transport(const UnitType* unitType, Player* unitOwner, CellPos where);
  // The carrier loses first; every carried unit then loses a random share, or everything when the
  // carrier is gone. Dead cargo goes the one way every lost unit goes (Game::destroyUnit).
  void takeLosses(int losses) override;
  // Moves the cargo along.
  void setPos(CellPos where) override;
};

// The unit as a carrier, or null when it is not one.
Transport* asTransport(Unit* unit);
const Transport* asTransport(const Unit* unit);
