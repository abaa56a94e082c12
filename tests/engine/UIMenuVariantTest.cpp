// The menu's build variants: on the smartphone an open popup takes the focus and the keys; on the
// desktop and the Pocket PC it is used with the pen while the keys go on to the game screen.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/GenericSys.h"
#include "engine/TextTable.h"
#include "engine/UIButton.h"
#include "engine/UIMenu.h"

namespace {

#if defined(TVN_VARIANT_WM5)
constexpr bool kPopupTakesKeys = true;
#else
constexpr bool kPopupTakesKeys = false;
#endif

class DisabledButton : public UIButton {
 public:
  void loadFromXML(const TiXmlElement* e) override {
    UIButton::loadFromXML(e);
    flags |= WndDisabled;
  }
};
class HiddenButton : public UIButton {
 public:
  void loadFromXML(const TiXmlElement* e) override {
    UIButton::loadFromXML(e);
    flags &= ~WndVisible;
  }
};
UIWnd* newDisabledButton() { return new DisabledButton; }
// The game screen as far as keys go: it acts on them itself and passes none to its children.
class Screen : public ProbeWnd {
 public:
  explicit Screen(std::vector<std::string>* log) : ProbeWnd(L"UIScreen", log) { name = "screen"; }
  int onKeyUp(int k) override {
    log->push_back("screen keyup " + std::to_string(k));
    return 1;
  }
  int onKeyDown(int k) override {
    log->push_back("screen keydown " + std::to_string(k));
    return 1;
  }
};
UIWnd* newHiddenButton() { return new HiddenButton; }

const char* kScript = R"(
<Window name="Bar" class="UIMenu" texture="menubar" itemtex="menuitem">
  <Window class="UIButton" id="1" text="VarGame" strparam="Pop" keyNum="1"/>
  <Window class="UIButton" id="3" text="VarEnd" keyNum="2"/>
</Window>
<Window name="Pop" class="UISubmenu">
  <Window class="DisabledButton" id="10" text="VarItem" keyNum="1"/>
  <Window class="HiddenButton" id="11" text="VarItem" keyNum="2"/>
  <Window class="UIButton" id="12" text="VarItem" keyNum="3"/>
  <Window class="UIButton" id="13" text="VarItem" keyNum="4"/>
</Window>
)";

std::vector<int> chosen;
// As the game screen's command handler: note the command, close the popup with the item in it.
void choose(int32_t, UIWnd* sender) {
  chosen.push_back(sender->id);
  mainMenu->closeSubmenu();
}

class MenuVariant : public ::testing::Test {
 protected:
  void SetUp() override {
    chosen.clear();
    linkShippedData(program.dir);
    s.loadWindowStrings(1, 2);
    ASSERT_TRUE(s.createMainWindow(SW_SHOW, nullptr));
    renderer = new RecordingRenderer(true);
    ASSERT_TRUE(s.attachRenderer(renderer));
    s.setUI(&ui);
    auto* screen = new Screen(&log);
    screen->setRect(0, 0, 240, 320);
    screen->flags = WndVisible;
    ui.root = ui.modalWnd = screen;
    texts.table[L"VarGame"] = L"Game";
    texts.table[L"VarEnd"] = L"End turn";
    texts.table[L"VarItem"] = L"Item";
    ASSERT_TRUE(ui.registerWidgetClass(L"DisabledButton", newDisabledButton));
    ASSERT_TRUE(ui.registerWidgetClass(L"HiddenButton", newHiddenButton));
    ui.uiScript.Parse(kScript, nullptr, TIXML_ENCODING_LEGACY);
    ASSERT_FALSE(ui.uiScript.Error());
    bar = static_cast<UIMenu*>(ui.createWindowByName(L"Bar", nullptr));
    ASSERT_NE(bar, nullptr);
    bar->setCallback(choose);
    bar->layout();
  }
  void TearDown() override {
    ui.destroyWindow(ui.root);
    delete s.renderer;
  }
  UIWnd* item(int id) { return bar->popup ? ui.findChild(id, bar->popup, false) : nullptr; }
  void open() {
    bar->openSubmenu(ui.findChild(1, bar, false), L"Pop");
    ASSERT_NE(bar->popup, nullptr);
    log.clear();
  }
  void key(int k) {
    ui.onInput(InputKeyDown, k, 0);
    ui.updateKeyRepeat();
    ui.onInput(InputKeyUp, k, 0);
  }
  void tap(int x, int y) {
    ui.onInput(InputPenDown, x, y);
    ui.onInput(InputPenUp, x, y);
  }

  ProgramFolder program;
  UISys s;
  GenericUI ui;
  RecordingRenderer* renderer = nullptr;
  std::vector<std::string> log;
  UIMenu* bar = nullptr;
};

}  // namespace

TEST_F(MenuVariant, AnOpenPopupTakesFocusAndInputOnlyOnTheSmartphone) {
  open();
  if (kPopupTakesKeys) {
    // The first item is disabled and the second hidden: the third has the focus.
    EXPECT_EQ(focusedWnd, item(12));
    EXPECT_EQ(ui.modalWnd, bar->popup);
  } else {
    EXPECT_EQ(focusedWnd, nullptr);
    EXPECT_EQ(ui.modalWnd, ui.root);
  }
  bar->closeSubmenu();
  EXPECT_EQ(focusedWnd, nullptr);
  EXPECT_EQ(ui.modalWnd, ui.root);
}

TEST_F(MenuVariant, TheArrowKeysMoveAmongTheItemsOrGoOnToTheGameScreen) {
  open();
  key(KeyDown);
  if (kPopupTakesKeys) {
    EXPECT_EQ(focusedWnd, item(13));
    key(KeyDown);  // past the last: round to the first enabled one
    EXPECT_EQ(focusedWnd, item(12));
    EXPECT_TRUE(log.empty());
    key(KeyUp);
    key(KeyAction);
    EXPECT_EQ(chosen, (std::vector<int>{13}));
    EXPECT_EQ(bar->popup, nullptr);
  } else {
    EXPECT_EQ(log, (std::vector<std::string>{"screen keydown 3", "screen keyup 3"}));
    EXPECT_NE(bar->popup, nullptr);
    EXPECT_EQ(focusedWnd, nullptr);
  }
}

TEST_F(MenuVariant, LeftHeldOnThePopupClosesItOnceAndRepeatsReachTheGameScreen) {
  open();
  s.tick = 1000;
  ui.onInput(InputKeyDown, KeyLeft, 0);
  ui.updateKeyRepeat();
  if (kPopupTakesKeys) {
    EXPECT_EQ(bar->popup, nullptr);
    EXPECT_TRUE(log.empty());
  } else {
    EXPECT_NE(bar->popup, nullptr);
    EXPECT_EQ(log, (std::vector<std::string>{"screen keydown 0"}));
  }
  log.clear();
  s.tick = 1200;
  ui.updateKeyRepeat();
  EXPECT_EQ(log, (std::vector<std::string>{"screen keydown 0"}));
  ui.onInput(InputKeyUp, KeyLeft, 0);
}

TEST_F(MenuVariant, ADigitChoosesAnItemOnlyWhereThereAreDigits) {
  open();
  key(KeyDigit0 + 4);
  if (kPopupTakesKeys) {
    EXPECT_EQ(chosen, (std::vector<int>{13}));
    EXPECT_EQ(bar->popup, nullptr);
  } else {
    EXPECT_TRUE(chosen.empty());
    EXPECT_NE(bar->popup, nullptr);
  }
}

TEST_F(MenuVariant, ATapOnAnItemChoosesItInEveryBuild) {
  open();
  const Rect r = item(12)->getScreenRect();
  tap(r.left + 10, r.top + 5);
  EXPECT_EQ(chosen, (std::vector<int>{12}));
  EXPECT_EQ(bar->popup, nullptr);
  EXPECT_EQ(ui.modalWnd, ui.root);
  // A tap on a disabled item chooses nothing; where presses reach the bar, one that no item takes
  // closes the popup.
  open();
  const Rect d = item(10)->getScreenRect();
  tap(d.left + 10, d.top + 5);
  EXPECT_EQ(chosen, (std::vector<int>{12}));
  EXPECT_EQ(bar->popup != nullptr, kPopupTakesKeys);
}

TEST_F(MenuVariant, APressBesideThePopupClosesItWhereThePenReachesTheBar) {
  open();
  tap(230, 310);  // on the strip, right of the last bar button
  if (kPopupTakesKeys) {
    EXPECT_NE(bar->popup, nullptr);  // the popup holds the input; the press is not its
  } else {
    EXPECT_EQ(bar->popup, nullptr);
    EXPECT_EQ(ui.modalWnd, ui.root);
  }
  EXPECT_TRUE(chosen.empty());
}
