// Dialogs: the nine-piece frame and title, placement from the script, pen events kept from what lies
// behind, modal runs ended by buttons, and the first focus.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/TextTable.h"
#include "engine/Texture.h"
#include "engine/UIButton.h"
#include "engine/UIDialog.h"
#include "engine/UISelect.h"
#include "standin.h"

namespace {

// The stage's recording renderer logs each draw operation, so the tests compare what was drawn
// without looking at pixels.
class Dialog : public ::testing::Test {
 protected:
  void SetUp() override { ASSERT_NE(renderer, nullptr); }
  UIDialog* dialog(int x, int y, int w, int h, UIWnd* parent = nullptr) {
    auto* d = new UIDialog;
    d->flags = WndVisible;
    d->setRect(x, y, w, h);
    ui.addWindow(d, parent);
    return d;
  }
  // A 60 x 18 button; tests pass flags of 0 or WndDisabled to make one hidden or disabled.
  UIButton* button(UIWnd* parent, int id, int x, int y, uint32_t flags = WndVisible) {
    auto* b = new UIButton;
    b->id = id;
    b->flags = flags;
    b->setRect(x, y, 60, 18);
    ui.addWindow(b, parent);
    return b;
  }
  UIWnd* build(const char* xml, const wchar_t* name) {
    // Clears the script first, so an earlier window definition with the same name is not the one
    // built.
    ui.uiScript.Clear();
    ui.uiScript.Parse(xml, nullptr, TIXML_ENCODING_LEGACY);
    return ui.createWindowByName(name, nullptr);
  }

  // Declared before the stage, so it is constructed first and destroyed after it, outliving the
  // dialogs that point at it.
  Texture fake;
  WidgetStage stage;
  UISys& s = stage.s;
  GenericUI& ui = stage.ui;
  RecordingRenderer* renderer = stage.renderer;
};

}  // namespace

// The 64 x 72 texture gives 16-pixel-wide side columns around a 32-pixel middle column, and three
// 24-pixel rows at sy 0, 24 and 48; on a 200 x 100 dialog the middles stretch to 200 - 32 = 168
// wide and 100 - 48 = 52 high.
TEST_F(Dialog, NinePiecesFromTheTexturesCornersAndTheTitleCentred) {
  fake.width = 64;
  fake.height = 72;
  UIDialog* d = dialog(20, 110, 200, 100);
  d->background = &fake;
  d->setText(L"Title");
  renderer->ops.clear();
  d->draw();
  struct Piece {
    const char* op;
    int x, y, w, h, sx, sy;
  };
  const Piece pieces[] = {
      {"masked", 20, 110, 16, 24, 0, 0},   {"image", 36, 110, 168, 24, 16, 0},  {"image", 204, 110, 16, 24, 48, 0},
      {"image", 20, 134, 16, 52, 0, 24},   {"image", 36, 134, 168, 52, 16, 24}, {"image", 204, 134, 16, 52, 48, 24},
      {"image", 20, 186, 16, 24, 0, 48},   {"image", 36, 186, 168, 24, 16, 48}, {"masked", 204, 186, 16, 24, 48, 48},
  };
  ASSERT_GE(renderer->ops.size(), 9u);
  for (size_t i = 0; i < 9; ++i) {
    const DrawOp& op = renderer->ops[i];
    const Piece& p = pieces[i];
    EXPECT_EQ(op.op, p.op) << i;
    EXPECT_EQ(op.texture, &fake) << i;
    EXPECT_EQ(std::vector<int>({op.x, op.y, op.w, op.h, op.sx, op.sy}), std::vector<int>({p.x, p.y, p.w, p.h, p.sx, p.sy}))
        << "piece " << i;
  }
  std::vector<DrawOp> title = renderer->glyphsOf(0);
  ASSERT_FALSE(title.empty());
  EXPECT_EQ(title[0].x, 20 + (200 - renderer->textWidth(0, L"Title")) / 2);
  // The title sits 2 pixels below the dialog's top edge, at 110 + 2.
  EXPECT_EQ(title[0].y, 112);
}

TEST_F(Dialog, NoFrameWithoutTextureAndNoPieceOfNoSize) {
  UIDialog* bare = dialog(0, 0, 100, 100);
  bare->background = nullptr;
  bare->setText(L"T");
  button(bare, 1, 10, 10);
  renderer->ops.clear();
  bare->draw();
  for (const DrawOp& op : renderer->ops) EXPECT_NE(op.op, "image");
  EXPECT_EQ(renderer->glyphsOf(0).size(), 1u);  // the title still
  EXPECT_FALSE(renderer->ops.empty());

  fake.width = 64;
  fake.height = 72;
  // At 20 x 30 the middle column would be 20 - 32 and the middle row 30 - 48 pixels, both below
  // zero, so only the four corner pieces are drawn.
  UIDialog* tiny = dialog(0, 0, 20, 30);  // smaller than two corners each way
  tiny->background = &fake;
  renderer->ops.clear();
  tiny->draw();
  for (const DrawOp& op : renderer->ops) {
    EXPECT_GT(op.w, 0);
    EXPECT_GT(op.h, 0);
  }
  EXPECT_EQ(renderer->ops.size(), 4u);  // the four corners
}

TEST_F(Dialog, CentredOnTheScreenWhateverTheScriptSays) {
  // The screen is 240 x 320, so a 240 x 160 dialog lands at ((240 - 240) / 2, (320 - 160) / 2) =
  // (0, 80), ignoring x='17' y='3'.
  UIWnd* d = build("<Window name='D' class='UIDialog' x='17' y='3' w='240' h='160'/>", L"D");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->rect.left, 0);
  EXPECT_EQ(d->rect.top, 80);
  EXPECT_EQ(d->rect.width(), 240);
  EXPECT_EQ(d->rect.height(), 160);
  ASSERT_NE(static_cast<UIDialog*>(d)->background, nullptr);
  EXPECT_EQ(static_cast<UIDialog*>(d)->background->name, L"interface\\window");
  ui.destroyWindow(d);

  // A texture of its own sizes it (here the full-screen frame); a missing one changes nothing.
  d = build("<Window name='D' class='UIDialog' w='100' h='50' texture='interface\\button-uparrow'/>", L"D");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(d->rect.width(), 32);
  EXPECT_EQ(d->rect.height(), 32);
  EXPECT_EQ(d->rect.left, 104);
  EXPECT_EQ(d->rect.top, 144);
  ui.destroyWindow(d);
  d = build("<Window name='D' class='UIDialog' w='100' h='50' texture='interface\\nothing'/>", L"D");
  ASSERT_NE(d, nullptr);
  EXPECT_EQ(static_cast<UIDialog*>(d)->background, nullptr);
  EXPECT_EQ(d->rect.left, 70);
  EXPECT_EQ(d->rect.top, 135);
}

TEST_F(Dialog, SetBackgroundCentresInTheParent) {
  UIWnd* holder = newUIWnd();
  holder->setRect(10, 10, 100, 60);
  holder->flags = WndVisible;
  ui.addWindow(holder, nullptr);
  UIDialog* d = dialog(0, 0, 5, 5, holder);
  d->setBackground(L"interface\\button-uparrow");
  // 34 = (100 - 32) / 2 and 14 = (60 - 32) / 2; the holder's own offset of 10 is not added.
  EXPECT_EQ(d->rect.left, 34);
  EXPECT_EQ(d->rect.top, 14);
  EXPECT_EQ(d->rect.width(), 32);
}

// The probe behind covers the whole screen and takes pen events, so anything it logs is an event
// the dialog let through.
TEST_F(Dialog, TakesEveryPressAndReleaseThatReachesIt) {
  std::vector<std::string> log;
  auto* behind = new ProbeWnd(L"UIWnd", &log);
  behind->name = "behind";
  behind->flags = WndVisible;
  behind->takes = true;
  behind->setRect(0, 0, 240, 320);
  ui.addWindow(behind, nullptr);
  UIDialog* d = dialog(20, 100, 200, 100);
  UIButton* b = button(d, 1, 10, 60);
  EXPECT_EQ(ui.root->onPenDown(25, 105), 1);  // inside the dialog, outside its button
  EXPECT_EQ(ui.root->onPenUp(25, 105), 1);
  EXPECT_TRUE(log.empty());
  EXPECT_EQ(ui.root->onPenDown(35, 165), 1);  // on the button
  EXPECT_EQ(focusedWnd, b);
  EXPECT_EQ(ui.root->onPenDown(5, 5), 1);  // beside the dialog: behind gets it
  EXPECT_EQ(log, std::vector<std::string>{"behind pendown 5,5"});
}

// Stepping the selector with id 5 changes its variable but does not end the run; the press and
// release on button 11 end it with 11.
TEST_F(Dialog, ShowModalEndsWithTheButtonsIdAndSelectorsDoNotEndIt) {
  texts.table[L"DialogTestChoice"] = L"Choice";
  UIWnd* d = build(
      "<Window name='Modal' class='UIDialog' w='200' h='100'>"
      "  <Window class='UISelect' id='5' varname='DialogTest' x='10' y='10' w='100' h='18'>"
      "    <Select value='DialogTestChoice'/><Select value='DialogTestChoice'/></Window>"
      "  <Window class='UIButton' id='10' x='10' y='60' w='60' h='18'/>"
      "  <Window class='UIButton' id='11' x='120' y='60' w='60' h='18'/>"
      "</Window>",
      L"Modal");
  ASSERT_NE(d, nullptr);
  // The dialog lies at (20, 110): selector (30, 120), buttons (30, 170) and (140, 170).
  schedulePen(s, 100, WM_LBUTTONDOWN, 40, 125);
  schedulePen(s, 110, WM_LBUTTONUP, 40, 125);  // steps the selector; the run goes on
  schedulePen(s, 200, WM_LBUTTONDOWN, 150, 175);
  schedulePen(s, 210, WM_LBUTTONUP, 150, 175);
  EXPECT_EQ(static_cast<UIDialog*>(d)->showModal(), 11);
  EXPECT_EQ(ui.getIntVar(L"DialogTest"), 1);
  // The modal run destroys the dialog when it ends, leaving the root with no children.
  EXPECT_EQ(ui.root->firstChild, nullptr);

  d = build(
      "<Window name='Modal' class='UIDialog' w='200' h='100'>"
      "  <Window class='UIButton' id='10' x='10' y='60' w='60' h='18'/></Window>",
      L"Modal");
  ASSERT_NE(d, nullptr);
  // No button is pressed, so the quit 100 ms later ends the run and showModal returns -1.
  scheduleQuit(s, standin::clockNow() + 100);
  EXPECT_EQ(static_cast<UIDialog*>(d)->showModal(), -1);
  EXPECT_EQ(ui.root->firstChild, nullptr);
  texts.table.erase(L"DialogTestChoice");
}

// The label is a plain UIWnd rather than a control, and the first two buttons are hidden or
// disabled, so focus goes to the third child button; the focus change also sets redraw.
TEST_F(Dialog, FocusFirstSkipsHiddenAndDisabledControls) {
  UIDialog* d = dialog(0, 0, 240, 320);
  auto* label = new UIWnd;  // not a control
  label->flags = WndVisible;
  ui.addWindow(label, d);
  button(d, 1, 0, 0, 0);                          // hidden
  button(d, 2, 0, 0, WndVisible | WndDisabled);  // disabled
  UIButton* third = button(d, 3, 0, 0);
  s.redraw = 0;
  d->focusFirst();
  EXPECT_EQ(focusedWnd, third);
  EXPECT_EQ(s.redraw, 1);

  UIDialog* empty = dialog(0, 0, 10, 10);
  // A dialog with no controls leaves the current focus as it was.
  empty->focusFirst();
  EXPECT_EQ(focusedWnd, third);  // nothing to focus: unchanged
}
