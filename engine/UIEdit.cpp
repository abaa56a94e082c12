/*
 * Creates, registers, configures and draws the script's "UIEdit" widget: three colours are read
 * from its element, and each frame fills and frames the window's screen rectangle, then writes any
 * text over it.
 */
#include "engine/UIEdit.h"

#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/XmlFile.h"

UIWnd* newUIEdit() { return new UIEdit; }

void registerEditClasses(GenericUI& ui) { ui.registerWidgetClass(L"UIEdit", newUIEdit); }

UIEdit::UIEdit() : UIWnd(L"UIEdit") {}

void UIEdit::loadFromXML(const TiXmlElement* element) {
  readColorAttribute(element, "backColor", &backColor);
  readColorAttribute(element, "borderColor", &borderColor);
  readColorAttribute(element, "borderColorHi", &borderColorHi);
}

void UIEdit::draw() {
  GenericRender* r = sys->renderer;
  Rect s = getScreenRect();
  r->fillFramedRect(s.left, s.top, s.right, s.bottom, borderColor, backColor, borderColor);
  if (!text.empty()) r->drawText(font, s.left, s.top, text.c_str());
}
