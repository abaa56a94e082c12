// What the game screens show of the rules' state: what a player has explored and sees now, and
// the selected unit's ranges, read the same way by the map view, the keys and the panels.
#pragma once

#include "game/Hex.h"

class Map;
class Mission;
class Player;
class Unit;

// From the player's grids; false off the map and for a grid of another size than the map's.
bool hasExplored(const Player& player, const Map& map, CellPos cell);
bool seesCell(const Player& player, const Map& map, CellPos cell);
// A unit the map view draws for the player: on a cell the player sees, with its unit-visibility
// entry set (hidden submarines are not).
bool seesUnit(const Player& player, const Map& map, const Unit& unit);
// The unit on the cell when the player sees it, else null: what input and panels may know of it.
Unit* seenUnitAt(const Player& player, const Map& map, CellPos cell);

// The selected unit's ranges in the mission; a range not built serves nothing.
bool isTargetCell(const Mission& mission, CellPos cell);
bool isReachableCell(const Mission& mission, CellPos cell);
bool canStopAtCell(const Mission& mission, CellPos cell);
// Whether the supply range of that kind (SupplyKind) can serve the cell; any kind without one.
bool canSupplyCell(const Mission& mission, CellPos cell, int kind);
bool canSupplyCell(const Mission& mission, CellPos cell);
