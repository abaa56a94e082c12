/*
 * Animates one exchange of fire that was decided beforehand. The constructor fixes the phase
 * length from the battle speed and starts the clock, setAttacker and setDefender prepare each
 * side's soldiers from the unit after the exchange and its troopers before it, and draw does the
 * rest from the elapsed time. Each draw shows either two half fields, with soldiers placed by
 * soldierPlace that fire and explode, or the compact fast panel, and it ends the modal run after
 * three phases. Fire and explosion progress is written back into the soldiers, so drawing changes
 * the sides it reads. Formations are fixed tables of three keyframes for ten soldiers, chosen per
 * unit by formationOf.
 */
#include "screens/UIFightWindow.h"

#include <algorithm>

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Random.h"
#include "engine/SoundManager.h"
#include "engine/Texture.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "screens/BattleLands.h"
#include "screens/UIScreen.h"

namespace {

// The air formation: a loose wedge that closes in over three keyframes. Ships sail in the same.
#define AIR_FORMATION                                                                               \
  {{{6, 2, 3}, {3, 0, 3}, {5, 2, 3}, {4, 0, 3}, {7, 2, 3}, {8, 0, 3}, {6, 1, 3}, {5, 1, 3}, {9, 0, 3}, {7, 1, 3}}, \
   {{6, 3, 3}, {3, 1, 4}, {5, 3, 4}, {4, 1, 3}, {7, 3, 2}, {8, 1, 4}, {6, 2, 3}, {5, 2, 4}, {9, 1, 3}, {7, 2, 3}}, \
   {{6, 4, 3}, {2, 2, 3}, {2, 4, 3}, {4, 2, 3}, {8, 4, 3}, {7, 2, 3}, {6, 3, 3}, {4, 3, 3}, {9, 2, 3}, {7, 4, 3}}}
// Repeated for all three keyframes of standing units, so they never move.
#define STANDING_KEYFRAME \
  {{6, 3, 3}, {2, 3, 3}, {4, 3, 3}, {2, 2, 3}, {8, 3, 3}, {10, 2, 3}, {6, 2, 3}, {4, 2, 3}, {10, 3, 3}, {8, 2, 3}}

constexpr Color halfFrameColor = 0xB39056;
// The half field shows 13 columns by 5 rows of the battle land, 16 pixels apart across and 24
// down.
constexpr int fieldColumns = 13;
constexpr int fieldRows = 5;
constexpr int frameCount = 6;     // fire and explosion pictures: six 24 x 24 frames in a row
// With 50 frames per phase, the six frames of a fire or explosion last 0.12 phase.
constexpr float framesPerPhase = 50;

GenericRender* renderer() { return sys ? sys->renderer : nullptr; }

// Selects the row of the unit picture, 24 pixels per owner; 0 when there is no owner.
int ownerId(const Unit* unit) { return unit && unit->owner ? unit->owner->id : 0; }

// The unit's map cell, or null when the unit is not on the mission's map.
const MapCell* cellOf(const Unit* unit) {
  const Map* map = game.mission ? game.mission->map : nullptr;
  if (!unit || !map || !map->contains(unit->cell)) return nullptr;
  return &map->cellAt(unit->cell);
}

}  // namespace

// The row 255 of the ground-on-water formation is meant: that soldier starts far outside the half
// and runs in.
const Formation fightFormations[FormationCount] = {
    AIR_FORMATION,
    AIR_FORMATION,
    {{{6, 1, 3}, {2, 1, 3}, {4, 1, 3}, {2, 0, 3}, {8, 1, 3}, {10, 0, 3}, {6, 0, 3}, {4, 0, 3}, {10, 1, 3}, {8, 0, 3}},
     {{6, 2, 3}, {2, 2, 3}, {4, 2, 3}, {2, 1, 3}, {8, 2, 3}, {10, 1, 3}, {6, 1, 3}, {4, 1, 3}, {10, 2, 3}, {8, 1, 3}},
     {{6, 3, 3}, {2, 3, 3}, {4, 3, 3}, {2, 2, 3}, {8, 3, 3}, {10, 2, 3}, {6, 2, 3}, {4, 2, 3}, {10, 3, 3}, {8, 2, 3}}},
    {{{6, 1, 3}, {5, 2, 3}, {5, 1, 3}, {6, 2, 3}, {7, 1, 3}, {6, 255, 3}, {6, 0, 3}, {5, 0, 3}, {7, 2, 3}, {7, 0, 3}},
     {{6, 2, 3}, {5, 3, 3}, {5, 2, 3}, {6, 3, 3}, {7, 2, 3}, {6, 0, 3}, {6, 1, 3}, {5, 1, 3}, {7, 3, 3}, {7, 1, 3}},
     {{6, 3, 3}, {5, 4, 3}, {5, 3, 3}, {6, 4, 3}, {7, 3, 3}, {6, 1, 3}, {6, 2, 3}, {5, 2, 3}, {7, 4, 3}, {7, 2, 3}}},
    {STANDING_KEYFRAME, STANDING_KEYFRAME, STANDING_KEYFRAME},
};

UIFightWindow::UIFightWindow() : UIDialog(L"UIFightWindow") {
  // Only BattleSpeed 1 is fast; any other value, or no UI, means normal speed.
  const int speed = sys && sys->ui ? sys->ui->getIntVar(L"BattleSpeed") : 0;
  fast = speed == 1 ? 1 : 0;
  startTime = currentTick();
  // Fast mode shortens a phase to two thirds of a second.
  phase = fast ? 1.0f * 0.6666667f : 1.0f;
  if (GenericRender* r = renderer()) {
    background = r->loadTexture(L"interface\\window", false);
    iconsTexture = r->loadTexture(L"icons", false);
    attackFireTexture = r->loadTexture(L"attackfire", false);
    defendFireTexture = r->loadTexture(L"defendfire", false);
    explosionTexture = r->loadTexture(L"explosion", false);
    fastCombatTexture = r->loadTexture(L"interface\\fastcombat", false);
  }
}

UIFightWindow::~UIFightWindow() = default;

void UIFightWindow::loadFromXML(const TiXmlElement*) {
  GenericRender* r = renderer();
  // Without a renderer the window is sized as if the screen were exactly 240 x 320.
  const int w = r ? r->width : 240, h = r ? r->height : 320;
  setRect((w - 240) / 2, (h - 320) / 2, 240, 320);
}

FormationKind UIFightWindow::formationOf(const Unit& unit) {
  // Out of fuel or slow overrides everything; air is tested before water, and a ground unit on any
  // of the three water terrains uses the ground-on-water formation.
  if (unit.fuel == 0 || unit.hasFlag(AbilitySlow)) return FormationStanding;
  if (unit.type->whereMove & MoveAnyAir) return FormationAir;
  if (unit.type->whereMove & MoveAnyWater) return FormationNaval;
  const MapCell* cell = cellOf(&unit);
  if (cell && (cell->terrain == TerrainWaterShallow || cell->terrain == TerrainWater ||
               cell->terrain == TerrainWaterDeep))
    return FormationGroundOnWater;
  return FormationGround;
}

void UIFightWindow::setSide(FightSide& side, bool isAttacker, const Unit* unit, int troopersBefore, int rankBefore,
                            uint8_t fires, const WeaponType* weapon) {
  side.unit = unit;
  side.troopersBefore = troopersBefore;
  side.rankBefore = rankBefore;
  side.weapon = weapon;
  const MapCell* cell = cellOf(unit);
  // A unit off the map has no battle land, and its half is drawn without background.
  side.land = cell ? findBattleLand(*cell, isAttacker) : nullptr;
  const Formation* formation = unit ? &fightFormations[formationOf(*unit)] : &fightFormations[FormationStanding];
  const int troopersAfter = unit ? unit->troopers : 0;
  for (int i = 0; i < fightSoldiers; ++i) {
    FightSoldier& s = side.soldiers[i];
    // E.g. 7 troopers before and 4 after: soldiers 0 to 6 are drawn, 4 to 6 die, and 7 to 9 are
    // absent.
    s.present = i < troopersBefore ? 1 : 0;
    s.dies = i >= troopersAfter ? 1 : 0;
    s.formation = formation;
    // A side that does not fire starts as fired, so none of its fire is drawn.
    s.fired = fires ? 0 : 1;
    s.fireFrame = s.explosionFrame = -1;
    // Fire starts between 0.1 and 0.9 phase and death comes between 1.1 and 1.9 phases, so every
    // shot has begun before anyone dies.
    s.fireDelay = static_cast<float>(randomRange(10, 90)) * phase * 0.01f;
    s.deathTime = (static_cast<float>(randomRange(10, 90)) * 0.01f + 1.0f) * phase;
  }
}

void UIFightWindow::setAttacker(const Unit* unit, int troopersBefore, int rankBefore, uint8_t fires,
                                const WeaponType* weapon) {
  setSide(attacker, true, unit, troopersBefore, rankBefore, fires, weapon);
}

void UIFightWindow::setDefender(const Unit* unit, int troopersBefore, int rankBefore, uint8_t fires,
                                const WeaponType* weapon) {
  setSide(defender, false, unit, troopersBefore, rankBefore, fires, weapon);
}

bool UIFightWindow::drawsFastPanel() const {
  GenericRender* r = renderer();
  // Also chosen when there is no renderer, and drawFastPanel then returns at once.
  return fast || !r || r->height < 320;
}

void UIFightWindow::endRun() {
  if (!sys || !sys->ui) return;
  sys->ui->modalResult = 1;
  sys->endModal = 1;
}

int UIFightWindow::onPenUp(int, int) {
  endRun();
  return 1;
}

void UIFightWindow::draw() {
  const float e = secondsSince(startTime);
  if (drawsFastPanel()) {
    drawFastPanel(e);
  } else {
    UIDialog::draw();
    // The full layout works in phases: elapsed seconds divided by the phase length.
    const float f = e / phase;
    drawHalf(attacker, true, f);
    drawHalf(defender, false, f);
  }
  // Three phases: 3 seconds at normal speed, 2 in fast mode.
  if (e > 3 * phase) endRun();
}

void UIFightWindow::soldierPlace(bool isAttacker, int i, float f, int& x, int& y, int& frame) const {
  const FightSide& side = isAttacker ? attacker : defender;
  const Formation& formation = side.soldiers[i].formation ? *side.soldiers[i].formation : fightFormations[FormationStanding];
  const Rect s = getScreenRect();
  // The soldiers walk from keyframe 0 to 1 during the first half phase, from 1 to 2 during the
  // second, then stand. The full layout is drawn only with phases of one second.
  const float m = std::clamp(f, 0.0f, phase);
  // E.g. m 0.7: keyframes 1 and 2 with t 0.4, so 40% of the way; from m 1 on, both are keyframe 2
  // and t is 0.
  const int k0 = std::min(static_cast<int>(m * 2), 2);
  const int k1 = std::min(k0 + 1, 2);
  const float t = std::min((m - static_cast<float>(k0) * 0.5f) * 2, 1.0f);
  const FormationEntry& e0 = formation[k0][i];
  const FormationEntry& e1 = formation[k1][i];
  // The attacker's half is the defender's mirrored: its rows count up from the bottom.
  auto offsetY = [isAttacker](const FormationEntry& e) {
    // Odd columns sit 12 pixels, half a cell, lower.
    const int odd = e.column & 1 ? 12 : 0;
    return static_cast<float>(isAttacker ? 24 * (12 - static_cast<int>(e.row)) + odd : 24 * static_cast<int>(e.row) + odd);
  };
  const float dx0 = 16.0f * e0.column, dx1 = 16.0f * e1.column;
  const int base = isAttacker ? s.top + 16 : s.top + 28;
  x = static_cast<int>(dx0 * (1 - t) + dx1 * t + static_cast<float>(s.left + 12));
  y = static_cast<int>(offsetY(e0) * (1 - t) + offsetY(e1) * t + static_cast<float>(base)) - 12 - (isAttacker ? 24 : 0);
  frame = e0.frame;
  // The attacker faces the other way: frames 0 to 3 become 3 to 0, and 4 and 5 swap through 9 -
  // frame.
  if (isAttacker) frame = frame < 4 ? 3 - frame : 9 - frame;
}

int UIFightWindow::fastTroopers(const FightSide& side, float e) const {
  const int before = side.troopersBefore, after = side.unit ? side.unit->troopers : before;
  // Linear countdown through the second phase, e.g. 8 before, 2 after, phase 1, e 1.5: 8 - 6 * 0.5
  // = 5.
  if (e > 2 * phase) return after;
  if (e > phase)
    return static_cast<int>(static_cast<float>(before) - static_cast<float>(before - after) * (e - phase) / phase);
  return before;
}

int UIFightWindow::fastRank(const FightSide& side, float e) const {
  // The rank switches to the unit's current one at the end of the second phase.
  return e < 2 * phase || !side.unit ? side.rankBefore : side.unit->rank;
}

void UIFightWindow::drawHalf(FightSide& side, bool isAttacker, float f) {
  GenericRender* r = renderer();
  if (!r) return;
  const Rect s = getScreenRect();
  const int L = s.left, T = s.top;
  // The defender's field starts 28 pixels down, the attacker's 160 pixels down, below it.
  const int Y = isAttacker ? T + 16 + 144 : T + 28;

  if (side.land) {
    for (int row = 0; row < fieldRows; ++row)
      for (int column = 0; column < fieldColumns; ++column) {
        const MapCell* c = side.land->cellAt(column, row);
        if (!c) continue;
        const int x = L + 12 + 16 * column, y = Y + 24 * row + (column & 1 ? 12 : 0);
        drawSpriteCell(r, x, y, terrainSheet(c->terrain), c->terrainPicture);
        if (c->road != NoOverlay) drawSpriteCell(r, x, y, mapSprites[SpriteInfoRoads], c->road);
        if (c->rail != NoOverlay) drawSpriteCell(r, x, y, mapSprites[SpriteInfoRails], c->rail);
        if (c->fortification != NoOverlay)
          drawSpriteCell(r, x, y, mapSprites[SpriteInfoFortifications], c->fortification);
      }
  }

  Texture* image = side.unit ? side.unit->type->image : nullptr;
  const int owner = ownerId(side.unit);
  for (int i = 0; i < fightSoldiers; ++i) {
    FightSoldier& soldier = side.soldiers[i];
    // Soldiers absent from the start or already exploded are skipped; f is in phases.
    if (!soldier.present || !soldier.formation) continue;
    int x, y, frame;
    soldierPlace(isAttacker, i, f, x, y, frame);
    if (image) r->drawImageMasked(x, y, 24, 24, image, frame * 24, owner * 24);

    if (!soldier.fired && f > soldier.fireDelay) {
      // E.g. 0.05 phase after its delay, n is 2; once n reaches 6, fired is set and the fire is
      // never drawn again.
      const int n = static_cast<int>((f - soldier.fireDelay) * framesPerPhase);
      soldier.fireFrame = n;
      if (n >= frameCount)
        soldier.fired = 1;
      else if (isAttacker && defendFireTexture)
        r->drawImageMasked(x, y - 12, 24, 24, defendFireTexture, n * 24, 0);
      else if (!isAttacker && attackFireTexture)
        r->drawImageMasked(x, y + 12, 24, 24, attackFireTexture, n * 24, 0);
    }
    if (soldier.dies && f > soldier.deathTime) {
      // The sound plays only on the first draw past the death time, while explosionFrame is still
      // the -1 from setSide.
      if (soldier.explosionFrame == -1 && soundManager) soundManager->playSound(L"expl_small", i, false);
      const int n = static_cast<int>((f - soldier.deathTime) * framesPerPhase);
      soldier.explosionFrame = n;
      // After six frames the soldier is no longer present and is never drawn again.
      if (n >= frameCount)
        soldier.present = 0;
      else if (explosionTexture)
        r->drawImageMasked(x, y, 24, 24, explosionTexture, n * 24, 0);
    }
  }

  const int X = L + 12;
  // Drawn after the soldiers: four bars around the 208 x 120 field cover anything at its edges.
  r->fillRect(X, Y, 12, 120, halfFrameColor);
  r->fillRect(X + 208, Y, 12, 120, halfFrameColor);
  r->fillRect(X, Y - 11, 208, 24, halfFrameColor);
  r->fillRect(X, Y + 119, 208, 24, halfFrameColor);
}

void UIFightWindow::drawFastPanel(float e) {
  GenericRender* r = renderer();
  if (!r) return;
  // Centred across, with its top edge at half the screen height.
  const int X0 = (r->width - 240) / 2, Y0 = r->height / 2;
  if (fastCombatTexture) r->drawImageMasked(X0, Y0, 240, fastCombatTexture->height, fastCombatTexture, 0, 0);

  struct Place {
    const FightSide& side;
    int unitX;    // the terrain cell and the unit on it
    int boxX;     // the first trooper box
    int boxStep;  // towards the middle
    int rankX;
  };
  // Attacker on the left with trooper boxes running right, defender on the right with boxes
  // running left, 8 pixels apart.
  const Place places[2] = {{attacker, X0 + 4, X0 + 28, 8, X0 + 8}, {defender, X0 + 212, X0 + 205, -8, X0 + 216}};
  for (const Place& p : places) {
    const Unit* unit = p.side.unit;
    if (!unit) continue;
    const MapCell* cell = cellOf(unit);
    if (cell) drawSpriteCell(r, p.unitX, Y0 + 22, terrainSheet(cell->terrain), 0);
    if (unit->type->image) r->drawImageMasked(p.unitX, Y0 + 22, 24, 24, unit->type->image, 0, ownerId(unit) * 24);

    const wchar_t* name = unit->type->name.c_str();
    // The attacker's name starts 32 pixels from the left edge; the defender's ends 32 pixels from
    // the right.
    const int nameX = &p.side == &attacker ? X0 + 32 : X0 + 240 - r->textWidth(0, name) - 32;
    r->drawText(0, nameX, Y0 + 28, name);

    // One 7 x 6 box per trooper in the owner's colour, grey without an owner.
    const int n = fastTroopers(p.side, e);
    const Color color = unit->owner ? unit->owner->color : 0x808080;
    for (int i = 0; i < n; ++i) r->fillRect(p.boxX + i * p.boxStep, Y0 + 9, 7, 6, color);

    // Through the mask: the icons are drawn on their wells, as everywhere else.
    const int rank = fastRank(p.side, e);
    // Rank r uses the icon at x 16 * (r - 1); a rank outside MinRank to MaxRank draws no icon.
    if (iconsTexture && rank >= MinRank && rank <= MaxRank)
      r->drawImageMasked(p.rankX, Y0 + 4, 16, 16, iconsTexture, rank * 16 - 16, 0);
  }
}

UIWnd* newUIFightWindow() { return new UIFightWindow; }
