// The weapon choice: which weapons get a button, where, with what id; and what a quit gives.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "../game/GameTestKit.h"
#include "ScreenStage.h"
#include "engine/GenericSys.h"
#include "engine/UIButton.h"
#include "screens/UIScreen.h"
#include "screens/UISelectWeapon.h"
#include "standin.h"

namespace {

struct Shown {
  Rect dialog;
  std::vector<std::pair<int, Rect>> buttons;  // id, rectangle inside the dialog
  std::vector<std::wstring> texts;
};

class WeaponChoice : public ::testing::Test {
 protected:
  void SetUp() override {
    blue = world.addPlayer(0, 0);
    red = world.addPlayer(1, 1);
    TypeSpec spec;
    spec.name = L"gunship";
    gunship = shelf.unit(spec);
    spec.name = L"target";
    targetType = shelf.unit(spec);
  }

  // Runs the choice with a tap scheduled on the button of that id (-1: none, the run is quit),
  // and records what the dialog showed.
  int choose(Unit* a, Unit* t, int tapId) {
    standin::setIdleHook([&] {
      UIWnd* d = stage.ui.modalWnd;
      if (!d || !d->hasClass(L"UISelWeapon") || !shown.buttons.empty()) return;
      shown.dialog = d->getScreenRect();
      for (UIWnd* c = d->firstChild; c; c = c->next) {
        shown.buttons.push_back({c->id, c->rect});
        shown.texts.push_back(c->text);
        if (c->id == tapId) {
          const Rect r = c->getScreenRect();
          stage.tap(50, r.left + 10, r.top + 5);
        }
      }
      if (tapId < 0) scheduleQuit(stage.s, standin::clockNow() + 50);
    });
    const int result = UISelectWeapon::chooseWeapon(a, t);
    standin::setIdleHook(nullptr);
    return result;
  }

  ScreenStage stage;
  TypeShelf shelf;
  World world{10, 10};
  Player* blue = nullptr;
  Player* red = nullptr;
  UnitType* gunship = nullptr;
  UnitType* targetType = nullptr;
  Shown shown;
};

}  // namespace

TEST_F(WeaponChoice, FourUsableWeaponsStackUnderTheTitleWithCancelBelow) {
  for (int i = 0; i < 4; ++i) TypeShelf::addWeapon(gunship, 10 + i, 1, 2 + i, 5, TargetGround)->displayName = L"Gun";
  Unit* a = world.addUnit(gunship, blue, CellPos(2, 2));
  Unit* t = world.addUnit(targetType, red, CellPos(3, 2));
  EXPECT_EQ(choose(a, t, 3), 3);
  // The button texture is 36 high: buttons of 18 with 4 between them.
  const int h = 18;
  ASSERT_EQ(shown.buttons.size(), 5u);
  for (int i = 0; i < 4; ++i) {
    EXPECT_EQ(shown.buttons[i].first, i);
    EXPECT_EQ(shown.buttons[i].second.top, 24 + i * (h + 4));
    EXPECT_EQ(shown.buttons[i].second.left, 8);
    EXPECT_EQ(shown.buttons[i].second.width(), 164);
    EXPECT_EQ(shown.buttons[i].second.height(), h);
  }
  EXPECT_EQ(shown.texts[1], L"5 1/3 Gun");
  EXPECT_EQ(shown.buttons[4].first, 4);  // Cancel
  const int cancelTop = 24 + 4 * (h + 4) + 8;
  EXPECT_EQ(shown.buttons[4].second.top, cancelTop);
  EXPECT_EQ(shown.dialog.left, (240 - 180) / 2);
  EXPECT_EQ(shown.dialog.top, (320 - 160) / 2);
  EXPECT_EQ(shown.dialog.width(), 180);
  EXPECT_EQ(shown.dialog.height(), cancelTop + (5 * h) / 2);
  EXPECT_EQ(stage.ui.modalWnd, stage.ui.root);  // the dialog is gone
}

TEST_F(WeaponChoice, ButtonsKeepTheWeaponsPlacesAndOnlyUsableOnesAreShown) {
  TypeShelf::addWeapon(gunship, 10, 1, 1, 5, TargetGround);
  TypeShelf::addWeapon(gunship, 10, 1, 1, 5, TargetGround);       // no ammunition left
  TypeShelf::addWeapon(gunship, 10, 1, 1, 5, TargetUnderwater);   // cannot hit the target's layer
  TypeShelf::addWeapon(gunship, 10, 1, 1, 5, TargetGround | TargetAir);
  Unit* a = world.addUnit(gunship, blue, CellPos(2, 2));
  a->ammo[1] = 0;
  Unit* t = world.addUnit(targetType, red, CellPos(3, 2));
  EXPECT_EQ(choose(a, t, 3), 3);
  ASSERT_EQ(shown.buttons.size(), 3u);
  EXPECT_EQ(shown.buttons[0].first, 0);
  EXPECT_EQ(shown.buttons[1].first, 3);
  EXPECT_EQ(shown.buttons[2].first, 4);
}

TEST_F(WeaponChoice, OutOfRangeLeavesOnlyCancelAndAQuitIsACancelForTheRules) {
  TypeShelf::addWeapon(gunship, 10, 2, 4, 5, TargetGround);  // cannot fire at an adjacent enemy
  Unit* a = world.addUnit(gunship, blue, CellPos(2, 2));
  Unit* t = world.addUnit(targetType, red, CellPos(3, 2));
  EXPECT_EQ(choose(a, t, 4), 4);
  ASSERT_EQ(shown.buttons.size(), 1u);
  EXPECT_EQ(shown.buttons[0].second.top, 24 + 8);

  // At a distance of 3 the weapon fires; quitting while the choice is open is no choice.
  a->setPos(CellPos(0, 2));
  shown = Shown();
  EXPECT_EQ(choose(a, t, -1), -1);
  EXPECT_EQ(shown.buttons.size(), 2u);
  UIScreen* screen = gameScreen();
  ASSERT_NE(screen, nullptr);
  EXPECT_EQ(screen->chooseWeapon(a, t), 4);  // the quit flag is still set: the run ends at once
}
