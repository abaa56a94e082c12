// The unit guide through the game screen and the real main loop: the page of a type, both pages,
// paging both ways with wrapping, and its pictures.
#include <gtest/gtest.h>

#include <map>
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

  // The guide opened by the screen, with taps on its buttons; the page seen before each tap, and
  // the frames drawn meanwhile.
  std::vector<std::wstring> run(const std::vector<int>& buttons) {
    std::vector<std::wstring> seen;
    // The window (232 x 264) lies at (4, 28); the centres of its buttons.
    const std::map<int, std::pair<int, int>> centre = {
        {GuidePrevious, {32, 249}}, {GuideToggle, {120, 249}}, {GuideNext, {208, 249}}, {GuideClose, {120, 275}}};
    for (size_t i = 0; i < buttons.size(); ++i) {
      const auto& c = centre.at(buttons[i]);
      stage.tap(100 + 100 * static_cast<uint32_t>(i), c.first, c.second);
    }
    stage.s.onMessage = [&](UINT m, WPARAM, LPARAM) {
      auto* guide = dynamic_cast<UIUnitGuideWindow*>(stage.ui.modalWnd);
      if (m == WM_LBUTTONDOWN && guide) {
        seen.push_back(guide->text + (guide->showPicture ? L" [picture]" : L" [text]"));
        held = held || stage.s.keepRedrawing;
      }
      return false;
    };
    const int before = standin::presentedFrames();
    screen->showUnitGuide();
    frames = standin::presentedFrames() - before;
    stage.s.onMessage = nullptr;
    return seen;
  }

  ScreenStage stage;
  UIScreen* screen = nullptr;
  bool held = false;
  int frames = 0;
};

UIWnd* control(UIWnd* guide, int id) { return sys->ui->findChild(id, guide, true); }

}  // namespace

TEST_F(UnitGuide, OpensOnTheFirstTypeAndPagesBothWaysAroundTheList) {
  // 101 next, 99 previous twice (back over the first to the last), 101 next again, 100 close.
  const auto seen = run({101, 99, 99, 101, 100});
  ASSERT_EQ(seen.size(), 5u);
  EXPECT_EQ(seen[0], L"alpha - " + getUnitType(L"alpha")->displayText + L" [picture]");
  EXPECT_EQ(seen[1], L"bison - " + getUnitType(L"bison")->displayText + L" [picture]");
  EXPECT_EQ(seen[2], seen[0]);
  EXPECT_EQ(seen[3], L"sky eye - " + getUnitType(L"sky eye")->displayText + L" [picture]");  // the last loaded
  EXPECT_EQ(seen[4], seen[0]);
  // Nothing on it moves: a frame for each page, none between the taps 100 ms apart.
  EXPECT_FALSE(held);
  EXPECT_LE(frames, 12);
  EXPECT_EQ(stage.s.keepRedrawing, 0);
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
