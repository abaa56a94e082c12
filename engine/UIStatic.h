// A label: an optional background fill, an optional 16 x 16 icon from a sheet of 16 icons per
// row, and a text drawn at its top-left corner, vertically centred on the fill, or word-wrapped
// within its width. Code changes its text and icon at run time. It draws no children.
#pragma once

#include <cstdint>

#include "engine/GenericRender.h"
#include "engine/UIWnd.h"

class GenericUI;
class Texture;

class UIStatic : public UIWnd {
 public:
  // Tagged "UIStatic": no icon sheet, icon -1, no fill, no wrapping.
  UIStatic();

  void draw() override;
  // texture (a path below textures\), icon, backColor (hexadecimal RGB; turns the fill on), wrap.
  void loadFromXML(const TiXmlElement* element) override;

  // The icon sheet of that name; when it exists the static takes its width and half its height,
  // keeping its top-left corner. A missing one leaves no icon and the size unchanged.
  void setTexture(const wchar_t* name);

  Texture* texture = nullptr;
  int32_t icon = -1;
  Color backColor = 0;
  uint8_t hasBackColor = 0;
  int32_t wrap = 0;
};

UIWnd* newUIStatic();
// Adds "UIStatic" to the classes the interface script can name.
void registerStaticClass(GenericUI& ui);
