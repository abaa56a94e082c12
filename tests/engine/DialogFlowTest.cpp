// A dialog built from the program folder's scripts\ui.xml and driven through the real main loop
// with keys and pen events, as a player would: its modal run returns the button pressed.
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <string>

#include "UITestSupport.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/UIDialog.h"
#include "engine/UIWnd.h"
#include "standin.h"

namespace {

// Ok (id 1, hotkey 1) and Cancel (id 2, hotkey 3) under a label.
const char* kScript =
    "<!-- test interface -->\n"
    "<Window name=\"Confirm\" class=\"UIDialog\" w=\"200\" h=\"120\" text=\"LoadingStr\">\n"
    "  <Window class=\"UIWnd\" x=\"10\" y=\"30\" w=\"180\" h=\"20\"/>\n"
    "  <Window class=\"UIButton\" id=\"1\" keyNum=\"1\" x=\"20\" y=\"80\" w=\"70\" h=\"24\"/>\n"
    "  <Window class=\"UIButton\" id=\"2\" keyNum=\"3\" x=\"110\" y=\"80\" w=\"70\" h=\"24\"/>\n"
    "</Window>\n";

class DialogFlow : public ::testing::Test {
 protected:
  void SetUp() override {
    linkShippedData(program.dir);
    program.dir.write("scripts/ui.xml", kScript);
    s.loadWindowStrings(1, 2);
    ASSERT_TRUE(s.createMainWindow(SW_SHOW, nullptr));
    ASSERT_TRUE(s.attachRenderer(new RecordingRenderer(true)));
    s.setUI(&ui);
    ASSERT_TRUE(ui.loadConfig());
    ASSERT_TRUE(ui.loadUI());
  }
  void TearDown() override { delete s.renderer; }

  // Opens the dialog as the game opens its dialogs and runs it to its end.
  int runConfirm() {
    UIWnd* built = ui.createWindowByName(L"confirm", nullptr);
    EXPECT_TRUE(built && built->hasClass(L"UIDialog"));
    if (!built || !built->hasClass(L"UIDialog")) return -100;
    auto* dialog = static_cast<UIDialog*>(built);
    // Centred on the 240 x 320 screen: the buttons lie at (40, 180) and (130, 180), 70 x 24.
    Rect r = dialog->getScreenRect();
    EXPECT_EQ(r.left, 20);
    EXPECT_EQ(r.top, 100);
    EXPECT_EQ(dialog->text, L"Loading...");
    return dialog->showModal();
  }
  void key(uint32_t at, int k) {
    scheduleKey(s, at, WM_KEYDOWN, k);
    scheduleKey(s, at + 20, WM_KEYUP, k);
  }

  ProgramFolder program;
  UISys s;
  GenericUI ui;
};

}  // namespace

TEST_F(DialogFlow, KeysMoveTheFocusAndClickTheFocusedButton) {
  key(100, KeyRight);   // from Ok, which has the first focus, to Cancel
  key(200, KeyRight);   // around to Ok
  key(300, KeyLeft);    // back to Cancel
  key(400, KeyAction);  // clicks it
  EXPECT_EQ(runConfirm(), 2);
  EXPECT_EQ(ui.root->firstChild, nullptr);  // the dialog is gone
}

TEST_F(DialogFlow, DigitHotkeyClicksItsButton) {
  key(100, KeyDigit0 + 3);
  EXPECT_EQ(runConfirm(), 2);
  key(standin::clockNow() + 100, KeyDigit0 + 1);
  EXPECT_EQ(runConfirm(), 1);
}

TEST_F(DialogFlow, PenPressedOnAButtonClicksWhereItIsReleased) {
  bool poppedUp = false;
  s.onMessage = [&](UINT m, WPARAM, LPARAM lParam) {
    // Moving off Cancel popped it up: the dialog has the focus, no button looks pressed.
    if (m == WM_LBUTTONUP && GET_X_LPARAM(lParam) == 100)
      poppedUp = focusedWnd && focusedWnd->hasClass(L"UIDialog");
    return false;
  };
  schedulePen(s, 100, WM_LBUTTONDOWN, 140, 190);  // on Cancel
  schedulePen(s, 110, WM_MOUSEMOVE, 100, 150);    // off it, into the dialog's empty area
  schedulePen(s, 120, WM_LBUTTONUP, 100, 150);    // released there: taken by the dialog, no click
  schedulePen(s, 130, WM_LBUTTONUP, 5, 5);        // outside the dialog: swallowed too
  schedulePen(s, 200, WM_LBUTTONDOWN, 140, 190);  // pressed on Cancel...
  schedulePen(s, 210, WM_MOUSEMOVE, 60, 190);
  schedulePen(s, 220, WM_LBUTTONUP, 60, 190);     // ...released on Ok: Ok is clicked
  EXPECT_EQ(runConfirm(), 1);
  EXPECT_TRUE(poppedUp);
}

TEST_F(DialogFlow, QuittingEndsTheRunWithMinusOne) {
  key(100, KeyRight);
  scheduleQuit(s, 300);
  EXPECT_EQ(runConfirm(), -1);
  EXPECT_EQ(s.quit, 1u);
}

TEST_F(DialogFlow, TheShippedInterfaceScriptLoads) {
  GenericUI shipped;
  s.setUI(&shipped);
  std::filesystem::remove(program.dir.file("scripts/ui.xml"));
  std::filesystem::create_symlink(std::string(std::getenv("TVN_SOURCE_DIR")) + "/data/scripts/ui.xml",
                                  program.dir.file("scripts/ui.xml"));
  EXPECT_TRUE(shipped.loadUI());
  s.setUI(&ui);
}
