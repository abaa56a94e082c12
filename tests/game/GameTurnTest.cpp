// The turn cycle played through: a whole game of two humans, computer sides nesting inside the
// turn end, a campaign moving on with its veterans and playing a lost map again, and the score
// codes of the high-score offer.
#include <filesystem>
#include <tuple>

#include "engine/TextTable.h"
#include "game/GameEvent.h"
#include "game/GameRig.h"
#include "game/HistoryEvent.h"
#include "standin.h"
#include "support/HostileFiles.h"
#include "support/Process.h"
#include "support/TempDir.h"

namespace {
namespace fs = std::filesystem;

std::vector<std::wstring> texts(const FakeView& view) {
  std::vector<std::wstring> t;
  for (const FakeView::Box& b : view.boxes) t.push_back(b.text);
  return t;
}

class GameTurns : public GameRig {};

// Two humans on one device: Ann's tank against Bob's aircraft, whose fuel runs out in his third
// turn. Every turn is greeted, every human turn end saves, the rounds count up, and the crash
// beats Bob at the end of that turn: Ann wins, and the hot-seat game ends without a score.
TEST_F(GameTurns, AWholeGameOfTwoHumansToAVictory) {
  Mission* m = newMission(MapHotseat, {{0, PlayerHuman, 0, L"Ann"}, {1, PlayerHuman, 1, L"Bob"}});
  put(*m, L"tank", 0, {1, 1});
  put(*m, L"plane", 1, {6, 6});
  m->map->scoreB = 3;  // would take part in the high scores, were it not hot-seat
  play(m);
  game.startTurn();
  int ends = 0;
  size_t killsWhenBobStarted3 = 0;
  while (game.mission && ends < 20) {
    game.endTurn();
    ++ends;
    if (game.mission && game.mission->turn == 3 && game.mission->current()->name == L"Bob")
      killsWhenBobStarted3 = game.mission->history.count();
  }
  EXPECT_EQ(game.mission, nullptr);
  EXPECT_EQ(ends, 6);
  EXPECT_EQ(killsWhenBobStarted3, 1u) << "the crash is Bob's loss";
  EXPECT_EQ(texts(view), (std::vector<std::wstring>{L"Turn 1 - Ann", L"Turn 1 - Bob", L"Turn 2 - Ann", L"Turn 2 - Bob",
                                                    L"Turn 3 - Ann", L"Turn 3 - Bob", L"Ann wins"}));
  EXPECT_TRUE(view.pages.empty());
  EXPECT_FALSE(exists("hiscores.txt"));
  EXPECT_EQ(game.turnRunning, 0);
  // The last save is Ann's third turn end; the one before, Bob's second.
  MissionHeader last, before;
  ASSERT_TRUE(Game::peekFileHeader(path("savegames/auto1.sav"), last));
  ASSERT_TRUE(Game::peekFileHeader(path("savegames/auto0.sav"), before));
  EXPECT_EQ(last.turn, 3);
  EXPECT_EQ(before.turn, 2);
  ASSERT_TRUE(game.loadSavedGame(L"auto1.sav"));
  EXPECT_EQ(game.mission->current()->name, L"Ann");
  EXPECT_EQ(game.mission->units.count(), 2);
}

// Automatic saves that no folder takes (a game installed for all whose player may not write his
// own folder either) are told at the first turn end, with why, and not at every one after: the
// game plays on. Where the save folder could not be made, why is the folder's.
TEST_F(GameTurns, AnAutomaticSaveNoFolderTakesIsToldOnceWithWhy) {
  ::texts.table[L"AutoSaveFailed"] = L"Not saved.";
  for (const bool folderMade : {true, false}) {
    SCOPED_TRACE(folderMade ? "a save folder made before" : "no save folder");
    TempDir home;
    ScopedEnv dataHome("XDG_DATA_HOME", home.path());
    if (!folderMade) fs::remove_all(program.dir.file("savegames"));
    std::vector<std::string> readOnly = {program.dir.path(), home.path()};
    if (folderMade) readOnly.push_back(program.dir.file("savegames"));
    ReadOnlyFolders unwritable(readOnly);
    PlayerRights player;
    game.terminate();  // as at the end of a game: the save folder is made where it is missing
    view.boxes.clear();
    game.autoSaveFailureTold = 0;
    Mission* m = newMission(MapHotseat, {{0, PlayerHuman, 0, L"Ann"}, {1, PlayerHuman, 1, L"Bob"}});
    put(*m, L"tank", 0, {1, 1});
    put(*m, L"tank", 1, {6, 6});
    play(m);
    game.startTurn();
    for (int n = 0; n < 3; ++n) game.endTurn();
    const std::string refused = ": Permission denied; " + home.path() + "/tarvenn: Permission denied";
    const std::wstring told = L"Not saved. " + standin::fromUtf8(program.dir.file(folderMade ? "savegames/auto1.sav"
                                                                                              : "savegames") +
                                                               refused);
    EXPECT_EQ(texts(view), (std::vector<std::wstring>{L"Turn 1 - Ann", told, L"Turn 1 - Bob", L"Turn 2 - Ann",
                                                      L"Turn 2 - Bob"}));
  }
}

// The computer sides' turns run inside the human's turn end, one after the other, and the call
// returns with the human's next turn begun: one round further, one automatic save. Each side's
// first turn has its objective to read: only the human's is shown; a computer's fires and closes
// unseen, so that its turn waits on no box and tells the human nothing of its plans.
TEST_F(GameTurns, ComputerTurnsNestInsideTheTurnEnd) {
  Mission* m = newMission(MapSingle, {{0, PlayerHuman, 0, L"Ann"}, {1, PlayerComputer, 1, L"Cid"},
                                      {2, PlayerComputer, 1, L"Cy"}});
  for (int id = 0; id < 3; ++id) put(*m, L"tank", id, CellPos(id * 3, 1));
  std::vector<GameEvent*> objectives;
  for (const auto& [id, key, text] : {std::tuple{0, L"AnnGoal", L"Take the hill."},
                                      {1, L"CidGoal", L"Take Ann's fort."}, {2, L"CyGoal", L"Take Ann's field."}}) {
    ::texts.table[key] = text;
    objectives.push_back(atTurn(*m, id, 1, ActionShowText));
    objectives.back()->textKey = key;
  }
  const size_t boxesBefore = standin::messageBoxes().size();
  play(m);
  std::vector<std::wstring> played;
  game.computerTurn = [&](Mission& mission) {
    played.push_back(mission.current()->name);
    EXPECT_EQ(game.turnRunning, 1);
  };
  game.startTurn();
  game.endTurn();
  EXPECT_EQ(played, (std::vector<std::wstring>{L"Cid", L"Cy"}));
  EXPECT_EQ(m->current()->name, L"Ann");
  EXPECT_EQ(m->turn, 2);
  EXPECT_EQ(game.turnRunning, 1);
  EXPECT_EQ(texts(view), (std::vector<std::wstring>{L"Turn 1 - Ann", L"Turn 2 - Ann"}));
  std::vector<std::wstring> read;
  for (size_t i = boxesBefore; i < standin::messageBoxes().size(); ++i) read.push_back(standin::messageBoxes()[i].text);
  EXPECT_EQ(read, std::vector<std::wstring>{L"Take the hill."});
  for (const GameEvent* e : objectives) EXPECT_EQ(e->done, 1);
  EXPECT_TRUE(exists("savegames/auto1.sav"));
  EXPECT_FALSE(exists("savegames/auto0.sav")) << "one save, Ann's";
  // Without a computer player a computer side only ends its turn.
  game.computerTurn = nullptr;
  game.endTurn();
  EXPECT_EQ(m->turn, 3);
  EXPECT_EQ(m->current()->name, L"Ann");
}

class Campaign : public GameRig {
 protected:
  // Ann against Cid on a campaign map; Ann wins when the turn comes (0: never).
  Mission* campaignMap(const wchar_t* next, int annWinsAt, int cidWinsAt = 0) {
    Mission* m = newMission(MapCampaign, {{0, PlayerHuman, 0, L"Ann"}, {1, PlayerComputer, 1, L"Cid"}});
    m->map->nextMap = next;
    put(*m, L"tank", 1, {7, 7});
    if (annWinsAt) atTurn(*m, 0, annWinsAt, ActionWin);
    if (cidWinsAt) atTurn(*m, 1, cidWinsAt, ActionWin);
    return m;
  }
  static Unit* unit(Mission& m, const wchar_t* type, int rank, int troopers = 10) {
    for (Unit* u : each<Unit>(m.units))
      if (u->type->name == type && u->owner->id == 0 && u->rank == rank && u->troopers == troopers) return u;
    return nullptr;
  }
};

// A won map leads to the next with the veterans: troopers x rank / max troopers of at least 2 go
// to the first units of their type there; those without one wait with the player, in the
// campaign save made under the next map's name, a start before any turn.
TEST_F(Campaign, MovesOnWithTheVeterans) {
  Mission* first = campaignMap(L"second.bim", 2);
  put(*first, L"tank", 0, {1, 1})->rank = 6;
  Unit* halved = put(*first, L"tank", 0, {2, 1});
  halved->rank = 12;
  halved->troopers = 5;
  put(*first, L"truck", 0, {3, 1})->rank = 2;
  Unit* weak = put(*first, L"plane", 0, {4, 1});
  weak->rank = 3;
  weak->troopers = 3;
  first->getPlayer(0)->veterans.append(new UnitRankHistory(L"lorry", 4));
  writeMap(first, "first.bim");

  Mission* second = campaignMap(L"", 0);
  put(*second, L"plane", 0, {1, 1});
  put(*second, L"tank", 0, {2, 2})->rank = 3;
  put(*second, L"tank", 0, {3, 3});
  writeMap(second, "second.bim");
  sealMaps();

  ASSERT_TRUE(game.loadMap(L"maps\\first.bim"));
  game.mission->map->kind = MapCampaign;
  game.startTurn();
  game.endTurn();  // Cid ends his at once; Ann's second turn is won at its start

  Mission* now = game.mission;
  ASSERT_NE(now, nullptr);
  EXPECT_EQ(now->map->fileName, L"maps\\second.bim");
  EXPECT_EQ(now->map->kind, MapCampaign);
  EXPECT_EQ(game.campaignTurns, 2);
  EXPECT_EQ(game.turnRunning, 1);
  EXPECT_EQ(texts(view), (std::vector<std::wstring>{L"Turn 1 - Ann", L"Ann wins", L"Turn 1 - Ann"}));
  EXPECT_NE(unit(*now, L"tank", 6), nullptr) << "the first tank there, rank 3 before";
  int sixes = 0;
  for (const Unit* u : each<Unit>(now->units)) sixes += u->owner->id == 0 && u->type->name == L"tank" && u->rank == 6;
  EXPECT_EQ(sixes, 2) << "rank 12 with half its troopers carries rank 6";
  EXPECT_NE(unit(*now, L"plane", 1), nullptr);
  std::vector<std::pair<std::wstring, int>> waiting;
  for (const UnitRankHistory* v : each<UnitRankHistory>(now->getPlayer(0)->veterans)) waiting.emplace_back(v->typeName, v->rank);
  EXPECT_EQ(waiting, (std::vector<std::pair<std::wstring, int>>{{L"lorry", 4}, {L"truck", 2}}));
  EXPECT_TRUE(game.veterans.empty());

  ASSERT_TRUE(exists("savegames/second.bim"));
  ASSERT_TRUE(game.loadSavedGame(L"second.bim"));
  EXPECT_EQ(game.campaignTurns, 2);
  EXPECT_EQ(game.mission->getPlayer(0)->veterans.count(), 2);
  // It holds the map before its first turn: played from it, that turn starts with its upkeep.
  game.startTurn();
  const Unit* plane = game.mission->map->unitAt({1, 1});
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->fuel, 2);
}

// A lost campaign map is played again from its campaign save, and its first turn starts once:
// one greeting, one upkeep.
TEST_F(Campaign, ALostMapIsPlayedAgainStartingOnce) {
  Mission* map = campaignMap(L"", 0, 1);
  put(*map, L"plane", 0, {1, 1});
  put(*map, L"tank", 0, {2, 2});
  writeMap(map, "hold.bim");
  sealMaps();
  ASSERT_TRUE(game.loadMap(L"maps\\hold.bim"));
  game.mission->map->kind = MapCampaign;
  ASSERT_TRUE(game.saveGame(L"hold.bim", false));  // what the campaign's previous map leaves
  game.startTurn();
  game.endTurn();  // Cid's turn start: his win, Ann's loss

  ASSERT_NE(game.mission, nullptr);
  EXPECT_EQ(texts(view), (std::vector<std::wstring>{L"Turn 1 - Ann", L"Cid wins", L"Turn 1 - Ann"}));
  EXPECT_EQ(game.mission->current()->name, L"Ann");
  EXPECT_EQ(game.mission->map->kind, MapCampaign);
  EXPECT_EQ(game.turnRunning, 1);
  Unit* plane = game.mission->map->unitAt({1, 1});
  ASSERT_NE(plane, nullptr);
  EXPECT_EQ(plane->fuel, 2) << "one upkeep";
}

// Lost again before its first turn could be played: the game ends instead of restarting forever.
TEST_F(Campaign, LostAgainAtOnceEndsTheGame) {
  Mission* map = campaignMap(L"", 0);
  put(*map, L"truck", 0, {1, 1});  // nothing to fight with
  writeMap(map, "hopeless.bim");
  sealMaps();
  ASSERT_TRUE(game.loadMap(L"maps\\hopeless.bim"));
  game.mission->map->kind = MapCampaign;
  game.startTurn();
  EXPECT_EQ(game.mission, nullptr);
  // Ann is out at once, leaving Cid alone: twice, and no more.
  EXPECT_EQ(texts(view), (std::vector<std::wstring>{L"Cid wins", L"Cid wins"}));
}

// A next map that is not there, or whose name would leave the maps folder, ends the campaign with
// a message instead of the program.
TEST_F(Campaign, AMissingNextMapEndsTheGameWithAMessage) {
  for (const wchar_t* next : {L"nowhere.bim", L"..\\first.bim"}) {
    Mission* m = campaignMap(next, 1);
    put(*m, L"tank", 0, {1, 1});
    m->map->fileName = L"maps\\first.bim";
    play(m);
    view.boxes.clear();
    game.startTurn();
    EXPECT_EQ(game.mission, nullptr) << next;
    EXPECT_EQ(texts(view), (std::vector<std::wstring>{L"Ann wins", L"The next map is missing"})) << next;
  }
}

TEST(ScoreCode, FixedInputsGiveFixedCodes) {
  EXPECT_EQ(Game::scoreCode(37, 5), L"5A39A77CE7");
  // Every 0 and 1 digit becomes a letter.
  EXPECT_EQ(Game::scoreCode(46936, 226), L"5A3WWRRWRR");
  EXPECT_EQ(Game::scoreCode(37, 5 + 256), Game::scoreCode(37, 5)) << "the low 8 bits of the map number";
}

// Which maps offer a score, under which number, and what the offer does.
TEST_F(GameTurns, TheHighScoreOffer) {
  struct {
    int kind;
    uint32_t a, b;
    int answer;
    bool offered;
    int mapNumber;
  } cases[] = {{MapSingle, 65535, 5, 1, true, 5},      {MapSingle, 7, 40, 1, true, 39},
               {MapCampaign, 7, 31, 2, true, 31},      {MapSingle, 999, 32, -1, true, 1031},
               {MapSingle, 1000, 32, 1, false, 0},     {MapSingle, 65535, 65535, 1, false, 0},
               {MapHotseat, 65535, 5, 1, false, 0}};
  std::string expectedLines;
  size_t pages = 0;
  for (const auto& c : cases) {
    Mission* m = newMission(c.kind, {{0, PlayerHuman, 0, L"Ann"}});
    m->map->scoreA = c.a;
    m->map->scoreB = c.b;
    m->turn = 30;
    play(m);
    game.campaignTurns = 12;
    view.boxes.clear();
    view.boxAnswer = [&](const FakeView::Box&) { return c.answer; };
    game.proposeHiScore();
    const std::wstring code = Game::scoreCode(42, c.mapNumber);
    EXPECT_EQ(texts(view), c.offered ? std::vector<std::wstring>{L"Your code: " + code} : std::vector<std::wstring>{})
        << c.a << " " << c.b;
    if (c.offered) expectedLines += std::string(code.begin(), code.end()) + "\n";
    pages += c.offered && c.answer == 1;
    EXPECT_EQ(view.pages.size(), pages);
  }
  EXPECT_EQ(program.dir.read("hiscores.txt"), expectedLines);
  // The page is a setting, which the screen reads.
  EXPECT_EQ(view.pages.back(), L"ScoresPage https://tarvenn.example.org/scores.php");
  Mission* single = newMission(MapSingle, {{0, PlayerHuman, 0, L"Ann"}});
  single->map->scoreB = 5;
  play(single);
  view.boxAnswer = nullptr;
  // A list that cannot be written is told with its reason, and the offer follows all the same.
  fs::remove(program.dir.path() + "/hiscores.txt");
  fs::create_directory(program.dir.path() + "/hiscores.txt");
  view.boxes.clear();
  game.proposeHiScore();
  ASSERT_EQ(view.boxes.size(), 2u);
  EXPECT_EQ(view.boxes[0].text, L"Cannot open hiscores file! " + program.dir.folder() + L"hiscores.txt: Is a directory");
}

// A won single map offers its score and ends; a lost one ends without; a map of a kind the game
// does not know ends like a single map instead of never.
TEST_F(GameTurns, TheEndOfASingleMap) {
  struct {
    int kind;
    bool annWins;
    size_t offers;
  } cases[] = {{MapSingle, true, 1}, {MapSingle, false, 0}, {8, true, 1}, {0, false, 0}};
  for (const auto& c : cases) {
    Mission* m = newMission(c.kind, {{0, PlayerHuman, 0, L"Ann"}, {1, PlayerComputer, 1, L"Cid"}});
    m->map->scoreB = 4;
    put(*m, L"tank", 0, {1, 1});
    put(*m, L"tank", 1, {6, 6});
    atTurn(*m, c.annWins ? 0 : 1, 1, ActionWin);
    play(m);
    view.boxes.clear();
    game.startTurn();
    if (game.mission) game.endTurn();
    EXPECT_EQ(game.mission, nullptr) << c.kind;
    EXPECT_EQ(boxesStartingWith(L"Your code"), c.offers) << c.kind;
  }
}

// A turn's end checks the events of the player whose turn it was: a building he took in his turn
// wins the game then, before the next player's turn begins.
TEST_F(GameTurns, TheEndOfATurnChecksThePlayersEvents) {
  Mission* m = newMission(MapHotseat, {{0, PlayerHuman, 0, L"Ann"}, {1, PlayerHuman, 1, L"Bob"}});
  put(*m, L"tank", 0, {1, 1});
  put(*m, L"tank", 1, {6, 6});
  Building* depot = building(*m, 1, {4, 4});
  depot->id = 4;
  GameEvent* taken = atTurn(*m, 0, 0, ActionWin);
  taken->condition = EventBuildingCaptured;
  taken->objectId = depot->id;
  play(m);
  game.startTurn();
  depot->owner = m->playerById(0);
  game.endTurn();
  EXPECT_EQ(game.mission, nullptr);
  EXPECT_EQ(texts(view), (std::vector<std::wstring>{L"Turn 1 - Ann", L"Ann wins"}));
}

// The announcements take their text from the string files only where it reads exactly the one
// string passed; more conversions, or others, would read arguments that were never passed.
TEST_F(GameTurns, AnAnnouncementUsesItsTextOnlyWhenItReadsOneString) {
  struct {
    const wchar_t* key;
    const wchar_t* text;
    const wchar_t* shown;
  } cases[] = {
      {L"GameWin", L"%s gewinnt", L"Ann gewinnt"},
      {L"GameWin", L"100%% %s", L"100% Ann"},
      {L"GameWin", L"%s%s%s%s", L"Ann has won!"},
      {L"GameLose", L"%s is beaten in turn %d", L"Ann is beaten."},
      {L"GameLose", L"%*s", L"Ann is beaten."},
      {L"HiScorePropose", L"%S", L"Your score code is Ann. Open the scores page to enter it?"},
      {L"HiScorePropose", L"", L"Your score code is Ann. Open the scores page to enter it?"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    ::texts.table[c.key] = c.text;
    EXPECT_EQ(Game::announcement(c.key, L"Ann"), c.shown);
  }
  // The game's own way to a winner's announcement.
  ::texts.table[L"GameWin"] = L"%s%s%s%s%s%s%s%s";
  Mission* m = newMission(MapHotseat, {{0, PlayerHuman, 0, L"Ann"}, {1, PlayerHuman, 1, L"Bob"}});
  put(*m, L"tank", 0, {1, 1});
  play(m);
  game.playerLost(m->playerById(1));
  EXPECT_EQ(texts(view).back(), L"Ann has won!");
}

}  // namespace
