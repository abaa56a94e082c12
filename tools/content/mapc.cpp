// The map compiler: turns a map written as text (tools/content/maps/<name>.txt) into the game's
// mission file data/maps/<name>.bim, written by the game's own Mission::save and read back by its
// own Mission::load as the last step.
//
//   mapc DATA_FOLDER SOURCE...           compile each source to DATA_FOLDER/maps/<name>.bim
//   mapc --check DATA_FOLDER SOURCE...   fail when a compiled map is missing or out of date
//
// The text form, one statement per line ('#' starts a comment, "quoted" words may hold blanks):
//
//   title "Two Fords"              shown in the map lists (literal text, not a key)
//   kind single hotseat            any of campaign, single, hotseat
//   file maps\duel.bim             optional; the default is maps\<name>.bim
//   next other.bim                 optional: the next campaign map, a file beside this one
//   score 65535 65535              optional: the score code's two numbers
//   turn 1 / current 0             optional: the turn and the index of the player to move
//   player ID human|computer team T energy E cursor X Y view X Y name "..."
//   terrain                        then one line per row, two characters per cell, then "end":
//                                  terrain . plains  f forest  , shallow  ~ water  = deep water
//                                          h hills  s swamp  r rocks  p pier
//                                  overlay . none  # road  + fortification  % road and fortification
//                                          v village  x ruins  o crater  l lighthouse
//   building TYPE owner ID|none at X Y id N [stock S] [energy E] [material M] [name "..."]
//            [builds TYPE TYPE ...]   (builds takes the rest of the line)
//   unit TYPE owner ID at X Y [id N] [facing F] [rank R] [hold]
//        [troopers T] [fuel F] [ammo A]   a unit worn down: troopers and fuel below the type's
//                                          full amounts, every weapon at most A shots
//   event player ID when turn T | destroyed UNIT | captured BUILDING | area X Y radius R |
//         selected UNIT  do text KEY | none | win | lose | cell X Y | newunit KEY
//
// The terrain pictures are chosen here, by the sheet layouts of draw_terrain.py: water, pier and
// forest frames by their neighbours (so coasts and forests join up), roads by the roads around,
// plains, hills, swamp and rocks by a fixed scatter. Every rule the game relies on silently is
// checked: ids, owners, cells, footprints, carriers and their loads, terrain a unit can stand on
// (by the game's own movement rule) and can leave, shipyards that open on the sea, every side able
// to get at an enemy, one human on a single map, event references and text keys, the file-name
// conventions and the sizes the file can hold. A broken rule stops the compiler with the line and
// the cell.
#include <algorithm>
#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>
#include <cwctype>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "engine/BinaryFile.h"
#include "engine/CheckFile.h"
#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "game/Building.h"
#include "game/GameEvent.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/MoveMap.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "standin.h"
#include "tools/content/TerrainText.h"
#include "tools/support/Windowless.h"

namespace fs = std::filesystem;

namespace {

// ---- reading the source ----

struct Line {
  int number = 0;
  std::vector<std::string> words;
};

class Source {
 public:
  explicit Source(std::string path) : path_(std::move(path)) {}
  const std::string& path() const { return path_; }

  [[noreturn]] void fail(int line, const char* format, ...) const __attribute__((format(printf, 3, 4))) {
    va_list args;
    va_start(args, format);
    std::fprintf(stderr, "%s:%d: ", path_.c_str(), line);
    std::vfprintf(stderr, format, args);
    std::fprintf(stderr, "\n");
    va_end(args);
    std::exit(1);
  }

 private:
  std::string path_;
};

std::vector<std::string> splitWords(const std::string& text, const Source& src, int line) {
  std::vector<std::string> words;
  size_t i = 0;
  while (i < text.size()) {
    char c = text[i];
    if (c == '#') break;
    if (c == ' ' || c == '\t' || c == '\r') {
      ++i;
      continue;
    }
    std::string word;
    if (c == '"') {
      size_t end = text.find('"', i + 1);
      if (end == std::string::npos) src.fail(line, "a quotation that does not end");
      word = text.substr(i + 1, end - i - 1);
      i = end + 1;
    } else {
      while (i < text.size() && text[i] != ' ' && text[i] != '\t' && text[i] != '\r') word.push_back(text[i++]);
    }
    words.push_back(word);
  }
  return words;
}

std::wstring wide(const std::string& utf8) { return standin::fromUtf8(utf8); }

int number(const Source& src, const Line& l, size_t i, int lo, int hi, const char* what) {
  if (i >= l.words.size()) src.fail(l.number, "%s is missing", what);
  const std::string& w = l.words[i];
  char* end = nullptr;
  long v = std::strtol(w.c_str(), &end, 10);
  if (w.empty() || *end) src.fail(l.number, "%s: '%s' is not a number", what, w.c_str());
  if (v < lo || v > hi) src.fail(l.number, "%s %ld is outside %d..%d", what, v, lo, hi);
  return static_cast<int>(v);
}

struct PlayerSrc {
  int line = 0, id = 0, type = PlayerHuman, team = 0, energy = 0;
  CellPos cursor, view;
  std::wstring name = L"Player";
};

struct BuildingSrc {
  int line = 0, owner = -1, id = -1, stock = 0;
  int energy = -100000, material = -100000;  // the type's own when not given
  std::wstring type, name;
  CellPos at;
  std::vector<std::wstring> builds;
};

struct UnitSrc {
  int line = 0, owner = 0, id = -1, facing = 0, rank = 1;
  int troopers = -1, fuel = -1, ammo = -1;  // -1: the type's full amount
  bool hold = false;
  std::wstring type;
  CellPos at;
};

struct EventSrc {
  int line = 0;
  GameEvent event;
};

struct MapSrc {
  std::wstring title, fileName, nextMap;
  int kind = 0;
  uint32_t scoreA = 65535, scoreB = 65535;
  int turn = 1, current = 0;
  std::vector<std::string> rows;
  int rowsLine = 0;
  std::vector<PlayerSrc> players;
  std::vector<BuildingSrc> buildings;
  std::vector<UnitSrc> units;
  std::vector<EventSrc> events;
};

// Words after a key: the index of the word after `key`, or 0 when the key is absent.
size_t findKey(const Line& l, const char* key, size_t from = 1) {
  for (size_t i = from; i < l.words.size(); ++i)
    if (l.words[i] == key) return i + 1;
  return 0;
}

CellPos cellAfter(const Source& src, const Line& l, size_t i, const char* what) {
  int x = number(src, l, i, -32768, 32767, what);
  int y = number(src, l, i + 1, -32768, 32767, what);
  return CellPos(x, y);
}

MapSrc parse(const Source& src, const std::string& stem) {
  std::ifstream in(src.path());
  if (!in) src.fail(0, "cannot be read");
  MapSrc m;
  m.fileName = L"maps\\" + wide(stem) + L".bim";
  std::string text;
  int n = 0;
  bool inTerrain = false;
  while (std::getline(in, text)) {
    ++n;
    Line l{n, splitWords(text, src, n)};
    if (l.words.empty()) continue;
    const std::string& key = l.words[0];
    if (inTerrain) {
      if (key == "end" && l.words.size() == 1) {
        inTerrain = false;
        continue;
      }
      if (l.words.size() != 1) src.fail(n, "a terrain row holds no blanks");
      m.rows.push_back(key);
      continue;
    }
    if (key == "title") {
      if (l.words.size() != 2) src.fail(n, "title \"...\"");
      m.title = wide(l.words[1]);
    } else if (key == "kind") {
      for (size_t i = 1; i < l.words.size(); ++i) {
        const std::string& w = l.words[i];
        m.kind |= w == "campaign" ? MapCampaign : w == "single" ? MapSingle : w == "hotseat" ? MapHotseat : 0;
        if (w != "campaign" && w != "single" && w != "hotseat") src.fail(n, "unknown map kind '%s'", w.c_str());
      }
    } else if (key == "file") {
      if (l.words.size() != 2) src.fail(n, "file NAME");
      m.fileName = wide(l.words[1]);
    } else if (key == "next") {
      if (l.words.size() > 2) src.fail(n, "next NAME");
      m.nextMap = l.words.size() == 2 ? wide(l.words[1]) : L"";
    } else if (key == "score") {
      m.scoreA = static_cast<uint32_t>(number(src, l, 1, 0, 0x7FFFFFFF, "score A"));
      m.scoreB = static_cast<uint32_t>(number(src, l, 2, 0, 0x7FFFFFFF, "score B"));
    } else if (key == "turn") {
      m.turn = number(src, l, 1, 0, 65535, "turn");
    } else if (key == "current") {
      m.current = number(src, l, 1, 0, 255, "current player");
    } else if (key == "terrain") {
      if (!m.rows.empty()) src.fail(n, "a second terrain");
      inTerrain = true;
      m.rowsLine = n + 1;
    } else if (key == "player") {
      PlayerSrc p;
      p.line = n;
      p.id = number(src, l, 1, 0, 255, "player id");
      if (l.words.size() < 3 || (l.words[2] != "human" && l.words[2] != "computer"))
        src.fail(n, "player ID human|computer ...");
      p.type = l.words[2] == "human" ? PlayerHuman : PlayerComputer;
      if (size_t i = findKey(l, "team")) p.team = number(src, l, i, 0, 255, "team");
      if (size_t i = findKey(l, "energy")) p.energy = number(src, l, i, 0, 65535, "energy");
      if (size_t i = findKey(l, "cursor")) p.cursor = cellAfter(src, l, i, "cursor");
      if (size_t i = findKey(l, "view")) p.view = cellAfter(src, l, i, "view");
      if (size_t i = findKey(l, "name")) {
        if (i >= l.words.size()) src.fail(n, "name is missing");
        p.name = wide(l.words[i]);
      }
      m.players.push_back(p);
    } else if (key == "building") {
      BuildingSrc b;
      b.line = n;
      size_t end = findKey(l, "builds");
      Line head = l;
      if (end) {
        for (size_t i = end; i < l.words.size(); ++i) b.builds.push_back(wide(l.words[i]));
        head.words.resize(end - 1);
      }
      if (head.words.size() < 2) src.fail(n, "building TYPE ...");
      b.type = wide(head.words[1]);
      size_t i = findKey(head, "owner");
      if (!i || i >= head.words.size()) src.fail(n, "a building needs an owner (an id or none)");
      b.owner = head.words[i] == "none" ? -1 : number(src, head, i, 0, 254, "owner");
      if (!(i = findKey(head, "at"))) src.fail(n, "a building needs its cell: at X Y");
      b.at = cellAfter(src, head, i, "cell");
      if (!(i = findKey(head, "id"))) src.fail(n, "a building needs an id");
      b.id = number(src, head, i, 0, 32767, "id");
      if ((i = findKey(head, "stock"))) b.stock = number(src, head, i, 0, 65535, "stock");
      if ((i = findKey(head, "energy"))) b.energy = number(src, head, i, -32768, 32767, "energy income");
      if ((i = findKey(head, "material"))) b.material = number(src, head, i, -32768, 32767, "material income");
      if ((i = findKey(head, "name"))) {
        if (i >= head.words.size()) src.fail(n, "name is missing");
        b.name = wide(head.words[i]);
      }
      m.buildings.push_back(b);
    } else if (key == "unit") {
      UnitSrc u;
      u.line = n;
      if (l.words.size() < 2) src.fail(n, "unit TYPE ...");
      u.type = wide(l.words[1]);
      size_t i = findKey(l, "owner");
      if (!i) src.fail(n, "a unit needs an owner");
      u.owner = number(src, l, i, 0, 255, "owner");
      if (!(i = findKey(l, "at"))) src.fail(n, "a unit needs its cell: at X Y");
      u.at = cellAfter(src, l, i, "cell");
      if ((i = findKey(l, "id"))) u.id = number(src, l, i, 0, 32767, "id");
      if ((i = findKey(l, "facing"))) u.facing = number(src, l, i, 0, 5, "facing");
      if ((i = findKey(l, "rank"))) u.rank = number(src, l, i, MinRank, MaxRank, "rank");
      u.hold = findKey(l, "hold") != 0;
      if ((i = findKey(l, "troopers"))) u.troopers = number(src, l, i, 1, 255, "troopers");
      if ((i = findKey(l, "fuel"))) u.fuel = number(src, l, i, 0, 255, "fuel");
      if ((i = findKey(l, "ammo"))) u.ammo = number(src, l, i, 0, 32767, "ammo");
      m.units.push_back(u);
    } else if (key == "event") {
      EventSrc e;
      e.line = n;
      GameEvent& ev = e.event;
      size_t i = findKey(l, "player");
      if (!i) src.fail(n, "an event needs a player");
      ev.playerId = static_cast<uint8_t>(number(src, l, i, 0, 255, "player"));
      size_t when = findKey(l, "when"), act = findKey(l, "do");
      if (!when || !act || when >= l.words.size() || act >= l.words.size()) src.fail(n, "event ... when ... do ...");
      const std::string& c = l.words[when];
      if (c == "turn") {
        ev.condition = EventTurnReached;
        ev.turn = static_cast<uint16_t>(number(src, l, when + 1, 0, 65535, "turn"));
      } else if (c == "destroyed" || c == "selected" || c == "captured") {
        ev.condition = c == "destroyed" ? EventUnitDestroyed : c == "selected" ? EventUnitSelected : EventBuildingCaptured;
        ev.objectId = number(src, l, when + 1, 0, 32767, "object id");
      } else if (c == "area") {
        ev.condition = EventUnitInArea;
        CellPos centre = cellAfter(src, l, when + 1, "area");
        ev.areaX = centre.x;
        ev.areaY = centre.y;
        if (when + 3 >= l.words.size() || l.words[when + 3] != "radius") src.fail(n, "area X Y radius R");
        ev.radius = number(src, l, when + 4, 0, 255, "radius");
      } else {
        src.fail(n, "unknown condition '%s'", c.c_str());
      }
      const std::string& a = l.words[act];
      if (a == "text" || a == "newunit") {
        ev.action = a == "text" ? ActionShowText : ActionNewUnit;
        if (act + 1 >= l.words.size()) src.fail(n, "%s KEY", a.c_str());
        ev.textKey = wide(l.words[act + 1]);
      } else if (a == "none" || a == "win" || a == "lose") {
        ev.action = a == "none" ? ActionNone : a == "win" ? ActionWin : ActionLose;
      } else if (a == "cell") {
        if (ev.condition == EventUnitInArea) src.fail(n, "an area event keeps its centre in the cell fields");
        ev.action = ActionCell;
        CellPos cell = cellAfter(src, l, act + 1, "cell");
        ev.areaX = cell.x;
        ev.areaY = cell.y;
      } else {
        src.fail(n, "unknown action '%s'", a.c_str());
      }
      m.events.push_back(e);
    } else {
      src.fail(n, "unknown statement '%s'", key.c_str());
    }
  }
  if (inTerrain) src.fail(n, "the terrain has no end");
  return m;
}

void buildMap(const Source& src, const MapSrc& m, Map& map) {
  if (m.rows.empty()) src.fail(0, "no terrain");
  size_t chars = m.rows[0].size();
  if (chars % 2) src.fail(m.rowsLine, "a row needs two characters per cell");
  int width = static_cast<int>(chars / 2), height = static_cast<int>(m.rows.size());
  if (width < 1 || width > MaxMapSide || height > MaxMapSide)
    src.fail(m.rowsLine, "a map of %d x %d cells; each side must be 1..%d", width, height, MaxMapSide);
  map.resize(width, height);
  map.kind = m.kind;
  map.title = m.title;
  map.fileName = m.fileName;
  map.nextMap = m.nextMap;
  map.scoreA = m.scoreA;
  map.scoreB = m.scoreB;
  for (int y = 0; y < height; ++y) {
    const std::string& row = m.rows[static_cast<size_t>(y)];
    if (row.size() != chars) src.fail(m.rowsLine + y, "this row is %zu characters long, the first %zu", row.size(), chars);
    for (int x = 0; x < width; ++x) {
      char t = row[static_cast<size_t>(2 * x)], o = row[static_cast<size_t>(2 * x + 1)];
      MapCell& c = map.cellAt(CellPos(x, y));
      if (terrainOf(t) < 0) src.fail(m.rowsLine + y, "unknown terrain '%c' in column %d", t, x);
      if (!isOverlayChar(o)) src.fail(m.rowsLine + y, "unknown overlay '%c' in column %d", o, x);
      readCellChars(c, t, o);
      if ((o == '#' || o == '%' || o == '+') && isWaterTerrain(c.terrain))
        src.fail(m.rowsLine + y, "a road or fortification on water in column %d", x);
    }
  }
}

// ---- checks and the mission ----

bool bareFileName(const std::wstring& name) {
  return !name.empty() && name.find_first_of(L"\\/:") == std::wstring::npos && name.find(L"..") == std::wstring::npos;
}

std::string narrow(const std::wstring& w) { return standin::toUtf8(w); }

// A unit type by name, or null. A type without a script is unknown here rather than a reason for
// the data-file check to end the program.
UnitType* unitType(const std::wstring& name) {
  if (!isSafeTypeName(name.c_str())) return nullptr;
  for (UnitType* t : each<UnitType>(unitTypes))
    if (t->name == name) return t;
  std::wstring path = std::wstring(sys->folder) + L"scripts\\units\\" + name + L".xml";
  if (GetFileAttributesW(path.c_str()) == INVALID_FILE_ATTRIBUTES) return nullptr;
  return getUnitType(name.c_str());
}

// ---- what the armies can reach, by the game's own terrain rule, other units left aside ----

CellPos cellOf(const Map& map, size_t index) {
  const size_t w = static_cast<size_t>(map.width);
  return CellPos(static_cast<int16_t>(index % w), static_cast<int16_t>(index / w));
}

// Whether a unit of the type, of the owner's side, may enter the cell at all.
bool enterable(const Map& map, const UnitType& type, const Player* owner, CellPos c) {
  const MapCell& cell = map.cellAt(c);
  if (const Building* shop = map.buildingAt(c)) {
    if (shop->owner && shop->owner->team == owner->team) return BuildingType::accepts(type, *shop->type);
    return type.hasAbility(AbilityCapture);
  }
  if (cell.building && cell.building->type->footprint[static_cast<size_t>(cell.footprintPart)].canmove == 0) return false;
  return MoveMap::terrainCost(type, cell) >= 0.0f;
}

// Every cell a unit of the type reaches from the start cells over any number of turns.
std::vector<uint8_t> reach(const Map& map, const UnitType& type, const Player* owner, const std::vector<CellPos>& starts) {
  std::vector<uint8_t> seen(map.cells.size(), 0);
  std::vector<CellPos> todo;
  for (CellPos c : starts)
    if (!seen[map.index(c)]) {
      seen[map.index(c)] = 1;
      todo.push_back(c);
    }
  while (!todo.empty()) {
    CellPos c = todo.back();
    todo.pop_back();
    for (int d = 0; d < HexDirections; ++d) {
      CellPos n;
      if (map.neighbour(c, d, n) != 0 || seen[map.index(n)] || !enterable(map, type, owner, n)) continue;
      seen[map.index(n)] = 1;
      todo.push_back(n);
    }
  }
  return seen;
}

int longestReach(const UnitType& type) {
  int best = 0;
  for (int slot = 0; slot < type.weaponCount(); ++slot) {
    const WeaponType* w = type.weapon(slot);
    if (w && !w->isTool()) best = std::max<int>(best, w->maxrange);
  }
  return best;
}

// Every side can get at an enemy: some unit of it, or of a type its factories build, can move to
// where its weapons reach an enemy unit or building, or into an enemy building to take it. Cargo
// sets out from wherever its carrier can go.
void checkEveryoneCanFight(const Source& src, const Mission& ms) {
  const Map& map = *ms.map;
  std::vector<CellPos> targets[MaxPlayers];
  for (const Player* p : each<Player>(ms.players)) {
    for (const Unit* u : each<Unit>(ms.units))
      if (u->owner && u->owner->team != p->team) targets[p->id].push_back(u->cell);
    for (const Building* b : each<Building>(ms.buildings))
      if (b->owner && b->owner->team != p->team) targets[p->id].push_back(b->cell);
  }
  for (const Player* p : each<Player>(ms.players)) {
    if (targets[p->id].empty()) continue;
    bool able = false;
    auto tryType = [&](const UnitType& type, const std::vector<CellPos>& starts) {
      if (able) return;
      int range = longestReach(type);
      bool takes = type.hasAbility(AbilityCapture);
      if (range == 0 && !takes) return;
      std::vector<uint8_t> seen = reach(map, type, p, starts);
      for (CellPos t : targets[p->id]) {
        if (takes && map.buildingAt(t) && seen[map.index(t)]) able = true;
        for (size_t i = 0; i < seen.size() && !able && range > 0; ++i)
          if (seen[i] && cellDistance(cellOf(map, i), t) <= range) able = true;
        if (able) return;
      }
    };
    for (const Unit* u : each<Unit>(ms.units)) {
      if (u->owner != p) continue;
      if (!u->hasFlag(StateInside) || !u->container) {
        tryType(*u->type, {u->cell});
        continue;
      }
      // Carried or held: it leaves from any cell beside where its holder can be.
      std::vector<CellPos> starts{u->cell};
      if (const Transport* carrier = asTransport(map.unitAt(u->cell))) {
        std::vector<uint8_t> ride = reach(map, *carrier->type, p, {carrier->cell});
        for (size_t i = 0; i < ride.size(); ++i)
          if (ride[i]) starts.push_back(cellOf(map, i));
      }
      tryType(*u->type, starts);
    }
    for (const Building* b : each<Building>(ms.buildings))
      if (b->owner == p)
        for (const std::wstring& name : b->buildable)
          if (const UnitType* t = unitType(name)) tryType(*t, {b->cell});
    if (!able) src.fail(0, "player %d cannot reach any enemy: no unit or type it builds gets within reach", p->id);
  }
}

// No unit starts where it can never move: a ship in a pond of one cell, a tank on an island of
// rock. Carried and held units leave with their holder.
void checkNobodyIsPennedIn(const Source& src, const MapSrc& m, const Mission& ms) {
  const Map& map = *ms.map;
  for (const UnitSrc& u : m.units) {
    const Unit* unit = map.unitAt(u.at);
    if (!unit || unit->hasFlag(StateInside)) continue;
    std::vector<uint8_t> seen = reach(map, *unit->type, unit->owner, {unit->cell});
    // Shops it may pass through do not count: a pond beside a harbour is still a pond.
    int open = 0;
    for (size_t i = 0; i < seen.size(); ++i) open += seen[i] && !map.buildingAt(cellOf(map, i));
    if (open < 2)
      src.fail(u.line, "the %s at %d %d can never leave its cell", narrow(u.type).c_str(), u.at.x, u.at.y);
  }
}

// Every shipyard opens on the map's open water, not on a pond its ships cannot leave: for one of the
// ships it builds at least, the yard lies on the largest body of water that ship sails. (Ships
// kept out of shallows may find the sea cut into basins; one of its ships reaching the sea is
// enough.)
void checkHarbours(const Source& src, const MapSrc& m, const Mission& ms) {
  const Map& map = *ms.map;
  for (const BuildingSrc& b : m.buildings) {
    const Building* shop = map.buildingAt(b.at);
    if (!shop || !shop->type->hasFlag(ShopNavy)) continue;
    bool opens = false;
    size_t largest = 0;
    for (const std::wstring& name : shop->buildable) {
      const UnitType* ship = unitType(name);
      if (!ship || !(ship->whereMove & MoveAnyWater) || (ship->whereMove & (MoveGround | MoveAnyAir))) continue;
      // The ship's waters: its largest connected region, and the region it sails out of the yard to.
      // Footprint cells that may be crossed count as water like any other.
      auto sailable = [&](size_t i) {
        const MapCell& c = map.cells[i];
        if (c.building && (c.building->cell == cellOf(map, i) ||
                           c.building->type->footprint[static_cast<size_t>(c.footprintPart)].canmove == 0))
          return false;
        return MoveMap::terrainCost(*ship, c) >= 0.0f;
      };
      std::vector<int> region(map.cells.size(), -1);
      std::vector<size_t> sizes;
      for (size_t i = 0; i < map.cells.size(); ++i) {
        if (region[i] >= 0 || !sailable(i)) continue;
        std::vector<CellPos> todo{cellOf(map, i)};
        region[i] = static_cast<int>(sizes.size());
        size_t count = 0;
        while (!todo.empty()) {
          CellPos c = todo.back();
          todo.pop_back();
          ++count;
          for (int d = 0; d < HexDirections; ++d) {
            CellPos n;
            if (map.neighbour(c, d, n) != 0) continue;
            size_t j = map.index(n);
            if (region[j] >= 0 || !sailable(j)) continue;
            region[j] = region[i];
            todo.push_back(n);
          }
        }
        sizes.push_back(count);
      }
      if (sizes.empty()) continue;
      const int open = static_cast<int>(std::max_element(sizes.begin(), sizes.end()) - sizes.begin());
      largest = std::max(largest, sizes[static_cast<size_t>(open)]);
      for (int d = 0; d < HexDirections; ++d) {
        CellPos n;
        if (map.neighbour(b.at, d, n) == 0 && region[map.index(n)] == open) opens = true;
      }
    }
    if (!opens && largest > 0)
      src.fail(b.line, "shipyard %d at %d %d does not open on the open water its ships sail (%zu cells)", b.id, b.at.x,
               b.at.y, largest);
  }
}

std::unique_ptr<Mission> compile(const Source& src, const MapSrc& m, const fs::path& mapsFolder) {
  // The file-wide conventions.
  if (m.title.empty()) src.fail(0, "a map needs a title");
  if (m.kind != MapCampaign && m.kind != MapSingle && m.kind != MapHotseat && m.kind != (MapSingle | MapHotseat))
    src.fail(0, "kind must be campaign, single, hotseat, or single and hotseat");
  if (m.fileName.empty() || m.fileName.size() > 255) src.fail(0, "the file name must be 1..255 characters");
  if (m.fileName.rfind(L"maps\\", 0) == 0 ? !bareFileName(m.fileName.substr(5)) : !bareFileName(m.fileName))
    src.fail(0, "the file name is maps\\<name>.bim or a bare name");
  if (!m.nextMap.empty()) {
    if (!bareFileName(m.nextMap) || m.nextMap.size() < 5 || m.nextMap.substr(m.nextMap.size() - 4) != L".bim")
      src.fail(0, "next names a <name>.bim beside this map");
    std::wstring lower = m.nextMap;
    for (wchar_t& c : lower) c = static_cast<wchar_t>(std::towlower(c));
    if (lower.rfind(L"save", 0) == 0 || lower.rfind(L"auto", 0) == 0)
      src.fail(0, "next must not look like a save slot (save*, auto*): the campaign save takes its name");
    if (!fs::exists(mapsFolder / narrow(m.nextMap))) src.fail(0, "next map %s is not there", narrow(m.nextMap).c_str());
  }

  auto mission = std::make_unique<Mission>();
  Mission& ms = *mission;
  ms.turn = m.turn;
  ms.map = new Map;
  buildMap(src, m, *ms.map);
  Map& map = *ms.map;

  // Players.
  if (m.players.empty() || m.players.size() > static_cast<size_t>(MaxPlayers)) src.fail(0, "a map has 1..4 players");
  std::set<int> ids, teams;
  int humans = 0;
  for (const PlayerSrc& p : m.players) {
    if (p.id >= MaxPlayers) src.fail(p.line, "player ids are 0..3 (colours and sprite rows)");
    if (!ids.insert(p.id).second) src.fail(p.line, "player %d twice", p.id);
    if (!map.contains(p.cursor) || !map.contains(p.view)) src.fail(p.line, "cursor and view lie inside the map");
    teams.insert(p.team);
    humans += p.type == PlayerHuman;
    Player* pl = new Player;
    pl->id = static_cast<uint8_t>(p.id);
    pl->type = static_cast<uint8_t>(p.type);
    pl->team = static_cast<uint8_t>(p.team);
    pl->name = p.name;
    pl->cursor = p.cursor;
    pl->view = p.view;
    pl->energy = p.energy;
    pl->color = playerColor(p.id);
    pl->explored.assign(map.cells.size(), 0);  // the game's sight fills it in
    ms.players.append(pl);
  }
  if (!humans) src.fail(0, "at least one player is human");
  if (teams.size() < 2 && (m.kind & (MapSingle | MapHotseat))) src.fail(0, "a playable map has two teams or more");
  if (m.current >= static_cast<int>(m.players.size())) src.fail(0, "current names a player index");
  ms.currentPlayer = m.current;

  // Buildings and their footprints.
  std::set<int> buildingIds, covered, ownCells;
  std::map<int, const BuildingType*> typeAt;
  for (const BuildingSrc& b : m.buildings) {
    BuildingType* type = isSafeTypeName(b.type.c_str()) ? getBuildingType(b.type.c_str()) : nullptr;
    if (!type) src.fail(b.line, "no shop type %s", narrow(b.type).c_str());
    if (b.owner >= 0 && !ids.count(b.owner)) src.fail(b.line, "owner %d is no player", b.owner);
    if (!map.contains(b.at)) src.fail(b.line, "the building lies outside the map");
    if (!buildingIds.insert(b.id).second) src.fail(b.line, "building id %d twice", b.id);
    for (const FootprintCell& part : type->footprint) {
      CellPos c;
      if (map.neighbour(b.at, part.dir0, c) != 0) src.fail(b.line, "a cell of the building lies outside the map");
      if (!covered.insert(map.index(c)).second) src.fail(b.line, "the building covers a cell another one covers");
    }
    if (!b.builds.empty() && !type->hasFlag(ShopFactory)) src.fail(b.line, "only factories build");
    for (const std::wstring& name : b.builds) {
      UnitType* ut = unitType(name);
      if (!ut) src.fail(b.line, "no unit type %s", narrow(name).c_str());
      if (!BuildingType::accepts(*ut, *type)) src.fail(b.line, "%s cannot come out of a %s", narrow(name).c_str(),
                                                      narrow(b.type).c_str());
    }
    Building* bd = new Building(type);
    bd->owner = ms.playerById(b.owner);
    bd->name = b.name;
    bd->id = static_cast<int16_t>(b.id);
    bd->stock = b.stock;
    if (b.energy != -100000) bd->energyIncome = b.energy;
    if (b.material != -100000) bd->materialIncome = b.material;
    bd->buildable = b.builds;
    ms.buildings.append(bd);
    map.setBuilding(bd, b.at);
    ownCells.insert(map.index(b.at));
    typeAt[map.index(b.at)] = type;
  }
  pickPictures(map, m.rows, ownCells);

  // Units: carriers first, so what stands on a carrier's cell is put into it.
  std::vector<const UnitSrc*> order;
  for (int pass = 0; pass < 2; ++pass)
    for (const UnitSrc& u : m.units) {
      UnitType* type = unitType(u.type);
      if (!type) src.fail(u.line, "no unit type %s", narrow(u.type).c_str());
      if (type->hasAbility(AbilityTransport) == (pass == 0)) order.push_back(&u);
    }
  std::set<int> unitIds;
  for (const UnitSrc* u : order) {
    UnitType* type = unitType(u->type);
    Player* owner = ms.playerById(u->owner);
    if (!owner) src.fail(u->line, "owner %d is no player", u->owner);
    if (!map.contains(u->at)) src.fail(u->line, "the unit stands outside the map");
    if (u->id >= 0 && !unitIds.insert(u->id).second) src.fail(u->line, "unit id %d twice", u->id);
    if (u->hold && owner->type != PlayerComputer) src.fail(u->line, "hold is for computer units");
    const MapCell& cell = map.cellAt(u->at);
    if (cell.building && cell.building->cell != u->at &&
        cell.building->type->footprint[static_cast<size_t>(cell.footprintPart)].canmove == 0)
      src.fail(u->line, "nobody stands on this part of a building");
    Building* shop = map.buildingAt(u->at);
    Unit* standing = map.unitAt(u->at);
    if (shop) {
      if (shop->owner != owner) src.fail(u->line, "a unit put into another player's building would capture it");
      if (!BuildingType::accepts(*type, *shop->type)) src.fail(u->line, "this building does not take the unit in");
    } else if (standing) {
      if (!standing->hasFlag(AbilityTransport)) src.fail(u->line, "two units on one cell");
      if (standing->owner != owner) src.fail(u->line, "a carrier only takes its own player's units");
      if (!standing->canCarryType(*type))
        src.fail(u->line, "the %s on this cell cannot take a %s (type or weight)", narrow(standing->type->name).c_str(),
                 narrow(u->type).c_str());
    } else if (MoveMap::terrainCost(*type, cell) < 0.0f) {
      src.fail(u->line, "a %s cannot stand on %s at %d %d", narrow(u->type).c_str(),
               narrow(terrainNames[cell.terrain]).c_str(), u->at.x, u->at.y);
    }
    Unit* unit = type->hasAbility(AbilityTransport) ? new Transport(type, owner, u->at) : new Unit(type, owner, u->at);
    unit->id = static_cast<int16_t>(u->id);
    unit->facing = static_cast<uint8_t>(u->facing);
    unit->rank = static_cast<uint8_t>(u->rank);
    if (u->hold) unit->setFlag(StateHold);
    if (u->troopers > type->maxTroopers) src.fail(u->line, "a %s has at most %d troopers", narrow(u->type).c_str(), type->maxTroopers);
    if (u->fuel > type->maxFuel) src.fail(u->line, "a %s holds at most %d fuel", narrow(u->type).c_str(), type->maxFuel);
    if (u->troopers >= 0) unit->troopers = static_cast<uint8_t>(u->troopers);
    if (u->fuel >= 0) unit->fuel = static_cast<uint8_t>(u->fuel);
    if (u->ammo >= 0)
      for (int w = 0; w < MaxWeapons; ++w) unit->ammo[w] = std::min(unit->ammo[w], u->ammo);
    ms.addUnit(unit);
    map.placeUnit(unit, u->at);
  }

  if ((m.kind & MapSingle) && humans != 1) src.fail(0, "a single map has exactly one human player (%d here)", humans);
  checkHarbours(src, m, ms);
  checkEveryoneCanFight(src, ms);
  checkNobodyIsPennedIn(src, m, ms);

  // Events.
  for (const EventSrc& e : m.events) {
    const GameEvent& ev = e.event;
    if (!ids.count(ev.playerId)) src.fail(e.line, "player %d is no player", ev.playerId);
    if ((ev.condition == EventUnitDestroyed || ev.condition == EventUnitSelected) && !unitIds.count(ev.objectId))
      src.fail(e.line, "no unit has id %d", ev.objectId);
    if (ev.condition == EventBuildingCaptured && !buildingIds.count(ev.objectId))
      src.fail(e.line, "no building has id %d", ev.objectId);
    if (ev.condition == EventTurnReached && ev.turn < ms.turn)
      src.fail(e.line, "turn %d has passed when the map starts (turn %d): the event never fires", ev.turn, ms.turn);
    if ((ev.condition == EventUnitInArea || ev.action == ActionCell) && !map.contains(CellPos(ev.areaX, ev.areaY)))
      src.fail(e.line, "the cell lies outside the map");
    if (GameEvent::actionHasText(ev.action) && !texts.table.count(ev.textKey))
      src.fail(e.line, "the string table has no text %s", narrow(ev.textKey).c_str());
    GameEvent* copy = new GameEvent(ev);
    ms.events.append(copy);
  }
  // What every side sees at the start is explored, as the game's own load makes it.
  ms.updateVisibility();
  return mission;
}

std::string bytesOf(const fs::path& p) {
  std::ifstream in(p, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

int run(bool check, const fs::path& data, const std::vector<std::string>& sources) {
  const fs::path dataFolder = fs::absolute(data);
  std::vector<std::string> files;
  for (const std::string& s : sources) files.push_back(fs::absolute(s).string());
  standin::selectBackend(standin::Backend::Headless);
  standin::reset();
  standin::captureDebugOutput(true);
  standin::setModulePath(standin::fromUtf8(dataFolder.string() + "/mapc"));
  // The application object's path buffers of kilobytes on the heap, so a small stack does.
  auto owner = std::make_unique<WindowlessSys>();
  WindowlessSys& toolSys = *owner;
  PictureLoader pictures;
  toolSys.attachRenderer(&pictures);
  // The data folder is the program folder, where the game's log would go: the tool keeps none.
  GenericUI toolUi;
  toolSys.setUI(&toolUi);
  toolUi.setIntVar(L"Logging", 0);
  if (!loadCheckFile()) {
    std::fprintf(stderr, "mapc: %s/checkfile.bin cannot be read\n", dataFolder.string().c_str());
    return 1;
  }
  texts.loadLanguage(LangEnglish);
  const fs::path maps = dataFolder / "maps";
  fs::create_directories(maps);
  int stale = 0;
  for (const std::string& path : files) {
    Source src(path);
    std::string stem = fs::path(path).stem().string();
    MapSrc parsed = parse(src, stem);
    std::unique_ptr<Mission> mission = compile(src, parsed, maps);
    const fs::path out = maps / (stem + ".bim");
    const fs::path target = check ? fs::temp_directory_path() / ("mapc-" + std::to_string(getpid()) + "-" + stem + ".bim") : out;
    if (!mission->saveFile(standin::fromUtf8(target.string()).c_str(), nullptr)) src.fail(0, "cannot write %s", target.string().c_str());
    // The game's own reader has the last word, and what it reads must write back the same bytes.
    std::unique_ptr<Mission> back(Mission::loadFile(standin::fromUtf8(target.string()).c_str(), nullptr));
    if (!back) src.fail(0, "the game does not load the compiled map (see %s)", (fs::temp_directory_path() / "tvn-log.txt").string().c_str());
    const fs::path again = target.string() + ".again";
    if (!back->saveFile(standin::fromUtf8(again.string()).c_str(), nullptr) || bytesOf(again) != bytesOf(target))
      src.fail(0, "the compiled map does not write back byte for byte");
    fs::remove(again);
    if (check) {
      bool same = fs::exists(out) && bytesOf(out) == bytesOf(target);
      fs::remove(target);
      if (!same) {
        std::fprintf(stderr, "mapc: %s is not the compiled %s: run mapc %s %s\n", out.string().c_str(), path.c_str(),
                     dataFolder.string().c_str(), path.c_str());
        ++stale;
      }
      continue;
    }
    std::printf("mapc: %s -> %s (%d x %d, %d players, %d buildings, %d units, %d events)\n", path.c_str(),
                out.string().c_str(), back->map->width, back->map->height, back->players.count(),
                back->buildings.count(), back->units.count(), back->events.count());
  }
  unitTypes.deleteAll();
  buildingTypes.deleteAll();
  freeCheckFile();
  toolSys.renderer = nullptr;
  return stale ? 1 : 0;
}
}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  bool check = argc > 1 && std::string(argv[1]) == "--check";
  if (check) ++first;
  if (argc - first < 2) {
    std::fprintf(stderr, "usage: mapc [--check] DATA_FOLDER SOURCE...\n");
    return 2;
  }
  std::vector<std::string> sources(argv + first + 1, argv + argc);
  return run(check, argv[first], sources);
}
