// The container window: what a transport carries or a building holds, and what the player can do
// with it there: take a unit out onto the map, repair or resupply it in a workshop, or switch to
// the unit types a factory builds and build one. A dialog of scripts\ui.xml ("ContainerWindow"),
// run modally by the game screen; its result is the unit taken out (pointer-wide), or 0.
//
// Only the current player's own building or transport is served: a foreign one shows its contents
// and offers nothing but closing.
#pragma once

#include <cstdint>

#include "engine/UIDialog.h"

class Building;
class GenericUI;
class MapObject;
class Unit;
class UnitContainer;
class UnitType;
class UIIconList;

// The controls of the template, by id. The buttons and the list are direct children (the list's
// arrows also have ids 1 and 2).
enum ContainerControl {
  ContainerTakeOut = 1,
  ContainerBuild = 2,
  ContainerRepair = 3,
  ContainerResupply = 4,
  ContainerClose = 5,
  ContainerRank = 20,  // UIStatic with an icon sheet: rank - 1
  ContainerTroopers = 21,
  ContainerFuel = 22,
  ContainerName = 23,
  ContainerWeaponLine = 30,  // 30 to 33
  ContainerEnergyPrice = 42,
  ContainerMaterialPrice = 43,
  ContainerList = 99,  // UIIconList
  ContainerBuildingName = 100,  // filled by the game screen
  ContainerEnergy = 102,
  ContainerMaterial = 104,
};

class UIContainerWindow : public UIDialog {
 public:
  // Tagged "UIContainerWindow", with the frame "interface\window".
  UIContainerWindow();
  ~UIContainerWindow() override;

  // Once `object` is set: wires the list and the buttons, fills the list and the texts.
  void setup();
  // The units inside (contents mode) or the unit types the building builds (build mode).
  void fillList();
  // The stock lines, the texts of the selection (kept when there is none), then the buttons.
  void updateInfo();
  // Shows the buttons of what can be done now, hides the others.
  void updateButtons();

  static void onButton(int32_t argument, UIWnd* sender);
  static void onListSelect(UIWnd* list, int32_t first, int32_t second);
  void onTakeOut();
  void onBuild();
  void onRepair();
  void onResupply();
  void onClose();

  MapObject* object = nullptr;  // not owned
  int32_t buildMode = 0;        // 0 the units inside, 1 the types the building builds

 private:
  UIWnd* control(int id) const;
  UIIconList* list() const;
  Building* building() const;
  UnitContainer* container() const;
  Unit* selectedUnit() const;
  const UnitType* selectedType() const;
  // The current player's own building or transport.
  bool servesPlayer() const;
  // The unit may come out onto the map now: the current player's own (an ally's rides on), with
  // fuel, not done.
  bool canTakeOut(const Unit* unit) const;
  // What the building's owner has: nothing without an owner.
  int ownerEnergy() const;
  // The type of the selection, or null.
  const UnitType* shownType() const;
};

UIWnd* newUIContainerWindow();
