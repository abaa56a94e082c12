// The game's times on the virtual clock. Each thing that takes time takes the same at the tick's
// wrap (2^32 ms, 49.7 days into a run) and four days into a run, where seconds held in a float
// would have lost their 0.01 s steps: the battle window, a move, an explosion, a held key, a hint,
// the credits and the texture cache. And what is drawn meanwhile: a frame when something moves or
// changes, at the display's rate, and nothing for a screen that is still.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "ScreenKit.h"
#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/TextTable.h"
#include "engine/Texture.h"
#include "engine/UICredits.h"
#include "game/Game.h"
#include "game/GameView.h"
#include "game/Mission.h"
#include "game/MoveMap.h"
#include "game/TutorialHints.h"
#include "game/Unit.h"
#include "standin.h"

namespace {

struct RunLength {
  const char* name;
  uint32_t clock;  // where the clock stands when the test begins
};

class Timing : public ::testing::TestWithParam<RunLength> {
 protected:
  Timing() {
    for (int i = 0; helpEvents[i].id; ++i) helpEvents[i].shown = 0;
    startAt(GetParam().clock);
  }
  ~Timing() override {
    k.stage.ui.stopTutorialHelp();
    for (int i = 0; helpEvents[i].id; ++i) helpEvents[i].shown = 0;
  }
  // The virtual clock (and the current pass's tick) to `clock`.
  void startAt(uint32_t clock) {
    standin::advanceClock(clock - standin::clockNow());
    k.stage.s.tick = GetTickCount();
  }
  uint32_t since(uint32_t from) const { return standin::clockNow() - from; }

  ScreenKit k;
  UISys& s = k.stage.s;
};

const RunLength kRunLengths[] = {{"BeforeTheWrap", 0xFFFFFFFFu - 999u}, {"FourDaysIn", 4u * 24 * 3600 * 1000}};

}  // namespace

// The full form, whose soldiers walk, fire and explode through its three phases of a second.
TEST_P(Timing, TheBattleWindowPlaysItsThreePhasesAndCloses) {
  Unit* attacker = k.unit(L"bison", k.human, CellPos(3, 2));
  Unit* defender = k.unit(L"alpha", k.enemy, CellPos(4, 2));
  k.stage.ui.setIntVar(L"BattleSpeed", 0);
  defender->troopers = 4;
  BattleReport r;
  r.attacker = attacker;
  r.attackerTroopers = r.defenderTroopers = 10;
  r.attackerRank = r.defenderRank = 1;
  r.attackerWeapon = attacker->weaponAt(0);
  r.defender = defender;
  r.defenderFired = true;
  r.defenderWeapon = defender->weaponAt(0);
  const uint32_t from = standin::clockNow();
  k.screen().showBattle(r);
  EXPECT_GE(since(from), 3000u);
  EXPECT_LE(since(from), 3100u);
}

TEST_P(Timing, AMoveTakesATenthOfASecondAStepAndAnExplosionItsSixFrames) {
  Unit* u = k.unit(L"alpha", k.human, CellPos(2, 2));
  k.mission().buildMoveMap(u);
  ASSERT_GE(k.mission().moveMap->tracePath(CellPos(2, 4)), 0);
  uint32_t from = standin::clockNow();
  ASSERT_EQ(game.moveUnit(u, CellPos(2, 4), k.mission().moveMap), 1);
  EXPECT_EQ(u->cell, CellPos(2, 4));
  EXPECT_GE(since(from), 200u);
  EXPECT_LE(since(from), 220u);

  const int frames = standin::presentedFrames();
  from = standin::clockNow();
  game.showExplosion(u);
  EXPECT_EQ(standin::presentedFrames() - frames, 6);
  EXPECT_GE(since(from), 90u);
  EXPECT_LE(since(from), 110u);
}

// Four seconds held in a dialog: the first key-down at once, the next 150 ms later, then one every
// 10 ms; the loop wakes for each and sleeps between.
TEST_P(Timing, AHeldKeyRepeatsEveryTenMilliseconds) {
  auto* dialog = new ProbeWnd(L"UIDialog");
  dialog->setRect(0, 0, 100, 100);
  dialog->flags = WndVisible;
  k.stage.ui.addWindow(dialog, nullptr);
  std::vector<uint32_t> ticks;
  dialog->keyDownTicks = &ticks;
  const uint32_t start = standin::clockNow();
  scheduleKey(s, start + 10, WM_KEYDOWN, KeyDown);
  scheduleKey(s, start + 4010, WM_KEYUP, KeyDown);
  scheduleQuit(s, start + 4100);
  const size_t waits = standin::waitLog().size();
  k.stage.ui.doModal(dialog);
  ASSERT_GE(ticks.size(), 2u);
  EXPECT_GE(ticks[1] - ticks[0], 150u);
  EXPECT_LE(ticks[1] - ticks[0], 152u);
  for (size_t i = 2; i < ticks.size(); ++i) {
    EXPECT_GE(ticks[i] - ticks[i - 1], 10u) << i;
    EXPECT_LE(ticks[i] - ticks[i - 1], 12u) << i;
  }
  EXPECT_GE(ticks.size(), 320u);
  EXPECT_LE(ticks.size(), 390u);
  EXPECT_LE(standin::waitLog().size() - waits, ticks.size() + 4) << "the loop spun between the repeats";
}

// A hint stays its length plus two seconds, then the next of its chain follows, on the main loop
// with nothing else happening; a frame for each, none while one is read, and none between hints.
TEST_P(Timing, AHintStaysItsTimeAndTheScreenIsStillMeanwhile) {
  const wchar_t* const chain[] = {L"CHE_BEGIN", L"CHE_SMARTPHONE", L"CHE_TRY_SELECT_UNIT"};
  std::vector<std::wstring> shipped;
  for (const wchar_t* key : chain) shipped.push_back(texts.table[key]);
  texts.table[chain[0]] = L"12345678";  // 8 characters: 10 seconds
  texts.table[chain[1]] = L"123";       // 5 seconds
  texts.table[chain[2]] = L"1";         // 3 seconds, and the chain ends
  k.stage.ui.startTutorialHelp();
  struct Seen {
    uint32_t at;
    std::wstring key;
  };
  std::vector<Seen> frames;
  // Each frame, as the loop goes on to wait after it: the pass's tick and the hint it showed.
  int drawn = standin::presentedFrames();
  standin::setIdleHook([&] {
    if (standin::presentedFrames() == drawn) return;
    drawn = standin::presentedFrames();
    auto* hints = static_cast<TutorialHints*>(k.stage.ui.tutorialHelp);
    frames.push_back({s.tick, hints->hintShown() ? hints->current->key : L""});
  });
  const uint32_t start = standin::clockNow();
  scheduleQuit(s, start + 30000);
  s.redraw = 1;
  s.run();
  standin::setIdleHook(nullptr);
  for (size_t i = 0; i < shipped.size(); ++i) texts.table[chain[i]] = shipped[i];
  // Up to the 30th second: the three hints and the map without one, 12 seconds of it.
  ASSERT_EQ(frames.size(), 4u);
  const uint32_t after[] = {0, 10000, 5000, 3000};  // each frame after the one before
  for (size_t i = 0; i < frames.size(); ++i) {
    EXPECT_EQ(frames[i].key, i < 3 ? chain[i] : L"") << i;
    const uint32_t gap = frames[i].at - (i ? frames[i - 1].at : start);
    EXPECT_GE(gap, after[i]) << i;
    EXPECT_LE(gap, after[i] + 2) << i;
  }
}

TEST_P(Timing, TheCreditsScrollToTheirEnd) {
  UICredits* credits = newUICredits();
  credits->flags |= WndVisible;
  k.stage.ui.addWindow(credits, nullptr);
  const uint32_t start = standin::clockNow();
  scheduleQuit(s, start + 60000);  // a safety net
  EXPECT_EQ(k.stage.ui.doModal(credits), 0);
  const double expected = (320.0 + 36.0 * k.stage.renderer->fontHeight(0)) / 40.0 * 1000.0;
  EXPECT_GE(since(start), expected - 30);
  EXPECT_LE(since(start), expected + 30 + 17);
}

TEST_P(Timing, ATextureUnusedForAMinuteIsReleased) {
  Texture* t = k.stage.renderer->loadTexture(L"interface\\fastcombat", false);
  ASSERT_NE(t, nullptr);
  const uint32_t start = s.tick = GetTickCount();
  ASSERT_NE(t->getPixels(), nullptr);  // drawn now
  s.tick = start + 60000;
  k.stage.renderer->evictTextures();
  EXPECT_NE(t->pixels, nullptr);
  s.tick = start + 60001;
  k.stage.renderer->evictTextures();
  EXPECT_EQ(t->pixels, nullptr);
  // Not looked at again until a minute later, and back when drawn.
  EXPECT_NE(t->getPixels(), nullptr);
}

INSTANTIATE_TEST_SUITE_P(RunLengths, Timing, ::testing::ValuesIn(kRunLengths),
                         [](const auto& info) { return std::string(info.param.name); });

// A move the human sees is drawn at the display's rate, six frames to a step of a tenth of a
// second, whoever moves; the pause between a computer's shown moves draws nothing.
TEST(Pacing, AShownMoveDrawsAtTheDisplaysRateAndAPauseDrawsNothing) {
  ScreenKit k;
  Unit* u = k.unit(L"alpha", k.human, CellPos(2, 2));
  Unit* e = k.unit(L"alpha", k.enemy, CellPos(6, 2));
  // First the computer's, while the human still sees all of the map.
  for (Unit* mover : {e, u}) {
    SCOPED_TRACE(mover == u ? "the human's" : "the computer's");
    k.mission().currentPlayer = mover == u ? 0 : 1;
    const CellPos to(mover->cell.x, mover->cell.y + 2);
    k.mission().buildMoveMap(mover);
    ASSERT_GE(k.mission().moveMap->tracePath(to), 0);
    // The order is taken in a pass that began a second ago, the screen still until then.
    k.stage.s.tick = standin::clockNow() - 1000;
    const int frames = standin::presentedFrames();
    ASSERT_EQ(game.moveUnit(mover, to, k.mission().moveMap), 1);
    // Six to seven a step, and the frame of the unit placed.
    EXPECT_GE(standin::presentedFrames() - frames, 12);
    EXPECT_LE(standin::presentedFrames() - frames, 15);
  }
  k.stage.ui.setIntVar(L"EnemySpeed", 3);
  ScreenKit::grid(k.human->visible, k.map(), 0, 0, 10, 8, 1);
  game.cursor = CellPos(6, 2);
  const int frames = standin::presentedFrames();
  const uint32_t from = standin::clockNow();
  const size_t waits = standin::waitLog().size();
  game.showEnemyMove(CellPos(6, 6));
  EXPECT_GE(standin::clockNow() - from, 4 * 90u + 180u);  // four cells and the end
  EXPECT_EQ(standin::presentedFrames() - frames, 4);       // one for each cell
  EXPECT_EQ(standin::waitLog().size() - waits, 5u) << "each pause is a wait, not a spin on the clock";
}
