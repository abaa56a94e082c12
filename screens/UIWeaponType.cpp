/*
 * Loads the weapon-mark strip named by the widget's texture attribute, sizes the widget to the
 * texture's width and half its height, and draws the background row with the mark row of each
 * target bit set in targets laid over it. It also adds the screens' widget classes to the
 * interface under their script names.
 */
#include "screens/UIWeaponType.h"

#include <tinyxml.h>

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Text.h"
#include "engine/Texture.h"
#include "game/UnitType.h"
#include "screens/UICellInfo.h"
#include "screens/UIContainerWindow.h"

namespace {

// Pixel height of one texture row; row n is read from y = kRow * n, so high air (row 5) starts at
// y 45.
constexpr int kRow = 9;

// The marks in drawing order and the row each is drawn from.
struct Mark {
  uint32_t bit;
  int row;
};
// Drawn in this order, so a later mark lies over an earlier one where they overlap.
constexpr Mark kMarks[] = {{TargetUnderwater, 1}, {TargetWater, 2}, {TargetGround, 3}, {TargetAir, 4}, {TargetHighAir, 5}};

}  // namespace

UIWnd* newUIWeaponType() { return new UIWeaponType; }

void registerScreenClasses(GenericUI& ui) {
  ui.registerWidgetClass(L"UIWeaponType", newUIWeaponType);
  ui.registerWidgetClass(L"UICellInfo", newUICellInfo);
  ui.registerWidgetClass(L"UIContainerWindow", newUIContainerWindow);
}

UIWeaponType::UIWeaponType() : UIWnd(L"UIWeaponType") {}

UIWeaponType::~UIWeaponType() = default;

void UIWeaponType::loadFromXML(const TiXmlElement* e) {
  const char* name = e->Attribute("texture");
  GenericRender* r = sys ? sys->renderer : nullptr;
  if (!name || !r) return;
  std::wstring wide = narrowToWide(name);
  if (wide.size() > 1023) wide.resize(1023);
  texture = r->loadTexture(wide.c_str(), false);
  if (texture) setRect(rect.left, rect.top, texture->width, texture->height / 2);
}

void UIWeaponType::draw() {
  GenericRender* r = sys ? sys->renderer : nullptr;
  if (!r || !texture) return;
  const Rect s = getScreenRect();
  const int w = texture->width;
  // The background row is drawn first so the marks land over it; every row is drawn at the
  // widget's top-left corner, texture-wide and kRow high.
  r->drawImageMasked(s.left, s.top, w, kRow, texture, 0, 0);
  for (const Mark& m : kMarks)
    if (targets & m.bit) r->drawImageMasked(s.left, s.top, w, kRow, texture, 0, kRow * m.row);
}
