/*
 * Draws a static label widget and reads its options from script. In each draw it paints, in order,
 * the optional fill, the optional icon cell from the sheet, and then the text. loadFromXML sets
 * the sheet, the icon, the colour and the wrap flag.
 */
#include "engine/UIStatic.h"

#include <tinyxml.h>

#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Text.h"
#include "engine/Texture.h"
#include "engine/XmlFile.h"

namespace {

// These constants give the icon cell. For example, icon 17 lies in row 1, column 1, so its source
// is (16, 16).
constexpr int iconSize = 16;
constexpr int iconsPerRow = 16;

GenericRender* renderer() { return sys ? sys->renderer : nullptr; }

}  // namespace

UIStatic::UIStatic() : UIWnd(L"UIStatic") {}

void UIStatic::setTexture(const wchar_t* name) {
  GenericRender* r = renderer();
  texture = r ? r->loadTexture(name, false) : nullptr;
  if (texture) setRect(rect.left, rect.top, texture->width, texture->height / 2);
}

void UIStatic::draw() {
  GenericRender* r = renderer();
  if (!r) return;
  const Rect s = getScreenRect();
  const int x = s.left, y = s.top, w = s.width(), h = s.height();
  if (hasBackColor) r->fillRect(x, y, w, h, backColor);
  // An icon outside the sheet is a source outside the texture, which the renderer refuses.
  if (texture && icon >= 0)
    r->drawImageMasked(x, y, iconSize, iconSize, texture, (icon % iconsPerRow) * iconSize,
                       (icon / iconsPerRow) * iconSize);
  // An empty text still gets the fill and the icon.
  if (text.empty()) return;
  // On a fill, the text is inset 2 px and centred, e.g. h 20 with a 12 px font gives y + 5.
  if (wrap)
    r->drawTextWrapped(font, x, y, w, text.c_str());
  else if (!hasBackColor)
    r->drawText(font, x, y, text.c_str());
  else
    r->drawText(font, x + 2, y + (h - r->fontHeight(font)) / 2 + 1, text.c_str());
}

void UIStatic::loadFromXML(const TiXmlElement* e) {
  if (const char* name = e->Attribute("texture")) setTexture(narrowToWide(name).c_str());
  // A missing icon or wrap attribute resets it to -1 or 0, so draw shows no icon and does not
  // wrap.
  if (!e->Attribute("icon", &icon)) icon = -1;
  // The fill is only switched on here, and only when the colour parses; a bad colour leaves it
  // off.
  if (readColorAttribute(e, "backColor", &backColor)) hasBackColor = 1;
  if (!e->Attribute("wrap", &wrap)) wrap = 0;
}

UIWnd* newUIStatic() { return new UIStatic; }

void registerStaticClass(GenericUI& ui) { ui.registerWidgetClass(L"UIStatic", newUIStatic); }
