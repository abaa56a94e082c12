// The one running game: the mission it owns, the selection, the cursor, the animation state of
// moves and explosions, the turn cycle, the orders of the players, combat, saving and loading, the
// campaign's veterans and the high scores. It reaches the screen only through GameView.
//
// Where each part lives: Game.cpp (first start, loading, saving, restart, the one destruction
// path), GameTurn.cpp (turns, game end, campaigns, high scores), GameOrders.cpp (selection and
// orders), GameMove.cpp (movement, ambush, the shown enemy moves), GameCombat.cpp with Fight
// (attacks, explosions, kill records).
#pragma once

#include <cstdint>
#include <functional>
#include <string>

#include "engine/NodeList.h"
#include "game/Hex.h"

class BinaryFile;
class Building;
class GameView;
class Mission;
class MoveMap;
class Player;
class Unit;
class UnitType;
struct MissionHeader;

// What a saved game stores after the mission records.
struct GameTrailer {
  uint32_t flags = 0;          // bit 0: saved in the middle of a turn
  uint16_t campaignTurns = 0;  // turns of the earlier maps of the running campaign
};

void writeGameTrailer(BinaryFile& file, const GameTrailer& trailer);
// A map file has no trailer: past the end both values read as 0.
GameTrailer readGameTrailer(BinaryFile& file);

// The orders the game screen's action buttons carry.
enum GameOrder {
  OrderCancel = 0,
  OrderMove = 1,
  OrderAttack = 2,
  OrderContainer = 3,
  OrderReammo = 4,
  OrderRefuel = 5,
  OrderRepair = 6,
  OrderClimb = 7,
  OrderDive = 8,
};

// Results of the game-over check.
enum GameOverResult { GameGoesOn = 0, GameWon = 1, GameLost = 2 };

// Bits of the results of Game::attack and Game::ambush.
enum FightLoss { AttackerDestroyed = 1, DefenderDestroyed = 2 };

// Game flags bit 0: the game was saved inside a turn; its next turn start skips the upkeep.
constexpr uint32_t GameSavedInTurn = 1;

class Game {
 public:
  Game() = default;
  // At program exit: the mission and the veterans go.
  ~Game();
  Game(const Game&) = delete;
  Game& operator=(const Game&) = delete;

  // ---- First start, loading, saving (Game.cpp) ----
  // The first start (save slots, language, preloaded unit types, options, the tutorial offer) or
  // a later re-initialisation after a game ended.
  void init();
  // A map, by its name relative to the program folder ("maps\<name>.bim").
  bool loadMap(const std::wstring& name);
  // A saved game inside "savegames".
  bool loadSavedGame(const std::wstring& name);
  // Replaces the mission by the one in the file, with its trailer, only when it loads.
  bool loadFromFile(const std::wstring& path);
  // The running game into "savegames\<name>". A save made inside the turn cycle is marked so, and
  // the turn it is loaded into skips the upkeep; a campaign map's save of its start is not.
  bool saveGame(const std::wstring& name, bool insideTurn = true);
  bool saveToFile(const std::wstring& path, bool insideTurn = true);
  // auto1.sav becomes auto0.sav, and the game is saved as auto1.sav.
  bool autoSave();
  // What failed and why (standin::fileError) when the last save did; empty after one that worked.
  std::wstring writeFailure;
  // Why no save slot can be had (the save folder or its slots could not be made, or it is no real
  // folder); empty while the slots are there.
  std::wstring saveFolderTrouble;
  // Kind, size, title and turn of a map or saved game, for the lists.
  static bool peekFileHeader(const std::wstring& path, MissionHeader& header);
  // The current map again from its start: its saved game of the same name first, else the map.
  // The running game ends only once one of them opened; false when neither did.
  bool restartMap();
  // Ends the running game and goes back to no game.
  void terminate();
  void playMusic();
  void showUnitGuide();
  // After the player confirmed: ends the program.
  void quit();
  // Whether the program is closing (GenericSys::closing): a computer's turn stops at its next
  // step, no turn follows it, and nothing of it is saved.
  bool closing() const;
  // Scrolls the view to the cell and puts the cursor there.
  void centreView(CellPos cell);
  // The one way a unit leaves the game: off the map or out of its container, its cargo destroyed
  // the same way, every reference to it cleared (selection, ranges, the computer player's lists),
  // out of the mission's unit list, deleted.
  void destroyUnit(Unit* unit);
  // What belongs to the running mission and not to the game is forgotten: the selection and the
  // animation state. Called whenever the mission is replaced or deleted.
  void forgetMissionState();
  // The screen's message box, Ok (0) or Ok and Cancel (1): 1 Ok, 2 Cancel, -1 ended by quitting.
  // Without a screen it answers Ok.
  int showMessage(const std::wstring& text, int kind);

  // ---- The turn cycle (GameTurn.cpp) ----
  void startTurn();
  void endTurn();
  // Fuel of aircraft, and the turn marks of every unit; false when the unit crashed and is gone.
  bool upkeep(Unit* unit);
  int checkGameOver();
  void playerLost(Player* player);
  void announceWinner(Player* player);
  // What follows the end of a game (GameWon or GameLost). True when it has already started the
  // first turn of the map it loaded (a lost campaign map played again): the caller starts none.
  bool changeMap(int result);
  void saveRanks();
  void restoreRanks();
  void proposeHiScore();
  // The 10-character score code of a score on a map number.
  static std::wstring scoreCode(int score, int mapNumber);
  // The message of GameWin, GameLose or HiScorePropose about `value` (a player's name or a score
  // code): the current language's text, or the built-in English one where that text does not
  // read exactly one string.
  static std::wstring announcement(const wchar_t* key, const std::wstring& value);

  // ---- Selection and orders (GameOrders.cpp) ----
  void clickCell(CellPos cell);
  void select(Unit* unit);
  void deselect();
  void cancelSelection();
  void selectContainedUnit(Unit* unit);
  // The order an action button carries (GameOrder), at the cell it was made for where the order
  // needs one; the plain form at the cursor cell.
  void doOrder(int order, CellPos cell);
  void doOrder(int order) { doOrder(order, cursor); }
  // The selected unit when it waits for an order of the current player, else null. Every order
  // of the player checks, when it is given, that it is valid for that unit and its cell, whatever
  // a screen offered: a move ends only where the unit may stop, an attack falls only on a target
  // its range marks, a supply only where its tool serves, a dive or climb only on the map. Of the
  // calls that carry orders out, moveUnit checks the move again and buildUnit the price; attack,
  // the supplies (reammoUnit, refuelUnit, repairUnit), dive and climb take their caller's word
  // (the computer player's rules are its own).
  Unit* awaitingOrder() const;
  void moveOrder(CellPos cell);
  void attackOrder(CellPos cell);
  void openContainer(CellPos cell);
  void reammoAt(CellPos cell);
  void refuelAt(CellPos cell);
  void repairAt(CellPos cell);
  void reammoUnit(Unit* supplier, Unit* target);
  void refuelUnit(Unit* supplier, Unit* target);
  void repairUnit(Unit* supplier, Unit* target);
  // The shop builds a unit of the type (Building::buildUnit) when it can pay for it
  // (Building::canPay), whatever a screen offered; the unit then looks around from the shop at
  // once, as a unit does after a move: what it sees is explored now, not only once the next turn
  // begins (or the game is saved and loaded). The new unit, or null.
  Unit* buildUnit(Building* shop, const UnitType* type);
  void diveSelected();
  void climbSelected();
  void dive(Unit* unit);
  void climb(Unit* unit);

  // ---- Movement (GameMove.cpp) ----
  // 1 arrived, 0 ambushed or destroyed (then the unit must not be touched any more). A move that
  // the range does not allow (MoveMap::allowsMoveTo) is not made: the unit stays where it is, as
  // for a move to its own cell.
  int moveUnit(Unit* unit, CellPos target, MoveMap* moveMap);
  void moveStep(Unit* unit, int direction);
  void removeFromMap(Unit* unit);
  // FightLoss bits.
  int ambush(Unit* ambusher, Unit* victim);
  void showEnemyMove(CellPos target);

  // ---- Combat (GameCombat.cpp, Fight.cpp) ----
  // FightLoss bits.
  int attack(Unit* attacker, Unit* defender, int weapon);
  void showExplosion(Unit* unit);
  void recordKill(Unit* unit);

  Mission* mission = nullptr;  // owned; null when no game is loaded
  GameView* screen = nullptr;  // not owned; the game screen sets itself here
  // Runs a computer player's whole turn; set by the computer player's code. Without it a computer
  // side only ends its turns.
  std::function<void(Mission&)> computerTurn;
  // Told before a unit is deleted, so lists that hold it can let it go.
  std::function<void(Unit*)> unitDestroyed;

  uint8_t turnRunning = 0;
  uint8_t moveAnimation = 0;
  uint8_t explosion = 0;
  int32_t pixelX = 0;
  int32_t pixelY = 0;
  int32_t explosionFrame = 0;
  Unit* selected = nullptr;  // not owned
  CellPos cursor;
  uint8_t cursorShown = 0;
  uint32_t flags = 0;
  int32_t campaignTurns = 0;
  NodeList veterans;  // of UnitRankHistory
  int32_t turnsAtMapStart = 0;
  int32_t computerProgressTotal = 0;
  int32_t computerProgressDone = 0;
  // Set while a lost campaign map starts again, so that losing it again at once ends the game
  // instead of restarting it without end.
  uint8_t restartingMap = 0;
  // Whether the player was told this run that the automatic saves fail: he is told once.
  uint8_t autoSaveFailureTold = 0;
};

extern Game game;

// A file name without any folder: not empty, no separator or drive colon, no "..", no control
// character. Names read from files become paths only when they pass.
bool isBareFileName(const std::wstring& name);

// The attack and defence bonus of a cell as the cell information panel shows it. With a viewer,
// the units he does not see count as not there, on the cell and beside it.
void getCellBonus(CellPos cell, int& attack, int& defence, const Player* viewer = nullptr);
// The track mark (0 to 8, or 255 for none) a tracked unit leaves on the cell it leaves when it
// steps in a direction while facing another.
uint8_t trackMark(int step, int facing);
