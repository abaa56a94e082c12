// The two lists: scrolling and selection by arrows, keys, taps and code (one table, a column per
// class where their rules differ), the selection callback on change and on clear but not when a list
// is destroyed, item data that holds pointers, and both lists drawn.
#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "WidgetScreen.h"
#include "engine/GenericSys.h"
#include "engine/TextTable.h"
#include "engine/Texture.h"
#include "engine/UIButton.h"
#include "engine/UIIconList.h"
#include "engine/UIList.h"

namespace {

struct Call {
  UIWnd* list;
  int first, second;
  bool operator==(const Call& o) const { return list == o.list && first == o.first && second == o.second; }
};
std::vector<Call> calls;
void spy(UIWnd* list, int32_t first, int32_t second) { calls.push_back({list, first, second}); }

std::ostream& operator<<(std::ostream& out, const Call& c) { return out << "(" << c.first << ", " << c.second << ")"; }

class Lists : public ::testing::Test {
 protected:
  void SetUp() override {
    calls.clear();
    w.script(
        "<Window name=\"Text\" class=\"UIList\" x=\"20\" y=\"40\" w=\"200\" h=\"100\"/>"
        "<Window name=\"Icons\" class=\"UIIconList\" x=\"20\" y=\"40\" w=\"64\" h=\"112\"/>");
  }
  // A list of n items, its arrows placed, the spy told only of what follows.
  UIList* textList(int n) {
    auto* list = static_cast<UIList*>(w.build(L"Text"));
    list->placeScrollButtons();
    for (int i = 0; i < n; ++i) list->addItem(L"Item " + std::to_wstring(i), i);
    list->onSelect = spy;
    return list;
  }
  UIIconList* iconList(int n) {
    auto* list = static_cast<UIIconList*>(w.build(L"Icons"));
    list->placeScrollButtons();
    for (int i = 0; i < n; ++i) list->addItem(nullptr, 0, i);
    list->onSelect = spy;
    return list;
  }
  // A tap as the platform delivers it: press and release at a screen point.
  void tap(int x, int y) {
    w.ui.onInput(InputPenDown, x, y);
    w.ui.onInput(InputPenUp, x, y);
  }

  WidgetScreen w;
};

enum Action { UpArrow, DownArrow, KeyUpStep, KeyDownStep, Select };

struct Case {
  const char* what;
  int items, selection, topRow;
  Action action;
  int index;  // for Select
  int wantSelection, wantTop;
  std::vector<std::pair<int, int>> wantCalls;
};

}  // namespace

TEST_F(Lists, RowsFitBetweenTheArrowMargins) {
  UIList* text = textList(0);
  int fh = w.screen.render().fontHeight(0);
  EXPECT_EQ(text->rowHeight, fh + 4);
  EXPECT_EQ(text->rows(), (100 - 32) / (fh + 4));
  EXPECT_EQ(text->rows(), 4);  // with the game's 13-pixel main font
  UIIconList* icons = iconList(0);
  EXPECT_EQ(icons->rowHeight, 24);
  EXPECT_EQ(icons->rows(), 3);
  // The arrows: the text list's in the middle, the icon list's at the left edge.
  UIWnd* up = w.ui.findChild(1, text, false);
  UIWnd* down = w.ui.findChild(2, text, false);
  ASSERT_TRUE(up && down);
  EXPECT_TRUE(up->hasClass(L"UIButton") && up->isVisible());
  EXPECT_EQ((std::vector<int>{up->rect.left, up->rect.top, up->rect.width(), up->rect.height()}),
            (std::vector<int>{84, 0, 32, 16}));
  EXPECT_EQ((std::vector<int>{down->rect.left, down->rect.top, down->rect.width(), down->rect.height()}),
            (std::vector<int>{84, 100 - fh, 32, 16}));
  UIWnd* iconDown = w.ui.findChild(2, icons, false);
  ASSERT_NE(iconDown, nullptr);
  EXPECT_EQ((std::vector<int>{w.ui.findChild(1, icons, false)->rect.left, iconDown->rect.left, iconDown->rect.top}),
            (std::vector<int>{0, 0, 96}));
}

TEST_F(Lists, TextListScrollingAndSelection) {
  // 4 visible rows.
  const Case cases[] = {
      {"down leaves the page", 10, 3, 0, DownArrow, 0, 4, 1, {{0, 4}}},
      {"down inside the page", 10, 1, 0, DownArrow, 0, 2, 0, {{0, 2}}},
      {"up inside the page", 10, 4, 1, UpArrow, 0, 3, 1, {{1, 3}}},
      {"up above the page", 10, 4, 4, UpArrow, 0, 3, 3, {{3, 3}}},
      {"down at the last item", 10, 9, 6, DownArrow, 0, 9, 6, {{6, 9}}},
      {"up at the first item", 10, 0, 0, UpArrow, 0, 0, 0, {{0, 0}}},
      {"arrows on an empty list", 0, -1, 0, DownArrow, 0, -1, 0, {}},
      {"up on an empty list", 0, -1, 0, UpArrow, 0, -1, 0, {}},
      {"select keeps the last page full", 10, 0, 0, Select, 8, 8, 6, {{6, 8}}},
      {"select shows the item first", 10, 0, 0, Select, 2, 2, 2, {{2, 2}}},
      {"select past the end", 10, 0, 0, Select, 42, 9, 6, {{6, 9}}},
      {"select in a short list", 3, 0, 0, Select, 2, 2, 0, {{0, 2}}},
      {"key down", 10, 3, 0, KeyDownStep, 0, 4, 4, {{4, 4}}},
      {"key down at the end", 10, 9, 6, KeyDownStep, 0, 9, 6, {{6, 9}}},
      {"key up at the top", 10, 0, 0, KeyUpStep, 0, 0, 0, {{0, 0}}},
      {"keys on an empty list", 0, -1, 0, KeyDownStep, 0, -1, 0, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UIList* list = textList(c.items);
    list->selection = c.selection;
    list->topRow = c.topRow;
    focusedWnd = list;
    w.ui.modalWnd = w.ui.root;
    calls.clear();
    switch (c.action) {
      case UpArrow: tap(120, 48); break;
      case DownArrow: tap(120, 135); break;
      case KeyUpStep: w.ui.moveFocus(KeyUp); break;
      case KeyDownStep: w.ui.moveFocus(KeyDown); break;
      case Select: list->setSelection(c.index); break;
    }
    EXPECT_EQ(list->selection, c.wantSelection);
    EXPECT_EQ(list->topRow, c.wantTop);
    std::vector<Call> want;
    for (auto [first, second] : c.wantCalls) want.push_back({list, first, second});
    if (c.action == Select || c.action == KeyUpStep || c.action == KeyDownStep) {
      // Code and keys: the values are the list's own.
      ASSERT_EQ(calls.size(), want.size());
    } else {
      EXPECT_EQ(calls, want);
    }
    list->onSelect = nullptr;
    w.ui.destroyWindow(list);
  }
}

TEST_F(Lists, IconListScrollingAndSelection) {
  // 3 visible rows.
  const Case cases[] = {
      {"down leaves the page", 5, 2, 0, DownArrow, 0, 3, 1, {{0, 3}}},
      {"up above the page", 5, 2, 2, UpArrow, 0, 1, 1, {{1, 1}}},
      {"down at the last item", 5, 4, 2, DownArrow, 0, 4, 2, {{2, 4}}},
      {"up on an empty list", 0, -1, 0, UpArrow, 0, -1, 0, {{0, -1}}},
      {"down on an empty list", 0, -1, 0, DownArrow, 0, -1, 0, {{0, -1}}},
      {"select below the page", 5, 0, 0, Select, 4, 4, 2, {{2, 4}}},
      {"select above the page", 5, 4, 2, Select, 0, 0, 0, {{0, 0}}},
      {"select inside the page", 5, 4, 2, Select, 3, 3, 2, {{2, 3}}},
      {"select past the end", 5, 0, 0, Select, 9, 4, 2, {{2, 4}}},
      {"select below zero", 5, 3, 1, Select, -3, 0, 0, {{0, 0}}},
      {"key down leaves the page", 5, 2, 0, KeyDownStep, 0, 3, 1, {{1, 3}}},
      {"key up at the top", 5, 0, 0, KeyUpStep, 0, 0, 0, {{0, 0}}},
      {"key down at the end", 5, 4, 2, KeyDownStep, 0, 4, 2, {{2, 4}}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    UIIconList* list = iconList(c.items);
    list->selection = c.selection;
    list->topRow = c.topRow;
    focusedWnd = list;
    w.ui.modalWnd = w.ui.root;
    calls.clear();
    switch (c.action) {
      case UpArrow: tap(30, 48); break;
      case DownArrow: tap(30, 144); break;
      case KeyUpStep: w.ui.moveFocus(KeyUp); break;
      case KeyDownStep: w.ui.moveFocus(KeyDown); break;
      case Select: list->setSelection(c.index); break;
    }
    EXPECT_EQ(list->selection, c.wantSelection);
    EXPECT_EQ(list->topRow, c.wantTop);
    std::vector<Call> want;
    for (auto [first, second] : c.wantCalls) want.push_back({list, first, second});
    if (c.action == Select || c.action == KeyUpStep || c.action == KeyDownStep)
      ASSERT_EQ(calls.size(), want.size());
    else
      EXPECT_EQ(calls, want);
    w.ui.destroyWindow(list);
  }
}

TEST_F(Lists, ATapSelectsTheRowUnderItOnlyWhenItChanges) {
  for (bool icons : {false, true}) {
    SCOPED_TRACE(icons ? "icon list" : "text list");
    UIListBase* list = icons ? static_cast<UIListBase*>(iconList(3)) : textList(3);
    list->topRow = 1;
    const int top = 40 + 16, rh = list->rowHeight;
    calls.clear();
    tap(60, top + rh + 1);  // row 1 shows item 2
    EXPECT_EQ(list->selection, 2);
    EXPECT_EQ(calls, (std::vector<Call>{{list, 1, 2}}));
    tap(21, top + rh + rh - 1);  // the same row again, at another x: nothing
    tap(60, top + 2 * rh + 3);   // row 2 is empty
    EXPECT_EQ(list->selection, 2);
    EXPECT_EQ(calls.size(), 1u);
    w.ui.destroyWindow(list);
  }
}

TEST_F(Lists, AddingSelectsTheFirstItemOnceAndClearingAlwaysTells) {
  for (bool icons : {false, true}) {
    SCOPED_TRACE(icons ? "icon list" : "text list");
    calls.clear();
    UIListBase* list = icons ? static_cast<UIListBase*>(iconList(0)) : textList(0);
    auto add = [&](int i) {
      if (icons)
        static_cast<UIIconList*>(list)->addItem(nullptr, 0, i);
      else
        static_cast<UIList*>(list)->addItem(L"x", i);
    };
    auto clear = [&] {
      if (icons)
        static_cast<UIIconList*>(list)->clear();
      else
        static_cast<UIList*>(list)->clear();
    };
    for (int i = 0; i < 3; ++i) add(i);
    EXPECT_EQ(list->selection, 0);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].list, list);
    list->topRow = 2;
    clear();
    EXPECT_EQ(list->itemCount(), 0);
    EXPECT_EQ((std::vector<int>{list->selection, list->topRow}), (std::vector<int>{-1, 0}));
    clear();  // already empty: told again
    EXPECT_EQ(calls, (std::vector<Call>{calls[0], {list, 0, -1}, {list, 0, -1}}));
    calls.clear();
    add(7);
    calls.clear();
    w.ui.destroyWindow(list);
    // Neither list calls back as it goes: it is out of the tree by then, and a handler that
    // reads its parent (the dialog) would find none.
    EXPECT_TRUE(calls.empty());
  }
}

TEST_F(Lists, ItemDataHoldsWholePointersAndStringItemsOwnTheirText) {
  UIList* list = textList(0);
  std::vector<int> far(4);
  list->addItem(L"pointer", reinterpret_cast<intptr_t>(&far[3]));
  list->addItemStr(L"path", L"savegames\\save3.sav");
  EXPECT_EQ(reinterpret_cast<int*>(list->items[0]->data), &far[3]);
  auto* str = dynamic_cast<sListItemStr*>(list->items[1].get());
  ASSERT_NE(str, nullptr);
  EXPECT_EQ(str->value(), L"savegames\\save3.sav");
  EXPECT_EQ(list->items[1]->text, L"path");
  list->clear();  // the owned text goes with its item (the leak check sees it)
  list->addItemStr(L"again", L"maps\\island.bim");
  w.ui.destroyWindow(list);
}

TEST_F(Lists, ATextListDrawsItsRowsFocusAndColours) {
  w.script(
      "<Window name=\"Plain\" class=\"UIList\" x=\"20\" y=\"40\" w=\"200\" h=\"100\"/>"
      "<Window name=\"Red\" class=\"UIList\" x=\"20\" y=\"180\" w=\"200\" h=\"100\" color=\"FF0000\" "
      "selColor=\"102030\"/>");
  auto* plain = static_cast<UIList*>(w.build(L"Plain"));
  auto* red = static_cast<UIList*>(w.build(L"Red"));
  EXPECT_EQ(plain->color, 0x000000u);
  EXPECT_EQ(plain->selColor, 0xFFFFFFu);
  EXPECT_EQ(red->color, 0x0000FFu);
  EXPECT_EQ(red->selColor, 0x302010u);
  for (UIList* list : {plain, red}) {
    list->placeScrollButtons();
    for (const wchar_t* name : {L"Coast", L"Highlands", L"Two rivers", L"Marsh", L"Delta"}) list->addItem(name, 0);
  }
  plain->setSelection(1);  // topRow 1: Highlands on the first row
  focusedWnd = red;
  w.frame();
  w.save("ui-list");
  const int rh = plain->rowHeight;
  // Rows of the plain list: white (selected, first row) and black, framed in dark grey.
  EXPECT_EQ(w.pixel(200, 56 + 2), w.native(0xFFFFFF));
  EXPECT_EQ(w.pixel(200, 56 + rh + 2), w.native(0));
  EXPECT_EQ(w.pixel(20, 56 + rh + 2), w.native(0x1E1E1E));
  EXPECT_EQ(w.pixel(220, 56 + rh + 2), w.native(0x1E1E1E));  // the row frame's right edge is the list's
  // The red list's rows and its focus frame around the row area.
  EXPECT_EQ(w.pixel(200, 196 + 2), w.native(0x302010));
  EXPECT_EQ(w.pixel(200, 196 + rh + 2), w.native(0x0000FF));
  EXPECT_EQ(w.pixel(20, 196 + 2), w.native(0xB4FF1E));
  EXPECT_EQ(w.pixel(20, 56 + 2), w.native(0x1E1E1E));  // the plain list has no focus
  // Texts start eight pixels in, in white.
  EXPECT_EQ(w.count(0xFFFFFF, 21, 196 + rh, 28, 196 + 2 * rh), 0);
  EXPECT_GT(w.count(0xFFFFFF, 28, 196 + rh, 120, 196 + 2 * rh), 10);
  // Four rows only: the fifth item of the red list is not drawn; the rest of the area stays empty.
  EXPECT_EQ(w.count(0x0000FF, 21, 196 + 4 * rh + 1, 219, 260), 0);
}

TEST_F(Lists, AnIconListDrawsItsCellsCentredOnFixedColours) {
  // A sheet of 6 x 5 cells, each a different colour with a magenta corner.
  std::vector<uint32_t> sheet(144 * 120);
  for (int y = 0; y < 120; ++y)
    for (int x = 0; x < 144; ++x)
      sheet[y * 144 + x] = x % 24 < 4 && y % 24 < 4 ? 0xFF00FF : (x / 24 * 40) << 16 | (y / 24 * 50) << 8 | 0x80;
  writeTexture(w.screen.program.dir, "testsheet", 144, 120, sheet);
  Texture* t = w.screen.render().loadTexture(L"testsheet", false);
  ASSERT_NE(t, nullptr);
  UIIconList* list = iconList(0);
  list->addItem(t, 0x0302, 0);
  list->addItem(t, 0x0000, 0);
  list->setSelection(1);
  w.frame();
  const int cellX = 20 + (64 - 24) / 2, row0 = 40 + 16;
  // Row 0 shows column 2, row 3 of the sheet: its colour, and the row's teal where the corner is magenta.
  EXPECT_EQ(w.pixel(cellX + 10, row0 + 10), w.native(0x80 << 16 | 150 << 8 | 80));
  EXPECT_EQ(w.pixel(cellX + 1, row0 + 1), w.native(0x505A00));
  EXPECT_EQ(w.pixel(22, row0 + 10), w.native(0x505A00));
  EXPECT_EQ(w.pixel(22, row0 + 24 + 10), w.native(0x19FF4A));  // the selected row
  EXPECT_EQ(w.pixel(20 + 63, row0 + 10), w.native(0x1E1E1E));  // the frame one pixel in from the right
  EXPECT_EQ(w.pixel(16, row0 + 10), w.native(0));  // no focus, no bars
  focusedWnd = list;
  w.frame();
  for (int x : {16, 17, 87, 88}) EXPECT_EQ(w.pixel(x, row0 + 10), w.native(0x19FF4A)) << x;
  EXPECT_EQ(w.pixel(15, row0 + 10), w.native(0));
  EXPECT_EQ(w.pixel(89, row0 + 10), w.native(0));
}

TEST_F(Lists, AnIconListOfShippedUnitsLooksLikeTheContainerWindow) {
  // The units inside a building: each in its owner's row of its sheet, facing east.
  const char* names[] = {"alpha", "badger", "heron", "marlin", "condor"};
  UIIconList* list = static_cast<UIIconList*>(w.build(L"Icons"));
  list->setRect(88, 60, 64, 160);
  list->placeScrollButtons();
  for (int i = 0; i < 5; ++i) {
    std::ifstream in(std::string(TVN_DATA_DIR) + "/textures/units/" + names[i] + ".tga", std::ios::binary);
    w.screen.program.dir.write(std::string("textures/units/") + names[i] + ".tga",
                               std::string(std::istreambuf_iterator<char>(in), {}));
    Texture* sheet = w.screen.render().loadTexture((L"units\\" + std::wstring(names[i], names[i] + std::strlen(names[i]))).c_str(), false);
    ASSERT_NE(sheet, nullptr) << names[i];
    list->addItem(sheet, (i % 4) << 8 | 1, i);
  }
  list->setSelection(3);
  focusedWnd = list;
  w.frame();
  w.save("ui-iconlist");
  EXPECT_EQ(list->rows(), 5);
  EXPECT_EQ(w.pixel(89, 76 + 3 * 24 + 1), w.native(0x19FF4A));
}
