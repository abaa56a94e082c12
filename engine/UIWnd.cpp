#include "engine/UIWnd.h"

#include <cwchar>

#include "engine/TextTable.h"

UIWnd* focusedWnd = nullptr;
uint64_t destroyedWidgets = 0;

namespace {

// The watches alive now, newest first; they live on the stack, so they end in reverse order.
WidgetWatch* watches = nullptr;

bool takesInput(const UIWnd* w) { return w->isVisible() && w->isEnabled(); }

// Offers an event to the children, topmost first. `offer` calls the child's handler.
template <typename Offer>
int routeToChildren(const UIWnd* self, bool needsPoint, int x, int y, Offer offer) {
  for (UIWnd* c = self->lastChild(); c;) {
    if (takesInput(c) && (!needsPoint || c->getScreenRect().contains(x, y))) {
      WidgetWatch child(c);
      if (offer(c)) return 1;
      // A child that is gone took the event with it; its siblings may be gone too. (A child
      // destroyed with `this` is gone as well: children go first.)
      if (child.gone()) return 1;
    }
    c = c->prev;
  }
  return 0;
}

}  // namespace

UIWnd::UIWnd(const wchar_t* tag) : className(tag) {}

WidgetWatch::WidgetWatch(const UIWnd* widget) : watched_(widget), outer_(watches) { watches = this; }

WidgetWatch::~WidgetWatch() { watches = outer_; }

UIWnd::~UIWnd() {
  ++destroyedWidgets;
  for (WidgetWatch* w = watches; w; w = w->outer_)
    if (w->watched_ == this) w->watched_ = nullptr;
}

void UIWnd::draw() {
  for (UIWnd* c = firstChild; c; c = c->next)
    if (c->isVisible()) c->draw();
}

int UIWnd::onKeyUp(int key) {
  return routeToChildren(this, false, 0, 0, [key](UIWnd* c) { return c->onKeyUp(key); });
}

int UIWnd::onKeyDown(int key) {
  return routeToChildren(this, false, 0, 0, [key](UIWnd* c) { return c->onKeyDown(key); });
}

int UIWnd::onPenUp(int x, int y) {
  focusedWnd = nullptr;
  return routeToChildren(this, true, x, y, [x, y](UIWnd* c) { return c->onPenUp(x, y); });
}

int UIWnd::onPenDown(int x, int y) {
  return routeToChildren(this, true, x, y, [x, y](UIWnd* c) { return c->onPenDown(x, y); });
}

int UIWnd::onPenMove(int x, int y) {
  if (routeToChildren(this, true, x, y, [x, y](UIWnd* c) { return c->onPenMove(x, y); })) return 1;
  focusedWnd = this;
  return 0;
}

void UIWnd::loadFromXML(const TiXmlElement*) {}

void UIWnd::reloadText() {
  if (!textKey.empty()) text = texts.get(textKey);
  for (UIWnd* c = firstChild; c; c = c->next) c->reloadText();
}

void UIWnd::stepSelection(int) {}

void UIWnd::setRect(int x, int y, int width, int height) { rect = Rect{x, y, x + width, y + height}; }

Rect UIWnd::getScreenRect() const {
  if (!parent) return rect;
  Rect p = parent->getScreenRect();
  return Rect{rect.left + p.left, rect.top + p.top, rect.right + p.left, rect.bottom + p.top};
}

void UIWnd::fireCallback(int32_t argument) {
  if (callback) callback(argument, this);
}

void UIWnd::setText(const std::wstring& newText, const std::wstring& key) {
  text = newText;
  textKey = key;
}

bool UIWnd::hasClass(const wchar_t* tag) const { return className && std::wcscmp(className, tag) == 0; }

UIWnd* UIWnd::lastChild() const {
  UIWnd* c = firstChild;
  while (c && c->next) c = c->next;
  return c;
}
