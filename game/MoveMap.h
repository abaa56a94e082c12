// The movement range of one unit: every cell it can reach with the move points it has, what each
// costs, from which neighbour it is best entered and whether the unit may stop there; and the
// paths laid from it.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

#include "game/Hex.h"

class Map;
class Player;
class Unit;
class UnitType;
struct MapCell;

// MoveCell::flags. A cell whose flags are exactly MoveReachable is one where the unit can end its
// move this turn.
enum MoveFlag : uint8_t {
  MovePassOnly = 1,   // added: one of the owner's units stands there, the unit may only pass
  MoveLaterTurn = 2,  // added: reached only with the points of a later turn
  MoveReachable = 4,
  MoveUntouched = 8,
};

constexpr int32_t MoveClosed = -1;  // MoveCell::back of a cell closed for this map
// No step is cheaper than this: a cheaper one would let the range search go round for ever.
constexpr float MinStepCost = 1.0f;

// 16 bytes: a range writes one for every cell of the map.
struct MoveCell {
  CellPos cell;             // written when the cell is first reached
  float stepCost = 0.0f;    // cost of the step that enters the cell on the best path
  float totalCost = 0.0f;   // cost of the best path from the unit's cell; 0 while untouched
  int8_t back = 0;          // direction of that step; MoveClosed
  uint8_t flags = MoveUntouched;
};

class MoveMap {
 public:
  // Builds the range of the unit on the map. extended goes on past this turn's points, down to
  // as many again, marking what it reaches there as MoveLaterTurn.
  MoveMap(const Map* map, const Unit* unit, bool extended);
  ~MoveMap();
  MoveMap(const MoveMap&) = delete;
  MoveMap& operator=(const MoveMap&) = delete;

  // Builds the range of the unit anew, as MoveMap(map, unit, extended) would, in this one's
  // storage: the computer builds hundreds in a turn, and a new one clears a record for every cell
  // of the map where this clears only those the last range wrote.
  void rebuild(const Unit* unit, bool extended);

  // A range's records, kept to be put back while nothing it was built from has changed but which
  // cells the mover's side stands on. The rectangle holds every record the range wrote (see
  // region); the records hang only on the cells in it and their neighbours.
  struct Kept {
    const Unit* unit = nullptr;  // whose range it is; compared, never followed
    CellPos origin;
    int32_t boxMinX = 10000, boxMaxX = 0, boxMinY = 10000, boxMaxY = 0;
    int32_t anyReachable = 0;
    bool extended = false;
    int32_t left = 0, top = 0, right = -1, bottom = -1;
    std::vector<MoveCell> records;  // of the rectangle, row by row
    std::vector<uint8_t> explored;  // the mover's side's explored grid there, row by row
  };
  void keep(Kept& kept) const;
  // Whether the mover's side has explored no more of the rectangle since (what a cell costs
  // hangs on it too).
  bool exploredAsKept(const Kept& kept, const Unit& mover) const;
  // This range becomes the kept one, with the pass-only mark of each cell it reached as the grid
  // is now: what building it again would give, where since then the mover is as it was, its side
  // explored nothing new of the rectangle, and on it and a step around it only units of the
  // mover's side have come or gone (none of them a carrier, none boarding or leaving one, none
  // lost).
  void restore(const Kept& kept, const Unit& mover);

  // The points the unit may still move this turn: its move range, no more than its fuel, when it
  // has not moved or acted; after a shot, what it has left, for a type that moves after firing
  // and is not done. False when it may not move at all this turn.
  static bool budgetOf(const Unit& unit, float* budget);

  // Lays the path from the origin to the target into the path grid; the target's total cost
  // truncated, or -1 when the target cannot be reached this turn.
  int tracePath(CellPos target);
  // The direction of the next path step at the cell; -1 off the map or where the flags lack
  // MoveReachable. Read it from the origin on after tracePath.
  int pathDirection(CellPos cell) const;
  // The cell's back direction; previous gets the cell the best path comes from.
  int stepBack(CellPos cell, CellPos& previous) const;
  // Lays the path to the reached cell nearest the origin whose distance to the target lies
  // between min and max (onto the target for a max of 0); returns as tracePath, which leaves no
  // path where there is no such cell either.
  int pathIntoRange(CellPos target, int min, int max);
  // What tracePath and pathIntoRange return, without laying the path.
  int pathCost(CellPos target) const;
  int costIntoRange(CellPos target, int min, int max) const;
  // Whether pathIntoRange and costIntoRange answer here as on the extended range of the unit, built
  // as this one was: always on that range. On the range of this turn's points, the extension
  // leaves every record it wrote as it is but the origin's (a later turn's step may lead back to
  // it) and adds only cells it never looked at, each marked MoveLaterTurn: so the answers are the
  // same where the cell taken is not the origin left unreached again and none of those cells lies
  // as near the unit, or where none is taken or the one taken needs a later turn (no answer either
  // way). Where the unit may stop, but on its own cell, is the same on both.
  bool answersAsExtended(CellPos target, int min, int max) const;

  // The cost for the unit of stepping onto the cell, -1 when it may not; never below MinStepCost.
  float moveCost(const Unit& unit, CellPos cell) const;
  // What the cell's terrain and overlays alone ask of a unit of the type, before buildings and
  // enemies: the cost, or -1 when the type may not enter it. The map compiler checks standing
  // cells by it.
  static float terrainCost(const UnitType& type, const MapCell& cell);
  // MovePassOnly where one of the mover's side stands on the cell (index i) that the mover cannot
  // board, else 0.
  static uint8_t passOnlyOn(const Map& map, const Unit& mover, size_t i);
  // How many of the cell's neighbours hold a unit that is not a friend of the unit's owner.
  int enemiesAround(const Unit& unit, CellPos cell) const;
  // enemiesAround of every cell of the map for the units of one side, by cell index.
  static std::vector<uint8_t> countEnemiesAround(const Map& map, const Player* side);
  // The ranges built from now on for units of the side read their enemies around from counts
  // (countEnemiesAround as the map is now; null: each range counts its own). Whoever hands them
  // over keeps them true while they are used: none of the side's enemies on the map moves or
  // goes.
  void useEnemyCounts(const Player* side, const std::vector<uint8_t>* counts);

  bool contains(CellPos cell) const { return cell.x >= 0 && cell.y >= 0 && cell.x < width_ && cell.y < height_; }
  const MoveCell& at(CellPos cell) const { return cells[index(cell)]; }
  // Where the unit can end its move this turn (flags exactly MoveReachable).
  bool canStopAt(CellPos cell) const { return contains(cell) && at(cell).flags == MoveReachable; }
  // Whether a move of the unit, from where it stands, may end on the cell now: the range is that
  // unit's, built where it stands, and lets it stop there (not where it only passes, nor on its
  // own cell); the path laid last leads there; and the grid as it is now still takes the unit in
  // (nobody there but a carrier of its side with room for it, and ground or a building it may
  // enter). Every move is checked by it where it is carried out.
  bool allowsMoveTo(const Unit& mover, CellPos cell) const;

  std::vector<MoveCell> cells;  // width x height, index x + y * width
  const Map* map;               // not owned
  const Unit* unit = nullptr;   // whose range this is; compared, never followed
  CellPos origin;
  int32_t boxMinX = 10000;
  int32_t boxMaxX = 0;
  int32_t boxMinY = 10000;
  int32_t boxMaxY = 0;
  int32_t anyReachable = 0;  // 1 once a cell was reached with at least one point left before the step
  int32_t pathLength = 0;    // steps of the last path laid by tracePath
  std::vector<int8_t> path;  // direction of the next step on the last path; -1 elsewhere

 private:
  size_t index(CellPos cell) const {
    return static_cast<size_t>(cell.x) + static_cast<size_t>(cell.y) * static_cast<size_t>(width_);
  }
  void build(const Unit* unit, bool extended);
  // The cell pathIntoRange lays its path to; false when there is none.
  bool cellIntoRange(CellPos target, int min, int max, CellPos& cell) const;
  // While the range is built: enemiesAround of every cell the flood can look at, counted once
  // from the units standing there; enemiesNear answers from it for the mover.
  void countEnemies(float budget);
  int enemiesNear(const Unit& unit, CellPos cell) const;
  // The cost for the mover of stepping onto the cell as the grid is, -1 when the cell is closed
  // to it.
  float entryCost(const Unit& mover, CellPos cell, size_t i) const;
  // Takes a cell the flood meets for the first time: closes it, or marks it reached with its
  // entry cost and MovePassOnly; false when closed.
  bool reach(MoveCell& rec, CellPos n, size_t i);
  // The range's recursive relaxation: every neighbour of a cell, in direction order, is kept when
  // entered more cheaply, and flooded from in turn. It leaves out only the steps that cannot
  // change a record (see MoveMap.cpp), so its records, ties included, are those of the plain
  // relaxation. From a cell entered by direction `entered` (-1: the origin) at the total, with the
  // points left; backToOrigin when the cell it came from is the origin not reached again yet.
  // Settled: the cheapest totals are known already (settleTotals), and only the steps that end
  // at them are taken.
  template <bool Settled>
  void flood(CellPos from, float total, float pointsLeft, int entered, bool backToOrigin);
  // The cheapest total of every cell the relaxation reaches, written into the records, nearest
  // first, with every cell it looks at taken as reach does; false, having written only some,
  // where a cost or the points are not whole or half points.
  bool settleTotals(float budget);
  // The rectangle of every record the range wrote: its origin, what it reached (the box) and the
  // neighbours of those; false for a range that wrote none.
  bool region(int32_t& left, int32_t& top, int32_t& right, int32_t& bottom) const;
  // Clears every record the range wrote.
  void clearRecords();
  // Takes the last path laid off the path grid.
  void clearPath();

  int32_t width_ = 0;
  int32_t height_ = 0;
  bool extended_ = false;  // built past this turn's points
  std::vector<size_t> laid_;  // the cells of path that the last path set
  // Set while the range is built, and only then.
  const Unit* mover_ = nullptr;
  float limit_ = 0.0f;
  std::vector<uint8_t> enemies_;  // by cell of the rectangle below
  int32_t enemiesX_ = 0;
  int32_t enemiesY_ = 0;
  int32_t enemiesWidth_ = 0;
  int32_t enemiesHeight_ = 0;
  const Player* countedSide_ = nullptr;
  const std::vector<uint8_t>* sideEnemies_ = nullptr;  // not owned; by cell of the map
  const uint8_t* enemyCounts_ = nullptr;  // what enemiesNear reads while the range is built
  std::vector<std::vector<uint32_t>> queue_;  // settleTotals' cells by total in half points
  size_t settledCells_ = 0;  // cells settleTotals reached, less those the settled flood has taken
};
