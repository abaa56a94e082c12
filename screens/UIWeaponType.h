// The weapon-mark strip of the information panel: which target classes a weapon hits, as marks
// laid over a background strip. Its texture holds rows 9 pixels high, as wide as the widget:
// row 0 the background, then the marks of underwater, water, ground, air and high air.
#pragma once

#include <cstdint>

#include "engine/UIWnd.h"

class GenericUI;
class Texture;

class UIWeaponType : public UIWnd {
 public:
  // Tagged "UIWeaponType", no texture, no targets.
  UIWeaponType();
  ~UIWeaponType() override;
  void draw() override;
  // texture: the strip, named exactly (no folder is put in front); the widget takes its width
  // and half its height. A missing texture leaves it without one and its size unchanged.
  void loadFromXML(const TiXmlElement* element) override;

  Texture* texture = nullptr;
  uint32_t targets = 0;  // TargetClass bits of the weapon shown
};

UIWnd* newUIWeaponType();
// Adds the screens' own widget classes (cell information panel, container window, weapon marks)
// to the classes the interface script can name.
void registerScreenClasses(GenericUI& ui);
