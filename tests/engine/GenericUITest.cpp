// The UI manager: start-up loading, input dispatch, key repeat on the virtual clock, keyboard
// focus, modal runs and their nesting, the loading screen, and the tutorial hints' hold on input.
#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/TextTable.h"
#include "engine/TutorialHelp.h"
#include "engine/UIWnd.h"
#include "standin.h"

namespace {

using Log = std::vector<std::string>;

class UIManager : public ::testing::Test {
 protected:
  void SetUp() override {
    s.loadWindowStrings(1, 2);
    ASSERT_TRUE(s.createMainWindow(SW_SHOW, nullptr));
    renderer = new RecordingRenderer(false);
    ASSERT_TRUE(s.attachRenderer(renderer));
    ui = new GenericUI;
    s.setUI(ui);
    root = probe(L"UIScreen", "root", 0, 0, 240, 320, nullptr);
  }
  void TearDown() override {
    delete ui;
    delete s.renderer;
  }
  // A visible probe under `parent` (the root when null); the first one becomes the root.
  ProbeWnd* probe(const wchar_t* tag, const std::string& name, int x, int y, int w, int h, UIWnd* parent) {
    auto* p = new ProbeWnd(tag, &log);
    p->name = name;
    p->setRect(x, y, w, h);
    p->flags = WndVisible;
    if (ui->root)
      ui->addWindow(p, parent);
    else
      ui->root = ui->modalWnd = p;
    return p;
  }
  TestButton* button(int id, UIWnd* parent, uint32_t flags = WndVisible) {
    auto* b = new TestButton;
    b->id = id;
    b->setRect(10, 10 + 30 * id, 100, 20);
    b->flags = flags;
    ui->addWindow(b, parent);
    return b;
  }

  ProgramFolder program;
  UISys s;
  RecordingRenderer* renderer = nullptr;
  GenericUI* ui = nullptr;
  ProbeWnd* root = nullptr;
  Log log;
};

// Answers whether a hint is on screen; counts what the manager asks of it.
class FakeHelp : public TutorialHelp {
 public:
  explicit FakeHelp(Log* log) : log(log) {}
  ~FakeHelp() override { log->push_back("help deleted"); }
  bool hintShown() const override { return shown; }
  void update() override { log->push_back("help update"); }
  void skip() override { log->push_back("help skip"); }
  void draw(GenericRender*) override { log->push_back("help draw"); }
  bool shown = false;
  Log* log;
};

}  // namespace

// ---- Start-up ----

TEST_F(UIManager, LoadUIRunsItsStepsInOrderAndStopsAtTheFirstFailure) {
  delete ui;
  ui = new GenericUI;
  s.setUI(ui);
  linkShippedData(program.dir);
  program.dir.write("scripts/ui.xml", "<!-- one template -->\n<Window name='A' class='UIWnd'/>\n");
  Log steps;
  ui->hooks.loadSprites = [&] { steps.push_back("sprites"); return true; };
  ui->hooks.newScreen = [&] {
    steps.push_back("screen " + std::to_string(texts.get(L"LoadingStr").size()));
    return newUIWnd();
  };
  ui->hooks.loadBattleLands = [&] { steps.push_back("lands"); return true; };
  EXPECT_TRUE(ui->loadUI());
  EXPECT_EQ(steps, (Log{"sprites", "screen 10", "lands"}));  // the texts were loaded before the screen
  EXPECT_NE(ui->root, nullptr);
  EXPECT_EQ(ui->modalWnd, ui->root);

  struct Case {
    const char* what;
    bool sprites;
    const char* script;  // null: no ui.xml
  };
  for (Case c : {Case{"sprites fail", false, "<Window name='A' class='UIWnd'/>"}, Case{"ui.xml missing", true, nullptr},
                 Case{"ui.xml of just <", true, "<"}, Case{"ui.xml cut in its first comment", true, "<!-- one "},
                 Case{"ui.xml of comments only", true, "<!-- one template -->\n"}}) {
    delete ui;
    ui = new GenericUI;
    s.setUI(ui);
    ui->hooks.loadSprites = [&] { return c.sprites; };
    std::remove(program.dir.file("scripts/ui.xml").c_str());
    if (c.script) program.dir.write("scripts/ui.xml", c.script);
    EXPECT_FALSE(ui->loadUI()) << c.what;
    EXPECT_EQ(ui->root, nullptr) << c.what;
  }
}

TEST_F(UIManager, WithoutTheGameScreenTheRootIsAPlainWindowOverTheScreen) {
  delete ui;
  ui = new GenericUI;
  s.setUI(ui);
  linkShippedData(program.dir);
  program.dir.write("scripts/ui.xml", "<Window name='A' class='UIWnd'/>");
  ASSERT_TRUE(ui->loadUI());
  Rect r = ui->root->getScreenRect();
  EXPECT_EQ(r.right, 240);
  EXPECT_EQ(r.bottom, 320);
  EXPECT_TRUE(ui->root->isVisible());
}

TEST_F(UIManager, InputBeforeTheRootExistsIsIgnored) {
  delete ui;
  ui = new GenericUI;
  s.setUI(ui);
  for (int type = 0; type <= 5; ++type) ui->onInput(type, 3, 4);
  ui->updateKeyRepeat();
  ui->moveFocus(KeyDown);
  for (float t : ui->keyTimers) EXPECT_EQ(t, -1.0f);
}

// ---- Dispatch ----

TEST_F(UIManager, PenEventsGoToTheModalWindowWithoutAHitTest) {
  ProbeWnd* dialog = probe(L"UIDialog", "dialog", 50, 50, 20, 20, nullptr);
  ui->onInput(InputPenDown, 1, 2);
  ui->modalWnd = dialog;
  ui->onInput(InputPenDown, 3, 4);
  ui->onInput(InputPenMove, 5, 6);
  ui->onInput(InputPenUp, 7, 8);
  ui->onInput(9, 0, 0);
  EXPECT_EQ(log, (Log{"root pendown 1,2", "dialog pendown 3,4", "dialog penmove 5,6",
                      "dialog penup 7,8"}));
}

TEST_F(UIManager, KeyUpOnTheGameScreenGoesToTheScreen) {
  ui->onInput(InputKeyDown, KeyExtra5, 0);
  ui->onInput(InputKeyUp, KeyExtra5, 0);
  EXPECT_EQ(log, Log{"root keyup 5"});
  EXPECT_EQ(ui->keyTimers[KeyExtra5], -1.0f);
}

TEST_F(UIManager, HintOnScreenHoldsInputBackAndTheReleaseOnlyDismissesIt) {
  ui->hooks.newTutorialHelp = [&](uint32_t first) {
    log.push_back("help " + std::to_string(first));
    return new FakeHelp(&log);
  };
  ui->startTutorialHelp();
  auto* help = static_cast<FakeHelp*>(ui->tutorialHelp);
  help->shown = true;
  ui->onInput(InputPenDown, 1, 1);
  ui->onInput(InputPenMove, 1, 1);
  ui->onInput(InputKeyDown, KeyUp, 0);
  EXPECT_EQ(ui->keyTimers[KeyUp], -1.0f);  // not pressed
  ui->onInput(InputPenUp, 1, 1);
  ui->onInput(InputKeyUp, KeyUp, 0);
  EXPECT_EQ(log, (Log{"help 2", "help skip", "help skip"}));
  help->shown = false;
  log.clear();
  ui->onInput(InputPenUp, 1, 1);
  ui->onInput(InputKeyUp, KeyUp, 0);
  s.loadingScreen = 0;
  ui->draw(renderer);
  EXPECT_EQ(log, (Log{"root penup 1,1", "help update", "root keyup 2", "help update", "root draw", "help draw"}));
  log.clear();
  ui->startTutorialHelp();  // a new start replaces the old object
  ui->stopTutorialHelp();
  EXPECT_EQ(log, (Log{"help deleted", "help 2", "help deleted"}));
  EXPECT_EQ(ui->tutorialHelp, nullptr);
}

// ---- Key repeat, through the main loop on the virtual clock ----

namespace {
std::vector<uint32_t> gaps(const std::vector<uint32_t>& ticks) {
  std::vector<uint32_t> out;
  for (size_t i = 1; i < ticks.size(); ++i) out.push_back(ticks[i] - ticks[i - 1]);
  return out;
}
}  // namespace

TEST_F(UIManager, HeldKeyInADialogRepeatsAfterOneHundredFiftyMsThenEveryTenMs) {
  ProbeWnd* dialog = probe(L"UIDialog", "dialog", 0, 0, 100, 100, nullptr);
  std::vector<uint32_t> ticks;
  dialog->keyDownTicks = &ticks;
  // Nothing animates: the loop wakes when a held key is due (each read of the clock moves it 5 ms).
  standin::setClockStep(5);
  scheduleKey(s, 100, WM_KEYDOWN, KeyDown);
  scheduleKey(s, 180, WM_KEYDOWN, KeyDown);  // the platform's own auto-repeat: no restart
  scheduleKey(s, 400, WM_KEYUP, KeyDown);
  scheduleQuit(s, 600);
  EXPECT_EQ(ui->doModal(dialog), -1);
  ASSERT_GE(ticks.size(), 3u);
  EXPECT_GE(ticks[0], 100u);
  EXPECT_LE(ticks[0], 105u);  // the first pass after the press
  std::vector<uint32_t> g = gaps(ticks);
  EXPECT_GE(g[0], 150u);
  EXPECT_LE(g[0], 155u);
  for (size_t i = 1; i < g.size(); ++i) {
    EXPECT_GE(g[i], 10u) << i;
    EXPECT_LE(g[i], 15u) << i;
  }
  EXPECT_LE(ticks.back(), 405u);
  EXPECT_GE(ticks.back(), 390u);
}

TEST_F(UIManager, OnTheGameScreenActionAndKeySixActOncePerPress) {
  std::vector<uint32_t> ticks;
  root->keyDownTicks = &ticks;
  standin::setClockStep(5);
  for (int key : {KeyAction, KeyExtra6, KeyExtra5}) {
    log.clear();
    ticks.clear();
    uint32_t t = standin::clockNow();
    scheduleKey(s, t + 10, WM_KEYDOWN, key);
    scheduleKey(s, t + 500, WM_KEYUP, key);
    scheduleQuit(s, t + 600);
    s.quit = 0;
    s.run();
    if (key == KeyExtra5)
      EXPECT_GT(ticks.size(), 20u);
    else
      EXPECT_EQ(ticks.size(), 1u) << key;
  }
}

// ---- Focus lost ----

// Right held on the game screen while another window takes the focus, and released there: the
// cursor key stops at once, and its key-up that comes later (as SDL sends one) does nothing.
TEST_F(UIManager, FocusLostStopsAHeldKeyAndItsLateReleaseDoesNothing) {
  std::vector<uint32_t> ticks;
  root->keyDownTicks = &ticks;
  standin::setClockStep(5);
  WNDCLASSW wc{};
  wc.lpfnWndProc = DefWindowProcW;
  wc.lpszClassName = L"OtherProgram";
  ASSERT_TRUE(RegisterClassW(&wc));
  HWND other = CreateWindowExW(0, L"OtherProgram", L"", 0, 0, 0, 10, 10, nullptr, nullptr, nullptr, nullptr);
  const uint32_t t = standin::clockNow();
  scheduleKey(s, t + 10, WM_KEYDOWN, KeyRight);
  s.onIdle = [&] {
    if (standin::clockNow() - t >= 400 && GetForegroundWindow() == s.window) SetForegroundWindow(other);
  };
  scheduleKey(s, t + 600, WM_KEYUP, KeyRight);
  scheduleQuit(s, t + 800);
  s.run();
  ASSERT_GE(ticks.size(), 10u) << "it repeated while held";
  EXPECT_LT(ticks.back() - t, 410u);
  EXPECT_EQ(ui->keyTimers[KeyRight], -1.0f);
  for (const std::string& e : log) EXPECT_NE(e, "root keyup 1");
}

// A press that the focus loss ends: on the game screen (the stylus, or the action key, which
// presses the cell under the cursor) it ends as a release where nothing lies, so that its
// pop-ups close and nothing fires; in a dialog it stays as it is drawn. Its release, when it
// comes, does nothing; the next press is a press again.
TEST_F(UIManager, FocusLostEndsAPressWithoutWhatItsReleaseDoes) {
  ProbeWnd* dialog = probe(L"UIDialog", "dialog", 0, 0, 100, 100, nullptr);
  const std::string nowhere = "penup " + std::to_string(GenericUI::nowhere) + "," + std::to_string(GenericUI::nowhere);
  struct Case {
    const char* what;
    UIWnd* modal;
    bool key;  // the action key, else the stylus
    Log pressed;
  } cases[] = {
      {"the stylus on the game screen", root, false, {"root pendown 30,40", "root " + nowhere}},
      {"the action key on the game screen", root, true, {"root keydown 4", "root " + nowhere}},
      {"the stylus in a dialog", dialog, false, {"dialog pendown 30,40"}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ui->modalWnd = c.modal;
    dialog->flags = c.modal == dialog ? uint32_t{WndVisible} : 0u;  // shown only while it runs
    log.clear();
    ui->onInput(c.key ? InputKeyDown : InputPenDown, c.key ? KeyAction : 30, 40);
    ui->updateKeyRepeat();
    SendMessageW(s.window, WM_KILLFOCUS, 0, 0);
    ui->updateKeyRepeat();
    EXPECT_EQ(log, c.pressed);
    log.clear();
    if (c.key) {
      ui->onInput(InputKeyUp, KeyAction, 0);
    } else {
      ui->onInput(InputPenMove, 35, 45);
      ui->onInput(InputPenUp, 35, 45);
    }
    EXPECT_EQ(log, Log{}) << "the late release";
    ui->onInput(InputPenDown, 50, 60);
    ui->onInput(InputPenUp, 50, 60);
    const std::string name = c.modal == root ? "root " : "dialog ";
    EXPECT_EQ(log, (Log{name + "pendown 50,60", name + "penup 50,60"}));
  }
  ui->modalWnd = root;
}

// ---- Keyboard focus ----

TEST_F(UIManager, FocusMovesAmongEligibleSiblingsAndWraps) {
  ProbeWnd* dialog = probe(L"UIDialog", "dialog", 0, 0, 200, 200, nullptr);
  ui->modalWnd = dialog;
  probe(L"UIWnd", "label", 0, 0, 1, 1, dialog);
  TestButton* b1 = button(1, dialog);
  button(2, dialog, 0);                         // hidden
  button(3, dialog, WndVisible | WndDisabled);  // disabled
  TestButton* b4 = button(4, dialog);
  ProbeWnd* list = probe(L"UIList", "list", 0, 0, 1, 1, dialog);

  ui->moveFocus(KeyAction);  // no focus: nothing
  ui->moveFocus(KeyExtra7);
  EXPECT_EQ(focusedWnd, nullptr);
  s.redraw = 0;
  ui->moveFocus(KeyDown);
  EXPECT_EQ(focusedWnd, b1);
  EXPECT_EQ(s.redraw, 1);
  struct Step {
    int key;
    UIWnd* expected;
  };
  const Step steps[] = {{KeyRight, b4}, {KeyRight, list}, {KeyRight, b1}, {KeyLeft, list}, {KeyDown, list},
                        {KeyUp, list},  {KeyLeft, b4},    {KeyUp, b1},    {KeyDown, b4}};
  for (const Step& st : steps) {
    ui->moveFocus(st.key);
    EXPECT_EQ(focusedWnd, st.expected) << "key " << st.key;
  }
  EXPECT_EQ(list->stepped, 0);  // one step down, one step up
}

TEST_F(UIManager, UpAndDownStepAFocusedList) {
  ProbeWnd* dialog = probe(L"UIDialog", "dialog", 0, 0, 200, 200, nullptr);
  ui->modalWnd = dialog;
  ProbeWnd* list = probe(L"UIIconList", "icons", 0, 0, 1, 1, dialog);
  focusedWnd = list;
  ui->moveFocus(KeyDown);
  ui->moveFocus(KeyDown);
  ui->moveFocus(KeyUp);
  EXPECT_EQ(list->stepped, 1);
  ui->moveFocus(KeyRight);  // the only eligible widget keeps the focus
  ui->moveFocus(KeyLeft);
  EXPECT_EQ(focusedWnd, list);
  ui->moveFocus(KeyAction);  // a list is not clicked
  EXPECT_EQ(log, Log{});
}

namespace {
int clicks = 0;
void countClick(int32_t argument, UIWnd*) { clicks += 1 + argument; }
}  // namespace

TEST_F(UIManager, ActionClicksTheFocusedButtonOnly) {
  ProbeWnd* dialog = probe(L"UIDialog", "dialog", 0, 0, 200, 200, nullptr);
  ui->modalWnd = dialog;
  TestButton* b = button(1, dialog);
  b->setCallback(countClick);
  clicks = 0;
  focusedWnd = b;
  ui->moveFocus(KeyAction);
  EXPECT_EQ(clicks, 1);
  EXPECT_EQ(focusedWnd, nullptr);  // the click clears it
}

TEST_F(UIManager, FocusLeftOutsideTheModalWindowCountsAsNone) {
  TestButton* onScreen = button(7, root);
  onScreen->setCallback(countClick);
  ProbeWnd* dialog = probe(L"UIDialog", "dialog", 0, 0, 200, 200, nullptr);
  TestButton* inDialog = button(1, dialog);
  ui->modalWnd = dialog;
  clicks = 0;
  focusedWnd = onScreen;
  ui->moveFocus(KeyAction);
  EXPECT_EQ(clicks, 0);  // the game screen's button is not clicked from a dialog
  ui->moveFocus(KeyRight);
  EXPECT_EQ(focusedWnd, inDialog);
}

// ---- Modal runs ----

namespace {

GenericUI* manager = nullptr;
std::vector<int> innerResults;
UIWnd* innerDialog = nullptr;

// A dialog under the root at (x, y) with one button, id 1, at (10, 10) inside it.
TestDialog* dialogWithButton(int x, int y, UICallback click) {
  auto* dialog = new TestDialog;
  dialog->setRect(x, y, 100, 100);
  dialog->flags = WndVisible;
  manager->addWindow(dialog, nullptr);
  auto* ok = new TestButton;
  ok->id = 1;
  ok->setRect(10, 10, 50, 20);
  ok->flags = WndVisible;
  manager->addWindow(ok, dialog);
  if (click)
    ok->setCallback(click);
  else
    dialog->wireButtons();
  return dialog;
}

// Opens a second dialog from inside the first and keeps what its run returned.
void openInner(int32_t, UIWnd*) {
  TestDialog* inner = dialogWithButton(20, 20, nullptr);
  innerDialog = inner;
  UIWnd* outer = manager->modalWnd;
  innerResults.push_back(manager->doModal(inner));
  EXPECT_EQ(manager->modalWnd, outer);  // the outer dialog takes the input again
  EXPECT_EQ(sys->modalRunning, 1u);
}

// Ends its run by destroying its own dialog.
void closeOwnDialog(int32_t, UIWnd* sender) {
  manager->modalResult = 5;
  manager->destroyWindow(sender->parent);
}

}  // namespace

TEST_F(UIManager, ModalRunReturnsTheButtonsIdAndDestroysTheWindow) {
  auto* dialog = new TestDialog;
  dialog->setRect(0, 0, 240, 200);
  dialog->flags = WndVisible;
  ui->addWindow(dialog, nullptr);
  probe(L"UIWnd", "label", 0, 0, 200, 20, dialog);
  TestButton* first = button(1, dialog);  // (10, 40) to (110, 60)
  button(2, dialog);                      // (10, 70) to (110, 90)
  dialog->wireButtons();
  schedulePen(s, 50, WM_LBUTTONDOWN, 20, 75);
  schedulePen(s, 60, WM_LBUTTONUP, 20, 75);
  uint64_t before = destroyedWidgets;
  s.onMessage = [&](UINT m, WPARAM, LPARAM) {
    if (m == WM_LBUTTONDOWN) {
      EXPECT_EQ(focusedWnd, first);  // the dialog got its first focus
    }
    return false;
  };
  EXPECT_EQ(ui->doModal(dialog), 2);
  EXPECT_EQ(destroyedWidgets - before, 4u);
  EXPECT_EQ(ui->modalWnd, root);
  EXPECT_EQ(s.modalRunning, 0u);
  EXPECT_EQ(ui->root->firstChild, nullptr);
}

TEST_F(UIManager, NestedRunsKeepTheirOwnResultsWhenQuitEndsThem) {
  manager = ui;
  innerResults.clear();
  auto* outer = new TestDialog;
  outer->setRect(0, 0, 240, 320);
  outer->flags = WndVisible;
  ui->addWindow(outer, nullptr);
  TestButton* open = button(3, outer);  // at (10, 100) to (110, 120)
  open->setCallback(openInner);
  schedulePen(s, 10, WM_LBUTTONUP, 20, 105);  // opens the inner dialog
  schedulePen(s, 20, WM_LBUTTONUP, 35, 35);   // its Ok, at (30, 30) on screen
  schedulePen(s, 30, WM_LBUTTONUP, 20, 105);  // opens it again
  scheduleQuit(s, 40);                        // and quits while it is open
  EXPECT_EQ(ui->doModal(outer), -1);
  EXPECT_EQ(innerResults, (std::vector<int>{1, -1}));
  EXPECT_EQ(ui->modalWnd, root);
  EXPECT_EQ(root->firstChild, nullptr);
  EXPECT_EQ(s.modalRunning, 0u);
}

TEST_F(UIManager, RunEndsWhenItsWindowDestroysItself) {
  manager = ui;
  auto* dialog = new TestDialog;
  dialog->setRect(0, 0, 240, 320);
  dialog->flags = WndVisible;
  ui->addWindow(dialog, nullptr);
  button(1, dialog)->setCallback(closeOwnDialog);
  schedulePen(s, 10, WM_LBUTTONUP, 20, 45);
  scheduleQuit(s, 5000);
  EXPECT_EQ(ui->doModal(dialog), 5);
  EXPECT_FALSE(s.quit);  // the run ended with its window, not with the quit
  EXPECT_EQ(root->firstChild, nullptr);
}

namespace {
UIWnd* outerDialog = nullptr;
// Inside the inner run: takes the outer dialog away, then ends the inner run with its id.
void closeOuterThenInner(int32_t, UIWnd* sender) {
  manager->destroyWindow(outerDialog);
  endRun(0, sender);
}
// Opens an inner dialog (beside the outer one, under the root) whose button closes both.
void openClosingInner(int32_t, UIWnd*) {
  innerResults.push_back(static_cast<int>(manager->doModal(dialogWithButton(120, 200, closeOuterThenInner))));
}
}  // namespace

TEST_F(UIManager, AnOuterRunWhoseWindowGoesDuringAnInnerRunEndsAfterIt) {
  manager = ui;
  innerResults.clear();
  auto* outer = new TestDialog;
  outer->setRect(0, 0, 100, 150);
  outer->flags = WndVisible;
  ui->addWindow(outer, nullptr);
  outerDialog = outer;
  button(3, outer)->setCallback(openClosingInner);  // at (10, 100) to (110, 120)
  schedulePen(s, 10, WM_LBUTTONUP, 20, 105);         // opens the inner dialog
  schedulePen(s, 20, WM_LBUTTONUP, 135, 215);        // its button, at (130, 210) on screen
  scheduleQuit(s, 5000);
  EXPECT_EQ(ui->doModal(outer), -1);
  EXPECT_EQ(innerResults, (std::vector<int>{1}));
  EXPECT_FALSE(s.quit);  // the outer run ended with its window, long before the quit
  EXPECT_EQ(ui->modalWnd, root);
  EXPECT_EQ(root->firstChild, nullptr);
  EXPECT_EQ(s.modalRunning, 0u);
}

// ---- Drawing ----

TEST_F(UIManager, LoadingScreenShowsOnlyItsTwoCentredLines) {
  linkShippedData(program.dir);
  delete s.renderer;
  renderer = new RecordingRenderer(true);
  ASSERT_TRUE(s.attachRenderer(renderer));
  ASSERT_TRUE(texts.loadLanguage(0));
  s.loadingScreen = 1;
  s.loadingText = L"units\\tank.xml";
  s.drawFrame();
  ASSERT_FALSE(renderer->ops.empty());
  EXPECT_EQ(renderer->ops[0].op, "clear");
  EXPECT_EQ(renderer->ops[0].color, 0u);
  std::vector<DrawOp> title = renderer->glyphsOf(0), line = renderer->glyphsOf(1);
  ASSERT_FALSE(title.empty());
  ASSERT_FALSE(line.empty());
  EXPECT_EQ(title[0].x, (240 - renderer->textWidth(0, L"Loading...")) / 2);
  EXPECT_EQ(title[0].y, 160);
  EXPECT_EQ(line[0].x, (240 - renderer->textWidth(1, L"units\\tank.xml")) / 2);
  EXPECT_EQ(line[0].y, 160 + renderer->fontHeight(1));
  EXPECT_EQ(title.size() + line.size() + 1, renderer->ops.size());  // nothing else
  EXPECT_EQ(log, Log{});                                            // no widget drawn

  s.loadingScreen = 0;
  s.drawFrame();
  EXPECT_EQ(log, Log{"root draw"});
}

TEST_F(UIManager, ReloadTextsShowsTheLoadingScreenAndReportsFailure) {
  linkShippedData(program.dir);
  Log steps;
  ui->hooks.textsReloaded = [&] { steps.push_back("retexted"); };
  s.onMessage = nullptr;
  size_t framesBefore = static_cast<size_t>(renderer->frames);
  EXPECT_TRUE(ui->reloadTexts(true));
  EXPECT_EQ(static_cast<size_t>(renderer->frames), framesBefore + 1);
  EXPECT_EQ(steps, Log{"retexted"});
  EXPECT_EQ(s.loadingScreen, 0);
  EXPECT_TRUE(s.loadingText.empty());

  std::filesystem::remove(program.dir.file("scripts/strings"));
  GameBoxAnswers answers;
  EXPECT_FALSE(ui->reloadTexts(false));
  ASSERT_EQ(answers.boxes.size(), 1u);
  EXPECT_EQ(answers.boxes[0].text, L"Error loading strings resources");
  EXPECT_EQ(steps, Log{"retexted"});
  EXPECT_EQ(s.loadingScreen, 0);
}
