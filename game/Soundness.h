// Whether a mission holds together as the rules keep it: the check the match runner makes of
// every game it plays and the tests make of the games they play through.
#pragma once

#include <string>

class Mission;

// Why a unit stands where the map's grid does not hold it, or empty when none does: every unit
// stands on the grid at its own cell, or inside the container on its cell, with troopers left;
// no carrier holds more than it takes; and the grid holds no unit but the mission's own, each at
// its own cell.
std::string misplacedUnit(const Mission& mission);
// Why the mission is unsound, or empty when it is sound: no unit is misplaced, and the mission
// saved at `saved` loads and saves again, at `again`, to the same bytes. An empty `saved` stands
// for a mission that could not be saved.
std::string unsoundness(const Mission& mission, const std::wstring& saved, const std::wstring& again);
// The same for the mission as it is now: saved at `saved` first.
std::string unsoundnessNow(const Mission& mission, const std::wstring& saved, const std::wstring& again);
