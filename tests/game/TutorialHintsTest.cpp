// The tutorial hints: their chains, their time on screen, what raises them, the box and its
// pointer, and how they hold input.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>

#include "engine/CheckFile.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "engine/UITestSupport.h"
#include "game/FakeView.h"
#include "game/GameTestKit.h"
#include "game/TutorialHints.h"
#include "standin.h"

namespace {
// Every hint unseen again, as at the start of a run.
void forgetShownHints() {
  for (int i = 0; i < helpEventCount; ++i) helpEvents[i].shown = 0;
}

class Hints : public ::testing::Test {
 protected:
  Hints() {
    forgetShownHints();
    installTutorialHints(stage.ui);
    blue = world.addPlayer(0, 0, PlayerHuman);
    world.mission->turn = 1;
    for (int i = 0; helpEvents[i].id; ++i) texts.table[helpEvents[i].key] = L"Hint " + helpEvents[i].key;
    texts.table[L"HELP_HOW_TO_SKIP"] = L"Tap to go on";
    game.turnRunning = 1;
    stage.s.loadingScreen = 0;
    stage.s.tick = 1000;
  }
  ~Hints() override {
    stage.ui.stopTutorialHelp();
    game.turnRunning = 0;
    game.selected = nullptr;
    forgetShownHints();
  }

  TutorialHints* hints() { return static_cast<TutorialHints*>(stage.ui.tutorialHelp); }
  // One frame at a time on the application's clock, as the main loop draws them.
  void frameAt(uint32_t ms) {
    stage.s.tick = ms;
    stage.s.drawFrame();
  }
  // The key of the hint on screen, empty for none.
  std::wstring onScreen() {
    TutorialHints* h = hints();
    return h && h->hintShown() ? h->current->key : std::wstring();
  }
  // Skips the hint on screen as a tap does, then draws the next frame.
  void skipAndDraw(uint32_t ms) {
    stage.s.tick = ms;
    stage.ui.onInput(InputPenUp, 5, 5);
    frameAt(ms);
  }
  // The keys shown one after the other, skipping each, until none is on screen.
  std::vector<std::wstring> readChain(uint32_t& ms) {
    std::vector<std::wstring> keys;
    while (!onScreen().empty() && keys.size() < 30) {
      keys.push_back(onScreen());
      ms += 100;
      skipAndDraw(ms);
    }
    return keys;
  }
  const DrawOp* findOp(const std::string& op) const {
    for (const DrawOp& d : stage.renderer->ops)
      if (d.op == op) return &d;
    return nullptr;
  }

  WidgetStage stage;
  TypeShelf shelf;
  World world;
  FakeView view;
  Player* blue;
};

TEST_F(Hints, TheFirstChainWaitsForATurnAndEachHintStaysItsLengthPlusTwoSeconds) {
  game.turnRunning = 0;
  stage.ui.startTutorialHelp();
  frameAt(1000);
  EXPECT_EQ(onScreen(), L"");  // loaded, but no turn yet
  EXPECT_EQ(findOp("framedfill"), nullptr);
  game.turnRunning = 1;
  frameAt(2000);
  EXPECT_EQ(onScreen(), L"CHE_BEGIN");
  // "Hint CHE_BEGIN" has 14 characters: 16 seconds.
  frameAt(2000 + 15900);
  EXPECT_EQ(onScreen(), L"CHE_BEGIN");
  frameAt(2000 + 16000);
  EXPECT_EQ(onScreen(), L"CHE_SMARTPHONE");
  // A tap skips to the next of the chain at the next frame, and reaches no window.
  skipAndDraw(20000);
  EXPECT_EQ(onScreen(), L"CHE_TRY_SELECT_UNIT");
  skipAndDraw(20100);
  EXPECT_EQ(onScreen(), L"");  // its chain has ended
  // The next tap that reaches the windows raises the first turn's hint.
  stage.ui.onInput(InputPenUp, 5, 5);
  EXPECT_EQ(onScreen(), L"CHE_SLIDE_MAP");
}

TEST_F(Hints, AFortyCharacterHintStaysFortyTwoSeconds) {
  texts.table[L"CHE_BEGIN"] = std::wstring(40, L'x');
  stage.ui.startTutorialHelp();
  frameAt(1000);
  ASSERT_EQ(onScreen(), L"CHE_BEGIN");
  EXPECT_EQ(hints()->msLeft(), 42000u);
  frameAt(42999);
  EXPECT_EQ(onScreen(), L"CHE_BEGIN");
  frameAt(43000);
  EXPECT_EQ(onScreen(), L"CHE_SMARTPHONE");
}

TEST_F(Hints, AHintWithoutATextIsPassedOverAndItsChainGoesOn) {
  texts.table.erase(L"CHE_SMARTPHONE");
  stage.ui.startTutorialHelp();
  frameAt(1000);
  skipAndDraw(1100);  // CHE_SMARTPHONE has no text: it shows nothing
  EXPECT_EQ(onScreen(), L"");
  EXPECT_EQ(findOp("framedfill"), nullptr);
  frameAt(1200);
  EXPECT_EQ(onScreen(), L"CHE_TRY_SELECT_UNIT");
}

TEST_F(Hints, WhileAHintIsOnScreenInputOnlyDismissesIt) {
  std::vector<std::string> log;
  ProbeWnd* probe = new ProbeWnd(L"UIWnd", &log);
  probe->setRect(0, 0, 240, 320);
  probe->takes = true;
  stage.ui.addWindow(probe, nullptr);
  probe->flags |= WndVisible;
  stage.ui.startTutorialHelp();
  frameAt(1000);
  ASSERT_EQ(onScreen(), L"CHE_BEGIN");
  log.clear();  // its drawing
  stage.ui.onInput(InputPenDown, 5, 5);
  stage.ui.onInput(InputPenUp, 5, 5);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(onScreen(), L"");  // read; the next one comes with the next frame
  stage.ui.onInput(InputPenDown, 5, 5);
  stage.ui.onInput(InputPenUp, 5, 5);
  EXPECT_EQ(log, (std::vector<std::string>{" pendown 5,5", " penup 5,5"}));
}

TEST_F(Hints, SelectingAUnitStartsThePanelChainWithItsPointersAndAMoveTheEndTurnHint) {
  UnitType* tank = shelf.unit({});
  Unit* u = world.addUnit(tank, blue, {3, 3});
  // The panel's controls, at the bottom of the screen.
  for (int id : {20, 21, 22, 23, 30, 40}) view.controls.push_back({{HintInfoPanel, id}, Rect{id * 4, 250, id * 4 + 20, 262}});
  stage.ui.startTutorialHelp();
  uint32_t ms = 1000;
  frameAt(ms);
  std::vector<std::wstring> start = readChain(ms);
  EXPECT_EQ(start, (std::vector<std::wstring>{L"CHE_BEGIN", L"CHE_SMARTPHONE", L"CHE_TRY_SELECT_UNIT"}));
  stage.ui.updateTutorialHelp();
  EXPECT_EQ(readChain(ms), std::vector<std::wstring>{L"CHE_SLIDE_MAP"});
  game.selected = u;
  stage.ui.updateTutorialHelp();
  ASSERT_EQ(onScreen(), L"CHE_UNIT_SELECTED");
  // Each hint of the panel chain points at its control: a line from the middle of the screen
  // down to it and a mark on its corner.
  std::vector<std::wstring> panel;
  const int expectedIds[] = {23, 30, 40, 20, 21, 22};
  int pointed = 0;
  for (int i = 0; i < 9 && !onScreen().empty(); ++i) {
    panel.push_back(onScreen());
    if (hints()->current->target & HintAtInfoPanel) {
      int id = expectedIds[pointed++];
      const DrawOp* line = findOp("frame");
      const DrawOp* mark = findOp("fill");
      ASSERT_TRUE(line && mark) << id;
      EXPECT_EQ((std::vector<int>{line->x, line->y, line->w, line->h}),
                (std::vector<int>{id * 4 + 4, 160, 1, 254 - 160}));
      EXPECT_EQ((std::vector<int>{mark->x, mark->y, mark->w, mark->h, int(mark->color)}),
                (std::vector<int>{id * 4 + 1, 251, 7, 7, 0xE6E6E6}));
      const DrawOp* box = findOp("framedfill");
      ASSERT_NE(box, nullptr);
      EXPECT_EQ(box->y + box->h, 160);  // the box ends at the middle of the screen
    }
    ms += 100;
    skipAndDraw(ms);
  }
  EXPECT_EQ(panel, (std::vector<std::wstring>{L"CHE_UNIT_SELECTED", L"CHE_INFO_PROPOSE", L"CHE_INFO_UNITCLASS",
                                              L"CHE_INFO_WEAPON", L"CHE_INFO_WEAPON_TYPE", L"CHE_INFO_RANK",
                                              L"CHE_NUM_INFO_TROOPERS", L"CHE_NUM_INFO_FUEL_LEFT",
                                              L"CHE_UNIT_TRY_MOVE"}));
  EXPECT_EQ(pointed, 6);
  // Selecting again shows nothing new; after a move comes the end of the turn, once.
  stage.ui.updateTutorialHelp();
  EXPECT_EQ(onScreen(), L"");
  u->setFlag(StateMoved);
  stage.ui.updateTutorialHelp();
  EXPECT_EQ(onScreen(), L"CHE_END_TURN");
  ms += 100;
  skipAndDraw(ms);
  stage.ui.updateTutorialHelp();
  EXPECT_EQ(onScreen(), L"");
}

// Two releases handled before a frame: the first reads the hint, the second reaches the windows
// and raises the event of what is on screen again (the selection, or the container window over
// it), which has nothing left to show: that chain goes on, and no other starts in its place.
TEST_F(Hints, TwoReleasesInOnePassKeepTheChainGoing) {
  Unit* u = world.addUnit(shelf.unit({}), blue, {3, 3});
  const struct {
    const char* what;
    bool container;
    const wchar_t* first;
    std::vector<std::wstring> rest;
  } scenes[] = {
      {"a unit selected", false, L"CHE_UNIT_SELECTED",
       {L"CHE_INFO_PROPOSE", L"CHE_INFO_UNITCLASS", L"CHE_INFO_WEAPON", L"CHE_INFO_WEAPON_TYPE", L"CHE_INFO_RANK",
        L"CHE_NUM_INFO_TROOPERS", L"CHE_NUM_INFO_FUEL_LEFT", L"CHE_UNIT_TRY_MOVE"}},
      {"the container window open, a unit selected", true, L"CHE_CONTAINER_ENTER",
       {L"CHE_CONTAINER_ENERGY", L"CHE_CONTAINER_MATERIALS", L"CHE_BUTTON_PANEL", L"CHE_CONTAINER_BUILD_ENERGY",
        L"CHE_CONTAINER_BUILD_MATERIALS"}},
  };
  for (const auto& scene : scenes)
    for (int input : {InputPenUp, InputKeyUp}) {
      SCOPED_TRACE(testing::Message() << scene.what << ", input " << input);
      forgetShownHints();
      stage.ui.startTutorialHelp();
      hints()->pending = 0;
      game.selected = u;
      view.containerShown = scene.container;
      stage.ui.updateTutorialHelp();
      ASSERT_EQ(onScreen(), scene.first);
      uint32_t ms = stage.s.tick + 100;
      stage.s.tick = ms;
      stage.ui.onInput(input, KeyAction, 0);
      stage.ui.onInput(input, KeyAction, 0);
      frameAt(ms);
      EXPECT_EQ(readChain(ms), scene.rest);
      view.containerShown = false;
    }
}

TEST_F(Hints, AComputerUnitSelectedRaisesNothing) {
  Player* red = world.addPlayer(1, 1, PlayerComputer);
  Unit* u = world.addUnit(shelf.unit({}), red, {3, 3});
  stage.ui.startTutorialHelp();
  hints()->pending = 0;
  game.selected = u;
  stage.ui.updateTutorialHelp();
  EXPECT_EQ(onScreen(), L"");
}

// The first turn's hint is the human's: it does not come up in a computer's turn of the first
// round, also when the human ended his first turn before it had come (a chain was on screen).
TEST_F(Hints, TheFirstTurnsHintNeverComesUpInAComputersTurn) {
  Player* red = world.addPlayer(1, 1, PlayerComputer);
  Unit* mover = world.addUnit(shelf.unit({}), red, {3, 3});
  mover->setFlag(StateMoved);
  stage.ui.startTutorialHelp();
  uint32_t ms = 1000;
  frameAt(ms);
  ASSERT_EQ(onScreen(), L"CHE_BEGIN");
  // The human's turn ends; the computer's, in the same first round, begins.
  game.turnRunning = 0;
  world.mission->currentPlayer = 1;
  game.turnRunning = 1;
  stage.ui.updateTutorialHelp();
  std::vector<std::wstring> keys{onScreen()};
  for (int i = 0; i < 6; ++i) {
    stage.s.tick = ms += 60000;  // each hint runs out on its own
    game.selected = mover;       // the computer's moves raise the hints after each
    stage.ui.updateTutorialHelp();
    game.selected = nullptr;
    stage.ui.updateTutorialHelp();
    frameAt(ms);
    if (!onScreen().empty() && onScreen() != keys.back()) keys.push_back(onScreen());
  }
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"CHE_BEGIN", L"CHE_SMARTPHONE", L"CHE_TRY_SELECT_UNIT"}));
}

TEST_F(Hints, TheContainerChainPointsIntoTheWindowAndOutlivesItSafely) {
  for (int id : {102, 104, 200, 42, 43})
    view.controls.push_back({{HintContainerWindow, id}, Rect{100, 40 + id / 4, 140, 60 + id / 4}});
  stage.ui.startTutorialHelp();
  hints()->pending = 0;
  uint32_t ms = 1000;
  std::vector<std::wstring> keys;
  view.onContainer = [&](MapObject*) {
    stage.ui.updateTutorialHelp();  // the screen does this as the window opens
    frameAt(ms);
    for (int i = 0; i < 3; ++i) {
      keys.push_back(onScreen());
      if (hints()->current->target & HintAtContainer) {
        int id = static_cast<int>(hints()->current->target & ~HintAtContainer);
        const DrawOp* line = findOp("frame");
        ASSERT_NE(line, nullptr);
        EXPECT_EQ((std::vector<int>{line->x, line->y, line->h}), (std::vector<int>{104, 44 + id / 4, 320 - 32 - 44 - id / 4}));
        const DrawOp* box = findOp("framedfill");
        EXPECT_EQ(box->y + box->h, 320 - 32);
      }
      ms += 100;
      skipAndDraw(ms);
    }
  };
  view.showContainer(nullptr);
  EXPECT_EQ(keys, (std::vector<std::wstring>{L"CHE_CONTAINER_ENTER", L"CHE_CONTAINER_ENERGY", L"CHE_CONTAINER_MATERIALS"}));
  // The window has closed; the chain goes on without pointing at anything.
  view.controls.clear();
  std::vector<std::wstring> rest = readChain(ms);
  EXPECT_EQ(rest.front(), L"CHE_BUTTON_PANEL");
  EXPECT_EQ(rest.size(), 3u);
  EXPECT_EQ(rest.back(), L"CHE_CONTAINER_BUILD_MATERIALS");
}

TEST_F(Hints, ABoxTooTallForTheUpperHalfStartsAtTheTopAndGrowsDown) {
  std::wstring longText;
  for (int i = 0; i < 80; ++i) longText += L"word ";
  texts.table[L"CHE_BEGIN"] = longText;
  stage.ui.startTutorialHelp();
  frameAt(1000);
  const DrawOp* box = findOp("framedfill");
  ASSERT_NE(box, nullptr);
  int th = stage.renderer->wrappedTextHeight(0, 200, longText.c_str());
  ASSERT_GT(th + 48, 160);
  EXPECT_EQ((std::vector<int>{box->x, box->y, box->w, box->h}), (std::vector<int>{10, 0, 220, th + 48}));
  // The text inside it, and the skip line at its foot in the small font.
  std::vector<DrawOp> text = stage.renderer->glyphsOf(0);
  ASSERT_FALSE(text.empty());
  EXPECT_EQ(text.front().x, 20);
  std::vector<DrawOp> skipLine = stage.renderer->glyphsOf(2);
  ASSERT_FALSE(skipLine.empty());
  EXPECT_EQ(skipLine.front().x, 14);
}

TEST_F(Hints, ASecondTutorialStartShowsOnlyHintsNotYetSeen) {
  stage.ui.startTutorialHelp();
  uint32_t ms = 1000;
  frameAt(ms);
  EXPECT_EQ(readChain(ms).size(), 3u);
  stage.ui.updateTutorialHelp();
  EXPECT_EQ(readChain(ms), std::vector<std::wstring>{L"CHE_SLIDE_MAP"});
  stage.ui.startTutorialHelp();
  frameAt(ms += 100);
  stage.ui.updateTutorialHelp();
  EXPECT_EQ(onScreen(), L"");
}

TEST_F(Hints, AHintShownWhenTheTurnEndsLeavesTheScreenWithItsTime) {
  stage.ui.startTutorialHelp();
  frameAt(1000);
  ASSERT_EQ(onScreen(), L"CHE_BEGIN");
  game.turnRunning = 0;  // between turns nothing advances
  frameAt(60000);
  EXPECT_EQ(onScreen(), L"");
  EXPECT_EQ(findOp("framedfill"), nullptr);
  // Over for good, also 2^32 ms later, when the time since it showed reads half a second.
  frameAt(static_cast<uint32_t>((1ull << 32) + 1000 + 500));
  EXPECT_EQ(onScreen(), L"");
  game.turnRunning = 1;
  frameAt(60100);
  EXPECT_EQ(onScreen(), L"CHE_SMARTPHONE");
}
}  // namespace

namespace {
namespace fs = std::filesystem;

// The shipped game data in a program folder: the real map, its unit and shop scripts, the texts.
class ShippedTutorial : public ::testing::Test {
 protected:
  ShippedTutorial() {
    forgetShownHints();
    const fs::path data = fs::path(std::getenv("TVN_SOURCE_DIR")) / "data";
    const fs::path to = stage.program.dir.path();
    for (const char* part : {"scripts/units", "scripts/shops", "maps"}) fs::create_symlink(data / part, to / part);
    fs::copy_file(data / "checkfile.bin", to / "checkfile.bin", fs::copy_options::overwrite_existing);
    EXPECT_TRUE(loadCheckFile());
    stage.s.loadingScreen = 0;
    installTutorialHints(stage.ui);
  }
  ~ShippedTutorial() override {
    stage.ui.stopTutorialHelp();
    game.turnRunning = 0;
    game.selected = nullptr;
    game.mission = nullptr;
    delete mission;
    unitTypes.deleteAll();
    buildingTypes.deleteAll();
    texts.table.clear();
    freeCheckFile();
    forgetShownHints();
  }

  WidgetStage stage;
  FakeView view;
  Mission* mission = nullptr;
};

TEST_F(ShippedTutorial, EveryHintHasItsTextInAllFourLanguages) {
  for (int language : {LangEnglish, LangRussian, LangGerman, LangSpanish}) {
    texts.table.clear();
    ASSERT_TRUE(texts.loadFile(language, L"strings\\tutorial.xml")) << language;
    for (int i = 0; helpEvents[i].id; ++i)
      EXPECT_FALSE(texts.get(helpEvents[i].key).empty()) << standin::toUtf8(helpEvents[i].key) << " " << language;
    EXPECT_FALSE(texts.get(L"HELP_HOW_TO_SKIP").empty()) << language;
    for (const wchar_t* key : {L"maps\\tutorial0-0", L"maps\\attack-0", L"maps\\supply-0"})
      EXPECT_FALSE(texts.get(key).empty()) << standin::toUtf8(key) << " " << language;
  }
}

TEST_F(ShippedTutorial, APlayerGoesThroughEveryHintOfBasicTraining) {
  ASSERT_TRUE(texts.loadLanguage(LangEnglish));
  mission = Mission::loadFile((stage.program.dir.folder() + L"maps\\tutorial0.bim").c_str(), nullptr);
  ASSERT_NE(mission, nullptr);
  game.mission = mission;
  ASSERT_EQ(mission->turn, 1);
  Player* blue = mission->current();
  ASSERT_TRUE(blue && blue->type == PlayerHuman);
  for (int id : {20, 21, 22, 23, 30, 40}) view.controls.push_back({{HintInfoPanel, id}, Rect{4 + id * 4, 260, 20 + id * 4, 272}});
  stage.ui.startTutorialHelp();  // as loading the map does
  game.turnRunning = 1;          // and the first turn begins

  uint32_t ms = 5000;
  std::vector<std::wstring> seen;
  auto frame = [&] {
    ms += 40;
    stage.s.tick = ms;
    stage.s.drawFrame();
    if (stage.ui.tutorialHelp->hintShown()) {
      const std::wstring& key = static_cast<TutorialHints*>(stage.ui.tutorialHelp)->current->key;
      if (seen.empty() || seen.back() != key) seen.push_back(key);
    }
  };
  // Reads the hints on screen, tapping each away, until none is left.
  auto readAll = [&] {
    for (int i = 0; i < 30; ++i) {
      frame();
      if (!stage.ui.tutorialHelp->hintShown()) return;
      stage.ui.onInput(InputPenUp, 120, 160);
    }
  };
  auto tap = [&] { stage.ui.onInput(InputPenUp, 120, 160); };  // a tap that reaches the screen

  frame();
  // The first hint is left to run out on its own: its length in seconds plus two.
  const uint32_t left = static_cast<TutorialHints*>(stage.ui.tutorialHelp)->msLeft();
  ASSERT_LT(left, 900000u) << "no hint is read for a quarter of an hour";
  const uint32_t shownUntil = ms + left;
  while (ms < shownUntil + 100) frame();
  readAll();
  tap();
  readAll();
  // Select the rifle squad, as a tap on it does; the UI manager raises the hints after the tap.
  Unit* squad = mission->unitById(10);
  ASSERT_NE(squad, nullptr);
  game.clickCell(squad->cell);
  ASSERT_EQ(game.selected, squad);
  tap();
  readAll();
  // Move it two hexes east along the road.
  game.clickCell({7, 6});
  game.doOrder(OrderMove);
  ASSERT_EQ(squad->cell, CellPos(7, 6));
  readAll();
  // Open the camp: the container window raises its chain, pointing at its controls.
  for (int id : {102, 104, 200, 42, 43})
    view.controls.push_back({{HintContainerWindow, id}, Rect{20 + id / 2, 100, 40 + id / 2, 110}});
  view.onContainer = [&](MapObject*) {
    stage.ui.updateTutorialHelp();
    readAll();
  };
  game.openContainer(mission->buildingById(1)->cell);
  EXPECT_EQ(view.calls, std::vector<std::wstring>{L"container"});

  EXPECT_EQ(seen, (std::vector<std::wstring>{
                      L"CHE_BEGIN", L"CHE_SMARTPHONE", L"CHE_TRY_SELECT_UNIT", L"CHE_SLIDE_MAP",
                      L"CHE_UNIT_SELECTED", L"CHE_INFO_PROPOSE", L"CHE_INFO_UNITCLASS", L"CHE_INFO_WEAPON",
                      L"CHE_INFO_WEAPON_TYPE", L"CHE_INFO_RANK", L"CHE_NUM_INFO_TROOPERS", L"CHE_NUM_INFO_FUEL_LEFT",
                      L"CHE_UNIT_TRY_MOVE", L"CHE_END_TURN", L"CHE_CONTAINER_ENTER", L"CHE_CONTAINER_ENERGY",
                      L"CHE_CONTAINER_MATERIALS", L"CHE_BUTTON_PANEL", L"CHE_CONTAINER_BUILD_ENERGY",
                      L"CHE_CONTAINER_BUILD_MATERIALS"}));
  for (int i = 0; helpEvents[i].id; ++i) EXPECT_EQ(helpEvents[i].shown, 1) << standin::toUtf8(helpEvents[i].key);
  // Nothing is left to show, whatever the player does next.
  tap();
  frame();
  EXPECT_FALSE(stage.ui.tutorialHelp->hintShown());
}
}  // namespace
