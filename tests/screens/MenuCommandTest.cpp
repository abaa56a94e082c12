// Every menu command of the game screen, chosen as the player chooses it (the bar button, then its
// popups down to the item) inside the real main loop, on a shipped map: what each one does, the
// dialog it opens, the box it asks; and which items are greyed while no game runs.
#include <gtest/gtest.h>


#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "ScreenStage.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/TextTable.h"
#include "engine/UIMenu.h"
#include "engine/UIMessageBox.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "screens/UIScreen.h"
#include "standin.h"

namespace {

class MenuCommands : public ::testing::Test {
 protected:
  MenuCommands() : screen(*gameScreen()) {
    stage.s.loadingScreen = 0;
    screen.createPanels();
    stage.s.onMessage = [this](UINT message, WPARAM, LPARAM) {
      if (message != kStep) return false;
      step();
      return true;
    };
  }
  ~MenuCommands() override { stage.s.onMessage = nullptr; }

  // The shipped single map Two Bridges, its first turn begun.
  void startGame() {
    ASSERT_TRUE(game.loadMap(L"maps\\duel.bim"));
    game.mission->map->kind = MapSingle;
    GameBoxAnswers greeting;  // the turn's greeting
    game.startTurn();
    ASSERT_TRUE(game.turnRunning);
  }

  // The ids to tap from the bar down to the command's item, read from the interface script.
  std::vector<int> pathTo(int command) {
    std::vector<int> path = stage.menuPath(command);
    if (path.empty()) ADD_FAILURE() << "no menu item " << command;
    return path;
  }
  // A tap on the middle of a widget, as the window procedure delivers it.
  void tapWidget(UIWnd* w) {
    const Rect r = w->getScreenRect();
    const int x = (r.left + r.right) / 2, y = (r.top + r.bottom) / 2;
    stage.ui.onInput(InputPenDown, x, y);
    stage.ui.onInput(InputPenUp, x, y);
  }

  // ---- The script the main loop plays: one step per message, 30 ms apart ----
  // (Messages, not waits for input: the credits and the unit guide draw on every pass and never
  // wait.) A step that opens a modal run is over when the run is; the next one plays inside it.
  static constexpr UINT kStep = WM_USER + 77;
  void then(std::function<void()> action) { steps.push_back(std::move(action)); }
  void scheduleStep() { standin::scheduleMessage(standin::clockNow() + 30, stage.s.window, kStep, 0, 0); }
  void step() {
    if (next >= steps.size()) return;
    scheduleStep();
    // A message box is the game's own answer machine's (GameBoxAnswers) to answer first.
    if (dynamic_cast<UIMessageBox*>(stage.ui.modalWnd)) return;
    std::function<void()> action = steps[next++];
    action();
  }
  // Chooses the command: its bar button, then its popups' items.
  void choose(int command) {
    for (int id : pathTo(command))
      then([this, id] {
        UIWnd* item = stage.ui.findChild(id, mainMenu, true);
        ASSERT_NE(item, nullptr) << "item " << id;
        tapWidget(item);
      });
  }
  // Notes the modal window's title key (or class) and ends its run as a quit would.
  void closeDialog(std::vector<std::wstring>* seen) {
    then([this, seen] {
      UIWnd* w = stage.ui.modalWnd;
      seen->push_back(w == stage.ui.root ? L"none" : (w->textKey.empty() ? w->className : w->textKey));
      if (w != stage.ui.root) {
        stage.ui.modalResult = -1;
        sys->endModal = 1;
      }
    });
  }
  void check(std::function<void()> test) { then(std::move(test)); }
  // Plays the script in the main loop; it ends with the quit message.
  void play() {
    then([] { PostQuitMessage(0); });
    scheduleStep();
    stage.s.run();
    EXPECT_EQ(next, steps.size()) << "the script stopped early";
    stage.s.quit = 0;
    steps.clear();
    next = 0;
  }

  ScreenStage stage;
  UIScreen& screen;
  std::vector<std::function<void()>> steps;
  size_t next = 0;
};

}  // namespace

TEST_F(MenuCommands, WithoutAGameTheGameItemsAreGreyedAndWithOneTheyAreNot) {
  auto disabled = [&](int id) {
    UIWnd* w = stage.ui.findChild(id, mainMenu, true);
    return w && !w->isEnabled();
  };
  mainMenu->openSubmenu(stage.ui.findChild(1, mainMenu, false), L"GameMenu");
  stage.frame();
  for (int id : {CmdEndTurn, CmdRestart, CmdSave}) EXPECT_TRUE(disabled(id)) << id;
  EXPECT_FALSE(disabled(CmdLoad));
  startGame();
  stage.frame();
  for (int id : {CmdEndTurn, CmdRestart, CmdSave}) EXPECT_FALSE(disabled(id)) << id;
  game.mission->map->kind = MapHotseat;
  stage.frame();
  EXPECT_TRUE(disabled(CmdRestart));
  EXPECT_FALSE(disabled(CmdSave));
}

TEST_F(MenuCommands, DialogCommandsOpenTheirDialogs) {
  startGame();
  std::vector<std::wstring> seen;
  for (int command : {CmdNewCampaign, CmdSingleMap, CmdSave, CmdLoad, CmdOptions, CmdTutorials, CmdKills, CmdHotseat,
                      CmdUnitGuide, CmdCredits}) {
    choose(command);
    closeDialog(&seen);
  }
  GameBoxAnswers boxes;
  play();
  EXPECT_EQ(seen, (std::vector<std::wstring>{L"CampaignTitle", L"SingleMapTitle", L"SaveTitle", L"LoadTitle",
                                              L"OptionsTitle", L"TutorialsTitle", L"KillsTitle", L"HotseatMapTitle",
                                              L"UIDialog", L"UICredits"}));  // the unit guide has no title key
}

TEST_F(MenuCommands, EndTurnAsksFirst) {
  startGame();
  const int turn = game.mission->turn;
  int answer = 2;
  GameBoxAnswers boxes([&](const GameBoxAnswers::Box&) { return answer; });
  choose(CmdEndTurn);
  check([&] { EXPECT_EQ(game.mission->turn, turn); answer = 1; });
  choose(CmdEndTurn);
  play();
  EXPECT_EQ(boxes.count(texts.get(L"SureEndTurn")), 2u);
  // The computer side has had its turn; a new round of the human's began.
  EXPECT_EQ(game.mission->turn, turn + 1);
  EXPECT_EQ(game.mission->current()->type, PlayerHuman);
}

TEST_F(MenuCommands, RestartObjectiveAndQuit) {
  startGame();
  game.mission->turn = 9;
  int answer = 1;
  GameBoxAnswers boxes([&](const GameBoxAnswers::Box& b) { return b.text == texts.get(L"ConfirmQuit") ? answer : 1; });
  choose(CmdRestart);
  // The restarted map shows its objective at its first turn; the command shows it once more.
  size_t shown = 0;
  check([&] {
    EXPECT_LT(game.mission->turn, 9);
    shown = boxes.count(game.mission->objectiveText());
  });
  choose(CmdObjective);
  check([&] { EXPECT_EQ(boxes.count(game.mission->objectiveText()), shown + 1); });
  // Cancelled, the quit leaves the game running; confirmed, it ends the program's loop.
  check([&] { answer = 2; });
  choose(CmdQuit);
  check([&] { EXPECT_FALSE(stage.s.quit); answer = 1; });
  choose(CmdQuit);
  scheduleStep();
  stage.s.run();
  EXPECT_EQ(boxes.count(texts.get(L"ConfirmQuit")), 2u);
  EXPECT_EQ(next, steps.size());
}

TEST_F(MenuCommands, PanelTogglesAndTheBackground) {
  startGame();
  Player* p = game.mission->current();
  const Rect panel = screen.infoPanel->getScreenRect();
  const uint8_t shown = p->infoPanelShown;
  choose(CmdInfoPanel);
  check([&] { EXPECT_NE(p->infoPanelShown, shown); });
  choose(CmdInfoPanel);
  check([&] { EXPECT_EQ(p->infoPanelShown, shown); });
  // The minimap on the panel's top-left corner, the cell panel on its top-right, 72 x 72; a
  // second choice hides them again.
  choose(CmdMinimap);
  check([&] {
    ASSERT_NE(screen.minimap, nullptr);
    EXPECT_TRUE(screen.minimap->isVisible());
    const Rect r = screen.minimap->rect;
    EXPECT_EQ((std::vector<int>{r.left, r.top, r.width(), r.height()}),
              (std::vector<int>{panel.left, panel.top - 72, 72, 72}));
  });
  choose(CmdCellInfo);
  check([&] {
    ASSERT_NE(screen.cellInfo, nullptr);
    EXPECT_TRUE(screen.cellInfo->isVisible());
    EXPECT_EQ(screen.cellInfo->getScreenRect().left, panel.right - 72);
  });
  choose(CmdMinimap);
  choose(CmdCellInfo);
  check([&] {
    EXPECT_FALSE(screen.minimap->isVisible());
    EXPECT_FALSE(screen.cellInfo->isVisible());
  });
  choose(CmdBackground);
  check([&] {
    EXPECT_EQ(stage.s.inBackground, 1);
    stage.s.activate();
  });
  choose(CmdHomePage);
  check([&] {
    EXPECT_EQ(stage.s.inBackground, 1);
    const std::wstring page = stage.ui.getStrVar(L"HomePage");
    EXPECT_FALSE(page.empty());  // its default, written to config.xml with the next settings
    const auto& calls = standin::callLog();
    EXPECT_NE(std::find(calls.begin(), calls.end(), "open page " + standin::toUtf8(page)), calls.end());
    stage.s.activate();
  });
  choose(CmdForum);
  check([&] { EXPECT_FALSE(stage.ui.getStrVar(L"ForumPage").empty()); });
  play();
}

// The help menu's pages are settings; only an http or https address is opened. Anything else
// (a program, a file, another scheme) opens the built-in page instead.
TEST_F(MenuCommands, TheWebPagesOpenOnlyWebAddresses) {
  struct {
    int command;
    const wchar_t* setting;
    const wchar_t* value;
    bool opened;  // else the built-in page
  } cases[] = {
      {CmdHomePage, L"HomePage", L"https://tarvenn.example.net/", true},
      {CmdForum, L"ForumPage", L"HTTP://forum.example.net/tvn", true},
      {CmdHomePage, L"HomePage", L"/tmp/start-a-program.sh", false},
      {CmdForum, L"ForumPage", L"file:///etc/passwd", false},
      {CmdHomePage, L"HomePage", L"https://", false},
      {CmdForum, L"ForumPage", L"https://forum.example.net/ --new-window", false},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(standin::toUtf8(c.value));
    stage.ui.setStrVar(c.setting, c.value);
    const size_t before = standin::callLog().size();
    choose(c.command);
    play();
    stage.s.activate();
    std::vector<std::string> pages;
    for (size_t i = before; i < standin::callLog().size(); ++i)
      if (standin::callLog()[i].rfind("open page ", 0) == 0) pages.push_back(standin::callLog()[i].substr(10));
    ASSERT_EQ(pages.size(), 1u);
    if (c.opened) EXPECT_EQ(pages[0], standin::toUtf8(c.value));
    else EXPECT_EQ(pages[0].rfind("https://tarvenn.example.org/", 0), 0u) << pages[0];
  }
}

TEST_F(MenuCommands, CommandsThatNeedAGameDoNothingWithout) {
  std::vector<std::wstring> seen;
  for (int command : {CmdInfoPanel, CmdKills, CmdObjective, CmdMinimap}) {
    choose(command);
    closeDialog(&seen);
  }
  GameBoxAnswers boxes;
  play();
  EXPECT_EQ(seen, std::vector<std::wstring>(4, L"none"));
  EXPECT_TRUE(boxes.boxes.empty());
  EXPECT_FALSE(screen.minimap && screen.minimap->isVisible());
}
