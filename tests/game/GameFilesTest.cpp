// The game's files: the first start with its save slots and language, saving and loading with the
// trailer, the automatic saves, restarting a map, and what a load leaves of the game before it.
#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>

#include "engine/BinaryFile.h"
#include "engine/CheckFile.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "game/GameEvent.h"
#include "game/GameRig.h"
#include "support/HostileFiles.h"

namespace {
namespace fs = std::filesystem;

// ---- The first start, on the shipped unit scripts and texts ----

// A program folder over the shipped scripts, pictures, maps and check file.
class Shipped : public GameRig {
 protected:
  void SetUp() override {
    GameRig::SetUp();
    unitTypes.deleteAll();  // only the shipped ones, which a change of language reads again
    const fs::path data = std::string(std::getenv("TVN_SOURCE_DIR")) + "/data";
    const fs::path to = program.dir.path();
    for (const char* part : {"scripts", "textures", "checkfile.bin", "maps"}) {
      fs::remove(to / part);
      fs::create_symlink(data / part, to / part);
    }
    ASSERT_TRUE(loadCheckFile());
    fs::remove(to / "savegames");
  }
};

class FirstStart : public Shipped {
 protected:
  void SetUp() override {
    Shipped::SetUp();
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
      const char* value = std::getenv(name);
      saved.emplace_back(name, value ? std::optional<std::string>(value) : std::nullopt);
      unsetenv(name);
    }
  }
  void TearDown() override {
    for (const auto& [name, value] : saved) {
      if (value)
        setenv(name.c_str(), value->c_str(), 1);
      else
        unsetenv(name.c_str());
    }
    GameRig::TearDown();
  }

  size_t fileSize(const std::string& name) const {
    return static_cast<size_t>(fs::file_size(program.dir.path() + "/" + name));
  }

  std::vector<std::pair<std::string, std::optional<std::string>>> saved;
};

// A first start creates what is missing and never empties a slot: a lost config.xml must not cost
// the player his saved games. Later starts create missing slots and leave the automatic saves be.
TEST_F(FirstStart, SlotsAreCreatedWhenMissingAndNeverEmptied) {
  struct {
    int wasStarted;
    bool present;
  } cases[] = {{0, true}, {0, false}, {1, true}, {1, false}};
  for (const auto& c : cases) {
    fs::remove_all(program.dir.path() + "/savegames");
    fs::remove(program.dir.path() + "/config.xml");
    if (c.present) {
      program.dir.write("savegames/save2.sav", "game");
      program.dir.write("savegames/auto1.sav", "last");
    }
    ui.setIntVar(L"WasStarted", c.wasStarted);
    view.calls.clear();
    game.init();
    const std::string row = std::to_string(c.wasStarted) + (c.present ? " present" : " absent");
    for (int n = 0; n < 5; ++n) {
      const std::string slot = "savegames/save" + std::to_string(n) + ".sav";
      ASSERT_TRUE(exists(slot)) << row << " " << slot;
      EXPECT_EQ(fileSize(slot), c.present && n == 2 ? 4u : 0u) << row << " " << slot;
    }
    EXPECT_EQ(exists("savegames/auto0.sav"), c.wasStarted == 0) << row;
    EXPECT_EQ(exists("savegames/auto1.sav"), c.wasStarted == 0 || c.present) << row;
    if (c.present) {
      EXPECT_EQ(fileSize("savegames/auto1.sav"), 4u) << row;
    }
    EXPECT_EQ(ui.getIntVar(L"WasStarted"), 1) << row;
    EXPECT_EQ(exists("config.xml"), c.wasStarted == 0) << row;
    const std::vector<std::wstring> dialogs =
        c.wasStarted == 0 ? std::vector<std::wstring>{L"options", L"tutorials"} : std::vector<std::wstring>{};
    EXPECT_EQ(view.calls, dialogs) << row;
  }
  EXPECT_EQ(view.boxCount(texts.get(L"FirstStart")), 2u);
  EXPECT_EQ(game.campaignTurns, 0);
}

TEST_F(FirstStart, TheLanguageFollowsTheSystemLocale) {
  struct {
    const char* lcAll;
    const char* lcMessages;
    const char* lang;
    int language;
  } cases[] = {{nullptr, nullptr, "de_DE.UTF-8", LangGerman}, {nullptr, nullptr, "ru_RU.UTF-8", LangRussian},
               {nullptr, nullptr, "es_ES", LangSpanish},      {nullptr, nullptr, "en_GB.UTF-8", LangEnglish},
               {nullptr, nullptr, "C", LangEnglish},          {nullptr, nullptr, nullptr, LangEnglish},
               {nullptr, nullptr, "dede", LangGerman},        {nullptr, nullptr, "fr_CH", LangEnglish},
               {"de_AT", nullptr, "ru_RU", LangGerman},       {nullptr, "es_MX", "de_DE", LangSpanish},
               {"", "ru_RU", "de_DE", LangRussian}};
  for (const auto& c : cases) {
    for (auto [name, value] : {std::pair{"LC_ALL", c.lcAll}, {"LC_MESSAGES", c.lcMessages}, {"LANG", c.lang}}) {
      if (value)
        setenv(name, value, 1);
      else
        unsetenv(name);
    }
    ui.setIntVar(L"WasStarted", 0);
    ui.setIntVar(L"Language", 0);
    fs::remove(program.dir.path() + "/config.xml");
    view.boxAnswer = [](const FakeView::Box&) { return 2; };  // no tutorial
    game.init();
    EXPECT_EQ(ui.getIntVar(L"Language"), c.language) << (c.lang ? c.lang : "(none)");
    const std::string config = program.dir.read("config.xml");
    EXPECT_NE(config.find("name=\"Language\" value=\"" + std::to_string(c.language) + "\""), std::string::npos)
        << config;
    EXPECT_EQ(codePage, c.language == LangRussian ? 1251u : 1252u);
  }
  ui.setIntVar(L"Language", 0);
  selectCodePage();
}

// The panels are made once, however many games end; a change of language re-texts the unit types.
TEST_F(FirstStart, PanelsOnceAndUnitTypesFollowTheLanguage) {
  int screensRetexted = 0;
  ui.hooks.textsReloaded = [&] { ++screensRetexted; };
  game.init();
  game.terminate();
  game.terminate();
  EXPECT_EQ(view.panelsCreated, 1);
  const UnitType* alpha = getUnitType(L"alpha");
  ASSERT_NE(alpha, nullptr);
  ASSERT_TRUE(ui.reloadTexts(false));
  const std::wstring english = alpha->displayText;
  EXPECT_EQ(english, texts.get(L"UnitAlpha"));
  ui.setIntVar(L"Language", LangGerman);
  ASSERT_TRUE(ui.reloadTexts(false));
  EXPECT_EQ(alpha->displayText, texts.get(L"UnitAlpha"));
  EXPECT_NE(alpha->displayText, english);
  game.init();
  ui.setIntVar(L"Language", LangEnglish);
  ASSERT_TRUE(ui.reloadTexts(false));
  EXPECT_EQ(alpha->displayText, english);
  EXPECT_EQ(screensRetexted, 3) << "the screens' own step runs once a reload, however often the game starts";
  selectCodePage();
}

// ---- Saving and loading ----

class GameFiles : public GameRig {
 protected:
  Mission* twoHumans(int kind = MapHotseat) {
    return newMission(kind, {{0, PlayerHuman, 0, L"Ann"}, {1, PlayerHuman, 1, L"Bob"}});
  }
};

// A save carries the trailer with "saved inside a turn"; the running game does not keep that bit.
// Loaded and started, the turn skips the upkeep once; the next turn start does it again.
TEST_F(GameFiles, SaveAndLoadWithTheTrailerAndTheMidTurnFlag) {
  Mission* m = twoHumans();
  Unit* tank = put(*m, L"tank", 0, {1, 1});
  put(*m, L"tank", 1, {6, 6});
  tank->setFlag(StateDone | StateMoved);
  play(m);
  game.flags = 0x100;
  game.campaignTurns = 7;
  ASSERT_TRUE(game.saveGame(L"save1.sav"));
  EXPECT_EQ(game.flags, 0x100u);
  const std::string bytes = program.dir.read("savegames/save1.sav");
  ASSERT_GT(bytes.size(), 6u);
  const std::string trailer = bytes.substr(bytes.size() - 6);
  EXPECT_EQ(trailer, std::string("\x01\x01\x00\x00\x07\x00", 6));
  MissionHeader header;
  ASSERT_TRUE(Game::peekFileHeader(path("savegames/save1.sav"), header));
  EXPECT_EQ(header.kind, MapHotseat);

  game.selected = tank;
  game.moveAnimation = 1;
  game.explosion = 1;
  view.showUnitInfo(tank);
  ASSERT_TRUE(game.loadSavedGame(L"save1.sav"));
  EXPECT_EQ(game.selected, nullptr);
  EXPECT_EQ(game.moveAnimation, 0);
  EXPECT_EQ(game.explosion, 0);
  EXPECT_EQ(view.infoUnit, nullptr);
  EXPECT_EQ(game.flags, 0x101u);
  EXPECT_EQ(game.campaignTurns, 7);
  EXPECT_EQ(game.turnsAtMapStart, 7);
  Unit* loaded = game.mission->map->unitAt({1, 1});
  ASSERT_NE(loaded, nullptr);
  EXPECT_EQ(loaded->movePointsLeft, 0) << "it moved before the save";
  EXPECT_EQ(game.mission->map->unitAt({6, 6})->movePointsLeft, 4) << "all of them, not having moved";

  game.startTurn();
  EXPECT_EQ(view.boxes.back().text, L"Turn 1 - Ann") << "greeted in the first turn after a load too";
  EXPECT_TRUE(loaded->hasFlag(StateDone)) << "no upkeep in the turn the game was saved in";
  EXPECT_EQ(game.flags, 0x100u);
  game.endTurn();
  EXPECT_FALSE(loaded->hasFlag(StateDone)) << "Bob's turn start frees everybody's units";
}

// A win scripted on selecting a unit waits for the check at the turn's end; saved and loaded in
// between, it still ends the game there.
TEST_F(GameFiles, AScriptedWinPendingAtASaveEndsTheGameAfterTheLoad) {
  Mission* m = twoHumans();
  Unit* tank = put(*m, L"tank", 0, {1, 1});
  put(*m, L"tank", 1, {6, 6});
  GameEvent* win = new GameEvent;
  win->playerId = 0;
  win->condition = EventUnitSelected;
  win->action = ActionWin;
  win->objectId = tank->id;
  m->events.append(win);
  play(m);
  game.clickCell({1, 1});
  ASSERT_EQ(win->done, 1);
  ASSERT_TRUE(game.saveGame(L"save3.sav"));
  ASSERT_TRUE(game.loadSavedGame(L"save3.sav"));
  game.startTurn();
  game.endTurn();
  EXPECT_EQ(boxesStartingWith(L"Ann wins"), 1u);
  EXPECT_EQ(game.mission, nullptr);
}

// A game loaded while a unit of the old one is selected: the next tap finds nothing of the old game.
TEST_F(GameFiles, ATapAfterALoadTouchesNothingOfTheOldGame) {
  Mission* m = twoHumans();
  Unit* tank = put(*m, L"tank", 0, {1, 1});
  put(*m, L"tank", 1, {6, 6});
  play(m);
  ASSERT_TRUE(game.saveGame(L"save2.sav"));
  game.clickCell({1, 1});
  ASSERT_EQ(game.selected, tank);
  ASSERT_TRUE(game.loadSavedGame(L"save2.sav"));
  EXPECT_EQ(game.selected, nullptr);
  game.clickCell({1, 1});
  EXPECT_EQ(game.selected, game.mission->map->unitAt({1, 1}));
}

// A file that opens but does not load, or does not open, leaves the running game as it was and
// takes the loading screen away.
TEST_F(GameFiles, AFailedLoadKeepsTheRunningGame) {
  Mission* m = twoHumans();
  put(*m, L"tank", 0, {1, 1});
  play(m);
  program.dir.write("savegames/bad.sav", std::string("FMAA\x01\x01\x00", 7));
  for (const wchar_t* name : {L"bad.sav", L"gone.sav", L"..\\config.xml", L"sub\\save0.sav"}) {
    EXPECT_FALSE(game.loadSavedGame(name)) << name;
    EXPECT_EQ(game.mission, m) << name;
    EXPECT_EQ(testSys.loadingScreen, 0) << name;
  }
  EXPECT_FALSE(game.saveGame(L"..\\outside.sav"));
  EXPECT_FALSE(exists("outside.sav"));
}

// auto1.sav is the newest, auto0.sav the one before.
TEST_F(GameFiles, AutoSavesRotate) {
  Mission* m = twoHumans();
  put(*m, L"tank", 0, {1, 1});
  play(m);
  m->turn = 3;
  ASSERT_TRUE(game.autoSave());
  EXPECT_FALSE(exists("savegames/auto0.sav")) << "nothing to keep before the first";
  m->turn = 4;
  ASSERT_TRUE(game.autoSave());
  MissionHeader older, newer;
  ASSERT_TRUE(Game::peekFileHeader(path("savegames/auto0.sav"), older));
  ASSERT_TRUE(Game::peekFileHeader(path("savegames/auto1.sav"), newer));
  EXPECT_EQ(older.turn, 3);
  EXPECT_EQ(newer.turn, 4);
  EXPECT_FALSE(Game::peekFileHeader(path("savegames/none.sav"), older));
}

// The older automatic save keeps the time it was made: the copy that rotates it takes the write
// time of auto1.sav along, as the rows of the load list show it.
TEST_F(GameFiles, TheRotatedAutomaticSaveKeepsItsTime) {
  Mission* m = twoHumans();
  put(*m, L"tank", 0, {1, 1});
  play(m);
  ASSERT_TRUE(game.autoSave());
  const auto made = fs::file_time_type::clock::now() - std::chrono::hours(3);
  fs::last_write_time(program.dir.file("savegames/auto1.sav"), made);
  ASSERT_TRUE(game.autoSave());
  EXPECT_EQ(fs::last_write_time(program.dir.file("savegames/auto0.sav")), made);
  EXPECT_GT(fs::last_write_time(program.dir.file("savegames/auto1.sav")), made + std::chrono::hours(2));
}

// A "savegames" that is a link, from the start or made one during the run, even while a save is
// being written: nothing goes through it, every save and automatic save fails, and the folder
// it leads to stays empty.
TEST_F(GameFiles, ASaveFolderThatIsALinkTakesNoSave) {
  TempDir elsewhere;
  const std::string folder = program.dir.file("savegames");
  auto becomeLink = [&] {
    fs::remove_all(folder);
    fs::create_directory_symlink(elsewhere.path(), folder);
  };
  struct {
    const char* name;
    bool linkAtStart;
  } cases[] = {{"a link at the start", true}, {"made a link during the run", false}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    fs::remove_all(folder);
    if (c.linkAtStart) becomeLink();
    game.terminate();  // makes the save folder and the slots, as the start does
    Mission* m = twoHumans();
    put(*m, L"tank", 0, {1, 1});
    play(m);
    if (!c.linkAtStart) {
      ASSERT_TRUE(game.saveGame(L"save1.sav"));
      becomeLink();
    }
    EXPECT_FALSE(game.saveGame(L"save1.sav"));
    EXPECT_FALSE(game.autoSave());
    game.terminate();
    EXPECT_TRUE(fs::is_empty(elsewhere.path()));
    fs::remove(folder);
  }
  // Replaced while the save is written: the save is not taken for one.
  fs::create_directory(folder);
  Mission* m = twoHumans();
  play(m);
  BinaryFile file;
  ASSERT_TRUE(file.openReplacing(path("savegames/save2.sav").c_str()));
  ASSERT_TRUE(m->save(file));
  fs::rename(folder, program.dir.file("moved"));
  fs::create_directory_symlink(elsewhere.path(), folder);
  EXPECT_FALSE(file.close());
  EXPECT_TRUE(fs::is_empty(elsewhere.path()));
  EXPECT_FALSE(fs::exists(program.dir.file("moved/save2.sav")));
}

// A save file that is there but could not be read is not written over that run: not by a save
// into its slot, and not by the automatic save that first reads auto1.sav to keep it as auto0.sav.
class UnreadableSaves : public GameFiles, public ::testing::WithParamInterface<UnreadableCase> {};

TEST_P(UnreadableSaves, AreNotWrittenOver) {
  Mission* m = twoHumans();
  put(*m, L"tank", 0, {1, 1});
  play(m);
  for (const char* name : {"save3.sav", "auto1.sav"})
    if (!plantUnreadable(program.dir.file(std::string("savegames/") + name), GetParam().kind))
      GTEST_SKIP() << "this machine has no " << GetParam().name;
  program.dir.write("savegames/auto0.sav", "the one before");
  MissionHeader header;
  EXPECT_FALSE(Game::peekFileHeader(path("savegames/save3.sav"), header));  // the save list reads it
  EXPECT_FALSE(game.saveGame(L"save3.sav"));
  EXPECT_FALSE(game.autoSave());
  for (const char* name : {"save3.sav", "auto1.sav"})
    EXPECT_TRUE(fs::is_symlink(program.dir.file(std::string("savegames/") + name))) << name << " was written over";
  EXPECT_EQ(program.dir.read("savegames/auto0.sav"), "the one before");
  EXPECT_TRUE(game.saveGame(L"save4.sav")) << "the other slots take saves";
}

INSTANTIATE_TEST_SUITE_P(Kinds, UnreadableSaves, ::testing::ValuesIn(unreadableFiles),
                         [](const auto& info) { return info.param.kind == Unreadable::ReadFails ? "ReadFails" : "NoRight"; });

// Restarting prefers the saved game named after the map (a campaign's save of its start) over the
// map; the running game ends only once one of them is there; names leave neither folder.
TEST_F(GameFiles, RestartPrefersTheSaveAndKeepsTheGameWhenNothingOpens) {
  Mission* map = twoHumans(MapSingle);
  put(*map, L"tank", 0, {1, 1});
  put(*map, L"tank", 1, {6, 6});
  writeMap(map, "duel.bim");
  sealMaps();

  ASSERT_TRUE(game.loadMap(L"maps\\duel.bim"));
  game.mission->map->kind = MapCampaign;  // as the campaign dialog sets it
  ASSERT_TRUE(game.restartMap());
  EXPECT_EQ(game.mission->turn, 1);
  EXPECT_EQ(game.mission->map->kind, MapCampaign) << "the kind outlives the reload";
  EXPECT_EQ(game.turnRunning, 1);

  game.mission->turn = 5;
  ASSERT_TRUE(game.saveGame(L"duel.bim"));
  game.mission->turn = 6;
  view.boxes.clear();
  ASSERT_TRUE(game.restartMap());
  EXPECT_EQ(game.mission->turn, 5) << "the saved game wins over the map";
  EXPECT_EQ(view.boxes.size(), 1u);

  for (const wchar_t* recorded : {L"maps\\gone.bim", L"..\\duel.bim", L"maps\\..\\maps\\duel.bim", L"c:\\duel.bim",
                                  L"maps\\sub\\duel.bim", L""}) {
    Mission* running = game.mission;
    running->map->fileName = recorded;
    EXPECT_FALSE(game.restartMap()) << recorded;
    EXPECT_EQ(game.mission, running) << recorded;
  }
}

// The hints start with the tutorial's map, and only once it loaded: hints over no game would keep
// the screen redrawing for nothing.
TEST_F(GameFiles, TheTutorialMapStartsTheHintsOnlyWhenItLoads) {
  int started = 0;
  ui.hooks.newTutorialHelp = [&](uint32_t) -> TutorialHelp* {
    ++started;
    return nullptr;
  };
  program.dir.write("maps/tutorial0.bim", "broken");
  listMap("tutorial0.bim");
  sealMaps();
  EXPECT_FALSE(game.loadMap(L"maps\\tutorial0.bim"));
  EXPECT_EQ(started, 0);
  Mission* map = twoHumans(MapSingle);
  put(*map, L"tank", 0, {1, 1});
  writeMap(map, "tutorial0.bim");
  sealMaps();
  EXPECT_TRUE(game.loadMap(L"Maps\\Tutorial0.bim"));
  EXPECT_EQ(started, 1);
  EXPECT_FALSE(game.loadSavedGame(L"..\\maps\\tutorial0.bim"));
  EXPECT_EQ(started, 1);
}

// The shipped campaign, won map after map: each names the next so that it loads, gets its
// campaign save, and the last offers its score.
TEST_F(Shipped, TheCampaignLeadsFromItsFirstMapToItsScore) {
  ASSERT_TRUE(game.loadMap(L"maps\\campaign1.bim"));
  game.mission->map->kind = MapCampaign;
  std::vector<std::wstring> played;
  while (game.mission && played.size() < 10) {
    played.push_back(game.mission->map->fileName);
    game.mission->turn = 3;
    game.changeMap(GameWon);
  }
  EXPECT_EQ(played, (std::vector<std::wstring>{L"maps\\campaign1.bim", L"maps\\campaign2.bim", L"maps\\campaign3.bim",
                                               L"maps\\campaign4.bim", L"maps\\campaign5.bim", L"maps\\campaign6.bim"}));
  for (int n = 2; n <= 6; ++n) EXPECT_TRUE(exists("savegames/campaign" + std::to_string(n) + ".bim")) << n;
  EXPECT_EQ(boxesStartingWith(L"Your code"), 1u);
  EXPECT_EQ(program.dir.read("hiscores.txt").size(), 11u);
}

}  // namespace
