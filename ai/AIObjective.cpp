/*
 * Keeps an objective's units and the enemy strength still to match. assignUnit files a unit by
 * distance from the target and lowers the strengths by what it can hit, assignForSupply appends
 * one with its need, and forget blanks a destroyed unit's references so readers skip the node.
 */
#include "ai/AIObjective.h"

#include <algorithm>

#include "engine/Log.h"
#include "game/Building.h"
#include "game/Unit.h"

namespace {
void subtract(int32_t& strength, int value) { strength = std::max(0, strength - value); }
}  // namespace

void AIObjective::assignUnit(Unit* u) {
  AIAllocNode* node = new AIAllocNode(u);
  if (target) {
    const int d = cellDistance(u->cell, target->cell);
    // Walks back from the tail past units farther than d. For distances 2, 5 and d = 3 it passes
    // 5, stops at 2 and inserts after it; a node whose unit is gone also stops the walk.
    Node* at = units.last();
    while (at) {
      const Unit* held = static_cast<AIAllocNode*>(at)->unit;
      if (!held || cellDistance(held->cell, target->cell) <= d) break;
      at = at->prev();
    }
    units.insertAfter(node, at);
  } else {
    units.append(node);
  }
  u->setFlag(StateAssigned);
  // Each domain is lowered by the strength of the unit's best weapon against it, clamped at 0.
  if (const WeaponType* w = u->bestWeapon(NavalClasses, nullptr, 0)) subtract(navalStrength, u->strength(w));
  if (const WeaponType* w = u->bestWeapon(GroundClass, nullptr, 0)) subtract(groundStrength, u->strength(w));
  if (const WeaponType* w = u->bestWeapon(AirClasses, nullptr, 0)) subtract(airStrength, u->strength(w));
  writeLog(L"Unit %s assigned\n", u->type->name.c_str());
}

void AIObjective::assignForSupply(Unit* u, SupplyNeed need) {
  units.append(new AIAllocNode(u, need));
  u->setFlag(StateAssigned);
  writeLog(L"Unit %s assigned (find supply)\n", u->type->name.c_str());
}

AIAllocNode* AIObjective::nodeOf(const Unit* u) const {
  if (!u) return nullptr;
  for (AIAllocNode* n : each<AIAllocNode>(units))
    if (n->unit == u) return n;
  return nullptr;
}

void AIObjective::forget(const Unit* u) {
  for (AIAllocNode* n : each<AIAllocNode>(units)) {
    // The node itself stays in the list; only its pointers are cleared.
    if (n->unit == u) n->unit = nullptr;
    if (n->partner == u) n->partner = nullptr;
  }
}
