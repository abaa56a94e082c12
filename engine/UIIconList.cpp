/*
 * Implements the picture list on top of UIListBase: each item holds a sheet pointer and a packed
 * cell. Adding, clearing and stepping ask for a redraw, and changes are reported through the
 * base's select. The selection moves by setSelection, which clamps and scrolls as little as it
 * can, and by the arrows, whose click reaches the shared scrollByArrow through onScrollButton.
 */
#include "engine/UIIconList.h"

#include <algorithm>

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"

namespace {

constexpr int kMargin = 16;
constexpr Color kSelected = 0x19FF4A;
constexpr Color kRow = 0x505A00;
constexpr Color kRowFrame = 0x1E1E1E;

void requestRedraw() {
  if (sys) sys->redraw = 1;
}

}  // namespace

UIWnd* newUIIconList() { return new UIIconList; }

UIIconList::UIIconList() : UIListBase(L"UIIconList", onScrollButton) { rowHeight = 24; }

UIIconList::~UIIconList() = default;

void UIIconList::placeScrollButtons() {
  requestRedraw();
  const int h = rect.height();
  // The down arrow sits in the bottom 16-pixel margin: a list 200 high puts it at y 184.
  if (UIWnd* up = arrow(1)) up->setRect(0, 0, 32, 16);
  if (UIWnd* down = arrow(2)) down->setRect(0, h - 16, 32, 16);
}

void UIIconList::addItem(Texture* sheet, int32_t cell, intptr_t data) {
  requestRedraw();
  items.push_back(IconListItem{data, sheet, cell});
  if (selection == -1) {
    selection = 0;
    select(0, 0);
  }
}

void UIIconList::clear() {
  requestRedraw();
  items.clear();
  selection = -1;
  topRow = 0;
  select(0, -1);
}

void UIIconList::setSelection(int index) {
  const int i = std::max(index, 0);
  if (i < topRow) topRow = i;
  selection = std::min(i, itemCount() - 1);  // -1 on an empty list
  // Example with 5 rows, topRow 0 and 10 items: index 7 selects 7, and 7 - 0 >= 5 moves topRow to
  // 3, so item 7 is the last visible row.
  if (selection - topRow >= rows()) topRow = selection - rows() + 1;
  select(topRow, selection);
}

void UIIconList::stepSelection(int direction) {
  requestRedraw();
  setSelection(selection + direction);
}

void UIIconList::onScrollButton(int32_t, UIWnd* sender) {
  if (!sender->parent || !sender->parent->hasClass(L"UIIconList")) return;
  auto* list = static_cast<UIIconList*>(sender->parent);
  list->scrollByArrow(sender->id);
}

void UIIconList::draw() {
  GenericRender* r = sys->renderer;
  const Rect s = getScreenRect();
  const int innerTop = s.top + kMargin, innerBottom = s.bottom - kMargin;
  // Focus shows as two one-pixel bars just outside the left and right edges, spanning the rows
  // between the margins.
  if (focusedWnd == this) {
    r->frameRect(s.left - 4, innerTop, s.left - 3, innerBottom, kSelected);
    r->frameRect(s.right + 3, innerTop, s.right + 4, innerBottom, kSelected);
  }
  const int visible = rows(), count = itemCount();
  for (int i = 0; i < visible; ++i) {
    const int index = topRow + i, y = rowTop(s, i);
    r->fillRect(s.left, y, s.width(), rowHeight, index == selection ? kSelected : kRow);
    r->frameRect(s.left, y, s.right - 1, y + rowHeight, kRowFrame);
    if (index < 0 || index >= count || !items[index].sheet) continue;
    const uint32_t cell = static_cast<uint32_t>(items[index].cell);
    // The picture is centred across the width; cell 0x0203 takes the 24 x 24 block at column 3,
    // row 2, so the source point is (72, 48).
    r->drawImageMasked(s.left + (s.width() - rowHeight) / 2, y, rowHeight, rowHeight, items[index].sheet,
                       rowHeight * static_cast<int>(cell & 0xFF), rowHeight * static_cast<int>(cell >> 8 & 0xFF));
  }
  UIWnd::draw();
}
