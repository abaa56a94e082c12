// One loaded map or saved game: the players, units, buildings, scripted events and kill history,
// the turn counter, the hex map, and the movement, attack and supply ranges of the selected unit.
// Maps and saved games share one file layout, read by load() and written by save().
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "engine/NodeList.h"
#include "game/GameEvent.h"
#include "game/Hex.h"

class BinaryFile;
class Building;
class HistoryEvent;
class Map;
class MoveMap;
class Player;
class SupplyMap;
class TargetMap;
class TeamSight;
class UnitSources;
class Unit;
class UnitType;
struct GameTrailer;

// The mission file's magic, the bytes "FMAA".
constexpr uint32_t MissionMagic = 0x41414D46u;
// Format flags of this value add one byte after every unit record.
constexpr uint32_t FormatExtraUnitByte = 0x10;
// The most units a mission holds: what the file's 16-bit count can say.
constexpr uint32_t MaxUnits = 0xFFFF;

// What the load, save and map lists show of a file without reading all of it.
struct MissionHeader {
  int kind = 0;
  int width = 0;
  int height = 0;
  int turn = 0;
  std::wstring title;
};

// A unit type by a name from a file (a unit record, a shop's buildable list). A type not loaded yet
// is read from its script only when the script is there, so a misspelt name gives null instead of
// ending the program in the data-file check.
UnitType* unitTypeFromFile(const std::wstring& name);

class Mission {
 public:
  Mission();
  ~Mission();
  Mission(const Mission&) = delete;
  Mission& operator=(const Mission&) = delete;

  // Reads the mission records (everything but the game trailer) into this new, empty mission.
  // Every count, size, index, code, name and cell is checked; a bad file gives false with the
  // reason logged, and the caller deletes the half-built mission.
  bool load(BinaryFile& file);
  // Writes the mission records. False when the mission cannot be stored (no map, or no players or
  // more than four); write errors show at the file's close().
  bool save(BinaryFile& file) const;
  // The header, the players (read and dropped) and the start of the map record. False when the
  // file is not a mission file.
  static bool readHeader(BinaryFile& file, MissionHeader& header);

  // A whole file: a new mission, or null when it cannot be opened or does not load. With a trailer
  // to fill, the game trailer is read after the mission (0 and 0 when a map file has none).
  static Mission* loadFile(const wchar_t* path, GameTrailer* trailer);
  // Writes the mission, and the trailer when given, through a temporary file that takes the
  // place of `path` only when complete; false, with the old file untouched, on any failure, which
  // is logged with what failed and why (in `why` too, when given).
  bool saveFile(const wchar_t* path, const GameTrailer* trailer, std::wstring* why = nullptr) const;

  // The record readers of one building and one unit, with their type lookups and placing.
  bool loadBuilding(BinaryFile& file);
  bool loadUnit(BinaryFile& file);

  // Lookups, in list order.
  Player* getPlayer(int index) const;
  Player* playerById(int id) const;
  Player* firstHuman() const;
  // The player whose turn it is, or null.
  Player* current() const { return getPlayer(currentPlayer); }
  Unit* unitById(int id) const;
  Building* buildingById(int id) const;

  // Appends default players, each with its list index as id, until there are n.
  void setPlayerCount(int n);
  // Takes a beaten player out of the turn order into `removedPlayers`; the turn goes on with the
  // one after him. A player who is not in the turn order is left alone.
  void removePlayer(Player* player);
  void addHistory(HistoryEvent* event);
  // Takes the unit into the unit list, at its end (numbered after every unit there), and files it
  // under each ability it has. The abilities are the unit's kind: fixed once it is in the mission.
  void addUnit(Unit* unit);
  // Takes the unit out of the list and its ability files, on its one way out (Game::destroyUnit);
  // the caller deletes it.
  void removeUnit(Unit* unit);
  // The units that have the lowest ability bit of `ability` (UnitAbility), in list order: what a
  // search for units of one ability (capturers, suppliers) goes through instead of every unit.
  const std::vector<Unit*>& unitsWith(uint32_t ability) const;
  // Makes a unit (a Transport when the type carries) for the player with that id and appends it to
  // the unit list. On a cell the object grid already holds (the producing building) it is only
  // marked Inside and the caller hands it over; otherwise it is placed on the map. Null, and no
  // unit, when the mission holds MaxUnits already: a save could not hold one more.
  Unit* createUnit(const UnitType* type, int ownerId, CellPos cell);
  // Hands the turn to the next player in list order, remembering the human who had it.
  void nextPlayer();
  // A new round: the turn counter, the incomes of every building (energy and stock within the 16
  // bits the file keeps), and no track marks.
  void newRound();

  // Every player's sight, after loading, moves, attacks and turn starts: each team's sight, kept
  // since the update before (TeamSight), is brought up to date once, and Player::updateVisibility
  // shows it to each player in list order; it is what Player::computeSightFromNothing computes. The
  // sight of a team no player is on any more is dropped.
  void updateVisibility();
  // The ranges of the selected unit; each replaces the one before. Called by the selection.
  void buildMoveMap(Unit* unit);
  void buildTargetMap(Unit* unit);
  void buildSupplyMap(Unit* unit, int kind);

  // The objective of the current player: the text of the event named after the map file and the
  // player ("<file name before its first dot>-<id>"), else the text of "TaskKillAll".
  std::wstring objectiveText() const;
  // The building whose capture wins the mission for the player, or for the player's enemies; -1 none.
  int ownGoalBuilding(const Player* player) const;
  int enemyGoalBuilding(const Player* player) const;

  // Scripted events: fired at the turn checks, and for a unit when it is selected, ends a move
  // or dies inside its carrier. playerId -1 names no acting player: the event is then fired for
  // its own player, and skipped when that player is gone.
  void checkTurnEvents();
  void checkUnitEvents(int condition, Unit* unit, int playerId);
  // Hands the event to the player (the event player) and performs its action; not marked done.
  void fireEvent(GameEvent* event, Player* player);
  // Set by the win and lose actions, for the player of the event that set it.
  void setEventResult(int result);
  // The event result and its player, read once: the game-over check takes them after every
  // turn check, and the result is then cleared. A win or lose fired during a turn (a unit in an
  // area, a selection) is thus acted on at the check that ends that turn, also when the game was
  // saved and loaded in between (its event carries the result through the file).
  int takeEventResult(Player*& player);

  uint32_t formatFlags = 0;      // high nibble of the file's version byte, written back on save
  int32_t currentPlayer = 0;     // index in the player list
  Player* lastHuman = nullptr;   // the human current before the last change of player
  NodeList players;              // of Player, the turn order
  // Of Player: the beaten, out of the turn order and not saved, kept until the mission goes so
  // that nothing naming one of them is left pointing at freed memory.
  NodeList removedPlayers;
  NodeList units;                // of Unit, carried and held units included
  NodeList buildings;            // of Building, through its Node part
  NodeList events;               // of GameEvent
  NodeList history;              // of HistoryEvent, oldest first
  int32_t eventResult = 0;       // 0 none, 1 win, 2 lose
  Player* eventPlayer = nullptr;  // the player handed to the last event that fired
  int32_t turn = 0;
  Map* map = nullptr;            // owned
  // The selected unit's ranges, owned; each may be null.
  MoveMap* moveMap = nullptr;
  TargetMap* targetMap = nullptr;
  SupplyMap* supplyMaps[3] = {nullptr, nullptr, nullptr};  // by SupplyKind

  // Deletes the range maps (defined with the range builders).
  void releaseRanges();
  // Drops the supply maps of a unit that is about to go (Game::destroyUnit).
  void forgetSupplier(const Unit* unit);

 private:
  // Marks the event whose win or lose the game-over check is to act on, and no other; null none.
  void awaitCheck(GameEvent* event);
  // After a load: the result of the closed event the file marks as awaiting the check.
  void restoreAwaitedResult();

  Player* resultPlayer_ = nullptr;  // the event player of the win or lose that set the result
  std::vector<std::unique_ptr<TeamSight>> sights_;  // by team, in the order the teams first looked
  std::unique_ptr<UnitSources> unitSources_;        // what the units gave the teams' sight
  std::vector<Unit*> withAbility_[8];  // by bit of AbilityBits, in list order
  uint32_t nextSerial_ = 0;
};
