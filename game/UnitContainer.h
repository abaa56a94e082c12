// The weighed list of the units inside a transport or a building. Putting a unit into another
// player's building is how buildings are captured.
#pragma once

#include <cstdint>

#include "engine/NodeList.h"

class MapObject;
class Unit;

// One unit inside a container; the unit itself belongs to the mission's unit list. The node keeps
// the weight it added, so letting a unit out never needs its type (which may be gone at exit).
class UCNode : public Node {
 public:
  UCNode(Unit* held, int32_t heldWeight) : unit(held), weight(heldWeight) {}
  Unit* unit;
  int32_t weight;
};

constexpr int32_t DefaultCapacity = 100000;

class UnitContainer {
 public:
  // holder: the map object this container is part of; its owner is the container's owner.
  explicit UnitContainer(MapObject* holder);
  // Deletes the nodes, not the units; the units no longer name this container.
  virtual ~UnitContainer();
  UnitContainer(const UnitContainer&) = delete;
  UnitContainer& operator=(const UnitContainer&) = delete;

  // The unit at that place of the list, or null.
  Unit* getUnit(uint16_t index) const;
  int unitCount() const { return units.count(); }
  // Takes a unit in (Inside, down to its base layer); a carrier's cargo moves over with it, in
  // order. Returns 1 when the unit's owner differs from the container's (a capture), 0 otherwise.
  // The capacity is not checked: the movement ranges only let a unit enter where it fits.
  int add(Unit* unit);
  // Lets a unit out; nothing happens when it is not inside.
  void remove(Unit* unit);
  MapObject* holder() const { return holder_; }

  int32_t heldWeight = 0;  // the sum of the weights inside
  int32_t capacity = DefaultCapacity;
  NodeList units;  // of UCNode, in the order the units came in

 private:
  MapObject* holder_;
};
