/*
 * Fills and draws the unit guide dialog for one unit type at a time, on one of two pages: the
 * description text, or the picture with armour, move, sight and ability icons. showType is where
 * the picture, the texts, the icons, the button callbacks and the page visibility are all set
 * again. The toggle and paging callbacks find their guide by walking up from the pressed button
 * and call it again. draw adds the picture and the sprite over the dialog only on the picture
 * page.
 */
#include "screens/UIUnitGuideWindow.h"

#include <cwctype>

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Text.h"
#include "engine/TextTable.h"
#include "engine/Texture.h"
#include "engine/UIStatic.h"
#include "game/UnitType.h"

namespace {

GenericRender* renderer() { return sys ? sys->renderer : nullptr; }

// The controls of each page.
const int picturePage[] = {GuidePicture, GuideSprite, GuidePicturePart, GuideArmorLabel, GuideArmor,
                           GuideMoveLabel, GuideMove, GuideSightLabel, GuideSight, GuideTransportIcon,
                           GuideCaptureIcon};

void setShown(UIWnd* w, bool shown) {
  if (!w) return;
  if (shown)
    w->flags |= WndVisible;
  else
    w->flags &= ~WndVisible;
}

void setIcon(UIWnd* w, int icon) {
  if (w && w->hasClass(L"UIStatic")) static_cast<UIStatic*>(w)->icon = icon;
}

// The walk goes up through every ancestor, so a button nested inside child windows still finds its
// guide; null when none is one.
UIUnitGuideWindow* guideOf(UIWnd* sender) {
  for (UIWnd* w = sender ? sender->parent : nullptr; w; w = w->parent)
    if (auto* guide = dynamic_cast<UIUnitGuideWindow*>(w)) return guide;
  return nullptr;
}

}  // namespace

UIWnd* UIUnitGuideWindow::control(int id) const {
  // The search is recursive, so controls inside nested children are found too.
  return sys && sys->ui ? sys->ui->findChild(id, const_cast<UIUnitGuideWindow*>(this), true) : nullptr;
}

void UIUnitGuideWindow::showType(const UnitType* t) {
  unitType = t;
  // The picture is cleared first, so a null type or a failed load leaves none, and draw then skips
  // it.
  picture = nullptr;
  if (t) {
    // Picture names are lower case whatever the type's name is.
    std::wstring name = L"units\\" + t->name + L"-img";
    // The name is lowercased, so a type "Tank" loads "units\tank-img".
    for (wchar_t& c : name) c = static_cast<wchar_t>(std::towlower(static_cast<wint_t>(c)));
    if (GenericRender* r = renderer()) picture = r->loadTexture(name.c_str(), false);

    setText(t->name + L" - " + t->displayText);
    descKey = t->name + L"Desc";
    if (UIWnd* w = control(GuideDescription)) w->setText(texts.get(descKey), descKey);
    if (UIWnd* w = control(GuideArmor)) w->setText(formatString(L"%d", t->armor));
    if (UIWnd* w = control(GuideMove)) w->setText(formatString(L"%d", t->moveRange));
    if (UIWnd* w = control(GuideSight)) w->setText(formatString(L"%d", t->sightRange));
    // Each icon index is chosen by whether the type has the ability.
    setIcon(control(GuideTransportIcon), t->hasAbility(AbilityTransport) ? 32 : 48);
    setIcon(control(GuideCaptureIcon), t->hasAbility(AbilityCapture) ? 33 : 49);
  }
  // The callbacks are set on every call, so they are in place from the first showType on, even one
  // with no type.
  if (UIWnd* w = control(GuidePrevious)) w->setCallback(onPage);
  if (UIWnd* w = control(GuideNext)) w->setCallback(onPage);
  if (UIWnd* w = control(GuideToggle)) {
    const wchar_t* key = showPicture ? L"UGShowDesc" : L"UGShowImage";
    w->setCallback(onToggle);
    w->setText(texts.get(key), key);
  }
  setShown(control(GuideDescription), !showPicture);
  for (int id : picturePage) setShown(control(id), showPicture);
  if (sys) sys->redraw = 1;
}

void UIUnitGuideWindow::onToggle(int32_t, UIWnd* sender) {
  UIUnitGuideWindow* guide = guideOf(sender);
  if (!guide) return;
  // The flag only swaps pages; showType re-applies everything for the same type.
  guide->showPicture = guide->showPicture ? 0 : 1;
  guide->showType(guide->unitType);
}

void UIUnitGuideWindow::onPage(int32_t, UIWnd* sender) {
  UIUnitGuideWindow* guide = guideOf(sender);
  if (!guide || unitTypes.empty()) return;
  // Without a type shown, paging starts at either end of the list.
  const Node* shown = guide->unitType;
  const Node* to;
  // Paging wraps around: previous from the first type goes to the last, and next from the last
  // goes to the first.
  if (sender->id == GuidePrevious)
    to = shown && shown->prev() ? shown->prev() : unitTypes.last();
  else if (sender->id == GuideNext)
    to = shown && shown->next() ? shown->next() : unitTypes.first();
  else
    return;
  // The list's nodes are treated as unit types here.
  guide->showType(static_cast<const UnitType*>(to));
}

void UIUnitGuideWindow::draw() {
  UIDialog::draw();
  GenericRender* r = renderer();
  // On the description page, or with no type, only the dialog itself is drawn.
  if (!r || !unitType || !showPicture) return;
  if (UIWnd* at = control(GuidePicture); at && picture) {
    const Rect s = at->getScreenRect();
    r->drawImage(s.left, s.top, picture->width, picture->height, picture, 0, 0);
  }
  if (UIWnd* at = control(GuideSprite); at && unitType->image) {
    const Rect s = at->getScreenRect();
    // The first 48 x 24 of the type's image is drawn through its mask at the sprite control's
    // corner.
    r->drawImageMasked(s.left, s.top, 48, 24, unitType->image, 0, 0);
  }
}

UIWnd* newUIUnitGuideWindow() { return new UIUnitGuideWindow; }
