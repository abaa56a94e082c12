// The unit guide: the encyclopedia page of one unit type, with its name and display text as the
// title and either the picture page (an optional picture, the unit's sprite, its armour, movement
// and sight, and whether it carries and captures) or the description page; its buttons page to
// the previous or next loaded type, wrapping at both ends, and switch between the two pages.
//
// Built from the template "UnitGuideWindow" (class "UIUnitGuideWindow") and run modally by the
// game screen. Nothing on it moves: a frame is drawn when a button changes the page. Every opening
// starts on the picture page.
#pragma once

#include <cstdint>
#include <string>

#include "engine/UIDialog.h"

class Texture;
class UnitType;

// Control ids of the template.
enum UnitGuideControl {
  GuidePicture = 1,  // the picture's top-left corner
  GuideSprite = 2,   // the sprite's top-left corner
  GuidePicturePart = 3,
  GuideDescription = 4,
  GuideArmor = 20,
  GuideMove = 21,
  GuideSight = 22,
  GuideTransportIcon = 23,
  GuideCaptureIcon = 24,
  GuideToggle = 80,
  GuideArmorLabel = 90,
  GuideMoveLabel = 91,
  GuideSightLabel = 92,
  GuidePrevious = 99,
  GuideClose = 100,
  GuideNext = 101,
};

class UIUnitGuideWindow : public UIDialog {
 public:
  UIUnitGuideWindow() = default;

  // The frame, title and controls, then the picture and the sprite on the picture page.
  void draw() override;

  // Fills the page for the type; with none, the controls are only shown or hidden.
  void showType(const UnitType* type);
  // Button 80: the other page.
  static void onToggle(int32_t argument, UIWnd* sender);
  // Buttons 99 and 101: the previous or next loaded type.
  static void onPage(int32_t argument, UIWnd* sender);

  const UnitType* unitType = nullptr;
  Texture* picture = nullptr;
  std::wstring descKey;
  uint8_t showPicture = 1;

 private:
  UIWnd* control(int id) const;
};

UIWnd* newUIUnitGuideWindow();
