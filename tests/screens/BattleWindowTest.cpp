// The battle window on the virtual clock: its set-up and random draws, the soldiers' walk and
// fire, the fast panel, how long each form lasts, what closes it, and pictures of both forms.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../game/GameTestKit.h"
#include "ScreenStage.h"
#include "crt.h"
#include "engine/GenericSys.h"
#include "engine/Random.h"
#include "engine/SoundManager.h"
#include "screens/BattleLands.h"
#include "screens/UIFightWindow.h"
#include "screens/UIScreen.h"
#include "standin.h"

namespace {

class BattleWindow : public ::testing::Test {
 protected:
  void SetUp() override {
    screen = gameScreen();
    ASSERT_NE(screen, nullptr);
    blue = world.addPlayer(0, 0);
    red = world.addPlayer(1, 1);
    blue->color = playerColor(0);
    red->color = playerColor(1);
    world.paint({"........", "........", "....ff..", "........"});
    world.map().cellAt(CellPos(3, 2)).road = 0;
    attacker = world.addUnit(getUnitType(L"bison"), blue, CellPos(3, 2));
    defender = world.addUnit(getUnitType(L"alpha"), red, CellPos(4, 2));
    ASSERT_NE(attacker, nullptr);
    ASSERT_NE(defender, nullptr);
  }
  void TearDown() override {
    delete soundManager;
    soundManager = nullptr;
  }

  void speed(int battleSpeed) { stage.ui.setIntVar(L"BattleSpeed", battleSpeed); }

  // A window as the battle display makes it: the attacker lost 3 of 10, the defender all 10.
  UIFightWindow* open(bool defenderFired = true) {
    UIWnd* w = stage.ui.createWindowByName(L"FightWindow", screen);
    EXPECT_TRUE(w && w->hasClass(L"UIFightWindow"));
    auto* window = static_cast<UIFightWindow*>(w);
    attacker->troopers = 7;
    defender->troopers = 0;
    window->setAttacker(attacker, 10, 3, 1, attacker->weaponAt(0));
    window->setDefender(defender, 10, 2, defenderFired ? 1 : 0, defenderFired ? defender->weaponAt(0) : nullptr);
    return window;
  }

  // The window drawn at a moment after it was made, in seconds.
  void drawAt(UIFightWindow* w, float seconds) {
    stage.s.tick = w->startTime + static_cast<uint32_t>(seconds * 1000.0f + 0.5f);
    stage.ui.root->draw();
  }

  // The battle as the rules show it, through the main loop; the virtual milliseconds it lasted.
  uint32_t showBattle() {
    attacker->troopers = 7;
    defender->troopers = 4;
    BattleReport r;
    r.attacker = attacker;
    r.attackerTroopers = 10;
    r.attackerRank = 1;
    r.attackerWeapon = attacker->weaponAt(0);
    r.defender = defender;
    r.defenderTroopers = 10;
    r.defenderRank = 1;
    r.defenderFired = true;
    r.defenderWeapon = defender->weaponAt(0);
    const uint32_t from = standin::clockNow();
    screen->showBattle(r);
    return standin::clockNow() - from;
  }

  ScreenStage stage;
  World world{8, 4};
  UIScreen* screen = nullptr;
  Player* blue = nullptr;
  Player* red = nullptr;
  Unit* attacker = nullptr;
  Unit* defender = nullptr;
};

}  // namespace

TEST_F(BattleWindow, EachSideDrawsTwoNumbersPerSoldierFireDelayFirst) {
  speed(0);
  crt::srand(20240105);
  std::vector<int> draws;
  for (int i = 0; i < 41; ++i) draws.push_back(randomRange(10, 90));
  crt::srand(20240105);
  UIFightWindow* w = open();
  // Forty draws, no more: the next number of the game's sequence is the forty-first.
  EXPECT_EQ(randomRange(10, 90), draws[40]);
  const FightSide* sides[2] = {&w->attacker, &w->defender};
  for (int s = 0; s < 2; ++s)
    for (int i = 0; i < fightSoldiers; ++i) {
      const FightSoldier& soldier = sides[s]->soldiers[i];
      const size_t k = static_cast<size_t>(s * 20 + i * 2);
      EXPECT_FLOAT_EQ(soldier.fireDelay, static_cast<float>(draws[k]) * 1.0f * 0.01f);
      EXPECT_FLOAT_EQ(soldier.deathTime, (static_cast<float>(draws[k + 1]) * 0.01f + 1.0f) * 1.0f);
    }
  // Troopers 10 -> 7 and 10 -> 0: three of the attacker's soldiers die, all of the defender's.
  for (int i = 0; i < fightSoldiers; ++i) {
    EXPECT_EQ(w->attacker.soldiers[i].present, 1);
    EXPECT_EQ(w->attacker.soldiers[i].dies, i >= 7 ? 1 : 0);
    EXPECT_EQ(w->defender.soldiers[i].dies, 1);
  }
  EXPECT_EQ(w->phase, 1.0f);
  EXPECT_FALSE(w->drawsFastPanel());
  // The bison stands on a road over plains, the alpha in the forest.
  EXPECT_EQ(w->attacker.land, &battleLands.at(L"plains-road-att"));
  EXPECT_EQ(w->defender.land, &battleLands.at(L"forest-def"));
  stage.ui.destroyWindow(w);
}

TEST_F(BattleWindow, SoldiersAndFormationsFollowTheUnitsAndTheirTroopers) {
  const struct {
    const wchar_t* type;
    CellPos cell;
    int fuel;
    int formation;
  } units[] = {
      {L"bison", CellPos(1, 0), 10, FormationGround},
      {L"alpha", CellPos(1, 1), 0, FormationStanding},      // no fuel left
      {L"boulder", CellPos(2, 0), 10, FormationStanding},   // slow
      {L"tern", CellPos(2, 1), 10, FormationAir},
      {L"cormorant", CellPos(3, 0), 10, FormationNaval},
  };
  for (const auto& u : units) {
    Unit* unit = world.addUnit(getUnitType(u.type), blue, u.cell);
    unit->fuel = static_cast<uint8_t>(u.fuel);
    EXPECT_EQ(UIFightWindow::formationOf(*unit), u.formation) << standin::toUtf8(u.type);
  }
  world.map().cellAt(CellPos(3, 2)).terrain = TerrainWaterShallow;  // a land unit wading
  EXPECT_EQ(UIFightWindow::formationOf(*attacker), FormationGroundOnWater);

  UIWnd* built = stage.ui.createWindowByName(L"FightWindow", screen);
  auto* w = static_cast<UIFightWindow*>(built);
  // More than ten troopers show ten soldiers; deaths count from the troopers after, so 15 to 12
  // shows none.
  attacker->troopers = 12;
  w->setAttacker(attacker, 15, 1, 1, nullptr);
  defender->troopers = 6;
  w->setDefender(defender, 6, 1, 0, nullptr);  // did not fire back
  for (int i = 0; i < fightSoldiers; ++i) {
    EXPECT_EQ(w->attacker.soldiers[i].present, 1);
    EXPECT_EQ(w->attacker.soldiers[i].dies, 0);
    EXPECT_EQ(w->defender.soldiers[i].present, i < 6 ? 1 : 0);
    EXPECT_EQ(w->defender.soldiers[i].fired, 1);
    EXPECT_EQ(w->attacker.soldiers[i].fired, 0);
  }
  stage.ui.destroyWindow(w);
}

TEST_F(BattleWindow, TheFullFormWalksFiresAndExplodesOnTheVirtualClock) {
  speed(0);
  soundManager = new SoundManager;
  soundManager->init();
  UIFightWindow* w = open();
  const Rect s = w->getScreenRect();
  EXPECT_EQ(s.left, 0);
  EXPECT_EQ(s.top, 0);
  // The defender's soldier 0 walks down its column (6) from row 1 over row 2 to row 3 in one phase.
  const struct {
    float f;
    int y;
  } walk[] = {{0.0f, 24 + 28 - 12}, {0.25f, 36 + 28 - 12}, {0.5f, 48 + 28 - 12}, {1.0f, 72 + 28 - 12}, {2.5f, 72 + 28 - 12}};
  for (const auto& step : walk) {
    int x, y, frame;
    w->soldierPlace(false, 0, step.f, x, y, frame);
    EXPECT_EQ(x, 12 + 16 * 6) << step.f;
    EXPECT_EQ(y, step.y) << step.f;
    EXPECT_EQ(frame, 3);
  }
  // The attacker's half is mirrored: the same soldier climbs from row 12 - 1 upwards, facing 0.
  int x, y, frame;
  w->soldierPlace(true, 0, 0.0f, x, y, frame);
  EXPECT_EQ(y, 24 * 11 + 16 - 12 - 24);
  EXPECT_EQ(frame, 0);
  w->soldierPlace(true, 4, 0.0f, x, y, frame);  // column 8, row 1: even
  EXPECT_EQ(x, 12 + 16 * 8);

  // Fire: six frames, fifty a phase, from the fire delay on.
  FightSoldier& shooter = w->defender.soldiers[0];
  drawAt(w, shooter.fireDelay + 0.05f);
  EXPECT_EQ(shooter.fireFrame, 2);
  EXPECT_EQ(shooter.fired, 0);
  drawAt(w, shooter.fireDelay + 0.2f);
  EXPECT_EQ(shooter.fired, 1);
  // Death: the sound once on the soldier's own channel, then the explosion, then gone.
  standin::soundLog();
  const size_t before = standin::soundLog().size();
  FightSoldier& victim = w->defender.soldiers[3];
  drawAt(w, victim.deathTime + 0.01f);
  drawAt(w, victim.deathTime + 0.03f);
  EXPECT_EQ(victim.present, 1);
  EXPECT_GE(victim.explosionFrame, 1);
  int played = 0;
  for (size_t i = before; i < standin::soundLog().size(); ++i)
    played += standin::soundLog()[i].rfind("FSOUND_PlaySound 4 ", 0) == 0;
  EXPECT_EQ(played, 1);
  drawAt(w, victim.deathTime + 0.2f);
  EXPECT_EQ(victim.present, 0);
  // The attacker's soldiers 0 to 6 live on.
  drawAt(w, 2.5f);
  for (int i = 0; i < 7; ++i) EXPECT_EQ(w->attacker.soldiers[i].present, 1);
  EXPECT_EQ(stage.s.endModal, 0u);
  drawAt(w, 3.01f);
  EXPECT_EQ(stage.s.endModal, 1u);
  stage.s.endModal = 0;
  stage.ui.destroyWindow(w);
}

TEST_F(BattleWindow, TheFastPanelCountsTheTroopersDownAndChangesTheRanks) {
  speed(1);
  UIFightWindow* w = open();
  EXPECT_TRUE(w->drawsFastPanel());
  const float P = 1.0f * 0.6666667f;
  EXPECT_FLOAT_EQ(w->phase, P);
  attacker->rank = 5;
  EXPECT_EQ(w->fastTroopers(w->attacker, 0.5f * P), 10);
  EXPECT_EQ(w->fastTroopers(w->attacker, P), 10);
  EXPECT_EQ(w->fastTroopers(w->attacker, 1.5f * P), 8);  // 10 - 3 * 0.5, cut
  EXPECT_EQ(w->fastTroopers(w->attacker, 2.01f * P), 7);
  EXPECT_EQ(w->fastTroopers(w->defender, 1.5f * P), 5);
  EXPECT_EQ(w->fastRank(w->attacker, 1.99f * P), 3);
  EXPECT_EQ(w->fastRank(w->attacker, 2.0f * P), 5);
  stage.ui.destroyWindow(w);

  // A screen lower than 320 pixels gives the fast panel at the full pace.
  speed(0);
  stage.renderer->height = 300;
  UIFightWindow* low = open();
  EXPECT_TRUE(low->drawsFastPanel());
  EXPECT_EQ(low->phase, 1.0f);
  stage.renderer->height = 320;
  stage.ui.destroyWindow(low);
}

TEST_F(BattleWindow, LastsThreePhasesAndClosesAtAPenReleaseButNotAtKeys) {
  const struct {
    int speed;
    uint32_t shortest, longest;
  } paces[] = {{0, 3000, 3100}, {1, 2000, 2100}};
  for (const auto& pace : paces) {
    speed(pace.speed);
    const uint32_t lasted = showBattle();
    EXPECT_GE(lasted, pace.shortest) << pace.speed;
    EXPECT_LE(lasted, pace.longest) << pace.speed;
    EXPECT_EQ(stage.ui.modalWnd, stage.ui.root);
    EXPECT_EQ(stage.s.keepRedrawing, 0);
  }
  // Another animation's hold on the loop outlasts the battle.
  stage.s.holdRedrawing();
  speed(0);
  showBattle();
  EXPECT_EQ(stage.s.keepRedrawing, 1u);
  stage.s.releaseRedrawing();
  stage.key(300, KeyAction);
  stage.key(400, KeyDigit0 + 1);
  EXPECT_GE(showBattle(), 3000u);
  stage.tap(500, 120, 160);
  EXPECT_LT(showBattle(), 700u);
}

TEST_F(BattleWindow, PicturesOfBothForms) {
  speed(0);
  crt::srand(7);
  UIFightWindow* w = open();
  drawAt(w, 0.4f);
  stage.save("battle-full-walk");
  // The upper half's frame in its own colour, on the landscape's rows.
  EXPECT_EQ(stage.pixel(14, 60), stage.native(0xB39056));
  drawAt(w, 1.5f);
  stage.save("battle-full-deaths");
  stage.ui.destroyWindow(w);

  speed(1);
  w = open();
  drawAt(w, 1.5f * w->phase);
  stage.save("battle-fast");
  // The attacker's trooper boxes in its owner's colour: eight at this moment, from x 28.
  EXPECT_EQ(stage.count(blue->color, 28, 169, 28 + 8 * 8, 175), 8 * 7 * 6);
  EXPECT_EQ(stage.count(blue->color, 28 + 8 * 8, 169, 240, 175), 0);
  stage.ui.destroyWindow(w);
}

TEST_F(BattleWindow, AHalfWithoutLandscapeDrawsItsSoldiersOnTheWindow) {
  speed(0);
  world.map().cellAt(CellPos(4, 2)).terrain = TerrainPier;  // no landscape for a pier
  UIFightWindow* w = open();
  EXPECT_EQ(w->defender.land, nullptr);
  drawAt(w, 0.5f);
  stage.save("battle-no-landscape");
  stage.ui.destroyWindow(w);
}
