// The selected unit's ranges and the players' sight. Minimal definitions: the range maps are not
// built yet (the pointers stay null) and sight is not computed; the movement, target, supply and
// visibility code replaces this file.
#include "engine/Log.h"
#include "game/Mission.h"

void Mission::updateVisibility() { writeLog(L"recalc vis areas\n"); }

void Mission::buildMoveMap(Unit*) {}

void Mission::buildTargetMap(Unit*) {}

void Mission::buildSupplyMap(Unit*, int) {}

void Mission::releaseRanges() {
  moveMap = nullptr;
  targetMap = nullptr;
  for (SupplyMap*& s : supplyMaps) s = nullptr;
}
