#include "tools/matchrun/Match.h"

#include <algorithm>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <memory>
#include <set>
#include <sstream>

#include "ai/AIPlayer.h"
#include "ai/ComputerPlayer.h"
#include "crt.h"
#include "engine/CheckFile.h"
#include "engine/GenericUI.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "game/Building.h"
#include "game/Game.h"
#include "game/GameView.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/MoveMap.h"
#include "game/Player.h"
#include "game/RuleCounters.h"
#include "game/Soundness.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "standin.h"
#include "tools/matchrun/MatchView.h"
#include "tools/matchrun/PlayFolder.h"
#include "tools/support/Windowless.h"

namespace fs = std::filesystem;

namespace {

std::string narrow(const std::wstring& w) { return standin::toUtf8(w); }

std::string cellText(CellPos c) { return "(" + std::to_string(c.x) + "," + std::to_string(c.y) + ")"; }

std::string playerText(const Player* p) { return p ? "P" + std::to_string(p->id) : "nobody"; }

uint64_t fnv1a(const std::string& bytes) {
  uint64_t h = 1469598103934665603ull;
  for (unsigned char c : bytes) {
    h ^= c;
    h *= 1099511628211ull;
  }
  return h;
}

std::string readFile(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Writes the trace and keeps what the checks need: which units could act and which did.
class Recorder : public AITurnListener {
 public:
  explicit Recorder(MatchReport& report) : report_(report) {}

  std::string label(const Unit* u) {
    auto it = serials_.find(u);
    if (it == serials_.end()) it = serials_.emplace(u, ++lastSerial_).first;
    return narrow(u->type->name) + "#" + std::to_string(it->second);
  }
  void line(const std::string& text) { report_.trace.push_back(text); }

  // At the start of a computer-played turn: which of the side's units have something to do.
  void turnStarts(const Mission& m, const Player* p) {
    mover_ = p;
    line("round " + std::to_string(m.turn) + " " + playerText(p) + " " + narrow(p->name));
    open_.clear();
    for (const Unit* u : each<Unit>(m.units)) {
      if (u->owner != p) continue;
      label(u);
      if (hasSomethingToDo(m, *u)) open_.insert(u);
    }
    noteBuildings(m);
  }

  // At its end: a unit that had something to do when the turn began and still has, and did
  // nothing, has idled one more turn in a row; any other unit of the side has not.
  void turnEnds(const Mission& m, const Player* p) {
    for (const Unit* u : each<Unit>(m.units)) {
      if (u->owner != p) continue;
      if (!open_.count(u) || !hasSomethingToDo(m, *u)) {
        idleTurns_.erase(u);
      } else if (++idleTurns_[u] == IdleTurnsStuck) {
        stuck_.push_back(label(u) + " of " + playerText(p) + " at " + cellText(u->cell) + ", idle from round " +
                         std::to_string(m.turn - IdleTurnsStuck + 1) + " to " + std::to_string(m.turn));
      }
    }
    open_.clear();
  }

  // A move or a shot open to the unit: it can fire from where it stands, or (not on hold) get
  // nearer an enemy. Suppliers serve rather than fight, and a unit that needs supply goes for it
  // or waits for it (an aircraft short of fuel for the way stays where it is): their turns are
  // never idle.
  static bool hasSomethingToDo(const Mission& m, const Unit& u) {
    SupplyNeed need;
    if (u.hasFlag(StateDone | SupplierAbilities) || supplyNeedOf(u, &need)) return false;
    return hasShot(m, u) || (!u.hasFlag(StateHold) && hasWayToTarget(m, u));
  }

  // Whether the unit can fire from where it stands at an enemy its side sees.
  static bool hasShot(const Mission& m, const Unit& u) {
    if (!u.owner) return false;
    const std::vector<uint8_t>& seen = u.owner->visible;
    for (const Unit* t : each<Unit>(m.units)) {
      const size_t i = static_cast<size_t>(m.map->index(t->cell));
      if (i < seen.size() && seen[i] && u.canAttack(*t)) return true;
    }
    return false;
  }

  // Whether an enemy out in the open lies within the unit's reach, this turn or the next (the
  // range the computer plans with), and the unit can get nearer to it this turn: something to
  // do, and a way to do it. Nearer counts steps over what its kind moves on, past units, to a cell
  // where the computer ends a move (no carrier: it boards none; no team-mate's building: entering
  // would take it from him). Those with nothing in reach (unarmed, a satellite gun with no
  // satellite about, land units with water between them and every enemy, a boat boxed in a pond)
  // may wait.
  static bool hasWayToTarget(const Mission& m, const Unit& u) {
    const Map& map = *m.map;
    auto index = [&](CellPos c) { return static_cast<size_t>(map.index(c)); };
    // The places from where the unit's weapons reach an enemy, and whether it can get to one.
    const MoveMap planned(m.map, &u, true);
    std::vector<CellPos> places;
    bool inReach = false;
    for (const Unit* t : each<Unit>(m.units)) {
      if (t->isFriendOf(u.owner) || t->hasFlag(StateInside)) continue;
      const WeaponType* w = u.longestRangeWeaponVs(*t);
      if (!w) continue;
      for (int r = std::max<int>(1, w->minrange); r <= w->maxrange; ++r)
        map.forEachRingCell(t->cell, r, [&](CellPos c) {
          places.push_back(c);
          inReach |= (planned.at(c).flags & MoveReachable) != 0;
        });
    }
    if (!inReach) return false;
    // Steps from every cell to the nearest of those places.
    const MoveMap costs(&map, nullptr, false);  // the cost rules only
    auto passable = [&](CellPos c) { return c == u.cell || costs.moveCost(u, c) >= 0.0f; };
    const std::vector<int> steps = groundSteps(map, passable, places, u.cell);
    const int now = steps[index(u.cell)];
    if (now <= 0) return false;  // there already: a shot, if it sees one
    for (const MoveCell& c : planned.cells)
      if (c.flags == MoveReachable && c.cell != u.cell && mayEndOn(map, u, c.cell) && steps[index(c.cell)] >= 0 &&
          steps[index(c.cell)] < now)
        return true;  // where it can end its move this turn, nearer
    return false;
  }

  void moving(const Unit& u, CellPos from, CellPos to) override {
    pending_ = playerText(mover_) + " move " + label(&u) + " " + cellText(from) + "->" + cellText(to);
    movingUnit_ = &u;
    movingFrom_ = from;
    moved_ = from != to;
  }
  void moved(int result) override {
    if (moved_) {
      // A move the rules do not allow (a second one in a turn, on a range built before the first)
      // leaves the unit where it stood.
      const bool refused = result == 1 && movingUnit_->cell == movingFrom_;
      line(pending_ + (result == 0 ? " ambushed" : refused ? " refused" : ""));
      if (!refused) acted(movingUnit_);
    }
    if (game.mission) noteBuildings(*game.mission);
  }
  void attacking(const Unit& a, const Unit& d) override {
    line(playerText(mover_) + " attack " + label(&a) + " " + cellText(a.cell) + " " + std::to_string(a.troopers) +
         " on " + label(&d) + " of " + playerText(d.owner) + " " + cellText(d.cell) + " " + std::to_string(d.troopers));
    attacker_ = &a;
    defender_ = &d;
    acted(&a);
  }
  void attacked(int result) override {
    std::string a = (result & AttackerDestroyed) ? "destroyed" : std::to_string(attacker_->troopers);
    std::string d = (result & DefenderDestroyed) ? "destroyed" : std::to_string(defender_->troopers);
    line("  left " + a + " and " + d);
  }
  void supplying(const Unit& s, const Unit& t, int kind) override {
    static const char* const kinds[] = {"refuel", "reammo", "repair"};
    line(playerText(mover_) + " " + kinds[kind] + " " + label(&s) + " -> " + label(&t));
    acted(&s);
  }
  void served(const Building& shop, const Unit& u) override {
    line(playerText(mover_) + " served " + label(&u) + " in " + narrow(shop.name));
    acted(&u);
  }
  void built(const Building& shop, const Unit& u) override {
    gone_.erase(&u);  // a new unit where a lost one was
    line(playerText(mover_) + " build " + label(&u) + " in " + narrow(shop.name));
    actingPlayers_.insert(mover_ ? mover_->id : -1);
  }
  void destroyed(const Unit* u) {
    line("lost " + label(u) + " of " + playerText(u->owner) + " " + cellText(u->cell));
    serials_.erase(u);
    open_.erase(u);
    idleTurns_.erase(u);
    gone_.insert(u);
  }

  // Captures show as a change of owner, wherever it came from.
  void noteBuildings(const Mission& m) {
    for (const Building* b : each<Building>(m.buildings)) {
      auto it = owners_.find(b);
      if (it != owners_.end() && it->second != b->owner)
        line("capture " + narrow(b->name) + " by " + playerText(b->owner) + " from " + playerText(it->second));
      owners_[b] = b->owner;
    }
  }

  void finish() {
    report_.stuck = stuck_;
    report_.acting.assign(actingPlayers_.begin(), actingPlayers_.end());
  }

 private:
  // A unit is stuck when it lets this many turns of its side in a row pass unused, though each
  // time it could fire or get nearer an enemy: longer than a wait behind its own side on a crowded
  // way or for the one cell it can attack from to clear, and short against a game.
  static constexpr int IdleTurnsStuck = 4;

  void acted(const Unit* u) {
    if (!gone_.count(u)) {
      open_.erase(u);
      idleTurns_.erase(u);
    }
    actingPlayers_.insert(mover_ ? mover_->id : -1);
  }

  MatchReport& report_;
  const Player* mover_ = nullptr;
  // Looked up by address only; nothing is ever listed in address order.
  std::map<const Unit*, int> serials_;
  std::set<const Unit*> open_;  // had something to do at the turn's start and has not acted yet
  std::map<const Unit*, int> idleTurns_;  // turns of its side in a row that a unit let pass unused
  std::vector<std::string> stuck_;
  std::set<const Unit*> gone_;  // destroyed during the match, until the address is used again
  std::set<int> actingPlayers_;
  std::map<const Building*, const Player*> owners_;
  int lastSerial_ = 0;
  std::string pending_;
  const Unit* movingUnit_ = nullptr;
  CellPos movingFrom_;
  bool moved_ = false;
  const Unit* attacker_ = nullptr;
  const Unit* defender_ = nullptr;
};

// The buildings the team's capturers can reach over land (the team's own ones among them), and in
// `held` those the team holds; -1 when the team has no capturer. Units do not block the way.
int buildingsWithinWalk(const Mission& m, int team, int& held) {
  const Map& map = *m.map;
  const MoveMap costs(&map, nullptr, false);  // the cost rules only
  std::vector<uint8_t> seen(map.cells.size(), 0);
  std::vector<CellPos> open;
  const Unit* walker = nullptr;
  for (const Unit* u : each<Unit>(m.units)) {
    if (!u->owner || u->owner->team != team || !u->hasFlag(AbilityCapture)) continue;
    walker = u;
    if (!seen[static_cast<size_t>(map.index(u->cell))]) {
      seen[static_cast<size_t>(map.index(u->cell))] = 1;
      open.push_back(u->cell);
    }
  }
  if (!walker) return -1;
  while (!open.empty()) {
    const CellPos c = open.back();
    open.pop_back();
    for (int d = 0; d < HexDirections; ++d) {
      CellPos n;
      if (map.neighbour(c, d, n) != 0 || seen[static_cast<size_t>(map.index(n))]) continue;
      if (costs.moveCost(*walker, n) < 0.0f) continue;
      seen[static_cast<size_t>(map.index(n))] = 1;
      open.push_back(n);
    }
  }
  int reachable = 0;
  held = 0;
  for (const Building* b : each<Building>(m.buildings)) {
    if (!seen[static_cast<size_t>(map.index(b->cell))]) continue;
    ++reachable;
    held += b->owner && b->owner->team == team;
  }
  return reachable;
}

// The mission's state as the report gives it at the end: hash, soundness and holdings.
void takeStock(const Mission& m, const fs::path& folder, MatchReport& report) {
  const fs::path file = folder / "stock.bim";
  const bool saved = m.saveFile(standin::fromUtf8(file.string()).c_str(), nullptr);
  report.hash = saved ? fnv1a(readFile(file)) : 0;
  report.unsound = unsoundness(m, saved ? standin::fromUtf8(file.string()) : std::wstring(),
                               standin::fromUtf8((folder / "again.bim").string()));
  report.soundChecked = true;
  report.holdings.clear();
  auto describe = [&](const Player* p) {
    int buildings = 0, units = 0;
    for (const Building* b : each<Building>(m.buildings)) buildings += b->owner == p;
    for (const Unit* u : each<Unit>(m.units)) units += u->owner == p;
    report.holdings.push_back(playerText(p) + " " + std::to_string(buildings) + " buildings " +
                              std::to_string(units) + " units");
  };
  for (const Player* p : each<Player>(m.players)) describe(p);
  int unowned = 0;
  for (const Building* b : each<Building>(m.buildings)) unowned += b->owner == nullptr;
  report.holdings.push_back("nobody " + std::to_string(unowned) + " buildings");
  report.reach.clear();
  std::set<int> teams;
  for (const Player* p : each<Player>(m.players)) teams.insert(p->team);
  for (int team : teams) {
    int held = 0;
    const int reachable = buildingsWithinWalk(m, team, held);
    if (reachable >= 0)
      report.reach.push_back("team " + std::to_string(team) + " holds " + std::to_string(held) + " of the " +
                             std::to_string(reachable) + " buildings its capturers can walk to");
  }
}

}  // namespace

MatchReport playMatch(const MatchOptions& options) {
  MatchReport report;
  standin::selectBackend(standin::Backend::Headless);
  standin::reset();
  standin::setClockStep(options.clockStep < 1 ? 1 : options.clockStep);
  standin::captureDebugOutput(!options.log);
  PlayFolder folder(options.dataFolder);
  if (folder.path().empty()) return report;
  const fs::path previous = fs::current_path();
  fs::current_path(folder.path());  // the log goes there
  standin::setModulePath(folder.programPath("matchrun"));

  const RuleCounters before = ruleCounters;
  const uint32_t startTick = standin::clockNow();
  {
    PictureLoader pictures;  // outlives the application object, which does not own it
    // Its path buffers of kilobytes on the heap, so a small stack does.
    auto owner = std::make_unique<WindowlessSys>();
    WindowlessSys& app = *owner;
    app.attachRenderer(&pictures);
    app.loadingScreen = 0;
    GenericUI ui;
    app.setUI(&ui);
    ui.setIntVar(L"WasStarted", 1);
    ui.setIntVar(L"BattleSpeed", 2);
    ui.setIntVar(L"EnemySpeed", options.enemySpeed);
    ui.setIntVar(L"Logging", options.log ? 1 : 0);
    texts.loadLanguage(0);
    MatchView view;
    Recorder recorder(report);
    game.screen = &view;
    game.unitDestroyed = [&recorder](Unit* u) { recorder.destroyed(u); };
    installComputerPlayer(game, &recorder);
    const auto computerTurn = game.computerTurn;
    game.computerTurn = [&](Mission& m) {
      const Player* p = m.current();
      recorder.turnStarts(m, p);
      computerTurn(m);
      recorder.turnEnds(m, p);
    };
    int firstTurn = 0;
    view.onMessage = [&](const std::wstring& text) {
      if (!game.mission || game.turnsAtMapStart != -1) return;
      report.trace.push_back("message: " + narrow(text));
      // The winner is read from the message that names him.
      for (const NodeList* list : {&game.mission->players, &game.mission->removedPlayers})
        for (const Player* p : each<Player>(*list))
          if (text == Game::announcement(L"GameWin", p->name)) report.winner = narrow(p->name);
      takeStock(*game.mission, folder.path(), report);
      recorder.finish();
      report.roundsPlayed = game.mission->turn - firstTurn;
    };

    if (loadCheckFile()) {
      game.init();
      report.loaded = game.loadMap(L"maps\\" + standin::fromUtf8(options.map) + L".bim");
    }
    if (report.loaded && options.sides.size() > game.mission->players.count())
      report.refused = "--sides gives " + std::to_string(options.sides.size()) + " letters, and " + options.map +
                       " has " + std::to_string(game.mission->players.count()) + " players";
    if (report.loaded && report.refused.empty()) {
      firstTurn = game.mission->turn;
      crt::srand(options.seed);
      std::vector<char> sides;
      int i = 0;
      for (Player* p : each<Player>(game.mission->players)) {
        const char side = i < static_cast<int>(options.sides.size()) ? options.sides[static_cast<size_t>(i)]
                                                                     : (p->type == PlayerComputer ? 'c' : 'p');
        p->type = side == 'c' ? PlayerComputer : PlayerHuman;
        sides.push_back(side);
        ++i;
      }
      auto seatOf = [&](const Player* p) {
        int index = 0;
        for (const Player* q : each<Player>(game.mission->players)) {
          if (q == p) break;
          ++index;
        }
        return index < static_cast<int>(sides.size()) ? sides[static_cast<size_t>(index)] : 'p';
      };
      // Beaten players leave the turn order; the seats are by player.
      std::map<const Player*, char> seats;
      for (const Player* p : each<Player>(game.mission->players)) seats[p] = seatOf(p);
      // A game that ends ends the match: no game left, a lost campaign map started again or the
      // next one loaded. Every end of a game sets the turns at its start, which nothing else
      // does but a load, so a value no game has tells that this one goes on.
      game.turnsAtMapStart = -1;
      auto goesOn = [] { return game.mission && game.turnsAtMapStart == -1; };
      game.startTurn();
      while (goesOn() && game.mission->turn < firstTurn + options.rounds) {
        Player* p = game.mission->current();
        if (!p) break;
        if (seats[p] == 'h') game.computerTurn(*game.mission);
        if (goesOn()) game.endTurn();
      }
      report.over = !goesOn();
      if (!report.over) {
        report.roundsPlayed = game.mission->turn - firstTurn;
        recorder.finish();
        takeStock(*game.mission, folder.path(), report);
      }
    }
    game.terminate();
    game.computerTurn = nullptr;
    game.unitDestroyed = nullptr;
    game.screen = nullptr;
    report.frames = view.frames;
    unitTypes.deleteAll();
    buildingTypes.deleteAll();
    app.setUI(nullptr);
    app.renderer = nullptr;
  }
  report.virtualMs = standin::clockNow() - startTick;
  report.moveMaps = ruleCounters.moveMaps - before.moveMaps;
  report.pathGrids = ruleCounters.pathGrids - before.pathGrids;
  report.visibilityUpdates = ruleCounters.visibilityUpdates - before.visibilityUpdates;
  report.fights = ruleCounters.fights - before.fights;
  std::error_code e;
  fs::current_path(previous, e);
  return report;
}

std::string formatReport(const MatchReport& report, bool stats) {
  std::ostringstream out;
  if (!report.loaded) {
    out << "the map does not load\n";
    return out.str();
  }
  if (!report.refused.empty()) {
    out << "not played: " << report.refused << "\n";
    return out.str();
  }
  for (const std::string& l : report.trace) out << l << "\n";
  if (report.over)
    out << "end: the game is over in round " << report.roundsPlayed + 1
        << (report.winner.empty() ? "" : ", " + report.winner + " won") << "\n";
  else
    out << "end: the round limit, after " << report.roundsPlayed << " rounds\n";
  for (const std::string& h : report.holdings) out << "holds: " << h << "\n";
  for (const std::string& r : report.reach) out << "reach: " << r << "\n";
  out << "acting:";
  for (int id : report.acting) out << " P" << id;
  out << "\n";
  for (const std::string& s : report.stuck) out << "stuck: " << s << "\n";
  if (report.soundChecked) out << "sound: " << (report.unsound.empty() ? "yes" : "no, " + report.unsound) << "\n";
  char hash[32];
  std::snprintf(hash, sizeof hash, "%016llx", static_cast<unsigned long long>(report.hash));
  out << "hash: " << hash << "\n";
  if (stats)
    out << "work: " << report.frames << " frames, " << report.moveMaps << " ranges, " << report.pathGrids
        << " paths, " << report.visibilityUpdates << " visibility updates, " << report.fights << " fights, "
        << report.virtualMs << " virtual ms\n";
  return out.str();
}
