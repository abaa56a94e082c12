// A line of text in a framed, coloured box. It takes no input: the text comes from the script's
// `text` key or from code (UIWnd::setText).
#pragma once

#include "engine/GenericRender.h"
#include "engine/UIWnd.h"

class GenericUI;

class UIEdit : public UIWnd {
 public:
  UIEdit();
  // The box filled and framed on all four sides, then the text from its top-left corner.
  void draw() override;
  // `backColor`, `borderColor` and `borderColorHi` as hexadecimal RGB; absent ones keep their
  // defaults, which are already Colors.
  void loadFromXML(const TiXmlElement* element) override;

  Color backColor = 0x164D6D;
  Color borderColor = 0x004E61;
  Color borderColorHi = 0x008EE1;  // read and kept; nothing draws it
};

UIWnd* newUIEdit();
// Adds "UIEdit" to the classes the interface script can name.
void registerEditClasses(GenericUI& ui);
