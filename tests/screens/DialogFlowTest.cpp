// The game screen's dialog flows through the real main loop, driven by taps as a player gives them:
// the map, campaign and save lists with their files, the hot-seat set-up, the options, the
// tutorials, the kill history and the quit question; each also cancelled and quit.
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <utime.h>

#include <cstdlib>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ScreenStage.h"
#include "engine/GenericSys.h"
#include "engine/SoundManager.h"
#include "engine/TextTable.h"
#include "engine/UIList.h"
#include "engine/UISelect.h"
#include "game/Game.h"
#include "game/HistoryEvent.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "screens/UIScreen.h"
#include "standin.h"
#include "support/HostileFiles.h"
#include "support/Process.h"

namespace fs = std::filesystem;

namespace {

// Tap points of the shipped templates on the 240 x 320 screen.
constexpr int kOkX = 60, kCancelX = 170, kButtonsY = 272;  // the list dialogs' OK and Cancel
constexpr int kListTop = 56 + 16;                         // the first row of their lists

std::string slurp(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
}

class TimeZone {
 public:
  explicit TimeZone(const char* tz) {
    setenv("TZ", tz, 1);
    tzset();
  }
  ~TimeZone() {
    unsetenv("TZ");
    tzset();
  }
};

class DialogFlows : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = gameScreen();
    ASSERT_NE(screen, nullptr);
    screen->createPanels();
    rowHeight = stage.renderer->fontHeight(0) + 4;
  }

  // A tap on row i of the open list dialog, then on OK, `gap` milliseconds apart from `at` on.
  void choose(uint32_t at, int row) {
    stage.tap(at, 120, kListTop + row * rowHeight + rowHeight / 2);
    stage.tap(at + 100, kOkX, kButtonsY);
  }
  void cancel(uint32_t at) { stage.tap(at, kCancelX, kButtonsY); }
  void quit(uint32_t at) { scheduleQuit(stage.s, standin::clockNow() + at); }

  // The rows of the list dialog the next modal run shows, recorded when it first waits.
  void recordRows() {
    answers.alsoOnIdle = [this] {
      if (!rows.empty() || !stage.ui.modalWnd) return;
      UIWnd* list = stage.ui.findChild(50, stage.ui.modalWnd, true);
      if (!list || !list->hasClass(L"UIList")) return;
      for (const auto& item : static_cast<UIList*>(list)->items) rows.push_back(item->text);
    };
  }

  ScreenStage stage;
  GameBoxAnswers answers;
  UIScreen* screen = nullptr;
  int rowHeight = 0;
  std::vector<std::wstring> rows;
};

}  // namespace

TEST_F(DialogFlows, MapListsComeFromMapsTxtByKind) {
  stage.ownFolder("maps.txt");
  stage.dir.write("maps.txt",
                  "maps\\duel\r\n\r\n  maps\\crossroads \t\nmaps\\..\\maps\\duel\nC:\\maps\\duel\r\nmaps\\frontier\nmaps\\nothere\n" +
                      std::string(1100, 'x') + "\n");
  // Lists in the tree, which owns their arrows.
  auto list = [&] {
    auto* l = static_cast<UIList*>(newUIList());
    stage.ui.addWindow(l, screen);
    return l;
  };
  UIList* single = list();
  UIList* hotseat = list();
  readMapList(single, MapSingle);
  readMapList(hotseat, MapHotseat);
  ASSERT_EQ(single->itemCount(), 2);
  EXPECT_EQ(single->items[0]->text, L"Two Bridges");
  EXPECT_EQ(getListItemValue(single, 0), L"maps\\duel.bim");
  EXPECT_EQ(getListItemValue(single, 1), L"maps\\frontier.bim");  // single and hot-seat
  ASSERT_EQ(hotseat->itemCount(), 2);
  EXPECT_EQ(getListItemValue(hotseat, 0), L"maps\\crossroads.bim");
  EXPECT_EQ(getListItemValue(hotseat, 1), L"maps\\frontier.bim");
  EXPECT_EQ(getListItemValue(hotseat, 5), L"");
  stage.dir.write("maps.txt", "");
  UIList* none = list();
  readMapList(none, MapSingle);
  EXPECT_EQ(none->itemCount(), 0);
}

TEST_F(DialogFlows, ASingleMapIsChosenLoadedAsSingleAndStarted) {
  cancel(100);
  EXPECT_FALSE(screen->showSingleMapSelection());
  quit(100);
  EXPECT_FALSE(screen->showSingleMapSelection());
  EXPECT_EQ(game.mission, nullptr);
  stage.s.quit = 0;

  // Frontier is listed after Two Bridges; its file says single and hot-seat, it is loaded as single.
  stage.ownFolder("maps.txt");
  stage.dir.write("maps.txt", "maps\\duel\nmaps\\crossroads\nmaps\\frontier\n");
  recordRows();
  choose(100, 1);
  EXPECT_TRUE(screen->showSingleMapSelection());
  ASSERT_NE(game.mission, nullptr);
  EXPECT_EQ(game.mission->map->title, L"Frontier");
  EXPECT_EQ(game.mission->map->kind, MapSingle);
  EXPECT_EQ(game.turnRunning, 1);
  EXPECT_EQ(rows, (std::vector<std::wstring>{L"Two Bridges", L"Frontier"}));
  EXPECT_EQ(stage.ui.modalWnd, stage.ui.root);
}

TEST_F(DialogFlows, AMapThatDoesNotLoadKeepsTheDialogOpenAndTellsThePlayer) {
  stage.ownFolder("maps.txt");
  stage.dir.write("maps.txt", "broken\nmaps\\duel\n");
  // A header the lists read, and the map cut off in the middle of its cells.
  const std::string duel = slurp(stage.dir.file("maps/duel.bim"));
  stage.dir.write("broken.bim", duel.substr(0, duel.size() / 3));
  recordRows();
  choose(100, 0);
  choose(1000, 1);
  EXPECT_TRUE(screen->showSingleMapSelection());
  EXPECT_EQ(rows, (std::vector<std::wstring>{L"Two Bridges", L"Two Bridges"}));
  EXPECT_EQ(answers.count(texts.get(L"LoadFailed")), 1u);
  EXPECT_EQ(game.mission->map->title, L"Two Bridges");
}

TEST_F(DialogFlows, CampaignsAreListedByTheirTitlesAndStartWithTheirDescription) {
  recordRows();
  cancel(100);
  EXPECT_FALSE(screen->showCampaigns());
  ASSERT_EQ(rows.size(), 1u);
  EXPECT_EQ(rows[0], texts.get(L"CampTidewater"));

  choose(100, 0);
  EXPECT_TRUE(screen->showCampaigns());
  ASSERT_NE(game.mission, nullptr);
  EXPECT_EQ(game.mission->map->kind, MapCampaign);
  EXPECT_EQ(answers.count(texts.get(L"CampTidewaterDesc")), 1u);
  EXPECT_EQ(game.turnRunning, 1);
}

TEST_F(DialogFlows, CampaignFilesNeedATitledElementAndAFirstMapThatIsThere) {
  stage.ownFolder("scripts");
  stage.dir.write("scripts/campaigns.txt", "untitled\r\nupper  missing\nsecond\n..\\evil\n");
  stage.dir.write("scripts/campaigns/untitled.xml", "<campaign name=\"NoTextForThis\" desc=\"MenuGame\" firstmap=\"duel.bim\"/>");
  stage.dir.write("scripts/campaigns/upper.xml", "<CAMPAIGN name=\"MenuHelp\" desc=\"MenuGame\" firstmap=\"gone.bim\"/>");
  // The list takes the first element with a name, the start the first with desc and firstmap.
  stage.dir.write("scripts/campaigns/second.xml",
                  "<!-- two --><other/><campaign name=\"MenuView\"/><campaign desc=\"MenuQuit\" firstmap=\"duel.bim\"/>");
  recordRows();
  choose(100, 0);   // "upper": its first map is missing
  choose(1000, 1);  // "second"
  EXPECT_TRUE(screen->showCampaigns());
  ASSERT_EQ(rows.size(), 2u);
  EXPECT_EQ(rows[0], texts.get(L"MenuHelp"));
  EXPECT_EQ(rows[1], texts.get(L"MenuView"));
  EXPECT_EQ(answers.count(texts.get(L"LoadFailed")), 1u);
  EXPECT_EQ(answers.count(texts.get(L"MenuGame")), 0u);  // no description for the missing map
  EXPECT_EQ(answers.count(texts.get(L"MenuQuit")), 1u);
  EXPECT_EQ(game.mission->map->title, L"Two Bridges");
  EXPECT_EQ(game.mission->map->kind, MapCampaign);
}

TEST_F(DialogFlows, QuittingAtTheBriefingStartsNoTurn) {
  choose(100, 0);
  answers.alsoOnIdle = [this] {
    if (stage.ui.modalWnd && stage.ui.modalWnd->hasClass(L"UIDialog") &&
        !stage.ui.findChild(50, stage.ui.modalWnd, true) && !stage.s.quit)
      PostQuitMessage(0);  // the briefing box is open
  };
  EXPECT_FALSE(screen->showCampaigns());
  EXPECT_EQ(game.turnRunning, 0);
}

namespace {

// The hot-seat set-up's controls on the screen: the dialog is 224 x 236, centred.
constexpr int kSetupLeft = 8, kSetupTop = 42;
int typeX() { return kSetupLeft + 12 + 20; }          // the left half: one step forward
int teamBackX() { return kSetupLeft + 120 + 80; }     // the right half: one step back
int teamForwardX() { return kSetupLeft + 120 + 10; }
int slotY(int i) { return kSetupTop + 46 + 42 * i + 9; }
constexpr int kStartX = kSetupLeft + 64 + 48, kStartY = kSetupTop + 206 + 9;

}  // namespace

TEST_F(DialogFlows, HotSeatSetUpAsksUntilOneHumanAndTwoTeams) {
  stage.ownFolder("maps.txt");
  stage.dir.write("maps.txt", "maps\\crossroads\nmaps\\twinrivers\n");
  choose(100, 1);
  EXPECT_TRUE(screen->showHotseatMapSelection());
  ASSERT_NE(game.mission, nullptr);
  EXPECT_EQ(game.mission->map->kind, MapHotseat);
  EXPECT_EQ(game.turnRunning, 0);  // the set-up starts it

  std::vector<bool> slotShown;
  answers.alsoOnIdle = [&] {
    UIWnd* d = stage.ui.modalWnd;
    if (!slotShown.empty() || !d || !stage.ui.findChild(23, d, true)) return;
    for (int id : {10, 11, 12, 13, 20, 21, 22, 23, 30, 31, 32, 33}) slotShown.push_back(stage.ui.findChild(id, d, true)->isVisible());
  };
  // Round 1: both players made computers.
  stage.tap(100, typeX(), slotY(0));
  stage.tap(200, typeX(), slotY(1));
  stage.tap(300, kStartX, kStartY);
  // Round 2: the first human again, the second in team 0 like the first.
  stage.tap(1100, typeX(), slotY(0));
  stage.tap(1200, teamBackX(), slotY(1));
  stage.tap(1300, kStartX, kStartY);
  // Round 3: the second back in team 1.
  stage.tap(2100, teamForwardX(), slotY(1));
  stage.tap(2200, kStartX, kStartY);
  screen->showHotseatPlayers();

  EXPECT_EQ(answers.count(texts.get(L"MustBeHuman")), 1u);
  EXPECT_EQ(answers.count(texts.get(L"MustBeDifTeams")), 1u);
  EXPECT_EQ(game.turnRunning, 1);
  const Player* first = game.mission->getPlayer(0);
  const Player* second = game.mission->getPlayer(1);
  EXPECT_EQ(first->type, PlayerHuman);
  EXPECT_EQ(second->type, PlayerComputer);
  EXPECT_EQ(first->team, 0);
  EXPECT_EQ(second->team, 1);
  EXPECT_EQ(stage.ui.getIntVar(L"HotseatPlayer1"), 1);
  // Two players: the controls of slots 2 and 3 are hidden.
  const std::vector<bool> shown = {true, true, false, false, true, true, false, false, true, true, false, false};
  EXPECT_EQ(slotShown, shown);
}

TEST_F(DialogFlows, QuittingTheHotSeatSetUpStartsNoGame) {
  ASSERT_TRUE(game.loadMap(L"maps\\crossroads.bim"));
  quit(100);
  screen->showHotseatPlayers();
  EXPECT_EQ(game.turnRunning, 0);
  // An impossible set-up and a quit at its message do not ask again without end.
  stage.s.quit = 0;
  for (int i = 0; i < 4; ++i) stage.tap(100 + 100 * i, typeX(), slotY(i));
  stage.tap(600, kStartX, kStartY);
  answers.alsoOnIdle = [&] {
    if (stage.ui.modalWnd && !stage.ui.findChild(23, stage.ui.modalWnd, true) && !stage.s.quit) PostQuitMessage(0);
  };
  screen->showHotseatPlayers();
  EXPECT_EQ(game.turnRunning, 0);
}

// A refused set-up leaves the game as the map has it: no seat became a computer under the dialog
// (whose turn, with its bar over the menu bar, the screen would show), and no team changed; the
// dialog shows the refused choices again.
TEST_F(DialogFlows, ARefusedHotSeatSetUpLeavesTheGameAsItWas) {
  ASSERT_TRUE(game.loadMap(L"maps\\twinrivers.bim"));
  const Player* first = game.mission->getPlayer(0);
  const Player* second = game.mission->getPlayer(1);
  ASSERT_EQ(first->type, PlayerHuman);
  ASSERT_EQ(second->type, PlayerHuman);
  ASSERT_NE(first->team, second->team);
  const std::vector<int> teams = {first->team, second->team};
  struct Seen {
    std::vector<int> types, teams, shown;  // the players', and the dialog's type choices
    int barPixels;
  };
  std::vector<Seen> seen;
  size_t refusals = 0;
  answers.alsoOnIdle = [&] {
    UIWnd* d = stage.ui.modalWnd;
    const size_t boxes = answers.boxes.size();
    if (!d || !stage.ui.findChild(21, d, true) || boxes == refusals) return;
    refusals = boxes;
    stage.frame();
    Seen now{{first->type, second->type}, {first->team, second->team}, {}, 0};
    for (int id : {20, 21}) now.shown.push_back(static_cast<UISelect*>(stage.ui.findChild(id, d, true))->value);
    // The computer's progress bar along the bottom, over the menu bar.
    now.barPixels = stage.count(0x3232C8, 0, 304, 240, 320) + stage.count(0x32C832, 0, 304, 240, 320);
    seen.push_back(now);
    if (seen.size() == 2) PostQuitMessage(0);
  };
  stage.tap(100, typeX(), slotY(0));  // both computers
  stage.tap(200, typeX(), slotY(1));
  stage.tap(300, kStartX, kStartY);
  stage.tap(1100, typeX(), slotY(0));  // both human again, in one team
  stage.tap(1200, typeX(), slotY(1));
  stage.tap(1300, teamBackX(), slotY(1));
  stage.tap(1400, kStartX, kStartY);
  screen->showHotseatPlayers();

  ASSERT_EQ(seen.size(), 2u);
  EXPECT_EQ(answers.count(texts.get(L"MustBeHuman")), 1u);
  EXPECT_EQ(answers.count(texts.get(L"MustBeDifTeams")), 1u);
  const std::vector<int> humans = {PlayerHuman, PlayerHuman};
  for (size_t i = 0; i < seen.size(); ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(seen[i].types, humans);
    EXPECT_EQ(seen[i].teams, teams);
    EXPECT_EQ(seen[i].barPixels, 0);
  }
  EXPECT_EQ(seen[0].shown, (std::vector<int>{PlayerComputer - 1, PlayerComputer - 1}));
  EXPECT_EQ(seen[1].shown, (std::vector<int>{PlayerHuman - 1, PlayerHuman - 1}));
  EXPECT_EQ(game.turnRunning, 0);
}

TEST_F(DialogFlows, SavesGoIntoAnySlotAndLoadFromTheirRows) {
  TimeZone zone("XYZ-2");
  fs::create_directories(stage.dir.file("savegames"));
  for (int i = 0; i < 5; ++i) stage.dir.write("savegames/save" + std::to_string(i) + ".sav", "");
  ASSERT_TRUE(game.loadMap(L"maps\\duel.bim"));
  game.mission->turn = 7;

  recordRows();
  choose(100, 2);
  EXPECT_TRUE(screen->showSaveGame());
  EXPECT_EQ(rows, std::vector<std::wstring>(5, L"<empty>"));
  EXPECT_EQ(answers.count(texts.get(L"GameSaved")), 1u);
  // 2024-01-05 14:03 UTC, two hours later on the clock of this zone.
  const std::time_t written = 1704463407;
  utimbuf times{written, written};
  ASSERT_EQ(utime(stage.dir.file("savegames/save2.sav").c_str(), &times), 0);
  fs::copy_file(stage.dir.file("savegames/save2.sav"), stage.dir.file("savegames/auto0.sav"));
  ASSERT_EQ(utime(stage.dir.file("savegames/auto0.sav").c_str(), &times), 0);

  delete game.mission;
  game.mission = nullptr;
  rows.clear();
  recordRows();
  choose(100, 0);   // "<empty>": nothing happens
  choose(1000, 5);  // the automatic save, after the slots
  EXPECT_TRUE(screen->showLoadGame());
  const std::wstring saved = L"Two Bridges  (Jan 5 / 16:03)  Turn: 7";
  const std::vector<std::wstring> expected = {L"<empty>", L"<empty>", saved, L"<empty>", L"<empty>", saved};
  EXPECT_EQ(rows, expected);
  ASSERT_NE(game.mission, nullptr);
  EXPECT_EQ(game.mission->turn, 7);
  EXPECT_EQ(game.turnRunning, 1);
  EXPECT_EQ(answers.count(texts.get(L"LoadFailed")), 0u);

  cancel(100);
  EXPECT_FALSE(screen->showLoadGame());
  quit(100);
  EXPECT_FALSE(screen->showSaveGame());
}

// The load list opens at once whatever lies in a slot's place: what is no file reads as empty.
TEST_F(DialogFlows, SlotsThatAreNoFilesListAsEmpty) {
  stage.dir.write("savegames/save0.sav", "");
  forEachHostileFile(stage.dir.file("savegames/save1.sav"), [&](const HostileCase& c) {
    rows.clear();
    recordRows();
    cancel(standin::clockNow() + 100);
    EXPECT_FALSE(screen->showLoadGame());
    // A folder is no slot at all; the others are rows that load nothing.
    EXPECT_EQ(rows, std::vector<std::wstring>(c.kind == Hostile::Folder ? 1 : 2, L"<empty>"));
  });
}

TEST_F(DialogFlows, OptionsTakeEffectAndAreWrittenWhenTheyClose) {
  soundManager = new SoundManager;
  soundManager->init();
  // The dialog (232 x 268) lies at (4, 26); Music is its second selector, Close at the bottom.
  stage.tap(100, 4 + 112 + 100, 26 + 52 + 9);  // Music: one step back, from 100% round to Off
  stage.tap(200, 4 + 112 + 10, 26 + 28 + 9);   // Language: one step forward, to Russian
  stage.tap(300, 4 + 68 + 48, 26 + 236 + 9);   // Close
  screen->showOptions();
  const std::string config = slurp(stage.dir.file("config.xml"));
  EXPECT_NE(config.find("name=\"Music\" value=\"10\""), std::string::npos) << config;
  EXPECT_NE(config.find("name=\"Language\" value=\"1\""), std::string::npos) << config;
  EXPECT_EQ(soundManager->musicVolume, 0);
  EXPECT_EQ(texts.get(L"Close"), L"Закрыть");
  EXPECT_EQ(stage.ui.modalWnd, stage.ui.root);

  // A change that needs a restart: the notice, then the program ends.
  stage.ui.restartNeeded = 1;
  stage.tap(100, 4 + 68 + 48, 26 + 236 + 9);
  screen->showOptions();
  EXPECT_EQ(answers.count(texts.get(L"NeedRestart")), 1u);
  MSG m;
  EXPECT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  delete soundManager;
  soundManager = nullptr;
}

TEST_F(DialogFlows, QuittingTheOptionsStillWritesThem) {
  quit(100);
  screen->showOptions();
  EXPECT_TRUE(fs::exists(stage.dir.file("config.xml")));
}

// A game installed for all whose player may not write his own folder either (a home read-only or
// full): the Save dialog says why there is no slot instead of showing an empty list, and the
// options say once a run why the settings are not kept; the game goes on.
TEST_F(DialogFlows, WhereNoFolderTakesTheFilesTheSaveAndTheOptionsSayWhy) {
  TempDir home;
  ScopedEnv dataHome("XDG_DATA_HOME", home.path());
  ReadOnlyFolders readOnly({stage.dir.path(), home.path()});
  PlayerRights player;
  const std::string refused = ": Permission denied; " + home.path() + "/tarvenn: Permission denied";
  stage.ui.setIntVar(L"WasStarted", 1);
  game.init();
  ASSERT_TRUE(game.loadMap(L"maps\\duel.bim"));
  for (int run = 0; run < 2; ++run) {
    EXPECT_FALSE(screen->showSaveGame());
    stage.tap(100, 4 + 68 + 48, 26 + 236 + 9);  // the options' Close
    screen->showOptions();
  }
  EXPECT_EQ(answers.count(texts.get(L"SaveFailed") + L" " + standin::fromUtf8(stage.dir.file("savegames") + refused)),
            2u);
  EXPECT_EQ(answers.count(texts.get(L"ConfigSaveFailed") + L" " +
                          standin::fromUtf8(stage.dir.file("config.xml") + refused)),
            1u);
  EXPECT_EQ(answers.boxes.size(), 3u);
  EXPECT_NE(game.mission, nullptr);
}

TEST_F(DialogFlows, TutorialsLoadTheirMapsAndAMissingOneIsToldAndAskedAgain) {
  // The dialog (224 x 200) lies at (8, 60): buttons 1 to 3 from y 78, Cancel at 166.
  auto button = [](int i) { return 60 + 78 + 24 * (i - 1) + 9; };
  stage.ownFolder("maps");
  fs::remove(stage.dir.file("maps/attack.bim"));
  stage.tap(100, 120, button(2));
  stage.tap(1000, 120, 60 + 166 + 9);  // Cancel, when asked again
  screen->showTutorials();
  EXPECT_EQ(answers.count(L"Bad demo map"), 1u);
  EXPECT_EQ(game.mission, nullptr);
  quit(100);
  screen->showTutorials();
  EXPECT_EQ(game.mission, nullptr);
  stage.s.quit = 0;

  // The third (the first would start its hints, which draw without pause).
  stage.tap(100, 120, button(3));
  screen->showTutorials();
  ASSERT_NE(game.mission, nullptr);
  EXPECT_EQ(game.mission->map->fileName, L"maps\\supply.bim");
  EXPECT_EQ(game.turnRunning, 1);
}

TEST_F(DialogFlows, TheKillHistoryListsThePlayersLossesAndJumpsToThem) {
  ASSERT_TRUE(game.loadMap(L"maps\\duel.bim"));
  Mission& m = *game.mission;
  m.turn = 5;
  m.addHistory(makeHistoryEvent(0, 3, L"Rifle squad", CellPos(1, 1)));
  m.addHistory(makeHistoryEvent(1, 4, L"Not ours", CellPos(2, 2)));
  m.addHistory(makeHistoryEvent(0, 4, L"Battle tank", CellPos(5, 6)));
  m.addHistory(makeHistoryEvent(0, 4, L"Scout car", CellPos(9, 12)));
  screen->setView(CellPos(3, 3));
  int preselected = -2;
  CellPos viewWhenOpen;
  answers.alsoOnIdle = [&] {
    if (preselected != -2 || !stage.ui.modalWnd) return;
    UIWnd* list = stage.ui.findChild(50, stage.ui.modalWnd, true);
    if (!list) return;
    preselected = static_cast<UIList*>(list)->selection;
    rows.clear();
    for (const auto& item : static_cast<UIList*>(list)->items) rows.push_back(item->text);
    viewWhenOpen = screen->view();
    // The dialog (224 x 180) lies 8 pixels above the menu bar: its list at 26, Close at 154.
    const int dialogTop = 320 - 24 - 180 - 8;
    stage.tap(100, 120, dialogTop + 26 + 16 + 2 * rowHeight + rowHeight / 2);
    stage.tap(300, 120, dialogTop + 154 + 9);  // Close
  };
  EXPECT_EQ(screen->showKillsHistory(), 1);
  const std::vector<std::wstring> expected = {L"Turn 3 - Rifle squad", L"Turn 4 - Battle tank", L"Turn 4 - Scout car"};
  EXPECT_EQ(rows, expected);
  EXPECT_EQ(preselected, 1);  // the first loss of the last turn
  EXPECT_EQ(viewWhenOpen, CellPos(3, 3));
  EXPECT_EQ(game.cursor, CellPos(9, 12));
  EXPECT_EQ(screen->view(), CellPos(9 - 240 / 32, 12 - 320 / 56));
}

TEST_F(DialogFlows, QuitAsksFirst) {
  GameBoxAnswers no([](const GameBoxAnswers::Box&) { return 2; });
  EXPECT_EQ(screen->confirmQuit(), 1);
  MSG m;
  EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  GameBoxAnswers yes;
  EXPECT_EQ(screen->confirmQuit(), 1);
  EXPECT_TRUE(PeekMessageW(&m, nullptr, WM_QUIT, WM_QUIT, PM_NOREMOVE));
  EXPECT_EQ(yes.count(texts.get(L"ConfirmQuit")), 1u);
}
