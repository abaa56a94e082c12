// The computer player: one computer side's whole turn in a single call, without look-ahead. It
// turns the map into a ranked list of objectives (one per building that matters to the side, and
// three general ones), gives its units to them, lets every unit act for its objective in
// objective order, and last spends the side's stocks in its factories. Its units act through the
// calls that carry out a human's orders, not through the checks of his order as it is given: a
// move is checked where it is made (Game::moveUnit) and a build where it is paid
// (Game::buildUnit), the rest only by its own rules here. So it fires (Game::attack) at an enemy
// on any cell its side sees, also one its side is not shown there (a submarine under water);
// weighs and walks toward every enemy of the mission, seen or not; and has a supplier serve a
// unit of the side next to it, inside a carrier too, with the supplier's first tool that has
// charges left (repair, fuel, ammunition) whatever the unit lacks.
//
// One AIPlayer lives for one turn, on the stack of whoever runs the turn. While it lives it hears
// of every unit the game destroys (Game::unitDestroyed), so none of its lists keeps a dead unit.
//
// Where each part lives: AIPlayer.cpp (objectives, searches, assignment), AITarget.cpp (target
// scores and choices, clipping a path), AITurn.cpp (the turn, each unit's turn, moving toward a
// cell, a unit's ground and walk), AITasks.cpp (what a unit does for each kind of objective),
// AIProduction.cpp (what the factories build).
#pragma once

#include <algorithm>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <tuple>
#include <unordered_map>
#include <vector>

#include "ai/AIObjective.h"
#include "engine/NodeList.h"
#include "game/Hex.h"
#include "game/MoveMap.h"

class Building;
class Game;
class Map;
class Mission;
class Player;
class Unit;
class UnitContainer;
class UnitType;
class WeaponType;

// Results of AIPlayer::moveTowards.
enum MoveResult { MoveStopped = 0, MoveNoWay = 1, MoveLost = 2 };

// What a computer turn does, told as it happens (the match runner's trace, the tests). Units are
// told about before anything can destroy them; after an order only its result is told.
class AITurnListener {
 public:
  virtual ~AITurnListener() = default;
  // A move order from `from`; result as Game::moveUnit (1 arrived, 0 ambushed or destroyed).
  virtual void moving(const Unit& unit, CellPos from, CellPos to) = 0;
  virtual void moved(int result) = 0;
  // An attack with the best weapon; result as Game::attack (FightLoss bits).
  virtual void attacking(const Unit& attacker, const Unit& defender) = 0;
  virtual void attacked(int result) = 0;
  // A supply between units (SupplyKind), or a shop's service of a unit inside it.
  virtual void supplying(const Unit& supplier, const Unit& target, int kind) = 0;
  virtual void served(const Building& shop, const Unit& unit) = 0;
  virtual void built(const Building& shop, const Unit& unit) = 0;
};

// What production weighs: the enemy's strength over the side's own in each class, and the foreign
// buildings over the side's capturers.
struct ProductionRatios {
  float air = 0.0f;
  float ground = 0.0f;
  float naval = 0.0f;
  float capture = 0.0f;
  int ownCapturers = 1;
};

// The score of a buildable type under the ratios (above 0 to be built at all).
int productionScore(const UnitType& type, const ProductionRatios& ratios);

class AIPlayer {
 public:
  // For the mission's current player. Hears of destroyed units until it ends.
  AIPlayer(Game& game, Mission* mission);
  ~AIPlayer();
  AIPlayer(const AIPlayer&) = delete;
  AIPlayer& operator=(const AIPlayer&) = delete;

  // The whole turn: progress, objectives, assignment, every objective's units, production.
  void doTurn();

  // ---- The stages (AIPlayer.cpp; the acting ones in AITurn.cpp) ----
  void initProgress();
  void buildObjectives();
  void assignUnits();
  // Takes the objective into the list, ahead of the first one of its priority or below.
  void addObjective(AIObjective* o);
  // Adds to the objective's strengths what stands within maxDistance (-1: anywhere) of its target
  // among the units whose friendship with the side equals friendFlag.
  void sumEnemyStrength(bool friendFlag, AIObjective* o, int maxDistance);
  // 1 when the objective's turn ended early (a building was captured), -1 when the program is
  // closing (the whole turn ends), else 0.
  int runObjective(AIObjective* o);
  int runUnit(AIObjective* o, Unit* u);

  // ---- Searches (AIPlayer.cpp) ----
  // The candidate nearest p: own units of the side (own) or everybody else's, holding every bit of
  // required and none of excluded. Passing each result back as `after` lists all candidates once,
  // nearest first and in unit-list order among equals; null when none is left.
  Unit* findNearestUnit(bool own, CellPos p, uint32_t required, uint32_t excluded, const Unit* after) const;
  // The units of the side (own) or of the others that have every required bit, nearest p first
  // and in findNearestUnit's order: going through them is going through its answers, without a
  // search for each.
  std::vector<Unit*> unitsNearestFirst(bool own, CellPos p, uint32_t required) const;
  // The same over the buildings of that owner (null: buildings without owner), and all of them
  // in its order.
  Building* findNearestBuilding(const Player* owner, CellPos p, const Building* after) const;
  std::vector<Building*> buildingsNearestFirst(const Player* owner, CellPos p) const;
  // The first objective of the type whose target is none or stands at p.
  AIObjective* findObjective(uint32_t type, CellPos p) const;
  // With u's range built: whether u can get toward p (min and max 0) or within the range of it.
  bool canReach(const Unit* u, CellPos p, int min, int max);
  // An enemy capturer not inside anything stands less than 6 from the building. Kept by building
  // for the turn: only the side's own units move in it, and a loss forgets what is kept.
  bool enemyCapturerNear(const Building* b);
  // The units out on the map (none inside anything) within `radius` of p, in list order. The
  // object grid holds each of them on its cell, so only the cells around p are looked at.
  std::vector<Unit*> unitsOnMapNear(CellPos p, int radius) const;
  // Whether one of them, found nearest first, is one for which pred holds.
  template <class Pred>
  bool anyUnitOnMapNear(CellPos p, int radius, Pred pred) const;
  // A building of the side stands less than 6 from the unit.
  bool ownBuildingNear(const Unit* u) const;

  // ---- Targets (AITarget.cpp) and movement (AITurn.cpp) ----
  int targetScore(const Unit& a, const Unit& t, const WeaponType* w, const WeaponType* cw, int* damage,
                  int* counter) const;
  // The best enemy whose flags hold every bit of mask, weighed by whether u's range brings it
  // within reach; null when none scores.
  Unit* chooseTargetWithFlags(const Unit* a, uint32_t mask);
  Unit* chooseTarget(const Unit* a);
  // The best enemy the side sees that a can hit from where it stands.
  Unit* chooseVisibleTarget(const Unit* a);
  // Moves u toward p, or into the range [min, max] of it, stopping on the last cell of the path
  // where it may stand (MoveResult).
  int moveTowards(Unit* u, CellPos p, int min, int max);
  // Where u is to stop on the path laid in the range: at most n steps (0: any number) along it,
  // then back along the steps walked past cells held by others.
  CellPos clipPath(const Unit* u, int n) const;

  // ---- Tasks (AITasks.cpp) ----
  void defendTask(Unit* u, AIObjective* o);
  void attackTask(Unit* u);
  int findSupplyTask(Unit* u, AIObjective* o);
  int captureTask(Unit* u, AIObjective* o);
  void supplyTask(Unit* u, AIObjective* o);
  int goToSupplier(Unit* u, Unit* s);
  int goToShop(Unit* u, Building* b);
  int retreat(Unit* u);
  void moveAllToAttack(AIObjective* o);
  void actContainedUnits(UnitContainer* c);

  // ---- Production (AIProduction.cpp) ----
  ProductionRatios productionRatios() const;
  void buildInShops();
  // Whether a unit of the type coming out of the shop would have something to do: an enemy its
  // weapons hit in range of its ground, for a capturer a building to take on it, for a supplier
  // a unit of its side to serve there. A unit with none would stand idle for good.
  bool workFrom(const Building& shop, const UnitType& type);

  // Replaces the range with the unit's, of this turn's points.
  void buildRange(const Unit* u);
  // Builds the unit's range past this turn's points where pathIntoRange or costIntoRange toward
  // the target would answer otherwise there (MoveMap::answersAsExtended): they weigh a way into
  // range this turn against those a later turn ends, and few ranges need to reach that far (about
  // one in fourteen in a late turn).
  void extendRange(const Unit* u, CellPos target, int min, int max);
  // The range as the unit stands now: built again when it was built for another unit, or the
  // unit has since moved, fired, changed its layer or spent fuel (a range from before a move would
  // lay a second move over points already spent, which the game refuses).
  void freshRange(const Unit* u);
  // Lets the next freshRange build the range, whoever it is for: a unit's turn, or its weighing
  // of targets, starts on the map as it is then, and many a unit needs no range at all.
  void staleRange();

  Game& game;
  Mission* mission;
  Player* player;
  Map* map;
  MoveMap* moveMap = nullptr;  // owned
  NodeList objectives;         // of AIObjective, in descending priority
  AITurnListener* listener = nullptr;  // not owned; may be null

 private:
  // What changed in the world during the side's turn (bits): whatever makes a change tells it
  // through worldChanged, the one place where what hangs on it is forgotten (kept ranges, walks,
  // grounds, the enemy list and counts, capturers near). Only the side's own units act in its
  // turn, so nothing else changes.
  enum WorldChange : uint32_t {
    TurnStarts = 1,        // nothing kept from before holds
    UnitLeft = 2,          // a unit left `from`: one waiting behind it may get on
    BoardingChanged = 4,   // a carrier moved from `from` to `to`, or a unit into or out of one
                           // there: who may board it changed
    ShotFired = 8,         // a shot or an ambush: the units it involves may be marked
    UnitLost = 16,         // `lost` is destroyed at `from` (its cargo is told one by one)
    HandsChanged = 32,     // the building at `to` changed hands, with the units inside: what the
                           // side may enter and who its enemies are
  };
  void worldChanged(uint32_t what, CellPos from = CellPos(), CellPos to = CellPos(), const Unit* lost = nullptr);
  // The grounds and what was worked out on them: the answers of rangeOnGround and the walks.
  void forgetGrounds();
  // The enemies around every cell, and their use by the range: a range built before they are
  // counted again counts its own.
  void forgetEnemyCounts();
  // What the range was built for.
  struct RangeFor {
    const Unit* unit = nullptr;
    CellPos cell;
    int32_t layer = 0;
    uint32_t turnFlags = 0;
    int32_t fuel = 0;
    bool operator==(const RangeFor& o) const {
      return unit == o.unit && cell == o.cell && layer == o.layer && turnFlags == o.turnFlags && fuel == o.fuel;
    }
  };
  static RangeFor rangeFor(const Unit* u);
  RangeFor rangeFor_;
  // The range of a unit whose try left it waiting behind its own side, kept for its retry: other
  // units' moves mostly change only which cells the side stands on, so it is put back instead of
  // built again while the unit is as it was, its side explored nothing new, and nothing else a
  // range is built from changed within a step of its records (see rangeChanged_).
  struct KeptRange {
    MoveMap::Kept range;
    RangeFor builtFor;
    size_t changesSeen = 0;
  };
  std::unordered_map<const Unit*, KeptRange> keptRanges_;
  size_t keptRecords_ = 0;  // the records they hold
  // The cells where more changed than who of the side stands there: a loss, a carrier's move
  // or one into or out of a carrier (what it holds changes who may board it).
  std::vector<CellPos> rangeChanged_;
  void keepRange(const Unit* u);
  void forgetRange(const Unit* u);
  void forgetRanges();
  bool putBackRange(const Unit* u);
  bool rangeStops_ = false;  // whether the range has a cell to stop on other than the origin
  // chooseTargetWithFlags' candidates, kept for their storage.
  struct ScoredTarget {
    Unit* target;
    CellPos cell;  // the target's
    const WeaponType* weapon;
    int score;
    bool firesFromHere;  // the unit hits it from where it stands
  };
  std::vector<ScoredTarget> scored_;
  // The units of the mission that are no friends of the side, in list order: what every weighing
  // of targets looks through. Kept while the list's last unit is the one it ended with (units are
  // only ever added at the end), no building changed hands (with the units inside it) and nobody
  // fired; a destroyed one is taken out. Beside each, what the weighing reads of every one of
  // them: no enemy moves in the side's turn, and a shot is the only order that marks one.
  struct Enemy {
    Unit* unit;
    CellPos cell;
    int32_t layer;
    uint32_t flags;
    int32_t index;  // of the cell in the map's grids, -1 off the map
  };
  const std::vector<Enemy>& enemies();
  std::vector<Enemy> enemies_;
  const Node* enemiesTail_ = nullptr;
  bool enemiesKnown_ = false;
  // The enemies around every cell for the side's ranges (MoveMap::useEnemyCounts).
  std::vector<uint8_t> enemyCounts_;
  bool enemyCountsKnown_ = false;

  // Fires at t with the best weapon after showing where (FightLoss bits); 0 and nothing happens
  // for a unit that has already fired, acted or finished, or stands inside a container.
  int attackUnit(Unit* u, Unit* t);
  // The retreat of a unit that may move after firing, when the attack left it alive.
  void retreatAfter(Unit* u, int attackResult);
  int moveUnit(Unit* u, CellPos stop);
  // The cell other than its own where the unit may end its move this turn that lies fewest steps
  // from within [min, max] of p (p itself for max 0), the nearest the unit among equals: fewer
  // steps than from where it stands, or any when it is to leave its container anyway. False when
  // none. walkSteps: the steps of the unit's walk there, when known (else -1).
  bool freeStop(const Unit* u, CellPos p, int min, int max, int walkSteps, CellPos& cell);
  // freeStop's choice over the steps counted, by cell (nearestCounted: the count stopped at the
  // nearest cell to stop on, before it reached the unit's own).
  bool freeStopOf(const Unit* u, const std::vector<int>& steps, CellPos origin, bool anywhere, bool nearestCounted,
                  CellPos& cell) const;
  // The farthest cell of the unit's walk toward [min, max] of p where it may end its move this
  // turn; steps gets the walk's length (-1 where it never gets there).
  bool walkStop(const Unit* u, CellPos p, int min, int max, CellPos& cell, int& steps);
  // Where moveTowards takes u on its range: into [min, max] of p this turn where it can (onto p
  // for max 0), else on along its walk toward there, else (the walk full of its own side) to the
  // free cell fewest steps from there; u's own cell where it gets nowhere. False when it lays no
  // path. The path stays laid in the range.
  bool wayTowards(const Unit* u, CellPos p, int min, int max, CellPos& stop);
  // Whether u stands within [min, max] of p (on p for max 0), and whether a distance lies so: as
  // the range's rings count it, p itself lies in none of radius 1 and more.
  static bool inRange(const Unit& u, CellPos p, int min, int max);
  static bool distanceInRange(int d, int min, int max) {
    return max > 0 ? d >= std::max(min, 1) && d <= max : d == 0;
  }
  // A unit that may go toward a target: it has move points and is not on hold.
  static bool movesAtAll(const Unit& u);
  bool visible(CellPos cell) const;
  void drawFrame();
  void unitDestroyed(Unit* u);

  // Runs the unit of the node for its objective (runUnit's result); acted tells whether it did
  // anything. One whose walk was full (no cell of it, nor any nearer the target, free to stop on)
  // and that did nothing waits to try again once others have moved.
  int tryUnit(AIObjective* o, AIAllocNode* n, bool& acted);

  // The ground a unit of the type and the side could ever cover from each cell, by cell: an id
  // shared by the cells its steps join (units aside), -1 where it may not go. What lies on other
  // ground no move brings nearer. Worked out once a turn for the types that ask, and again after a
  // building has changed hands.
  const std::vector<int>& groundOf(const Unit& u);
  // Whether the cell lies on the unit's ground (for a unit in a carrier where it could not stand,
  // on that of a cell it may step out onto).
  bool onGroundOf(const Unit& u, CellPos c);
  // Whether a cell within [min, max] of p (p itself for max 0) lies on the unit's ground.
  bool rangeOnGround(const Unit& u, CellPos p, int min, int max);
  // The same, in steps for a unit that asks it of many targets: the grounds it stands on (false
  // off the map, where no target is on them), the answers kept for them and a range (by cell, null
  // where none are kept), then each target.
  struct UnitGrounds {
    const std::vector<int>* ground = nullptr;
    int ids[HexDirections + 1] = {};
    int count = 0;
  };
  bool groundsOf(const Unit& u, UnitGrounds& g);
  std::vector<int8_t>* groundAnswers(const UnitGrounds& g, int min, int max);
  bool rangeOnGround(const UnitGrounds& g, CellPos p, int min, int max, std::vector<int8_t>* answers);
  // Whether the unit may ever step onto the cell (index i) of its ground, whoever stands there.
  static bool mayStepOn(const std::vector<int>& ground, const Unit& u, CellPos c, size_t i);
  // Whether the unit, with its range built, may end its move this turn on the cell, not its own.
  bool mayStopAt(const Unit& u, CellPos c) const;
  // The cost rules of movement alone, on the map (a range of no unit).
  const MoveMap& costRules();
  // Steps of the unit's shortest walk from where it stands to within [min, max] of p (onto p for
  // max 0), over what it may step on and past every unit; -1 where it never gets. path gets the
  // cells of the walk after its own, kept until the next walk or move.
  int walk(const Unit& u, CellPos p, int min, int max, const std::vector<CellPos>** path);
  // toRange: the steps to the range by cell, known from the unit's cell (else null); limit: the
  // cells it may take before it gives up (walkGaveUp), 0 for any number. walkTaken_ gets the
  // cells it took.
  int searchWalk(const Unit& u, CellPos p, int min, int max, const std::vector<int>* toRange, size_t limit,
                 std::vector<CellPos>* path);
  static constexpr int walkGaveUp = -2;
  // A search gives up past walkStrayFactor times the cells of its lane as the crow flies, plus
  // walkStrayCells.
  static constexpr size_t walkStrayFactor = 2;
  static constexpr size_t walkStrayCells = 16;
  // The cells the searches toward a target may take beyond their walks before its steps are
  // counted.
  static constexpr size_t walkStrayLimit = 512;
  size_t walkTaken_ = 0;
  int walkSteps(const Unit& u, CellPos c);
  // The steps from c to within [min, max] of p as the crow flies: no walk takes fewer.
  static int stepsLeftAtLeast(CellPos c, CellPos p, int min, int max);
  // The cells within [min, max] of p (p itself for max 0).
  std::vector<CellPos> placesFor(CellPos p, int min, int max) const;

  std::function<void(Unit*)> previousListener_;
  std::unique_ptr<MoveMap> costRules_;  // a range of no unit: the cost rules only
  std::map<std::vector<bool>, std::vector<int>> grounds_;  // by what a kind may enter
  std::unordered_map<const UnitType*, const std::vector<int>*> groundOfType_;
  // The type asked last and its ground: a walk asks for every cell it looks at.
  const UnitType* lastGroundType_ = nullptr;
  const std::vector<int>* lastGround_ = nullptr;
  // rangeOnGround's answers by ground, ground id, min and max: by cell, -1 where not yet asked.
  using AnswersKey = std::tuple<const std::vector<int>*, int, int, int>;
  std::map<AnswersKey, std::vector<int8_t>> rangeAnswers_;
  std::unordered_map<const Building*, bool> capturerNear_;  // enemyCapturerNear's answers
  // The answers asked for last: a unit asks them of target after target.
  AnswersKey lastAnswersKey_;
  std::vector<int8_t>* lastAnswers_ = nullptr;
  // The walks asked this turn, by ground, start cell, target cell, min and max.
  using WalkKey = std::tuple<const std::vector<int>*, int32_t, int32_t, int, int>;
  struct KnownWalk {
    int steps;
    std::vector<CellPos> path;
  };
  std::map<WalkKey, KnownWalk> walks_;
  std::vector<CellPos> unkeptWalk_;  // the last walk from or to a cell off the map
  // The steps to a target's range over a ground, by cell (-1 where not counted yet), counted
  // breadth first from the range as far as the walks toward it have asked: its queue and the next
  // cell of it to take. By ground, target cell, min and max.
  using WalkTargetKey = std::tuple<const std::vector<int>*, int32_t, int, int>;
  struct WalkTarget {
    size_t strayed = 0;  // the cells its searches took beyond their walks
    std::vector<int> toRange;
    std::vector<int32_t> open;
    size_t head = 0;
  };
  std::map<WalkTargetKey, WalkTarget> walkTargets_;
  // Counts the target's steps on until those of the cell (by index) are known, or its ground ends.
  void countToRange(WalkTarget& target, const std::vector<int>& ground, CellPos p, int min, int max, int32_t until);
  // The walk's search, by cell, valid where the stamp is the round's.
  std::vector<uint32_t> walkStamp_;
  std::vector<int> walkLength_;
  std::vector<int32_t> walkBack_;
  std::vector<int> walkLeft_;  // the steps left at least, as the crow flies
  uint32_t walkRound_ = 0;
  // The walk's open cells: those of the ranks still to come, by rank, in the order found, with
  // the steps they were found at; those of the rank being taken, by those steps.
  struct WalkEntry {
    int32_t cell;
    int32_t steps;
  };
  std::vector<std::vector<WalkEntry>> walkRanks_;
  std::vector<std::vector<int32_t>> walkLevels_;
  std::vector<size_t> walkLevelHeads_;
  // freeStop's count of steps, by cell, and its queue.
  std::vector<int> freeSteps_;
  std::vector<CellPos> freeOpen_;
  bool wayCrowded_ = false;  // set while a unit acts when a walk of it was full
  struct Waiting {
    AIObjective* objective;
    AIAllocNode* node;
    size_t freedSeen;  // how many cells had been left when it tried
  };
  std::vector<Waiting> waiting_;
  std::vector<CellPos> freed_;  // cells left this turn, by a move or a loss
};

// Steps over the cells `passable` lets a unit onto (what it moves on, past every unit) from each
// cell of the map to the nearest of `places`, by cell index; -1 where none is reached. The count
// stops once `until` is reached: nearer cells all have theirs then, farther ones may not.
std::vector<int> groundSteps(const Map& map, const std::function<bool(CellPos)>& passable,
                             const std::vector<CellPos>& places, CellPos until);
// Whether a computer unit ends its move on the cell, by what stands there: nothing (or the unit
// itself), a building of its own, or one it takes; never a team-mate's building, which entering
// would take from him, nor a carrier (it boards none).
bool mayEndOn(const Map& map, const Unit& u, CellPos c);
// Whether the unit carries a tool of the class (TargetRepair, TargetRefuel, TargetReammo) with
// charges left.
bool hasToolWithCharges(const Unit& u, uint32_t tool);
// Power times charges of the weapons that are no tool: what a unit has, and what it holds full.
int ammunitionValue(const Unit& u);
int fullAmmunitionValue(const Unit& u);
// What the unit goes for supply for, the first that holds: repair (troopers below half, in a type
// dear enough to mend), ammunition (below half its full value), fuel (below a quarter), and for a
// supplier, tools that are all spent. False when it needs none.
bool supplyNeedOf(const Unit& u, SupplyNeed* need);
