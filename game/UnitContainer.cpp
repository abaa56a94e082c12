/*
 * Holds one UCNode per unit inside, in arrival order, and mirrors membership in each unit's
 * container pointer and Inside flag. add and remove keep heldWeight equal to the sum of the node
 * weights.
 */
#include "game/UnitContainer.h"

#include "game/MapObject.h"
#include "game/Unit.h"

UnitContainer::UnitContainer(MapObject* holder) : holder_(holder) {}

UnitContainer::~UnitContainer() {
  for (Node* n = units.first(); n; n = n->next()) {
    Unit* u = static_cast<UCNode*>(n)->unit;
    if (u->container == this) u->container = nullptr;
  }
}

Unit* UnitContainer::getUnit(uint16_t index) const {
  Node* n = units.at(index);
  return n ? static_cast<UCNode*>(n)->unit : nullptr;
}

int UnitContainer::add(Unit* unit) {
  // The unit comes in from wherever it was; a unit is inside one container at most.
  if (unit->container && unit->container != this) unit->container->remove(unit);
  // Adding a unit that is already inside does nothing and returns 0.
  if (unit->container == this) return 0;
  UCNode* node = new UCNode(unit, unit->weight());
  units.append(node);
  unit->container = this;
  unit->setFlag(StateInside);
  unit->normalizeLayer();
  int capture = (unit->owner != holder_->owner) ? 1 : 0;
  if (Transport* carrier = asTransport(unit)) {
    // A loaded carrier that enters leaves its cargo here, in order.
    while (Unit* cargo = carrier->getUnit(0)) {
      carrier->remove(cargo);
      add(cargo);
    }
  }
  // Only the unit's own weight is added here; each cargo unit added its own weight through its own
  // add call.
  heldWeight += unit->weight();
  return capture;
}

void UnitContainer::remove(Unit* unit) {
  for (Node* n = units.first(); n; n = n->next()) {
    UCNode* node = static_cast<UCNode*>(n);
    if (node->unit != unit) continue;
    n->unlink();
    // The stored weight is subtracted, so a later change to the type cannot unbalance heldWeight.
    heldWeight -= node->weight;
    delete node;
    unit->container = nullptr;
    unit->clearFlag(StateInside);
    return;
  }
}
