// The battle window: one exchange of fire, already decided, shown as a short modal animation.
// On a screen at least 320 pixels high it draws two half fields on battle landscapes, the
// defender's above and the attacker's below it (mirrored), each with up to ten soldiers that walk
// in formation, fire and explode; in fast mode ("BattleSpeed" 1), or on a lower screen, a compact
// panel of both units with their troopers counting down. It closes itself after three phases, or
// at the first release of the stylus; keys do not close it.
//
// The window reads the two units only; it changes nothing in the game. Its clock starts when it
// is made, so the caller sets it up and runs it at once (UIScreen::showBattle).
#pragma once

#include <cstdint>

#include "engine/UIDialog.h"

class GenericUI;
class Texture;
class Unit;
class WeaponType;
struct BattleLand;

// One soldier's place at a keyframe: a cell of the half field and the column of the unit's
// picture (the hex facing) it shows.
struct FormationEntry {
  uint8_t column;
  uint8_t row;
  uint8_t frame;
};
constexpr int formationKeyframes = 3;
constexpr int fightSoldiers = 10;
typedef FormationEntry Formation[formationKeyframes][fightSoldiers];

enum FormationKind { FormationAir = 0, FormationNaval = 1, FormationGround = 2, FormationGroundOnWater = 3,
                     FormationStanding = 4, FormationCount = 5 };
extern const Formation fightFormations[FormationCount];

struct FightSoldier {
  uint8_t present = 0;  // drawn
  uint8_t dies = 0;     // explodes at its death time
  const Formation* formation = nullptr;
  int32_t fireFrame = -1;       // the last fire frame shown; -1 before it fires
  float fireDelay = 0;          // in phases
  int32_t explosionFrame = -1;  // the last explosion frame shown; -1 before it explodes
  float deathTime = 0;          // in phases
  uint8_t fired = 0;            // its fire is over, or its side does not fire
};

struct FightSide {
  const Unit* unit = nullptr;
  int32_t troopersBefore = 0;
  int32_t rankBefore = 0;
  const BattleLand* land = nullptr;  // null: the half has no background
  const WeaponType* weapon = nullptr;
  FightSoldier soldiers[fightSoldiers];
};

class UIFightWindow : public UIDialog {
 public:
  // Reads "BattleSpeed", starts the clock and loads its pictures.
  UIFightWindow();
  ~UIFightWindow() override;

  void draw() override;
  // Ends the modal run with result 1.
  int onPenUp(int x, int y) override;
  // The template's geometry is ignored: 240 x 320, centred on the screen.
  void loadFromXML(const TiXmlElement* element) override;

  // The units after the exchange, with their troopers and ranks before it, whether each fired
  // and with what (null: nothing). Each draws two random numbers per soldier from the game's
  // sequence: the fire delay, then the death time.
  void setAttacker(const Unit* unit, int troopersBefore, int rankBefore, uint8_t fires, const WeaponType* weapon);
  void setDefender(const Unit* unit, int troopersBefore, int rankBefore, uint8_t fires, const WeaponType* weapon);

  // Whether this window draws the fast panel (fast mode, or a screen lower than 320 pixels).
  bool drawsFastPanel() const;
  // Where soldier i of a side stands at f phases (screen pixels of the picture's top-left corner)
  // and the column of the unit's picture it shows; the full layout draws it there.
  void soldierPlace(bool isAttacker, int i, float f, int& x, int& y, int& frame) const;
  // What the fast panel shows of a side at e seconds: the troopers counting down during the
  // second phase, and the rank, which changes at the end of it.
  int fastTroopers(const FightSide& side, float e) const;
  int fastRank(const FightSide& side, float e) const;
  // The formation a unit stands in during the battle.
  static FormationKind formationOf(const Unit& unit);

  FightSide attacker;
  FightSide defender;
  uint8_t fast = 0;
  uint32_t startTime = 0;  // the main loop's tick it was made at
  float phase = 1.0f;   // seconds of one animation phase
  Texture* iconsTexture = nullptr;
  Texture* attackFireTexture = nullptr;
  Texture* defendFireTexture = nullptr;
  Texture* explosionTexture = nullptr;
  Texture* fastCombatTexture = nullptr;

 private:
  void setSide(FightSide& side, bool isAttacker, const Unit* unit, int troopersBefore, int rankBefore, uint8_t fires,
               const WeaponType* weapon);
  void drawHalf(FightSide& side, bool isAttacker, float f);
  void drawFastPanel(float e);
  void endRun();
};

UIWnd* newUIFightWindow();
