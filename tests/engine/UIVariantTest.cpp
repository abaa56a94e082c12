// The UI manager's build variants: the keys each build has, where a dialog's key-ups go, and the
// free-memory line of the handhelds.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/TextTable.h"
#include "engine/UIButton.h"
#include "engine/UISelect.h"
#include "standin.h"
#if defined(TVN_VARIANT_DESKTOP)
#include "platform/desktop/VideoChoices.h"
#endif

namespace {

#if defined(TVN_VARIANT_WM5)
// The WM5 build keeps 18 key timers and the others 8; keys at or above this count are not timed.
constexpr int kKeys = 18;
#else
constexpr int kKeys = 8;
#endif

class UIVariant : public ::testing::Test {
 protected:
  // Set up as WidgetStage does, but the root is an unnamed ProbeWnd logging to log. A full-screen
  // dialog holds one button with id 1 and hotkey digit 1, whose click ends the modal run through
  // endRun.
  void SetUp() override {
    linkShippedData(program.dir);
    s.loadWindowStrings(1, 2);
    ASSERT_TRUE(s.createMainWindow(SW_SHOW, nullptr));
    renderer = new RecordingRenderer(true);
    ASSERT_TRUE(s.attachRenderer(renderer));
    s.setUI(&ui);
    ui.root = ui.modalWnd = new ProbeWnd(L"UIScreen", &log);
    dialog = new TestDialog;
    dialog->flags = WndVisible;
    dialog->setRect(0, 0, 240, 320);
    ui.addWindow(dialog, nullptr);
    ok = static_cast<TestButton*>(newTestButton());
    ok->flags = WndVisible;
    ok->keyNum = 1;
    ok->id = 1;
    ui.addWindow(ok, dialog);
    dialog->wireButtons();
  }
  void TearDown() override { delete s.renderer; }

  ProgramFolder program;
  UISys s;
  GenericUI ui;
  RecordingRenderer* renderer = nullptr;
  std::vector<std::string> log;
  TestDialog* dialog = nullptr;
  TestButton* ok = nullptr;
};

}  // namespace

TEST_F(UIVariant, KeysBeyondTheBuildsTimersAreIgnored) {
  EXPECT_EQ(GenericUI::keyTimerCount, kKeys);
  // -1 and every key from kKeys up, 18 and 1000 included, must reach no timer and no window.
  for (int key : {-1, kKeys - 1, kKeys, 18, 1000}) {
    ui.onInput(InputKeyDown, key, 0);
    ui.onInput(InputKeyUp, key, 0);
  }
  ui.onInput(InputKeyDown, kKeys - 1, 0);
  // A key-down starts its timer at 0; the timers beyond the build's count stay at -1.
  EXPECT_EQ(ui.keyTimers[kKeys - 1], 0.0f);
  for (int k = kKeys; k < GenericUI::maxKeyTimers; ++k) EXPECT_EQ(ui.keyTimers[k], -1.0f);
  s.tick = 1000;
  ui.updateKeyRepeat();
  const std::string last = std::to_string(kKeys - 1);
  // The probe is unnamed, hence the leading spaces. The key-downs sent through onInput log
  // nothing; the one key-down comes from updateKeyRepeat after the clock moved to 1000.
  EXPECT_EQ(log, (std::vector<std::string>{" keyup " + last, " keydown " + last}));
}

TEST_F(UIVariant, ADigitInADialogClicksItsButtonOnlyWhereThereAreDigits) {
  ui.modalWnd = dialog;
  // Only the WM5 build turns digit key 1 into a click of the button with keyNum 1.
  ui.onInput(InputKeyDown, KeyDigit0 + 1, 0);
  ui.onInput(InputKeyUp, KeyDigit0 + 1, 0);
#if defined(TVN_VARIANT_WM5)
  EXPECT_EQ(ui.modalResult, 1);
  EXPECT_EQ(s.endModal, 1u);
#else
  EXPECT_EQ(ui.modalResult, 0);
  EXPECT_EQ(s.endModal, 0u);
#endif
  // Every build clicks the focused button with the action key.
  ui.modalResult = 0;
  // A key-up of the down key moves the focus onto the dialog's button.
  ui.onInput(InputKeyUp, KeyDown, 0);
  EXPECT_EQ(focusedWnd, ok);
  ui.onInput(InputKeyUp, KeyAction, 0);
  EXPECT_EQ(ui.modalResult, 1);
}

TEST_F(UIVariant, FreeMemoryLineOnTheHandhelds) {
  // 13107200 bytes is 12.5 times 1048576, shown as 12.5 Mb.
  standin::setAvailableMemory(13107200);  // 12.5 MiB
  renderer->ops.clear();
  ui.drawFreeMemory();
#if defined(TVN_VARIANT_DESKTOP)
  EXPECT_TRUE(renderer->ops.empty());
#else
  std::vector<DrawOp> glyphs = renderer->glyphsOf(0);
  ASSERT_FALSE(glyphs.empty());
  EXPECT_EQ(glyphs.size(), renderer->ops.size());
  // The line is right-aligned 4 pixels from the edge of the 240-wide screen and sits at the top;
  // every op is one of its glyphs.
  EXPECT_EQ(glyphs.front().x, 240 - renderer->textWidth(0, L"Free mem: 12.5 Mb") - 4);
  EXPECT_EQ(glyphs.back().x + glyphs.back().w, 240 - 4);
  EXPECT_EQ(glyphs.front().y, 0);
#endif
}

TEST_F(UIVariant, HotkeyDigitDrawnOnlyWhereThereAreDigitKeys) {
  auto* button = new UIButton;
  button->flags = WndVisible;
  button->keyNum = 4;
  button->setText(L"Ok");
  ui.addWindow(button, dialog);
  renderer->ops.clear();
  button->draw();
  // Ok is two glyphs of font 0; the hotkey digit 4 adds one glyph of font 2, but only on WM5.
  EXPECT_EQ(renderer->glyphsOf(0).size(), 2u);
#if defined(TVN_VARIANT_WM5)
  EXPECT_EQ(renderer->glyphsOf(2).size(), 1u);
#else
  EXPECT_TRUE(renderer->glyphsOf(2).empty());
#endif
}

TEST_F(UIVariant, VideoSettingSelectorsShownOnlyOnTheDesktopWithItsModes) {
#if defined(TVN_VARIANT_DESKTOP)
  offeredVideoModes = {{800, 600}, {1024, 768}};
#endif
  // texts.table and offeredVideoModes are globals; the modes are cleared again at the end.
  texts.table[L"Resolution"] = L"Mode ";
  ui.uiScript.Parse(
      "<Window name='Video' class='UIWnd'>"
      "<Window class='UISelect' varname='Resolution'><Select value='LoadingStr'/></Window>"
      "<Window class='UISelect' varname='Windowed'><Select value='LoadingStr'/></Window>"
      "</Window>",
      nullptr, TIXML_ENCODING_LEGACY);
  UIWnd* holder = ui.createWindowByName(L"Video", nullptr);
  ASSERT_NE(holder, nullptr);
  ASSERT_NE(holder->firstChild, nullptr);
  ASSERT_NE(holder->firstChild->next, nullptr);
  auto* resolution = static_cast<UISelect*>(holder->firstChild);
#if defined(TVN_VARIANT_DESKTOP)
  EXPECT_TRUE(holder->firstChild->isVisible());
  EXPECT_TRUE(holder->firstChild->next->isVisible());
  // After the script's choice, one per video mode: its key the size, its label the text of
  // Resolution before it; a change of language forms the labels again.
  EXPECT_EQ(resolution->keys, (std::vector<std::wstring>{L"LoadingStr", L"800x600", L"1024x768"}));
  EXPECT_EQ(resolution->labels[2], L"Mode 1024x768");
  texts.table[L"Resolution"] = L"Modus ";
  texts.table[L"LoadingStr"] = L"Laden";
  // Selecting index 1 and then reloading rebuilds every label from the new texts, and text follows
  // the selected label.
  resolution->setValue(1);
  resolution->reloadText();
  EXPECT_EQ(resolution->labels, (std::vector<std::wstring>{L"Laden", L"Modus 800x600", L"Modus 1024x768"}));
  EXPECT_EQ(resolution->text, L"Modus 800x600");
  offeredVideoModes.clear();
#else
  // Elsewhere only the script's own choice is kept and both selectors are hidden.
  EXPECT_EQ(resolution->keys.size(), 1u);
  EXPECT_FALSE(holder->firstChild->isVisible());
  EXPECT_FALSE(holder->firstChild->next->isVisible());
#endif
}
