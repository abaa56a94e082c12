/*
 * Implements the shared list machinery and the text list. UIListBase makes the two arrow buttons,
 * turns a height into whole rows, picks the tapped row and moves the selection for an arrow;
 * UIList adds owned items, colours and its own setSelection. Every selection change and every
 * clear goes out through select, so onSelect handlers run inside these methods and may destroy the
 * list, which onPenUp checks for.
 */
#include "engine/UIList.h"

#include <algorithm>

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/UIButton.h"
#include "engine/UIIconList.h"
#include "engine/XmlFile.h"

namespace {

constexpr int kMargin = 16;
constexpr Color kRowFrame = 0x1E1E1E;
constexpr Color kFocusFrame = 0xB4FF1E;

void requestRedraw() {
  if (sys) sys->redraw = 1;
}

// The script's colours are RGB; a default given in the same form becomes a Color here.
Color swapRedBlue(Color c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

}  // namespace

// ---- UIListBase ----

UIListBase::UIListBase(const wchar_t* className, UICallback scroll) : UIWnd(className) {
  GenericUI* ui = sys ? sys->ui : nullptr;
  GenericRender* r = sys ? sys->renderer : nullptr;
  if (!ui) return;
  const wchar_t* textures[] = {L"interface\\button-uparrow", L"interface\\button-downarrow"};
  for (int i = 0; i < 2; ++i) {
    auto* b = new UIButton;
    b->setTexture(r ? r->loadTexture(textures[i], false) : nullptr);
    b->flags |= WndVisible;
    // Ids 1 and 2 are how arrow() finds the buttons and how scrollByArrow tells up from down.
    b->id = i + 1;
    b->setCallback(scroll);
    ui->addWindow(b, this);
  }
}

// Example: height 200 less the two 16-pixel margins leaves 168, which at rowHeight 24 makes 7
// rows; a rowHeight of 0 gives 0 rather than a division.
int UIListBase::rows() const { return rowHeight > 0 ? std::max(0, (rect.height() - 2 * kMargin) / rowHeight) : 0; }

UIWnd* UIListBase::arrow(int id) { return sys && sys->ui ? sys->ui->findChild(id, this, true) : nullptr; }

int UIListBase::onPenUp(int x, int y) {
  requestRedraw();
  const Rect s = getScreenRect();
  const int visible = rows(), count = itemCount();
  for (int i = 0; i < visible; ++i) {
    const int index = topRow + i, top = rowTop(s, i);
    if (index < 0 || index >= count || y < top || y >= top + rowHeight) continue;
    // A tap on the row already selected reports nothing.
    if (index != selection) {
      selection = index;
      // The handler may destroy the list; the watch lets the method return without touching it
      // again.
      WidgetWatch self(this);
      select(i, index);
      if (self.gone()) return 1;  // the handler took the list with it
    }
    break;
  }
  return UIWnd::onPenUp(x, y);
}

// ---- Items ----

sListItemStr::sListItemStr(const std::wstring& t, const std::wstring& value)
    : sListItem(t, reinterpret_cast<intptr_t>(new std::wstring(value))) {}

sListItemStr::~sListItemStr() { delete reinterpret_cast<std::wstring*>(data); }

// ---- UIList ----

UIWnd* newUIList() { return new UIList; }

void registerListClasses(GenericUI& ui) {
  ui.registerWidgetClass(L"UIList", newUIList);
  ui.registerWidgetClass(L"UIIconList", newUIIconList);
}

UIList::UIList() : UIListBase(L"UIList", onScrollButton) {
  GenericRender* r = sys ? sys->renderer : nullptr;
  // Fixed now: a font given by the script later changes the text, not the rows.
  rowHeight = (r ? r->fontHeight(0) : 0) + 4;
}

// Unlinked already and about to go: no callback may see it (its handlers read the list's parent).
UIList::~UIList() { items.clear(); }

void UIList::loadFromXML(const TiXmlElement* element) {
  // readColorAttribute reports an absent attribute with false; the default is then swapped, so
  // 0xFFFFFFFF becomes 0x00FFFFFF and 0 stays 0.
  if (!readColorAttribute(element, "selColor", &selColor)) selColor = swapRedBlue(selColor);
  if (!readColorAttribute(element, "color", &color)) color = swapRedBlue(color);
}

void UIList::placeScrollButtons() {
  const int w = rect.width(), h = rect.height();
  GenericRender* r = sys->renderer;
  if (UIWnd* up = arrow(1)) up->setRect((w - 32) / 2, 0, 32, 16);
  if (UIWnd* down = arrow(2)) down->setRect((w - 32) / 2, h - (r ? r->fontHeight(font) : 16), 32, 16);
}

void UIList::addItem(const std::wstring& text, intptr_t data) {
  requestRedraw();
  items.emplace_back(new sListItem(text, data));
  if (selection == -1) {
    selection = 0;
    select(0, 0);
  }
}

void UIList::addItemStr(const std::wstring& text, const std::wstring& value) {
  requestRedraw();
  items.emplace_back(new sListItemStr(text, value));
  if (selection == -1) {
    selection = 0;
    select(0, 0);
  }
}

void UIList::clear() {
  requestRedraw();
  // Resetting each pointer first fixes the order in which the items are destroyed.
  for (auto& item : items) item.reset();  // first to last
  items.clear();
  selection = -1;
  topRow = 0;
  select(0, -1);
}

void UIList::setSelection(int index) {
  requestRedraw();
  const int count = itemCount();
  // Callers pass an item's index, or -1 for an empty list; anything else is brought into range.
  index = count == 0 ? -1 : std::clamp(index, 0, count - 1);
  selection = index;
  topRow = index;
  // Example: 10 items, 4 rows and index 8 give topRow 8, then 8 + 4 > 10 pulls it back to 6 so the
  // last page stays full.
  if (index + rows() > count) topRow = std::max(count - rows(), 0);
  select(topRow, selection);
}

void UIListBase::scrollByArrow(int arrowId) {
  // Any other id moves nothing but still reports through select.
  const int step = arrowId == 1 ? -1 : arrowId == 2 ? 1 : 0;
  selection = std::max(selection + step, 0);
  if (selection < topRow) topRow -= 1;
  selection = std::min(selection, itemCount() - 1);
  // Trace with selection 3 at topRow 3 and the up arrow: selection 2 < 3 scrolls topRow to 2. The
  // first value reported is the top row before a downward scroll, but after an upward one.
  const int32_t topBefore = topRow;
  if (selection - topRow >= rows()) topRow += 1;
  select(topBefore, selection);
}

void UIList::stepSelection(int direction) {
  if (items.empty()) return;
  setSelection(std::clamp(selection + direction, 0, itemCount() - 1));
}

void UIList::onScrollButton(int32_t, UIWnd* sender) {
  if (!sender->parent || !sender->parent->hasClass(L"UIList")) return;
  auto* list = static_cast<UIList*>(sender->parent);
  if (list->items.empty()) return;
  list->scrollByArrow(sender->id);
}

void UIList::draw() {
  GenericRender* r = sys->renderer;
  const Rect s = getScreenRect();
  const int visible = rows(), count = itemCount(), fh = r->fontHeight(font);
  for (int i = 0; i < visible; ++i) {
    const int index = topRow + i, y = rowTop(s, i);
    r->fillRect(s.left, y, s.width(), rowHeight, index == selection ? selColor : color);
    r->frameRect(s.left, y, s.right, y + rowHeight, kRowFrame);
    if (index >= 0 && index < count)
      r->drawText(font, s.left + 8, y + (rowHeight - fh) / 2 + 1, items[index]->text.c_str());
  }
  // Drawn after the rows, so the focus frame lies over them.
  if (focusedWnd == this) r->frameRect(s.left, s.top + kMargin, s.right, s.bottom - kMargin, kFocusFrame);
  UIWnd::draw();
}
