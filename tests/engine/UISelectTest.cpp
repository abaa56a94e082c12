// The option selector: stepping both ways, the bound setting and values that are no choice, the
// restart flag, and the settings applied at once (music, sound, language).
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/SoundManager.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "engine/Texture.h"
#include "engine/UISelect.h"
#include "standin.h"

namespace {

using Log = std::vector<std::string>;

// Choices A, B, C... with texts in English and German, and a label keyed to a dialog title.
const char* kStrings =
    "<Str id=\"ChoiceA\" English=\"Alpha\" German=\"Erstes\"/>\n"
    "<Str id=\"ChoiceB\" English=\"Bravo\" German=\"Zweites\"/>\n"
    "<Str id=\"ChoiceC\" English=\"Charlie\" German=\"Drittes\"/>\n"
    "<Str id=\"ChoiceD\" English=\"Delta\" German=\"Viertes\"/>\n"
    "<Str id=\"Title\" English=\"Settings\" German=\"Einstellungen\"/>\n";

class Select : public ::testing::Test {
 protected:
  void SetUp() override {
    ASSERT_NE(stage.renderer, nullptr);
    stage.program.dir.write("scripts/strings/test.xml", kStrings);
    ASSERT_TRUE(texts.loadLanguage(LangEnglish));
  }
  void TearDown() override {
    texts.table.clear();
    ui.setIntVar(L"Language", LangEnglish);
    selectCodePage();
  }
  // Builds a holder window with the given children from a script and returns the selectors.
  std::vector<UISelect*> build(const std::string& children) {
    std::string xml = "<Window name='Holder' class='UIWnd' w='240' h='320'>" + children + "</Window>";
    ui.uiScript.Clear();
    ui.uiScript.Parse(xml.c_str(), nullptr, TIXML_ENCODING_LEGACY);
    holder = ui.createWindowByName(L"Holder", nullptr);
    std::vector<UISelect*> out;
    if (!holder) return out;
    for (UIWnd* c = holder->firstChild; c; c = c->next)
      if (c->hasClass(L"UISelect")) out.push_back(static_cast<UISelect*>(c));
    return out;
  }
  // A selector at x 20, 100 wide, with n of the choices A to D.
  UISelect* selector(int n, const std::string& attributes = "varname='Choice'") {
    std::string choices;
    for (int i = 0; i < n; ++i) choices += std::string("<Select value='Choice") + char('A' + i) + "'/>";
    std::vector<UISelect*> all =
        build("<Window class='UISelect' x='20' y='40' w='100' h='18' " + attributes + ">" + choices + "</Window>");
    return all.empty() ? nullptr : all[0];
  }

  WidgetStage stage{false};
  UISys& s = stage.s;
  GenericUI& ui = stage.ui;
  UIWnd* holder = nullptr;
};

}  // namespace

TEST_F(Select, StepsForwardOnTheLeftHalfAndBackOnTheRightWrappingBothWays) {
  struct Case {
    int n, value, tapX, expected;
  };
  const std::vector<Case> cases = {
      {3, 2, 20, 0},   // left edge: forward, wrapping to the first
      {3, 2, 69, 0},   // 49 pixels in: still the left half
      {3, 2, 70, 1},   // exactly half the width: back
      {3, 0, 119, 2},  // right half from the first: back, wrapping to the last
      {3, 1, 20, 2},
      {1, 0, 20, 0},
      {1, 0, 100, 0},
      {4, 3, 0, 0},    // the action key and hotkeys send (0, 0): forward
  };
  for (const Case& c : cases) {
    ui.setIntVar(L"Choice", c.value);
    UISelect* sel = selector(c.n);
    ASSERT_NE(sel, nullptr);
    ASSERT_EQ(sel->value, c.value);
    EXPECT_EQ(sel->onPenUp(c.tapX, 45), 1);
    EXPECT_EQ(sel->value, c.expected) << c.n << " choices from " << c.value << ", tap at " << c.tapX;
    EXPECT_EQ(ui.getIntVar(L"Choice"), c.expected);
    EXPECT_EQ(sel->text, sel->labels[static_cast<size_t>(c.expected)]);
    ui.destroyWindow(holder);
  }
}

TEST_F(Select, HotkeyAndActionKeyStepForward) {
  UISelect* sel = selector(3, "varname='Choice' keyNum='2'");
  ASSERT_NE(sel, nullptr);
  EXPECT_EQ(sel->onKeyDown(KeyDigit0 + 2), 1);
  EXPECT_EQ(focusedWnd, sel);
  EXPECT_EQ(sel->onKeyUp(KeyDigit0 + 2), 1);
  EXPECT_EQ(sel->value, 1);
  ui.modalWnd = holder;
  focusedWnd = sel;
  ui.moveFocus(KeyAction);
  EXPECT_EQ(sel->value, 2);
  EXPECT_EQ(sel->text, L"Charlie");
  ui.modalWnd = ui.root;
}

TEST_F(Select, ValuesThatAreNoChoiceAndSelectorsWithoutChoices) {
  for (int stored : {-1, 3, 99, -2147483647 - 1}) {
    ui.setIntVar(L"Choice", stored);
    UISelect* sel = selector(3);
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->value, 0) << stored;
    EXPECT_EQ(ui.getIntVar(L"Choice"), 0);  // the setting follows
    EXPECT_EQ(sel->text, L"Alpha");
    sel->onPenUp(20, 45);
    EXPECT_EQ(sel->value, 1);
    ui.destroyWindow(holder);
  }
  // Code that sets a value outside the list gets the nearest end.
  UISelect* sel = selector(4);
  sel->setValue(7);
  EXPECT_EQ(sel->value, 3);
  EXPECT_EQ(sel->text, L"Delta");
  sel->setValue(-5);
  EXPECT_EQ(sel->value, 0);
  ui.destroyWindow(holder);

  // No choices: nothing to show and no step, by pen or key.
  ui.setIntVar(L"Choice", 5);
  sel = selector(0);
  ASSERT_NE(sel, nullptr);
  EXPECT_EQ(sel->text, L"");
  EXPECT_EQ(sel->onPenUp(20, 45), 1);
  EXPECT_EQ(sel->onPenUp(110, 45), 1);
  EXPECT_EQ(sel->value, 0);
  EXPECT_EQ(sel->text, L"");
}

TEST_F(Select, AListMayBeginAtASettingsFirstMeaningfulValue) {
  // The enemy's pace: 1 to 3, and a stored 0 (which waits as 1 does) still loads, as the first.
  struct Case {
    int stored, shown;
  };
  for (const Case& c : std::vector<Case>{{0, 0}, {1, 0}, {2, 1}, {3, 2}, {4, 0}, {-2147483647 - 1, 0}, {2147483647, 0}}) {
    SCOPED_TRACE(c.stored);
    ui.setIntVar(L"Pace", c.stored);
    UISelect* sel = selector(3, "varname='Pace' firstValue='1'");
    ASSERT_NE(sel, nullptr);
    EXPECT_EQ(sel->value, c.shown);
    EXPECT_EQ(sel->text, sel->labels[static_cast<size_t>(c.shown)]);
    EXPECT_EQ(ui.getIntVar(L"Pace"), c.shown + 1);
    ui.destroyWindow(holder);
  }
  UISelect* sel = selector(3, "varname='Pace' firstValue='1'");
  std::vector<int> stored;
  for (int i = 0; i < 3; ++i) {
    sel->onPenUp(20, 45);
    stored.push_back(ui.getIntVar(L"Pace"));
  }
  EXPECT_EQ(stored, (std::vector<int>{2, 3, 1}));
  ui.destroyWindow(holder);
}

TEST_F(Select, AMissingSettingStartsAtTheFirstChoiceAndIsAdded) {
  ASSERT_EQ(ui.intVars.count(L"Fresh"), 0u);
  UISelect* sel = selector(3, "varname='Fresh'");
  ASSERT_NE(sel, nullptr);
  EXPECT_EQ(sel->value, 0);
  EXPECT_EQ(ui.intVars.count(L"Fresh"), 1u);
  EXPECT_EQ(sel->varname, L"Fresh");
  ASSERT_NE(sel->texture, nullptr);
  EXPECT_EQ(sel->texture->name, L"interface\\select");
  EXPECT_EQ(sel->keys, (std::vector<std::wstring>{L"ChoiceA", L"ChoiceB", L"ChoiceC"}));
  EXPECT_EQ(sel->callback, nullptr);
}

TEST_F(Select, RestartStaysNeededAfterARoundTrip) {
  std::vector<UISelect*> sels = build(
      "<Window class='UISelect' varname='One' restart='true'><Select value='ChoiceA'/><Select value='ChoiceB'/></Window>"
      "<Window class='UISelect' varname='Two' restart='True'><Select value='ChoiceA'/><Select value='ChoiceB'/></Window>");
  ASSERT_EQ(sels.size(), 2u);
  EXPECT_TRUE(sels[0]->restart);
  EXPECT_FALSE(sels[1]->restart);  // only the exact "true" counts
  sels[1]->onPenUp(0, 0);
  EXPECT_EQ(ui.restartNeeded, 0);
  sels[0]->onPenUp(0, 0);
  sels[0]->onPenUp(0, 0);  // back at the first choice
  EXPECT_EQ(sels[0]->value, 0);
  EXPECT_EQ(ui.restartNeeded, 1);
}

TEST_F(Select, MusicAndSoundLevelsApplyAtOnce) {
  ui.setIntVar(L"Music", 2);
  ui.setIntVar(L"Sound", 0);
  SoundManager sound;
  soundManager = &sound;
  ASSERT_TRUE(sound.init());
  Log steps;
  ui.hooks.playMusic = [&] {
    steps.push_back("playMusic after " + standin::soundLog().back());
    sound.playMusic(L"click2", true);  // any stream will do
  };
  std::string levels = "<Window class='UISelect' varname='Music'>";
  for (int i = 0; i <= 10; ++i) levels += "<Select value='Level'/>";
  levels += "</Window><Window class='UISelect' varname='Sound'>";
  for (int i = 0; i <= 10; ++i) levels += "<Select value='Level'/>";
  std::vector<UISelect*> sels = build(levels + "</Window>");
  ASSERT_EQ(sels.size(), 2u);
  EXPECT_TRUE(sels[0]->liveMusic && !sels[0]->liveSound && !sels[0]->liveLanguage);
  EXPECT_TRUE(sels[1]->liveSound && !sels[1]->liveMusic);

  sels[0]->onPenUp(0, 0);  // Music 3: volume (10 - 3) x 25 on the music channel, then the music again
  EXPECT_EQ(steps, Log{"playMusic after FSOUND_SetVolume 0 175"});
  EXPECT_EQ(sound.musicVolume, 7);
  ui.setIntVar(L"Music", 9);
  sels[0]->setValue(9);
  size_t mark = standin::soundLog().size();
  sels[0]->onPenUp(0, 0);  // level 10 is silence: the music stops
  Log after(standin::soundLog().begin() + static_cast<long>(mark), standin::soundLog().end());
  EXPECT_EQ(after.front().rfind("FSOUND_Stream_Stop", 0), 0u) << after.front();
  EXPECT_EQ(sound.musicVolume, 0);

  ui.setIntVar(L"Sound", 3);
  sels[1]->setValue(3);
  mark = standin::soundLog().size();
  sels[1]->onPenUp(0, 0);  // Sound 4: every effect channel at 150, then the click at that level
  after.assign(standin::soundLog().begin() + static_cast<long>(mark), standin::soundLog().end());
  ASSERT_EQ(after.size(), 23u);
  EXPECT_EQ(after[0], "FSOUND_SetVolume 1 150");
  EXPECT_EQ(after[19], "FSOUND_SetVolume 20 150");
  EXPECT_EQ(after[21].rfind("FSOUND_PlaySound 1 ", 0), 0u) << after[21];
  EXPECT_EQ(after[22], "FSOUND_SetVolume 1 150");
  soundManager = nullptr;
}

TEST_F(Select, LanguageChangesTheWholeDialogAtOnceWithoutTheLoadingScreen) {
  std::vector<UISelect*> sels = build(
      "<Window class='UIWnd' text='Title'/>"
      "<Window class='UISelect' varname='Language'>"
      "  <Select value='ChoiceA'/><Select value='ChoiceB'/><Select value='ChoiceC'/><Select value='ChoiceD'/>"
      "</Window>"
      "<Window class='UISelect' varname='Other'><Select value='ChoiceA'/><Select value='ChoiceB'/></Window>");
  ASSERT_EQ(sels.size(), 2u);
  UISelect* language = sels[0];
  EXPECT_TRUE(language->liveLanguage);
  const int frames = stage.renderer->frames;
  language->setValue(LangGerman - 1);
  language->onPenUp(0, 0);  // forward to German
  EXPECT_EQ(ui.getIntVar(L"Language"), LangGerman);
  EXPECT_EQ(holder->firstChild->text, L"Einstellungen");
  EXPECT_EQ(language->text, L"Drittes");
  EXPECT_EQ(language->labels[0], L"Erstes");
  EXPECT_EQ(sels[1]->text, L"Erstes");
  EXPECT_EQ(stage.renderer->frames, frames);  // no loading screen was drawn
  EXPECT_EQ(s.loadingScreen, 0);
}

TEST_F(Select, HandheldsHideTheVideoSettings) {
  ui.setIntVar(L"Windowed", 1);
  std::vector<UISelect*> sels = build(
      "<Window class='UISelect' varname='Resolution'><Select value='ChoiceA'/></Window>"
      "<Window class='UISelect' varname='Windowed'><Select value='ChoiceA'/><Select value='ChoiceB'/></Window>");
  ASSERT_EQ(sels.size(), 2u);
  EXPECT_FALSE(sels[0]->isVisible());
  EXPECT_EQ(sels[0]->text, L"");  // nothing more is done for it
  EXPECT_FALSE(sels[1]->isVisible());
  EXPECT_EQ(sels[1]->text, L"Bravo");  // the rest of the set-up still happens
  texts.table[L"ChoiceA"] = L"Changed";
  sels[0]->reloadText();
  EXPECT_TRUE(sels[0]->labels.size() == 1 && sels[0]->labels[0] == L"Alpha");
}
