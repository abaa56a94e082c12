// The unit guide through the game screen and the real main loop: the page of a type, both pages,
// paging both ways with wrapping, and its pictures.
#include <gtest/gtest.h>

#include <string>

#include "../game/GameTestKit.h"
#include "ScreenStage.h"
#include "engine/GenericSys.h"
#include "engine/TextTable.h"
#include "engine/Texture.h"
#include "engine/UIStatic.h"
#include "screens/UIScreen.h"
#include "screens/UIUnitGuideWindow.h"
#include "standin.h"

namespace {

const wchar_t* const kRoster[] = {L"alpha", L"bison", L"otter", L"sky eye"};

class UnitGuide : public ::testing::Test {
 protected:
  void SetUp() override {
    for (const wchar_t* name : kRoster) ASSERT_NE(getUnitType(name), nullptr);
    screen = gameScreen();
    ASSERT_NE(screen, nullptr);
  }

  // The guide while it is open, with the taps given to it; returns the pages seen at each idle
  // moment (title / shown page).
  std::vector<std::wstring> run(const std::vector<int>& buttons) {
    std::vector<std::wstring> seen;
    size_t next = 0;
    uint32_t nextAt = 0;
    standin::setIdleHook([&] {
      auto* guide = dynamic_cast<UIUnitGuideWindow*>(stage.ui.modalWnd);
      if (!guide || standin::clockNow() < nextAt) return;
      seen.push_back(guide->text + (guide->showPicture ? L" [picture]" : L" [text]"));
      redrawing = redrawing && stage.s.keepRedrawing;
      if (next >= buttons.size()) return;
      UIWnd* b = stage.ui.findChild(buttons[next++], guide, false);
      ASSERT_NE(b, nullptr);
      const Rect r = b->getScreenRect();
      stage.tap(10, r.left + r.width() / 2, r.top + r.height() / 2);
      nextAt = standin::clockNow() + 30;
    });
    screen->showUnitGuide();
    standin::setIdleHook(nullptr);
    return seen;
  }

  ScreenStage stage;
  UIScreen* screen = nullptr;
  bool redrawing = true;
};

UIWnd* control(UIWnd* guide, int id) { return sys->ui->findChild(id, guide, true); }

}  // namespace

TEST_F(UnitGuide, OpensOnTheFirstTypeAndPagesBothWaysAroundTheList) {
  // 101 next, 99 previous twice (back over the first to the last), 101 next again, 100 close.
  const auto seen = run({101, 99, 99, 101, 100});
  ASSERT_EQ(seen.size(), 6u);
  EXPECT_EQ(seen[0], L"alpha - " + texts.get(L"UnitAlpha") + L" [picture]");
  EXPECT_EQ(seen[1], L"bison - " + texts.get(L"UnitBison") + L" [picture]");
  EXPECT_EQ(seen[2], seen[0]);
  EXPECT_EQ(seen[3], L"sky eye - " + texts.get(L"UnitSky eye") + L" [picture]");  // the last loaded
  EXPECT_EQ(seen[4], seen[0]);
  EXPECT_TRUE(redrawing);
  EXPECT_EQ(stage.s.keepRedrawing, 0);  // as it was before
  EXPECT_EQ(stage.ui.modalWnd, stage.ui.root);
}

TEST_F(UnitGuide, TheTwoPagesShowTheirOwnControls) {
  UIWnd* w = stage.ui.createWindowByName(L"UnitGuideWindow", screen);
  auto* guide = dynamic_cast<UIUnitGuideWindow*>(w);
  ASSERT_NE(guide, nullptr);
  guide->showType(getUnitType(L"otter"));  // carries units, cannot capture
  auto icon = [&](int id) { return static_cast<UIStatic*>(control(guide, id))->icon; };
  EXPECT_EQ(icon(GuideTransportIcon), 32);
  EXPECT_EQ(icon(GuideCaptureIcon), 49);
  EXPECT_EQ(control(guide, GuideArmor)->text, std::to_wstring(getUnitType(L"otter")->armor));
  EXPECT_EQ(control(guide, GuideMove)->text, std::to_wstring(getUnitType(L"otter")->moveRange));
  EXPECT_EQ(control(guide, GuideSight)->text, std::to_wstring(getUnitType(L"otter")->sightRange));
  ASSERT_NE(guide->picture, nullptr);
  EXPECT_EQ(guide->picture->name, L"units\\otter-img");
  EXPECT_FALSE(control(guide, GuideDescription)->isVisible());
  EXPECT_EQ(control(guide, GuideToggle)->text, texts.get(L"UGShowDesc"));
  guide->flags |= WndVisible;
  stage.frame();
  stage.save("guide-picture");

  UIUnitGuideWindow::onToggle(0, control(guide, GuideToggle));
  EXPECT_EQ(guide->descKey, L"otterDesc");
  EXPECT_EQ(control(guide, GuideDescription)->text, texts.get(L"otterDesc"));
  EXPECT_TRUE(control(guide, GuideDescription)->isVisible());
  for (int id : {GuidePicture, GuideSprite, GuidePicturePart, GuideArmor, GuideMove, GuideSight, GuideArmorLabel,
                 GuideMoveLabel, GuideSightLabel, GuideTransportIcon, GuideCaptureIcon})
    EXPECT_FALSE(control(guide, id)->isVisible()) << id;
  EXPECT_EQ(control(guide, GuideToggle)->text, texts.get(L"UGShowImage"));
  stage.frame();
  stage.save("guide-description");

  guide->showType(getUnitType(L"alpha"));  // captures, carries nothing
  EXPECT_EQ(icon(GuideTransportIcon), 48);
  EXPECT_EQ(icon(GuideCaptureIcon), 33);
  EXPECT_EQ(guide->showPicture, 0);  // the page stays while the window lasts
  stage.ui.destroyWindow(guide);
}

TEST_F(UnitGuide, PictureNamesAreLowerCaseAndATypeWithoutOneShowsTheRest) {
  TypeShelf shelf;
  TypeSpec spec;
  spec.name = L"Bison";  // a script may spell its name so
  UnitType* spelled = shelf.unit(spec);
  spec.name = L"Nameless";
  UnitType* bare = shelf.unit(spec);
  auto* guide = dynamic_cast<UIUnitGuideWindow*>(stage.ui.createWindowByName(L"UnitGuideWindow", screen));
  ASSERT_NE(guide, nullptr);
  guide->showType(spelled);
  ASSERT_NE(guide->picture, nullptr);
  EXPECT_EQ(guide->picture->name, L"units\\bison-img");
  guide->showType(bare);
  EXPECT_EQ(guide->picture, nullptr);
  stage.frame();  // the values and no picture
  guide->showType(nullptr);  // no type at all: nothing to show, nothing to break
  stage.frame();
  UIUnitGuideWindow::onPage(0, control(guide, GuideNext));
  EXPECT_EQ(guide->unitType, static_cast<const UnitType*>(unitTypes.first()));
  stage.ui.destroyWindow(guide);
}

TEST_F(UnitGuide, OpensOnTheUnitUnderTheCursorWhenThePlayerSeesIt) {
  World world(8, 8);
  Player* blue = world.addPlayer(0, 0);
  Player* red = world.addPlayer(1, 1);
  world.addUnit(getUnitType(L"bison"), blue, CellPos(2, 2));
  world.addUnit(getUnitType(L"otter"), red, CellPos(5, 5));
  world.exploreAll(blue, true);
  game.cursor = CellPos(2, 2);
  EXPECT_EQ(run({100}).front().substr(0, 8), L"bison - ");
  // The enemy's unit on a cell where the player sees no units opens the first type instead.
  game.cursor = CellPos(5, 5);
  blue->unitVisible.assign(blue->unitVisible.size(), 0);
  EXPECT_EQ(run({100}).front().substr(0, 8), L"alpha - ");
  blue->unitVisible.assign(64, 1);
  EXPECT_EQ(run({100}).front().substr(0, 8), L"otter - ");
}
