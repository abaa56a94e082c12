// The window tree: links, routing order and hit rules, focus on pen moves, lookups, re-texting,
// and widgets destroyed by their own handlers.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "UITestSupport.h"
#include "engine/GenericUI.h"
#include "engine/TextTable.h"
#include "engine/UIWnd.h"

namespace {

using Log = std::vector<std::string>;

// Each test starts from a 240 by 320 probe named root that is both root and modal window. All
// probes share one log, and each handler logs before passing the event on, so ancestors appear
// before the child that got it.
class WindowTree : public ::testing::Test {
 protected:
  WindowTree() {
    // The root is made while ui.root is still null, so probe skips addWindow for it.
    ui.root = ui.modalWnd = probe("root", 0, 0, 240, 320, nullptr);
  }
  // A visible probe under `parent` (the root when null), or the root itself before there is one.
  ProbeWnd* probe(const std::string& name, int x, int y, int w, int h, UIWnd* parent) {
    auto* p = new ProbeWnd(L"UIWnd", &log);
    p->name = name;
    p->setRect(x, y, w, h);
    p->flags = WndVisible;
    // A null parent adds the probe under the root.
    if (ui.root) ui.addWindow(p, parent);
    return p;
  }
  std::vector<UIWnd*> children(UIWnd* parent) {
    // Walks the sibling list and checks every link: the parent, the back pointers, and no prev on
    // the first child.
    std::vector<UIWnd*> out;
    for (UIWnd* c = parent->firstChild; c; c = c->next) {
      EXPECT_EQ(c->parent, parent);
      if (c->next) {
        EXPECT_EQ(c->next->prev, c);
      }
      out.push_back(c);
    }
    if (!out.empty()) {
      EXPECT_EQ(out.front()->prev, nullptr);
    }
    return out;
  }
  Log log;
  GenericUI ui;
};

}  // namespace

TEST_F(WindowTree, AddAppendsAndDestroyUnlinksAnywhere) {
  UIWnd* a = probe("a", 0, 0, 10, 10, nullptr);
  UIWnd* b = probe("b", 0, 0, 10, 10, nullptr);
  UIWnd* c = probe("c", 0, 0, 10, 10, nullptr);
  UIWnd* d = probe("d", 0, 0, 10, 10, nullptr);
  EXPECT_EQ(children(ui.root), (std::vector<UIWnd*>{a, b, c, d}));
  // Removing the first, a middle and the last child must each keep the links intact.
  ui.destroyWindow(a);  // first
  EXPECT_EQ(children(ui.root), (std::vector<UIWnd*>{b, c, d}));
  ui.destroyWindow(c);  // middle
  EXPECT_EQ(children(ui.root), (std::vector<UIWnd*>{b, d}));
  ui.destroyWindow(d);  // last
  EXPECT_EQ(children(ui.root), (std::vector<UIWnd*>{b}));
  EXPECT_EQ(b->next, nullptr);
}

TEST_F(WindowTree, DestroyTakesTheSubtreeAndClearsFocusInIt) {
  UIWnd* panel = probe("panel", 0, 0, 100, 100, nullptr);
  UIWnd* inner = probe("inner", 0, 0, 50, 50, panel);
  UIWnd* leaf = probe("leaf", 0, 0, 10, 10, inner);
  UIWnd* other = probe("other", 0, 0, 10, 10, nullptr);
  focusedWnd = leaf;
  uint64_t before = destroyedWidgets;
  ui.destroyWindow(panel);
  // panel, inner and leaf: the count rises by one per widget of the subtree.
  EXPECT_EQ(destroyedWidgets - before, 3u);
  EXPECT_EQ(focusedWnd, nullptr);
  EXPECT_EQ(children(ui.root), std::vector<UIWnd*>{other});
  focusedWnd = other;
  ui.destroyWindow(probe("unrelated", 0, 0, 1, 1, nullptr));
  // Destroying a window outside the focused one's subtree leaves the focus alone.
  EXPECT_EQ(focusedWnd, other);
  // focusedWnd is a global; it is reset so later tests start unfocused.
  focusedWnd = nullptr;
}

TEST_F(WindowTree, ScreenRectAddsUpTheAncestors) {
  ui.root->setRect(5, 7, 240, 320);
  UIWnd* a = probe("a", 10, 20, 100, 100, nullptr);
  UIWnd* b = probe("b", 1, 2, 50, 50, a);
  UIWnd* c = probe("c", 3, 4, 8, 9, b);
  Rect r = c->getScreenRect();
  EXPECT_EQ(r.left, 5 + 10 + 1 + 3);
  EXPECT_EQ(r.top, 7 + 20 + 2 + 4);
  EXPECT_EQ(r.right, r.left + 8);
  EXPECT_EQ(r.bottom, r.top + 9);
}

TEST_F(WindowTree, TopmostVisibleEnabledChildUnderThePointTakesThePress) {
  ProbeWnd* under = probe("under", 0, 0, 100, 100, nullptr);
  ProbeWnd* over = probe("over", 50, 50, 100, 100, nullptr);
  // Both take the press, so the log ends at whichever child got it.
  under->takes = over->takes = true;
  struct Case {
    const char* what;
    uint32_t overFlags;
    int x, y;
    Log expected;
  };
  // Rectangles include their left and top edges and exclude the right and bottom ones. So x 100
  // misses under (0 to 99) but hits over (50 to 149). At (10, 100) under is missed by y and over
  // by x, so only the root logs.
  const Case cases[] = {
      {"overlap goes to the later child", WndVisible, 60, 60, {"root pendown 60,60", "over pendown 60,60"}},
      {"hidden child is skipped", 0, 60, 60, {"root pendown 60,60", "under pendown 60,60"}},
      {"disabled child is skipped", WndVisible | WndDisabled, 60, 60, {"root pendown 60,60", "under pendown 60,60"}},
      {"right edge is outside", WndVisible, 100, 60, {"root pendown 100,60", "over pendown 100,60"}},
      {"left edge is inside", WndVisible, 50, 10, {"root pendown 50,10", "under pendown 50,10"}},
      {"bottom edge is outside", WndVisible, 10, 100, {"root pendown 10,100"}},
  };
  for (const Case& c : cases) {
    over->flags = c.overFlags;
    log.clear();
    ui.root->onPenDown(c.x, c.y);
    EXPECT_EQ(log, c.expected) << c.what;
  }
}

TEST_F(WindowTree, KeysVisitChildrenLastToFirstUntilOneTakesIt) {
  probe("a", 0, 0, 1, 1, nullptr);
  ProbeWnd* b = probe("b", 0, 0, 1, 1, nullptr);
  ProbeWnd* c = probe("c", 0, 0, 1, 1, nullptr);
  c->flags |= WndDisabled;
  EXPECT_EQ(ui.root->onKeyUp(3), 0);
  // Children are tried last to first, and c is skipped as disabled. Neither the children nor the
  // root take the key, so the answer is 0.
  EXPECT_EQ(log, (Log{"root keyup 3", "b keyup 3", "a keyup 3"}));
  b->takes = true;
  log.clear();
  // b takes it, so a is never asked.
  EXPECT_EQ(ui.root->onKeyDown(4), 1);
  EXPECT_EQ(log, (Log{"root keydown 4", "b keydown 4"}));
}

TEST_F(WindowTree, PenMoveOffAPressedButtonFocusesTheParentAndBack) {
  UIWnd* dialog = probe("dialog", 0, 0, 200, 200, nullptr);
  auto* button = new TestButton;
  button->setRect(10, 10, 50, 20);
  button->flags = WndVisible;
  ui.addWindow(button, dialog);
  // The dialog is the modal window: the events go to it directly.
  dialog->onPenDown(20, 20);
  EXPECT_EQ(focusedWnd, button);
  // Moving off the pressed button hands the focus to its parent. Moving back over it presses it
  // again, since TestButton::onPenMove calls onPenDown.
  dialog->onPenMove(150, 150);
  EXPECT_EQ(focusedWnd, dialog);
  dialog->onPenMove(20, 15);
  EXPECT_EQ(focusedWnd, button);
  dialog->onPenUp(500, 500);  // released over nothing: no click, the focus is cleared
  EXPECT_EQ(focusedWnd, nullptr);
}

TEST_F(WindowTree, FindChildDirectOrDepthFirst) {
  UIWnd* a = probe("a", 0, 0, 1, 1, nullptr);
  UIWnd* a1 = probe("a1", 0, 0, 1, 1, a);
  UIWnd* b = probe("b", 0, 0, 1, 1, nullptr);
  UIWnd* b1 = probe("b1", 0, 0, 1, 1, b);
  a1->id = 7;
  b->id = 7;
  b1->id = 9;
  // Without depth, only the root's direct children are compared, which gives b. With depth, the
  // search goes depth-first in child order and finds a1 inside a first. From a, b1 lies outside
  // the searched subtree.
  EXPECT_EQ(ui.findChild(7, nullptr, false), b);
  EXPECT_EQ(ui.findChild(7, nullptr, true), a1);  // a's subtree before b
  EXPECT_EQ(ui.findChild(9, nullptr, false), nullptr);
  EXPECT_EQ(ui.findChild(9, nullptr, true), b1);
  EXPECT_EQ(ui.findChild(9, a, true), nullptr);
}

TEST_F(WindowTree, ReloadTextRefetchesKeyedTextsOnly) {
  UIWnd* keyed = probe("keyed", 0, 0, 1, 1, nullptr);
  UIWnd* hidden = probe("hidden", 0, 0, 1, 1, keyed);
  UIWnd* fixed = probe("fixed", 0, 0, 1, 1, nullptr);
  hidden->flags = 0;
  texts.table[L"TestGreeting"] = L"Hello";
  // reloadText fetches again any text that was set with a key, hidden windows included. A text set
  // without a key keeps its value and an empty key.
  keyed->setText(texts.get(L"TestGreeting"), L"TestGreeting");
  hidden->setText(texts.get(L"TestGreeting"), L"TestGreeting");
  fixed->setText(L"Fixed");
  texts.table[L"TestGreeting"] = L"Hallo";
  ui.root->reloadText();
  EXPECT_EQ(keyed->text, L"Hallo");
  EXPECT_EQ(hidden->text, L"Hallo");
  EXPECT_EQ(fixed->text, L"Fixed");
  EXPECT_TRUE(fixed->textKey.empty());
  // The entry is removed again, as texts is a global table.
  texts.table.erase(L"TestGreeting");
}

namespace {

// The callbacks and handlers here are plain functions without a UI argument, so they reach the
// manager through this global, set at the start of each test that uses it.
GenericUI* treeOwner = nullptr;
// A click that closes the button's whole panel, the button itself with it.
void closePanel(int32_t, UIWnd* sender) { treeOwner->destroyWindow(sender->parent); }

// Destroys itself and its siblings, then claims not to have taken the event.
class SelfDestroying : public UIWnd {
 public:
  // Returns 0 after removing panel2 together with itself and its sibling.
  int onPenDown(int, int) override {
    treeOwner->destroyWindow(parent);
    return 0;
  }
};

}  // namespace

// Run under AddressSanitizer, any touch of a destroyed widget fails these.
TEST_F(WindowTree, WidgetDestroyedByItsOwnCallbackIsNeverTouchedAgain) {
  treeOwner = &ui;
  ProbeWnd* below = probe("below", 0, 0, 240, 320, nullptr);
  below->takes = true;
  UIWnd* panel = probe("panel", 0, 0, 100, 100, nullptr);
  auto* button = new TestButton;
  button->setRect(0, 0, 50, 50);
  button->flags = WndVisible;
  button->setCallback(closePanel);
  ui.addWindow(button, panel);
  // sibling sits at 60,60, outside the press, and is destroyed with the panel.
  probe("sibling", 60, 60, 10, 10, panel);
  focusedWnd = button;
  log.clear();
  // The press lands on panel, the later child, and then on the button. The callback destroys
  // panel, and the routing answers 1 without offering the event to below.
  EXPECT_EQ(ui.root->onPenUp(10, 10), 1);
  EXPECT_EQ(children(ui.root), std::vector<UIWnd*>{below});
  EXPECT_EQ(focusedWnd, nullptr);
  EXPECT_EQ(log, (Log{"root penup 10,10", "panel penup 10,10"}));  // the event went no further

  // A handler that destroys its own parent and siblings and answers 0 stops the routing too.
  UIWnd* panel2 = probe("panel2", 0, 0, 100, 100, nullptr);
  probe("before", 0, 0, 50, 50, panel2);
  // bomb is added after before, so it is tried first at 10,10; the routing answers 1, and neither
  // before nor below is asked.
  auto* bomb = new SelfDestroying;
  bomb->setRect(0, 0, 50, 50);
  bomb->flags = WndVisible;
  ui.addWindow(bomb, panel2);
  log.clear();
  EXPECT_EQ(ui.root->onPenDown(10, 10), 1);
  EXPECT_EQ(log, (Log{"root pendown 10,10", "panel2 pendown 10,10"}));
  EXPECT_EQ(children(ui.root), std::vector<UIWnd*>{below});
}

namespace {

// Shows something for a moment (as a message box does: made, run, destroyed) and takes nothing.
class ShowsABox : public ProbeWnd {
 public:
  using ProbeWnd::ProbeWnd;
  int onPenDown(int x, int y) override {
    // The box is added under the root and destroyed at once, so a widget is destroyed during the
    // handler while every window on the event's path survives.
    auto* box = new UIWnd;
    treeOwner->addWindow(box, nullptr);
    treeOwner->destroyWindow(box);
    // takes is false here, so this returns what the children returned.
    return ProbeWnd::onPenDown(x, y);
  }
};

}  // namespace

TEST_F(WindowTree, AHandlerThatShowedABoxAndTookNothingPassesTheEventOn) {
  treeOwner = &ui;
  ProbeWnd* below = probe("below", 0, 0, 100, 100, nullptr);
  below->takes = true;
  auto* top = new ShowsABox(L"UIWnd", &log);
  top->name = "top";
  top->setRect(0, 0, 100, 100);
  top->flags = WndVisible;
  ui.addWindow(top, nullptr);
  log.clear();
  EXPECT_EQ(ui.root->onPenDown(10, 10), 1);
  // top took nothing, so the event goes on to below, which takes it.
  EXPECT_EQ(log, (Log{"root pendown 10,10", "top pendown 10,10", "below pendown 10,10"}));
  // Nothing took it: the routing answers 0, so the root's owner acts on the press itself.
  below->takes = false;
  log.clear();
  EXPECT_EQ(ui.root->onPenDown(10, 10), 0);
}
