// The weapon choice of an attack order: a dialog built in code that lists, as buttons, the
// attacker's weapons that can fire at the target from where the attacker stands now (ammunition
// left, the target's present layer among the weapon's targets, the distance inside its range
// band), and a Cancel button. Each weapon button's id is the weapon's place in the type's list.
#pragma once

#include "engine/UIDialog.h"

class Unit;

class UISelectWeapon : public UIDialog {
 public:
  // The plain dialog with the frame "interface\window", tagged "UISelWeapon": the UI manager
  // gives it the first focus.
  UISelectWeapon();
  ~UISelectWeapon() override;

  // The weapon's index in the attacker type's list (0 to 3), 4 for Cancel, or -1 when the run
  // ended without a button (quit).
  static int chooseWeapon(const Unit* attacker, const Unit* target);
};
