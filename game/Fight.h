// One exchange of fire between two units: the attacker fires one shot with one weapon, and the
// defender fires back at once when it stands next to the attacker and can hit it. Both sides'
// losses come from one formula over weapon power, troopers, rank, terrain, fortification,
// supporting neighbours and armour, with a small random factor. Made on the caller's stack.
//
// The arithmetic is single precision where it says float and double only in the power step, as
// the game has always fought; the build forbids contracting it into fused operations, so a fight
// comes out the same for the same random sequence on every machine.
#pragma once

#include <cstdint>

#include "game/Hex.h"
#include "game/Map.h"

class Unit;
class WeaponType;

// Terrain modifiers of the fighters, by Terrain code.
extern const int terrainAttack[TerrainCount];
extern const int terrainDefence[TerrainCount];

// Units moving in the air take neither terrain nor fortification modifiers.
bool movesInAir(const Unit& unit);
// A cell carrying a fortification overlay.
bool isFortified(const Map& map, CellPos cell);

class Fight {
 public:
  // Sets the exchange up and computes the modifiers; nothing is fired yet. weapon is an index
  // into the attacker type's weapons, or -1 for the best one against the defender.
  Fight(Map* map, Unit* attacker, Unit* defender, int weapon);

  // The exchange as the game fights it: resolved, and shown in the battle window when a human
  // takes part, unless the battle display is switched off (setting "BattleSpeed" 2).
  void run();
  void computeModifiers();
  // Fires, applies the losses, ranks and ammunition, then shows the decided exchange when asked.
  void resolve(bool show);

  Map* map;
  Unit* attacker;
  Unit* defender;
  int32_t attackerWeapon;
  int32_t defenderWeapon = -1;
  int32_t attackerAttack = 0;
  int32_t attackerDefence = 0;
  int32_t defenderAttack = 0;
  int32_t defenderDefence = 0;

  // What resolve worked out, kept for the battle window's report and for inspection.
  float attackerStrength = 0;
  float attackerToughness = 0;
  float defenderToughness = 0;
  float defenderStrength = 0;
  int32_t attackerDraw = 0;  // the random factors (30 to 33), 0 for a side that did not fire
  int32_t defenderDraw = 0;
  int32_t damageToDefender = 0;
  int32_t damageToAttacker = 0;
  bool defenderFired = false;
};

// After an exchange, the destroyed fighters leave the game, each decided by its owner: with its
// explosion when the side whose turn it is plays by hand or it belongs to the human watching a
// computer's turn, and with a kill record when its owner is human. FightLoss bits of the units
// that went.
int removeFallen(Unit* attacker, Unit* defender);

// The damage of one shot: power x factor x troopers x strength over (armour x 100 x toughness),
// raised to 0.8 and truncated. Never below 0; an armour below 1 counts as 1.
int fightDamage(int power, int factor, int troopers, float strength, int armour, float toughness);
