// Message boxes: their layout, the answers by key, digit and pen through the real main loop, quit,
// kinds that show nothing, and a box opened over another dialog.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Texture.h"
#include "engine/UIButton.h"
#include "engine/UIDialog.h"
#include "engine/UIMessageBox.h"
#include "standin.h"

namespace {

class MessageBox : public ::testing::Test {
 protected:
  // Every test measures and draws through the stage's recording renderer, so none can run without
  // it.
  void SetUp() override { ASSERT_NE(renderer, nullptr); }
  // The box while it is open, as the first wait of its run finds it.
  struct Seen {
    Rect box;
    std::vector<Rect> buttons;
    std::vector<std::wstring> texts;
    std::vector<int> ids, keyNums;
    bool centred = true, sharedTexture = true, onButton = true;
    int focusId = 0;  // the id of the focused button
  };
  // Snapshots the modal window from inside an answer callback, while the box is still open; it
  // treats every child of the box as a button, and the three flags stay true only if every button
  // passes.
  Seen look() {
    Seen seen;
    UIWnd* w = ui.modalWnd;
    EXPECT_TRUE(w && w->hasClass(L"UIDialog"));
    if (!w) return seen;
    seen.box = w->getScreenRect();
    // Counts the focus only when it sits on a child of the box, so a focus left on some other
    // window reads as 0.
    seen.focusId = focusedWnd && focusedWnd->parent == w ? focusedWnd->id : 0;
    const Texture* first = nullptr;
    for (UIWnd* c = w->firstChild; c; c = c->next) {
      auto* b = static_cast<UIButton*>(c);
      seen.buttons.push_back(b->rect);
      seen.texts.push_back(b->text);
      seen.ids.push_back(b->id);
      seen.keyNums.push_back(b->keyNum);
      seen.centred = seen.centred && b->center;
      if (!first) first = b->texture;
      // Stays true only while each button shares the first button's texture and that texture is
      // non-null.
      seen.sharedTexture = seen.sharedTexture && b->texture == first && first;
      seen.onButton = seen.onButton && b->callback == UIDialog::onButton && b->textKey.empty();
    }
    return seen;
  }
  // The key-up follows 20 ticks after the key-down, so each call is one full press as the main
  // loop sees it.
  void key(uint32_t at, int k) {
    scheduleKey(s, at, WM_KEYDOWN, k);
    scheduleKey(s, at + 20, WM_KEYUP, k);
  }

  WidgetStage stage;
  UISys& s = stage.s;
  GenericUI& ui = stage.ui;
  // Copied from the stage when the fixture is built, after `stage` itself, since members are set
  // up in declaration order.
  RecordingRenderer* renderer = stage.renderer;
};

}  // namespace

TEST_F(MessageBox, LayoutOfBothKindsFromTheTextAndTheButtonTexture) {
  const int fh = renderer->fontHeight(0);
  // Half the texture's height is the button height the layout uses.
  const int bh = renderer->loadTexture(L"interface\\button", false)->height / 2;
  const std::wstring longText =
      L"A much longer message that cannot stand on one line of two hundred and eight pixels and so wraps "
      L"at word boundaries over several lines";
  struct Case {
    std::wstring text;
    int kind;
  };
  for (const Case& c : {Case{L"Short", MessageOk}, Case{L"Short", MessageOkCancel}, Case{longText, MessageOkCancel}}) {
    Seen seen;
    // Runs on the box's first wait; the returned 1 becomes the box's answer.
    GameBoxAnswers answers([&](const GameBoxAnswers::Box&) {
      seen = look();
      return 1;
    });
    EXPECT_EQ(showMessageBox(c.text.c_str(), c.kind), 1);
    // A width of 208 leaves 16 pixels on each side of the 240-wide box, matching the message's
    // glyph at x 16.
    const int th = renderer->wrappedTextHeight(0, 208, c.text.c_str());
    const int height = th + fh + 56;
    EXPECT_EQ(seen.box.left, 0);
    EXPECT_EQ(seen.box.width(), 240);
    EXPECT_EQ(seen.box.height(), height);
    EXPECT_EQ(seen.box.top, (320 - height) / 2);
    const size_t n = c.kind == MessageOk ? 1 : 2;
    ASSERT_EQ(seen.buttons.size(), n);
    for (size_t i = 0; i < n; ++i) {
      // The row centred in the box; each button wide enough for "Cancel" beside its digit.
      EXPECT_EQ(seen.buttons[i].left, n == 1 ? 88 : 54 + 68 * static_cast<int>(i));
      EXPECT_EQ(seen.buttons[i].top, height - 2 * (bh + 4));
      EXPECT_EQ(seen.buttons[i].width(), 64);
      EXPECT_EQ(seen.buttons[i].height(), bh);
    }
    const std::vector<std::wstring> texts = {L"Ok", L"Cancel"};
    const std::vector<int> ids = {1, 2}, keyNums = {1, 3};
    // Only the first n captions, ids and digits apply, so the Ok box compares against {"Ok"}, {1}
    // and {1}.
    EXPECT_EQ(seen.texts, std::vector<std::wstring>(texts.begin(), texts.begin() + static_cast<long>(n)));
    EXPECT_EQ(seen.ids, std::vector<int>(ids.begin(), ids.begin() + static_cast<long>(n)));
    EXPECT_EQ(seen.keyNums, std::vector<int>(keyNums.begin(), keyNums.begin() + static_cast<long>(n)));
    EXPECT_TRUE(seen.centred && seen.sharedTexture && seen.onButton);
    ASSERT_FALSE(seen.buttons.empty());
    EXPECT_EQ(seen.focusId, 1);  // "Ok" has the first focus
    EXPECT_EQ(ui.root->firstChild, nullptr);  // gone afterwards
  }
  // One line in 13-pixel type: the box is 82 high at (0, 119); the caption fits its button.
  EXPECT_EQ(fh, 13);
  EXPECT_LE(renderer->textWidth(0, L"Cancel"), 40);
  // The long text must wrap to more than one line but fewer than five.
  EXPECT_LT(renderer->wrappedTextHeight(0, 208, longText.c_str()), 5 * fh);
  EXPECT_GT(renderer->wrappedTextHeight(0, 208, longText.c_str()), fh);
}

TEST_F(MessageBox, TheMessageWrapsFromItsCornerInsideTheFrame) {
  GameBoxAnswers answers([&](const GameBoxAnswers::Box&) {
    s.drawFrame();
    return 2;
  });
  EXPECT_EQ(showMessageBox(L"Two words", MessageOkCancel), 2);
  // Message height 13, plus 13 for the font, plus 56: 82 high, so top = (320 - 82) / 2 = 119 and
  // the first glyph sits at y 143.
  const int height = 13 + 13 + 56;
  const int top = (320 - height) / 2;
  std::vector<DrawOp> glyphs = renderer->glyphsOf(0);
  ASSERT_FALSE(glyphs.empty());
  EXPECT_EQ(glyphs[0].x, 16);  // "T" of the message
  EXPECT_EQ(glyphs[0].y, top + 24);
  int frame = 0;
  for (const DrawOp& op : renderer->ops)
    frame += (op.op == "image" || op.op == "masked") && op.texture && op.texture->name == L"interface\\window";
  // Counts the draws that use the window texture; the frame takes 9 of them.
  EXPECT_EQ(frame, 9);
}

TEST_F(MessageBox, AnsweredByKeysDigitsAndPenThroughTheMainLoop) {
  GameBoxAnswers answers([](const GameBoxAnswers::Box&) { return 0; });  // the scheduled input answers
  key(100, KeyAction);  // the first focus is on Ok
  EXPECT_EQ(showMessageBox(L"Sure?", MessageOkCancel), 1);
  // Each later box schedules its keys after the current clock, since the earlier runs have moved
  // it past 100.
  uint32_t t = standin::clockNow();
  key(t + 100, KeyRight);
  key(t + 200, KeyAction);
  EXPECT_EQ(showMessageBox(L"Sure?", MessageOkCancel), 2);
  t = standin::clockNow();
  // Cancel's digit is 3, not 2, as the layout test's keyNums {1, 3} show.
  key(t + 100, KeyDigit0 + 3);  // the smartphone's digit of Cancel
  EXPECT_EQ(showMessageBox(L"Sure?", MessageOkCancel), 2);
  t = standin::clockNow();
  key(t + 100, KeyDigit0 + 1);
  EXPECT_EQ(showMessageBox(L"Sure?", MessageOkCancel), 1);
  // By pen: Cancel lies at (122, top + H - 2 (bh + 4)) in the box at (0, top).
  const int bh = renderer->loadTexture(L"interface\\button", false)->height / 2;
  const int height = 13 + 13 + 56, top = (320 - height) / 2;
  // The middle of the button row: x 80 falls in Ok (54 to 118) and x 140 in Cancel (122 to 186).
  const int y = top + height - 2 * (bh + 4) + bh / 2;
  t = standin::clockNow();
  schedulePen(s, t + 100, WM_LBUTTONDOWN, 80, y);    // pressed on Ok...
  schedulePen(s, t + 110, WM_MOUSEMOVE, 140, y);     // ...moved onto Cancel...
  schedulePen(s, t + 120, WM_LBUTTONUP, 140, y);     // ...and released there
  EXPECT_EQ(showMessageBox(L"Sure?", MessageOkCancel), 2);
  // Five boxes shown, one per answer above.
  EXPECT_EQ(answers.count(L"Sure?"), 5u);
  EXPECT_EQ(ui.root->firstChild, nullptr);
}

TEST_F(MessageBox, QuitEndsItWithMinusOne) {
  GameBoxAnswers answers([](const GameBoxAnswers::Box&) { return 0; });
  scheduleQuit(s, 500);
  // The quit arrives at tick 500, while the box still waits, since the callback never answers.
  EXPECT_EQ(showMessageBox(L"Waiting", MessageOk), -1);
  EXPECT_EQ(ui.root->firstChild, nullptr);
}

TEST_F(MessageBox, OtherKindsShowNothing) {
  // With no callback, any box that did open would be recorded in `boxes`.
  GameBoxAnswers answers;
  // Only MessageOk and MessageOkCancel open a box; -1, 2 and 7 return 0 at once.
  for (int kind : {-1, 2, 7}) EXPECT_EQ(showMessageBox(L"Nothing", kind), 0);
  EXPECT_TRUE(answers.boxes.empty());
  EXPECT_EQ(ui.root->firstChild, nullptr);
  EXPECT_TRUE(standin::messageBoxes().empty());
}

TEST_F(MessageBox, OverADialogTheDialogGetsInputAndFocusBack) {
  auto* dialog = new UIDialog;
  dialog->flags = WndVisible;
  dialog->setRect(20, 40, 200, 200);
  ui.addWindow(dialog, nullptr);
  auto* first = new UIButton;
  first->flags = WndVisible;
  ui.addWindow(first, dialog);
  auto* second = new UIButton;
  second->flags = WndVisible;
  second->setRect(0, 30, 60, 18);
  ui.addWindow(second, dialog);
  // Sets up the state a running dialog would leave: the dialog modal and its second button
  // focused.
  ui.modalWnd = dialog;  // as inside the dialog's own run
  focusedWnd = second;
  GameBoxAnswers answers([&](const GameBoxAnswers::Box&) {
    EXPECT_EQ(ui.root->lastChild()->hasClass(L"UIDialog"), true);
    EXPECT_NE(ui.root->lastChild(), dialog);  // drawn over the dialog
    return 2;
  });
  EXPECT_EQ(showMessageBox(L"Inner", MessageOkCancel), 2);
  EXPECT_EQ(ui.modalWnd, dialog);
  EXPECT_EQ(focusedWnd, second);
  EXPECT_EQ(ui.root->lastChild(), dialog);
  // Puts the root back as the modal window, as it stood before the test.
  ui.modalWnd = ui.root;
}

TEST_F(MessageBox, BeforeTheInterfaceExistsThePlatformBoxAnswers) {
  UIWnd* root = ui.root;
  // With no root, the box goes to the platform, whose IDCANCEL answer comes back as 2.
  ui.root = nullptr;
  standin::setMessageBoxPolicy([](const standin::MessageBoxRecord&) { return IDCANCEL; });
  EXPECT_EQ(showMessageBox(L"Early", MessageOkCancel), 2);
  ASSERT_EQ(standin::messageBoxes().size(), 1u);
  EXPECT_EQ(standin::messageBoxes()[0].text, L"Early");
  // Restores the root so the stage still owns its window tree.
  ui.root = root;
}
