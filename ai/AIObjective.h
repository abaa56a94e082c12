// What the computer player works for during one turn: one objective per building that matters to
// its side (defend an own one, capture a foreign one) and three general ones (find supply, attack,
// supply), each with the units given to it and, for a building, the enemy strength near it that
// is still to be matched.
#pragma once

#include <cstdint>
#include <string>

#include "engine/NodeList.h"

class Building;
class Unit;

enum ObjectiveType : uint32_t {
  ObjectiveDefend = 0,
  ObjectiveFindSupply = 1,
  ObjectiveCapture = 2,
  ObjectiveAttack = 3,
  ObjectiveSupply = 4,
};

// What a unit of the find-supply objective lacks. Not the numbering of SupplyKind. A supplier whose
// tools are spent needs a shop to fill them again (no supplier fills another's tools).
enum SupplyNeed : uint32_t { NeedRepair = 0, NeedReammo = 1, NeedRefuel = 2, NeedRestock = 3 };

// The target classes, movement domains and abilities the computer player sorts units by.
constexpr uint32_t AirClasses = 0xE0;       // air, high air, space
constexpr uint32_t GroundClass = 0x08;
constexpr uint32_t NavalClasses = 0x06;     // under water, water
constexpr uint32_t UnitClasses = 0xEE;      // every class but buildings
constexpr uint32_t AnyClass = 0xFF;
constexpr uint32_t ToolClasses = 0x700;     // repair, refuel, reammo
constexpr uint32_t SupplierAbilities = 0xB0;  // repair, refuel, reammo

// One unit given to an objective. `unit` and `partner` become null when the unit they name is
// destroyed during the turn; every reader skips a node whose unit is gone.
class AIAllocNode : public Node {
 public:
  explicit AIAllocNode(Unit* u, uint32_t supplyNeed = NeedRepair) : unit(u), need(supplyNeed) {}

  Unit* unit;
  Unit* partner = nullptr;  // for a supplier: the unit it is to serve
  uint32_t need;            // SupplyNeed, for a unit of the find-supply objective
};

class AIObjective : public Node {
 public:
  AIObjective() = default;
  ~AIObjective() override = default;

  // Takes the unit: in ascending distance from the target (a newcomer after those as near), or
  // appended without a target; marks it Assigned and subtracts what it can match from the
  // strengths, never below 0.
  void assignUnit(Unit* u);
  // Appends the unit with what it lacks, and marks it Assigned.
  void assignForSupply(Unit* u, SupplyNeed need);
  // The unit's node, or null.
  AIAllocNode* nodeOf(const Unit* u) const;
  // Lets go of a unit that is being destroyed, wherever a node names it.
  void forget(const Unit* u);
  bool unmatched() const { return groundStrength > 0 || airStrength > 0 || navalStrength > 0; }

  uint32_t type = ObjectiveDefend;
  std::wstring name;
  Building* target = nullptr;  // a defended or captured building; null for the general objectives
  int32_t priority = 0;
  NodeList units;  // of AIAllocNode
  int32_t groundStrength = 0;
  int32_t airStrength = 0;
  int32_t navalStrength = 0;
};
