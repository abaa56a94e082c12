#include "engine/UIMenu.h"

#include <tinyxml.h>

#include <algorithm>
#include <cstring>

#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Log.h"
#include "engine/Text.h"
#include "engine/Texture.h"
#include "engine/UIButton.h"
#include "engine/XmlFile.h"

UIMenu* mainMenu = nullptr;

namespace {

constexpr int kColumnWidth = 240;

void requestRedraw() {
  if (sys) sys->redraw = 1;
}

Color swapRedBlue(Color c) { return (c & 0xFF) << 16 | (c & 0xFF00) | (c >> 16 & 0xFF); }

GenericRender* renderer() { return sys ? sys->renderer : nullptr; }

Texture* interfaceTexture(const char* name) {
  GenericRender* r = renderer();
  if (!name || !r) return nullptr;
  return r->loadTexture((L"interface\\" + narrowToWide(name)).c_str(), false);
}

bool isItem(const UIWnd* w) { return w->isVisible() && w->hasClass(L"UIButton"); }

bool isChildOf(const UIWnd* child, const UIWnd* parent) {
  for (const UIWnd* c = parent->firstChild; c; c = c->next)
    if (c == child) return true;
  return false;
}

}  // namespace

// ---- UIMenu ----

UIWnd* newUIMenu() { return new UIMenu; }

void registerMenuClasses(GenericUI& ui) {
  ui.registerWidgetClass(L"UIMenu", newUIMenu);
  ui.registerWidgetClass(L"UISubmenu", newUISubmenu);
}

UIMenu::UIMenu() : UIWnd(L"UIMenu") { mainMenu = this; }

UIMenu::~UIMenu() {
  if (mainMenu == this) mainMenu = nullptr;
}

int UIMenu::stripHeight() const { return texture ? texture->height / 2 : 0; }

int UIMenu::itemHeight() const { return itemTexture ? itemTexture->height / 2 : 0; }

int UIMenu::stripTop() const {
  GenericRender* r = renderer();
  return valign == 1 ? 0 : (r ? r->height : 0) - stripHeight();
}

void UIMenu::loadFromXML(const TiXmlElement* element) {
  if (const char* v = element->Attribute("valign")) {
    if (std::strcmp(v, "top") == 0) valign = 1;
    if (std::strcmp(v, "bottom") == 0) valign = 0;
  }
  texture = interfaceTexture(element->Attribute("texture"));
  // Without its texture the bar has no strip: it draws none and claims no press.
  if (!texture) writeLog(L"UIMenu: the bar texture is missing\n");
  itemTexture = interfaceTexture(element->Attribute("itemtex"));
  if (!itemTexture) itemTexture = texture;
}

void UIMenu::layout() {
  GenericRender* r = renderer();
  const int w = r ? r->width : kColumnWidth, h = r ? r->height : 0;
  setRect((w - kColumnWidth) / 2, 0, kColumnWidth, h);
  const int ys = stripTop();
  int x = 0;
  for (UIWnd* c = firstChild; c; c = c->next) {
    if (!isItem(c)) continue;
    auto* b = static_cast<UIButton*>(c);
    if (texture) b->setTexture(texture);
    b->autosize = 1;
    b->setPosition(x, ys);
    b->setCallback(onButton);
    x += b->rect.width();
  }
}

void UIMenu::reloadText() {
  UIWnd::reloadText();
  layout();
}

void UIMenu::draw() {
  const Rect s = getScreenRect();
  if (texture) sys->renderer->drawImage(s.left, stripTop(), s.width(), stripHeight(), texture, 0, 0);
  UIWnd::draw();
}

int UIMenu::onPenDown(int x, int y) {
  requestRedraw();
  if (UIWnd::onPenDown(x, y)) return 1;
  closeSubmenu();
  const Rect s = getScreenRect();
  const int ys = stripTop();
  return x >= s.left && x <= s.right && y >= ys && y < ys + stripHeight() ? 1 : 0;
}

void UIMenu::onButton(int32_t argument, UIWnd* sender) {
  if (!mainMenu) return;
  if (sender->hasClass(L"UIButton")) {
    // A copy: opening the popup may destroy the sender and its strparam with it.
    std::wstring name = static_cast<UIButton*>(sender)->strparam;
    if (!name.empty()) {
      mainMenu->openSubmenu(sender, name);
      return;
    }
  }
  if (mainMenu->callback) mainMenu->callback(argument, sender);
}

void UIMenu::openSubmenu(UIWnd* button, const std::wstring& name) {
  requestRedraw();
  // Taken now: the button may be an item of the popup closed below. An item's rectangle is
  // relative to its popup; in bar coordinates the new popup stands by the item on the screen.
  const int buttonId = button->id;
  const Rect bar = getScreenRect(), screen = button->getScreenRect();
  const Rect at{screen.left - bar.left, screen.top - bar.top, screen.right - bar.left, screen.bottom - bar.top};
  closeSubmenu();

  popup = sys->ui->createWindowByName(name, this);
  if (!popup) return;
  popup->id = buttonId | 0x100;

  const int ih = itemHeight();
  int widthMax = 0, total = 0;
  for (UIWnd* c = popup->firstChild; c; c = c->next) {
    if (!isItem(c)) continue;
    widthMax = std::max(widthMax, static_cast<UIButton*>(c)->widthForText(c->font, c->text.c_str()));
    total += ih;
  }
  const int x = at.left + widthMax <= kColumnWidth ? at.left : kColumnWidth - widthMax;
  int y = valign == 1 ? at.bottom : at.top - total;
  // A popup taller than the room beside its button stays on the screen.
  GenericRender* r = renderer();
  y = std::max(0, std::min(y, (r ? r->height : rect.height()) - total));
  popup->setRect(x, y, widthMax, total);
  popup->flags |= WndVisible;

  int itemTop = 0;
  for (UIWnd* c = popup->firstChild; c; c = c->next) {
    if (!isItem(c)) continue;
    auto* b = static_cast<UIButton*>(c);
    if (itemTexture) b->setTexture(itemTexture);
    b->setRect(0, itemTop, widthMax, ih);
    b->setCallback(onButton);
    itemTop += ih;
  }
  takePopupFocus();
}

void UIMenu::closeSubmenu() {
  if (!popup) return;
  UIWnd* open = popup;
  popup = nullptr;
  // Gone already if someone else destroyed it; destroyWindow gives the input back to the root
  // when the popup held it, and clears the focus when an item had it.
  if (isChildOf(open, this)) sys->ui->destroyWindow(open);
}

// ---- UISubmenu ----

UIWnd* newUISubmenu() { return new UISubmenu; }

UISubmenu::UISubmenu() : UIWnd(L"UISubmenu") {}

UISubmenu::~UISubmenu() = default;

void UISubmenu::loadFromXML(const TiXmlElement* element) {
  if (!readColorAttribute(element, "lightColor", &lightColor)) lightColor = swapRedBlue(lightColor);
  if (!readColorAttribute(element, "darkColor", &darkColor)) darkColor = swapRedBlue(darkColor);
}

void UISubmenu::draw() {
  UIWnd::draw();
  const Rect s = getScreenRect();
  sys->renderer->frameRect2(s.left, s.top, s.right - 1, s.bottom - 1, darkColor, lightColor);
}

int UISubmenu::onKeyDown(int key) {
  if (key != KeyLeft && key != KeyRight) return 0;
  if (mainMenu) mainMenu->closeSubmenu();  // this popup is gone now
  return 1;
}
