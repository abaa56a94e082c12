// The cell information panel: a 72 x 72 picture of the cell under the cursor (terrain, road and
// fortification, the unit standing there when the player sees it), two bars for the attack and
// the defence bonus the cell gives, and the terrain's name. A hidden child of the game screen,
// toggled by a menu command; it places itself on the top right corner of the information panel on
// every draw.
#pragma once

#include "engine/UIWnd.h"

class GenericUI;
class Texture;

class UICellInfo : public UIWnd {
 public:
  // Tagged "UICellInfo", with its picture "interface\cellinfo".
  UICellInfo();
  ~UICellInfo() override;
  // Nothing without a mission; it draws no children.
  void draw() override;

  Texture* background = nullptr;
};

UIWnd* newUICellInfo();
