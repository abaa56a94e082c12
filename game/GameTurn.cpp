// The turn cycle: the start and end of a player's turn with the upkeep of the units, the game-over
// check, and what follows the end of a game: the next campaign map with its veterans, the same map
// again, the high-score offer, or simply no game.
#include <algorithm>
#include <bitset>
#include <cstdio>
#include <cwchar>
#include <unordered_set>
#include <vector>

#include "crt.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "game/Building.h"
#include "game/Game.h"
#include "game/GameEvent.h"
#include "game/GameView.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/ScoreCode.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "standin.h"
#include "windows.h"

namespace {
// A player stays in the game with a building, or with a loaded weapon that hits anything but
// buildings.
constexpr uint32_t aliveTargets = TargetUnderwater | TargetWater | TargetGround | TargetAir | TargetHighAir | TargetSpace;
constexpr uint32_t airDomains = MoveAir | MoveHighAir | MoveSpace;

bool inTurnOrder(const Mission& m, const Player* p) {
  for (const Player* q : each<Player>(m.players))
    if (q == p) return true;
  return false;
}

bool stillInGame(const Mission& m, const Player* p) {
  for (const Unit* u : each<Unit>(m.units))
    if (u->owner == p && u->bestWeapon(aliveTargets, nullptr, 0)) return true;
  for (const Building* b : each<Building>(m.buildings))
    if (b->owner == p) return true;
  return false;
}

Unit* firstUnitOf(const Mission& m, const Player* p) {
  for (Unit* u : each<Unit>(m.units))
    if (u->owner == p) return u;
  return nullptr;
}

// Hands the turn on. A new round begins when player 0 comes up or, once he is beaten, when the turn
// order starts again from its first player, so that the rounds (incomes, turn events) go on.
void advancePlayer(Mission& m) {
  int before = m.currentPlayer;
  m.nextPlayer();
  const Player* next = m.current();
  if (!next) return;
  bool wrapped = before >= 0 && m.currentPlayer == 0;
  if (next->id == 0 || (!m.playerById(0) && wrapped)) m.newRound();
}

std::wstring programFolder() { return sys ? std::wstring(sys->folder) : std::wstring(); }

}  // namespace

void Game::startTurn() {
  for (;;) {
    if (!mission) return;
    Player* before = mission->current();
    mission->checkTurnEvents();
    int result = checkGameOver();
    if (result != GameGoesOn) {
      if (changeMap(result) || !mission) return;
      // The next campaign map: its first turn begins now, without its events and check.
      break;
    }
    if (before && inTurnOrder(*mission, before)) break;
    // Beaten at the start of his own turn while the others play on: the next player's turn.
    advancePlayer(*mission);
  }

  Player* p = mission->current();
  if (!p) return;
  writeLog(L"\n\nStart turn: %s\n", p->name.c_str());
  playMusic();
  if (p->type == PlayerHuman) {
    std::wstring greeting = formatString(L"%s %d - %s", texts.get(L"NextTurn").c_str(), mission->turn, p->name.c_str());
    showMessage(greeting, 0);
    cursorShown = 1;
    cursor = p->cursor;
    if (screen) {
      screen->setView(p->view);
      screen->showMinimap(p->minimapShown != 0);
    }
  }
  turnRunning = 1;
  if (sys && sys->ui) sys->ui->updateTutorialHelp();

  if (!(flags & GameSavedInTurn)) {
    // A crash takes the unit's cargo along, wherever it stands in the list: the list is walked as
    // it was, and whatever is gone is skipped.
    std::vector<Unit*> order;
    for (Unit* u : each<Unit>(mission->units)) order.push_back(u);
    for (size_t i = 0; i < order.size(); ++i) {
      if (!order[i] || upkeep(order[i])) continue;
      std::unordered_set<const Unit*> left;
      for (const Unit* u : each<Unit>(mission->units)) left.insert(u);
      for (size_t j = i + 1; j < order.size(); ++j)
        if (order[j] && !left.count(order[j])) order[j] = nullptr;
    }
  }
  flags &= ~GameSavedInTurn;
  mission->updateVisibility();
  if (sys) sys->redraw = 1;

  if (p->type == PlayerComputer) {
    // A close ends the game where it is: the turn stops, no turn follows, nothing is saved.
    if (computerTurn && !closing()) computerTurn(*mission);
    if (mission && !closing()) endTurn();
    return;
  }
  cursor = p->cursor;
}

void Game::endTurn() {
  if (!mission) return;
  Player* p = mission->current();
  if (!p) return;
  writeLog(L"End turn: %s\n", p->name.c_str());
  turnRunning = 0;
  p->cursor = cursor;
  if (screen) p->view = screen->view();
  if (selected) cancelSelection();
  // A unit that is done without having moved stays selected through a cancel; the next player
  // must not find it selected.
  if (selected) deselect();
  if (screen) {
    p->minimapShown = screen->isMinimapShown() ? 1 : 0;
    screen->showMinimap(false);
  }
  mission->checkTurnEvents();
  int result = checkGameOver();
  if (result != GameGoesOn) {
    if (changeMap(result) || !mission) return;
  } else {
    // A player beaten at his own turn's end is not saved for: the file would name nobody's turn.
    // A failing automatic save is told once a run, with why: a box at every turn's end would be
    // too many, and none leaves the player believing his games are kept.
    if (p->type == PlayerHuman && inTurnOrder(*mission, p) && !autoSave() && !autoSaveFailureTold) {
      autoSaveFailureTold = 1;
      showMessage(texts.get(L"AutoSaveFailed") + L" " + writeFailure, 0);
    }
    advancePlayer(*mission);
    if (screen) screen->drawFrame();
  }
  startTurn();
}

bool Game::upkeep(Unit* unit) {
  Player* current = mission ? mission->current() : nullptr;
  if ((unit->type->whereMove & airDomains) && !unit->hasFlag(StateInside) && current && unit->owner == current) {
    if (unit->fuel > 0) --unit->fuel;
    if (unit->fuel == 0) {
      if (current->type == PlayerHuman) {
        showExplosion(unit);
        // The carrier's load is lost with it.
        std::vector<Unit*> lost{unit};
        for (size_t i = 0; i < lost.size(); ++i) {
          recordKill(lost[i]);
          if (const Transport* carrier = asTransport(lost[i]))
            for (Node* n = carrier->units.first(); n; n = n->next()) lost.push_back(static_cast<UCNode*>(n)->unit);
        }
      }
      destroyUnit(unit);
      return false;
    }
  }
  unit->clearFlag(StateTurnBits);
  // A unit that may move after firing moves on with what its move left; before any move, all of it.
  unit->movePointsLeft = unit->type->moveRange;
  return true;
}

int Game::checkGameOver() {
  if (!mission) return GameGoesOn;
  Player* who = nullptr;
  int event = mission->takeEventResult(who);
  if (who && !inTurnOrder(*mission, who)) who = nullptr;  // beaten in the meantime
  if (event == EventResultWin && who) {
    announceWinner(who);
    return who->type == PlayerHuman ? GameWon : GameLost;
  }
  if (event == EventResultLose && who) playerLost(who);

  int i = 0;
  while (mission->players.count() >= 2 && i < static_cast<int>(mission->players.count())) {
    Player* p = mission->getPlayer(i);
    if (stillInGame(*mission, p))
      ++i;
    else
      playerLost(p);
  }
  if (!mission->firstHuman()) return GameLost;
  if (mission->players.count() <= 1) return GameWon;
  const Player* first = mission->getPlayer(0);
  for (const Player* p : each<Player>(mission->players))
    if (p->team != first->team) return GameGoesOn;
  return GameWon;
}

void Game::playerLost(Player* player) {
  if (!mission || !player || !inTurnOrder(*mission, player)) return;
  std::wstring name = player->name;
  // He leaves nothing behind that would still name him: his units go (they are no losses of
  // anybody's), his buildings stand empty for whoever takes them.
  while (Unit* u = firstUnitOf(*mission, player)) destroyUnit(u);
  for (Building* b : each<Building>(mission->buildings))
    if (b->owner == player) b->owner = nullptr;
  mission->removePlayer(player);
  if (mission->players.count() != 1)
    showMessage(announcement(L"GameLose", name), 0);
  else
    showMessage(announcement(L"GameWin", mission->getPlayer(0)->name), 0);
}

void Game::announceWinner(Player* player) {
  if (player) showMessage(announcement(L"GameWin", player->name), 0);
}

bool Game::changeMap(int result) {
  if (!mission || !mission->map) return false;
  writeLog(L"Changing map...\n");
  turnsAtMapStart = campaignTurns + mission->turn;
  const int kind = mission->map->kind;

  if (kind == MapCampaign) {
    if (result == GameLost) {
      if (restartingMap) {
        // Lost again before its first turn was played: no end of restarts.
        writeLog(L"Lost again at once\n");
        terminate();
        return false;
      }
      restartingMap = 1;
      bool restarted = restartMap();
      restartingMap = 0;
      if (!restarted && mission) terminate();
      return mission != nullptr;
    }
    const std::wstring next = mission->map->nextMap;
    if (next.empty()) {
      proposeHiScore();
      terminate();
      return false;
    }
    const std::wstring nextPath = programFolder() + L"maps\\" + next;
    if (!isBareFileName(next) || GetFileAttributesW(nextPath.c_str()) == INVALID_FILE_ATTRIBUTES) {
      writeLog(L"No next campaign map %s\n", next.c_str());
      showMessage(texts.get(L"CampaignMapMissing"), 0);
      terminate();
      return false;
    }
    writeLog(L"Save ranks\n");
    saveRanks();
    terminate();
    const int turns = turnsAtMapStart;
    if (loadMap(L"maps\\" + next)) {
      mission->map->kind = MapCampaign;
      campaignTurns = turnsAtMapStart = turns;
      writeLog(L"Restore ranks\n");
      restoreRanks();
      // Played again from here when lost: its first turn is still to come, with its upkeep.
      saveGame(next, false);
    }
    veterans.deleteAll();
    return false;
  }
  if (kind == MapHotseat) {
    terminate();
    return false;
  }
  // A single map, and a map of a kind the game does not know (a tutorial keeps its file's kind),
  // which would otherwise never end.
  if (result == GameWon) proposeHiScore();
  terminate();
  return false;
}

void Game::saveRanks() {
  veterans.deleteAll();
  if (!mission) return;
  Player* h = mission->firstHuman();
  if (!h) return;
  for (const UnitRankHistory* v : each<UnitRankHistory>(h->veterans)) veterans.append(new UnitRankHistory(*v));
  for (const Unit* u : each<Unit>(mission->units)) {
    if (u->owner != h || u->type->maxTroopers <= 0) continue;
    int rank = u->troopers * u->rank / u->type->maxTroopers;
    if (rank >= 2) veterans.append(new UnitRankHistory(u->type->name, rank));
  }
}

void Game::restoreRanks() {
  Player* h = mission ? mission->firstHuman() : nullptr;
  if (!h) {
    veterans.deleteAll();
    return;
  }
  for (Unit* u : each<Unit>(mission->units)) {
    if (u->owner != h) continue;
    for (UnitRankHistory* v : each<UnitRankHistory>(veterans)) {
      if (v->typeName != u->type->name) continue;
      u->addRank(std::clamp(v->rank, MinRank, MaxRank) - u->rank);
      v->unlink();
      delete v;
      break;
    }
  }
  // The others wait for a map with a unit of their type.
  h->veterans.deleteAll();
  while (Node* v = veterans.removeFirst()) h->veterans.append(v);
}

void Game::proposeHiScore() {
  if (!mission || !mission->map || mission->map->kind == MapHotseat) return;
  const int score = std::clamp(mission->turn + campaignTurns, 0, 65535);
  const uint32_t a = mission->map->scoreA;
  const uint32_t b = mission->map->scoreB;
  int mapNumber;
  if (b < 32)
    mapNumber = static_cast<int>(b);
  else if (a < 1000)
    mapNumber = static_cast<int>(a) + 32;
  else
    return;  // the map takes no part in the high scores
  writeLog(L"Propose hiscores\n");
  const std::wstring code = scoreCode(score, mapNumber);
  const std::wstring path = programFolder() + L"hiscores.txt";
  writeLog(L"Your score code:%s\n", code.c_str());
  writeLog(L"Storing in %s\n", shownPath(path).c_str());
  // Appended only, to a file of its own: through the file layer, so that a failure names its reason.
  HANDLE file = CreateFileW(path.c_str(), FILE_APPEND_DATA, 0, nullptr, OPEN_ALWAYS, FILE_ATTRIBUTE_NORMAL, nullptr);
  const std::string line = std::string(toMultiByte(code.c_str())) + "\n";
  DWORD written = 0;
  bool stored = file != INVALID_HANDLE_VALUE &&
                WriteFile(file, line.data(), static_cast<DWORD>(line.size()), &written, nullptr) && written == line.size();
  if (file != INVALID_HANDLE_VALUE && !CloseHandle(file)) stored = false;
  if (!stored) {
    const std::wstring why = standin::fileError(path);
    writeLog(L"ERROR opening hiscores file! %s\n", why.c_str());
    showMessage(L"Cannot open hiscores file! " + why, 0);
  }
  if (showMessage(announcement(L"HiScorePropose", code), 1) != 1 || !screen) return;
  screen->openWebPage(scorecode::pageSetting, scorecode::defaultPage);
}

std::wstring Game::announcement(const wchar_t* key, const std::wstring& value) {
  static const struct {
    const wchar_t* key;
    const wchar_t* text;
  } builtIn[] = {{L"GameWin", L"%s has won!"},
                 {L"GameLose", L"%s is beaten."},
                 {L"HiScorePropose", L"Your score code is %s. Open the scores page to enter it?"}};
  const wchar_t* fallback = L"%s";
  for (const auto& b : builtIn)
    if (std::wcscmp(b.key, key) == 0) fallback = b.text;
  return formatString(texts.getFormat(key, "s", fallback), value.c_str());
}

std::wstring Game::scoreCode(int score, int mapNumber) {
  using namespace scorecode;
  const uint32_t s = static_cast<uint32_t>(score) & 0xFFFF;
  const uint32_t m = static_cast<uint32_t>(mapNumber) & 0xFF;
  const uint32_t check = static_cast<uint32_t>(std::bitset<16>(s).count() + std::bitset<8>(m).count());
  const uint32_t value = ((check ^ checkMask) & 0xFF) << 24 | (((s >> 8) ^ scoreHighMask) & 0xFF) << 16 |
                         (((s & 0xFF) ^ scoreLowMask) & 0xFF) << 8 | ((m ^ mapMask) & 0xFF);
  std::wstring code = formatString(L"%02X%08X", static_cast<unsigned>(prefix), static_cast<unsigned>(value));
  for (wchar_t& c : code) {
    if (c == L'0') c = letterForZero;
    else if (c == L'1') c = letterForOne;
  }
  return code;
}
