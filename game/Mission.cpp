/*
 * Reads, writes and looks up what a mission holds. load takes the file's sections in a fixed
 * order: header, players, map, buildings, units, events, history. Each count is bounded by
 * countFits before anything is allocated, and load stops at the first bad record. save writes the
 * same order, with the units sorted by writeGroup. Every unit is also filed by ability bit in
 * withAbility_, which addUnit and removeUnit keep in step with the units list. currentPlayer is an
 * index into the players list.
 */
#include "game/Mission.h"

#include <algorithm>
#include <cwctype>

#include "engine/BinaryFile.h"
#include "engine/GenericSys.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "engine/UIMessageBox.h"
#include "game/Building.h"
#include "game/Game.h"
#include "game/HistoryEvent.h"
#include "game/Map.h"
#include "game/Player.h"
#include "game/TeamSight.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "standin.h"
#include "windows.h"

namespace {
// The smallest records of each section, to bound a count by the bytes the file still holds
// before anything is allocated for it.
constexpr uint32_t minBuildingRecord = 2 + 1 + 2 + 4 + 2 + 4 + 6 + 1;
constexpr uint32_t minUnitRecord = 2 + 1 + 4 + 2 + 1 + 4 + 4 + 8;
constexpr uint32_t minEventRecord = 4 + 2;
constexpr uint32_t minHistoryRecord = 1 + 2 + 2 + 4;

// Dividing the remaining bytes, rather than multiplying the count, cannot overflow. With 100 bytes
// left and 6-byte records, at most 16 fit, so a count of 17 is refused.
bool countFits(BinaryFile& file, uint32_t count, uint32_t recordSize, const wchar_t* what) {
  if (count <= file.remaining() / recordSize) return true;
  writeLog(L"Mission: %u %s, more than the file holds\n", count, what);
  return false;
}

// The units in the order the file needs: carriers that stand on the map (or in nothing) first,
// then carriers held by something, then every other unit, each group in list order. A carried
// unit is handed at load to whatever stands on its cell, so the outer carrier must be there first.
int writeGroup(const Unit* u) {
  // A plain unit is group 2, a transport held by another object group 1, and a free transport
  // group 0.
  if (!u->hasFlag(AbilityTransport)) return 2;
  return u->container ? 1 : 0;
}
}  // namespace

// Unsafe names are refused outright. Then the loaded types are searched by name or file name,
// case-insensitively. Only when none matches is the script file looked for, under sys->folder or,
// with no sys, a relative path.
UnitType* unitTypeFromFile(const std::wstring& name) {
  if (!isSafeTypeName(name.c_str())) return nullptr;
  // The lengths first: every unit of a file is looked up here, and most types differ in length.
  for (UnitType* t : each<UnitType>(unitTypes))
    if ((t->name.size() == name.size() && sameNameIgnoringCase(t->name, name)) ||
        (t->fileName.size() == name.size() && sameNameIgnoringCase(t->fileName, name)))
      return t;
  std::wstring path = std::wstring(sys ? sys->folder : L"") + L"scripts\\units\\" + name + L".xml";
  // A missing script gives null here, so getUnitType is reached only for a file that exists.
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
  return getUnitType(name.c_str());
}

Mission::Mission() { writeLog(L"new Mission\n"); }

// Also frees the beaten players kept in removedPlayers, which are deleted nowhere else.
Mission::~Mission() {
  releaseRanges();
  delete map;
  map = nullptr;
  history.deleteAll();
  events.deleteAll();
  buildings.deleteAll();
  units.deleteAll();
  players.deleteAll();
  removedPlayers.deleteAll();
}

bool Mission::load(BinaryFile& file) {
  writeLog(L"Mission::load\n");
  // A mission that already has players or a map would mix old records with the file's.
  if (!players.empty() || map) {
    writeLog(L"Mission::load needs a new mission\n");
    return false;
  }
  if (file.readU32() != MissionMagic) {
    writeLog(L"Not a mission file\n");
    return false;
  }
  // The low nibble is the version (1 or 2) and the high nibble is kept as formatFlags. For
  // example, 0x12 gives version 2 and formatFlags 0x10, FormatExtraUnitByte.
  uint32_t version = file.readU8();
  formatFlags = version & 0xF0;
  if ((version & 0x0F) != 1 && (version & 0x0F) != 2) {
    writeLog(L"Unknown mission file version %u\n", version);
    return false;
  }
  turn = static_cast<int32_t>(file.readU16());
  currentPlayer = static_cast<int32_t>(file.readU8());

  writeLog(L"Read players\n");
  uint32_t playerCount = file.readU8();
  // Four colours and four rows of every sprite sheet: at most four players, with distinct ids.
  if (playerCount < 1 || playerCount > static_cast<uint32_t>(MaxPlayers)) {
    writeLog(L"Mission: %u players\n", playerCount);
    return false;
  }
  // currentPlayer is an index, so it must be below the count: with 3 players it may be 0, 1 or 2.
  if (currentPlayer >= static_cast<int32_t>(playerCount)) {
    writeLog(L"Mission: current player %d of %u\n", currentPlayer, playerCount);
    return false;
  }
  // Makes the default players; each then reads its own record over the defaults, id included.
  setPlayerCount(static_cast<int>(playerCount));
  unsigned seenIds = 0;
  for (Player* p : each<Player>(players)) {
    if (!p->load(file)) {
      writeLog(L"Mission: bad player record\n");
      return false;
    }
    // The bit mask refuses a repeated id. With ids 0, 2, 2, the third record fails.
    if (seenIds & (1u << p->id)) {
      writeLog(L"Mission: player id %d twice\n", p->id);
      return false;
    }
    seenIds |= 1u << p->id;
  }

  writeLog(L"map::load\n");
  // Stored before it is read, so a failed map record is still freed by the destructor.
  map = new Map;
  if (!map->load(file)) {
    writeLog(L"Mission: bad map record\n");
    return false;
  }
  const size_t cellCount = map->cells.size();
  // Every player's explored grid must have one entry per map cell.
  for (Player* p : each<Player>(players)) {
    if (p->explored.size() != cellCount) {
      writeLog(L"Mission: explored grid of %u cells on a map of %u\n", static_cast<unsigned>(p->explored.size()),
               static_cast<unsigned>(cellCount));
      return false;
    }
  }

  writeLog(L"load buildings\n");
  // Buildings come before units, because placeUnit hands a unit to a building standing on its
  // cell.
  uint32_t count = file.readU16();
  if (!countFits(file, count, minBuildingRecord, L"buildings")) return false;
  for (uint32_t i = 0; i < count; ++i)
    if (!loadBuilding(file)) return false;

  writeLog(L"load units\n");
  count = file.readU16();
  if (!countFits(file, count, minUnitRecord, L"units")) return false;
  for (uint32_t i = 0; i < count; ++i)
    if (!loadUnit(file)) return false;

  writeLog(L"load events\n");
  count = file.readU16();
  if (!countFits(file, count, minEventRecord, L"events")) return false;
  for (uint32_t i = 0; i < count; ++i) {
    GameEvent* e = new GameEvent;
    // Appended before it is read, so a bad record is freed with the mission.
    events.append(e);
    if (!e->load(file)) {
      writeLog(L"Mission: bad event record (condition %d)\n", e->condition);
      return false;
    }
  }

  writeLog(L"load history\n");
  count = file.readU32();
  if (!countFits(file, count, minHistoryRecord, L"history records")) return false;
  for (uint32_t i = 0; i < count; ++i) {
    HistoryEvent* h = new HistoryEvent;
    history.append(h);
    // A bad history record only ends the history; the mission still loads, with that record left
    // in the list.
    if (!h->load(file)) break;
  }
  // The trailer may be missing (maps have none); the mission records may not.
  if (file.atEnd()) {
    writeLog(L"Mission: the file ends early\n");
    return false;
  }
  // Runs only once every object is in place, since sight and the awaited result depend on them.
  restoreAwaitedResult();
  updateVisibility();
  return true;
}

bool Mission::loadBuilding(BinaryFile& file) {
  std::wstring typeName = file.readString();
  uint32_t ownerId = file.readU8();
  // The type name is checked as safe before any lookup.
  BuildingType* type = isSafeTypeName(typeName.c_str()) ? getBuildingType(typeName.c_str()) : nullptr;
  if (!type) {
    writeLog(L"Unknown building type: %s\n", typeName.c_str());
    showMessageBox(L"Unknown building type\n", MessageOk);
    return false;
  }
  Player* owner = nullptr;
  // 0xFF means no owner. Any other id must name a player already read.
  if (ownerId != 0xFF && !(owner = playerById(static_cast<int>(ownerId)))) {
    writeLog(L"Mission: building of player %u, who is not in the file\n", ownerId);
    return false;
  }
  Building* b = new Building(type);
  // The building joins the list before its record is read, so the destructor frees it on failure.
  // Its cell comes from the record, hence the check after load.
  buildings.append(b);
  b->owner = owner;
  if (!b->load(file)) {
    writeLog(L"Mission: bad building record\n");
    return false;
  }
  if (!map->contains(b->cell)) {
    writeLog(L"Mission: building at (%d, %d), outside the map\n", b->cell.x, b->cell.y);
    return false;
  }
  map->setBuilding(b, b->cell);
  return true;
}

bool Mission::loadUnit(BinaryFile& file) {
  std::wstring typeName = file.readString();
  uint32_t ownerId = file.readU8();
  // The coordinates are signed 16-bit values, so a negative cell reaches the contains check below
  // as negative.
  int x = static_cast<int16_t>(file.readU16());
  int y = static_cast<int16_t>(file.readU16());
  CellPos cell(x, y);
  UnitType* type = unitTypeFromFile(typeName);
  if (!type) {
    writeLog(L"Unknown unit type: %s\n", typeName.c_str());
    showMessageBox(L"Unknown unit type", MessageOk);
    return false;
  }
  // Every unit needs an owner: combat, kills and sight all read it.
  Player* owner = playerById(static_cast<int>(ownerId));
  if (!owner) {
    writeLog(L"Mission: unit of player %u, who is not in the file\n", ownerId);
    return false;
  }
  Unit* u = type->hasAbility(AbilityTransport) ? new Transport(type, owner, cell) : new Unit(type, owner, cell);
  // Not yet in any list, so a failed unit is deleted here.
  if (!u->load(file)) {
    delete u;
    writeLog(L"Mission: bad unit record (%s)\n", typeName.c_str());
    return false;
  }
  addUnit(u);  // once read: it is filed by the abilities its record gives it
  // Only formatFlags exactly 0x10 adds the byte. Other high-nibble values read none, and save
  // mirrors this test.
  if (formatFlags == FormatExtraUnitByte) file.readU8();
  if (!map->contains(cell)) {
    writeLog(L"Mission: unit at (%d, %d), outside the map\n", x, y);
    return false;
  }
  // Inside is the containers' to set: a stale bit on a unit that ends up on the grid would make
  // it its own carrier.
  u->clearFlag(StateInside);
  // The capture result of placeUnit is not used while loading.
  map->placeUnit(u, cell);
  return true;
}

bool Mission::save(BinaryFile& file) const {
  if (!map || players.empty() || players.count() > MaxPlayers) return false;
  file.writeU32(MissionMagic);
  // The version nibble is always written as 1, whichever version was read; the format flags go
  // back unchanged.
  file.writeU8(formatFlags | 1);
  // Clamped to the 16 and 8 bits the file gives them.
  file.writeU16(static_cast<uint32_t>(std::clamp(turn, 0, 0xFFFF)));
  file.writeU8(static_cast<uint32_t>(std::clamp(currentPlayer, 0, 0xFF)));
  file.writeU8(players.count());
  const uint32_t cellCount = static_cast<uint32_t>(map->cells.size());
  // Each player is given the map's cell count for its explored grid.
  for (const Player* p : each<Player>(players)) p->save(file, cellCount);
  map->save(file);
  file.writeU16(buildings.count());
  for (const Building* b : each<Building>(buildings)) b->save(file);
  // The count written is the full unit count: every unit falls in exactly one of the three groups
  // written below.
  file.writeU16(units.count());
  for (int group = 0; group < 3; ++group) {
    for (const Unit* u : each<Unit>(units)) {
      if (writeGroup(u) != group) continue;
      u->save(file);
      if (formatFlags == FormatExtraUnitByte) file.writeU8(0);
    }
  }
  file.writeU16(events.count());
  for (const GameEvent* e : each<GameEvent>(events)) e->save(file);
  file.writeU32(history.count());
  for (const HistoryEvent* h : each<HistoryEvent>(history)) h->save(file);
  return true;
}

bool Mission::readHeader(BinaryFile& file, MissionHeader& header) {
  if (file.readU32() != MissionMagic) return false;
  uint32_t version = file.readU8() & 0x0F;
  if (version != 1 && version != 2) return false;
  header.turn = static_cast<int>(file.readU16());
  // currentPlayer is read and dropped here, unlike in load, where it is checked against the player
  // count.
  file.readU8();  // current player
  uint32_t playerCount = file.readU8();
  if (playerCount < 1 || playerCount > static_cast<uint32_t>(MaxPlayers)) return false;
  for (uint32_t i = 0; i < playerCount; ++i) {
    // Each player record is read into a throwaway Player, only to move past it.
    Player skipped;
    if (!skipped.load(file)) return false;
  }
  // As in load, a file that ends right after the map header is refused.
  return Map::readHeader(file, header.kind, header.width, header.height, header.title) && !file.atEnd();
}

Mission* Mission::loadFile(const wchar_t* path, GameTrailer* trailer) {
  BinaryFile file;
  if (!file.open(path)) {
    writeLog(L"Cannot open %s\n", standin::fileError(path ? path : L"").c_str());
    return nullptr;
  }
  Mission* m = new Mission;
  if (!m->load(file)) {
    delete m;
    return nullptr;
  }
  // The trailer is read from where the mission records end.
  if (trailer) *trailer = readGameTrailer(file);
  file.close();
  return m;
}

bool Mission::saveFile(const wchar_t* path, const GameTrailer* trailer, std::wstring* why) const {
  BinaryFile file;
  // What failed and why, taken at once: the log's own writes come after.
  auto failed = [&](const std::wstring& reason) {
    writeLog(L"The game could not be saved: %s\n", reason.c_str());
    if (why) *why = reason;
    return false;
  };
  if (!path) return failed(L"no file");
  if (!file.openReplacing(path)) return failed(standin::fileError(path));
  if (!save(file)) {
    // The temporary file is dropped, so a failed save leaves the old file in place.
    file.discard();
    return failed(shownPath(path) + L": the game has no map or players");
  }
  if (trailer) writeGameTrailer(file, *trailer);
  // Write errors show only at close, so a failed close also counts as a failed save.
  if (!file.close()) return failed(standin::fileError(path));
  return true;
}

Player* Mission::getPlayer(int index) const {
  if (index < 0) return nullptr;
  // A negative index gives null. A larger one is clamped to the 16-bit index that players.at
  // takes.
  Node* n = players.at(static_cast<uint16_t>(std::min(index, 0xFFFF)));
  return static_cast<Player*>(n);
}

Player* Mission::playerById(int id) const {
  for (Player* p : each<Player>(players))
    if (p->id == id) return p;
  return nullptr;
}

Player* Mission::firstHuman() const {
  for (Player* p : each<Player>(players))
    if (p->type == PlayerHuman) return p;
  return nullptr;
}

Unit* Mission::unitById(int id) const {
  for (Unit* u : each<Unit>(units))
    if (u->id == id) return u;
  return nullptr;
}

Building* Mission::buildingById(int id) const {
  for (Building* b : each<Building>(buildings))
    if (b->id == id) return b;
  return nullptr;
}

void Mission::setPlayerCount(int n) {
  // Only adds players, never removes any. Each new id is the count before it is appended: 0, 1, 2
  // and so on.
  while (static_cast<int>(players.count()) < n) {
    Player* p = new Player;
    p->id = static_cast<uint8_t>(players.count());
    players.append(p);
  }
}

void Mission::removePlayer(Player* player) {
  int i = 0;
  for (Player* p : each<Player>(players)) {
    if (p == player) {
      // Stepping currentPlayer back keeps the turn order. With players A, B, C, current 1 (B) and
      // B removed, currentPlayer becomes 0, and nextPlayer then gives 1, which is now C. Removing
      // A while A is current leaves -1, for which current() is null until nextPlayer gives 0.
      if (currentPlayer >= i) --currentPlayer;
      if (lastHuman == player) lastHuman = nullptr;
      if (eventPlayer == player) eventPlayer = nullptr;
      if (resultPlayer_ == player) resultPlayer_ = nullptr;
      player->unlink();
      removedPlayers.append(player);
      return;
    }
    ++i;
  }
}

void Mission::addHistory(HistoryEvent* event) {
  if (event) history.append(event);
}

void Mission::addUnit(Unit* unit) {
  units.append(unit);
  // Serials only grow, so a later unit always has a higher serial.
  unit->serial = nextSerial_++;
  for (int bit = 0; bit < 8; ++bit)
    if (unit->flags & AbilityBits & (1u << bit)) withAbility_[bit].push_back(unit);
}

void Mission::removeUnit(Unit* unit) {
  unit->unlink();
  // Searches all eight files, since removeUnit does not re-read the unit's abilities.
  for (std::vector<Unit*>& filed : withAbility_) {
    auto it = std::find(filed.begin(), filed.end(), unit);
    if (it != filed.end()) filed.erase(it);
  }
}

const std::vector<Unit*>& Mission::unitsWith(uint32_t ability) const {
  int bit = 0;
  while (bit < 7 && !(ability & (1u << bit))) ++bit;
  return withAbility_[bit];
}

Unit* Mission::createUnit(const UnitType* type, int ownerId, CellPos cell) {
  if (units.count() >= MaxUnits) return nullptr;
  // An unknown owner id leaves the unit without an owner; loadUnit refuses the same case.
  Player* owner = playerById(ownerId);
  Unit* unit = type->hasAbility(AbilityTransport) ? new Transport(type, owner, cell) : new Unit(type, owner, cell);
  addUnit(unit);
  // An occupied cell gets only the Inside mark; placing is left to the caller.
  if (map && map->objectAt(cell))
    unit->setFlag(StateInside);
  else if (map)
    map->placeUnit(unit, cell);
  return unit;
}

void Mission::nextPlayer() {
  Player* p = current();
  if (p && p->type == PlayerHuman) lastHuman = p;
  int n = players.count();
  // Wraps around: with 3 players, index 2 goes to 0.
  if (n > 0) currentPlayer = (currentPlayer + 1) % n;
}

void Mission::newRound() {
  ++turn;
  for (Building* b : each<Building>(buildings)) {
    // Energy goes to the building's owner, while stock stays with the building, so a building
    // without owner still gains stock. Both are kept within 0..MaxStoredAmount.
    if (b->owner) b->owner->energy = std::clamp(b->owner->energy + b->energyIncome, 0, MaxStoredAmount);
    b->stock = std::clamp(b->stock + b->materialIncome, 0, MaxStoredAmount);
  }
  if (map)
    for (MapCell& c : map->cells) std::fill(std::begin(c.tracks), std::end(c.tracks), NoTrack);
}

std::wstring Mission::objectiveText() const {
  const Player* p = current();
  if (p && map) {
    // With no dot, find gives npos and the whole name is the stem: "river.map" for player 2 gives
    // the key "river-2".
    std::wstring stem = map->fileName.substr(0, map->fileName.find(L'.'));
    std::wstring key = formatString(L"%s-%d", stem.c_str(), static_cast<int>(p->id));
    for (const GameEvent* e : each<GameEvent>(events))
      if (e->playerId == p->id && sameNameIgnoringCase(e->textKey, key)) return texts.get(e->textKey);
  }
  return texts.get(L"TaskKillAll");
}

int Mission::ownGoalBuilding(const Player* player) const {
  if (!player) return -1;
  // The first open capture-and-win event of the player's own id, in event order.
  for (const GameEvent* e : each<GameEvent>(events))
    if (!e->done && e->playerId == player->id && e->condition == EventBuildingCaptured && e->action == ActionWin)
      return e->objectId;
  return -1;
}

int Mission::enemyGoalBuilding(const Player* player) const {
  if (!player) return -1;
  for (const GameEvent* e : each<GameEvent>(events)) {
    if (e->done || e->condition != EventBuildingCaptured || e->action != ActionWin) continue;
    // Events whose player id names no present player are skipped. So are those of the player's own
    // team.
    const Player* other = playerById(e->playerId);
    if (other && other->team != player->team) return e->objectId;
  }
  return -1;
}
