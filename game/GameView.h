// What the rules and the computer player need of the screen, and nothing more. The game screen
// (screens/UIScreen) implements it for the player; the tests use a recording fake. No file of the
// rules includes a screen header: every picture, panel, dialog, frame and pause they cause goes
// through here.
#pragma once

#include <string>

#include "game/Hex.h"

class Building;
class MapObject;
class Unit;
class WeaponType;
struct Rect;

// One exchange of fire as it was decided, for the battle window: the units and what they had
// before it, whether each side fired and with which weapon (null: none).
struct BattleReport {
  const Unit* attacker = nullptr;
  int attackerTroopers = 0;
  int attackerRank = 0;
  const WeaponType* attackerWeapon = nullptr;
  const Unit* defender = nullptr;
  int defenderTroopers = 0;
  int defenderRank = 0;
  bool defenderFired = false;
  const WeaponType* defenderWeapon = nullptr;
};

// The controls a tutorial hint can point at.
enum HintPanel { HintInfoPanel = 0, HintContainerWindow = 1 };

class GameView {
 public:
  virtual ~GameView() = default;

  // ---- The map view ----
  // The first column and row the map view shows.
  virtual CellPos view() const = 0;
  virtual void setView(CellPos firstCell) = 0;
  // The screen in pixels (the renderer's size).
  virtual int screenWidth() const = 0;
  virtual int screenHeight() const = 0;
  // Draws one frame now (GenericSys::drawFrame).
  virtual void drawFrame() = 0;
  // Pauses, drawing nothing (GenericSys::wait); a close ends it at once.
  virtual void wait(float seconds) = 0;
  // Until the next frame's time of an animation the rules draw frame by frame
  // (GenericSys::waitForFrame); false when the program is closing.
  virtual bool waitForFrame() = 0;
  // One frame of an explosion on the map; the smartphone shakes while it is drawn.
  virtual void drawExplosionFrame() = 0;

  // ---- Panels ----
  // The menu bar and the information panel, made once.
  virtual void createPanels() = 0;
  virtual void showMinimap(bool shown) = 0;
  virtual bool isMinimapShown() const = 0;
  // The information panel shows the unit, or is cleared for null.
  virtual void showUnitInfo(Unit* unit) = 0;
  virtual void showBuildingInfo(Building* building) = 0;
  // The container window of an own building or transport, run modally.
  virtual void showContainer(MapObject* holder) = 0;
  virtual bool isContainerShown() const = 0;
  // The screen rectangle of a control (by id) of the information panel or the container window;
  // false when that window or control does not exist.
  virtual bool controlRect(HintPanel panel, int id, Rect& out) const = 0;

  // ---- Dialogs ----
  // Ok (kind 0) or Ok and Cancel (kind 1): 1 Ok, 2 Cancel, -1 ended by quitting.
  virtual int messageBox(const std::wstring& text, int kind) = 0;
  // The weapon the attacker fires at the target: its index 0 to 3, or 4 when cancelled.
  virtual int chooseWeapon(Unit* attacker, Unit* target) = 0;
  // The battle window for a decided exchange, run modally; it changes nothing in the game.
  virtual void showBattle(const BattleReport& report) = 0;
  virtual void showOptions() = 0;
  virtual void showTutorials() = 0;
  virtual void showUnitGuide() = 0;
  // Hands the screen to the system and opens the page that the string setting names in the
  // browser (GenericUI::webPageSetting), or `builtIn`.
  virtual void openWebPage(const wchar_t* setting, const wchar_t* builtIn) = 0;
};
