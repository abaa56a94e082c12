// The information panel: made once, placed above the menu bar, and filled from a unit or a
// building; shown only while a human plays a turn with it turned on.
#include <gtest/gtest.h>

#include <functional>

#include "ScreenKit.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/UIDialog.h"
#include "engine/UIMenu.h"
#include "engine/UIStatic.h"
#include "engine/Texture.h"
#include "engine/TextTable.h"
#include "game/Game.h"
#include "game/Map.h"
#include "game/Building.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "screens/UIWeaponType.h"
#include "standin.h"

namespace {

class InfoPanel : public ::testing::Test {
 protected:
  UIWnd* control(int id) { return k.stage.ui.findChild(id, k.screen().infoPanel, true); }
  int icon(int id) { return static_cast<UIStatic*>(control(id))->icon; }
  uint32_t marks(int id) { return static_cast<UIWeaponType*>(control(id))->targets; }
  std::wstring text(int id) { return control(id)->text; }

  ScreenKit k;
};

}  // namespace

TEST_F(InfoPanel, MadeOnceAndPlacedHalfTheBarsTextureAboveTheBottom) {
  UIScreen& s = k.screen();
  UIWnd* panel = s.infoPanel;
  ASSERT_NE(panel, nullptr);
  // The game initialises again after every game that ends: the panels stay the ones there are.
  s.createPanels();
  int panels = 0, bars = 0;
  for (UIWnd* c = s.firstChild; c; c = c->next) {
    panels += c == panel;
    bars += c->hasClass(L"UIMenu");
  }
  EXPECT_EQ(panels, 1);
  EXPECT_EQ(bars, 1);
  EXPECT_EQ(s.infoPanel, panel);
  const Rect r = panel->getScreenRect();
  const Texture* frame = static_cast<UIDialog*>(panel)->background;
  ASSERT_NE(frame, nullptr);
  EXPECT_EQ(r.width(), frame->width);
  EXPECT_EQ(r.left, (240 - frame->width) / 2);
  EXPECT_EQ(r.bottom, 320 - mainMenu->texture->height / 2);
  // Hidden outside the draw, so input walks never reach it.
  k.frame();
  EXPECT_FALSE(panel->isVisible());
}

TEST_F(InfoPanel, AUnitThenABuildingThenNothing) {
  Unit* u = k.unit(L"condor", k.enemy, CellPos(2, 2));  // two weapons
  u->rank = 3;
  u->troopers = 7;
  u->fuel = 40;
  u->ammo[1] = 5;
  k.screen().showUnitInfo(u);
  EXPECT_EQ(icon(InfoRank), 2);
  EXPECT_EQ(icon(InfoOwner), 25);
  EXPECT_EQ(text(InfoTroopers), L"7");
  EXPECT_EQ(text(InfoFuel), L"40");
  EXPECT_EQ(text(InfoName), L"condor / " + u->type->displayText);
  const WeaponType* w = u->type->weapon(1);
  ASSERT_NE(w, nullptr);
  wchar_t line[128];
  swprintf(line, 128, L"%2d %4d %d/%d %ls", 5, w->power, w->minrange, w->maxrange, w->displayName.c_str());
  EXPECT_EQ(text(InfoWeaponLine + 1), line);
  EXPECT_EQ(marks(InfoWeaponMarks), u->type->weapon(0)->targets);
  EXPECT_EQ(marks(InfoWeaponMarks + 1), w->targets);
  EXPECT_EQ(text(InfoWeaponLine + 2), L"");
  EXPECT_EQ(marks(InfoWeaponMarks + 2), 0u);
  EXPECT_EQ(marks(InfoWeaponMarks + 3), 0u);

  // A building after it keeps the owner's colour.
  Building* b = k.building(L"factory", k.human, CellPos(5, 5));
  k.screen().showBuildingInfo(b);
  EXPECT_EQ(text(InfoName), L"Westfort / " + b->type->displayText);
  EXPECT_EQ(icon(InfoRank), -1);
  EXPECT_EQ(icon(InfoOwner), 25);
  EXPECT_EQ(text(InfoTroopers), L"");
  EXPECT_EQ(text(InfoWeaponLine), L"");
  EXPECT_EQ(marks(InfoWeaponMarks), 0u);

  // Filled again, it is the building still.
  k.screen().refreshInfo();
  EXPECT_EQ(text(InfoName), L"Westfort / " + b->type->displayText);

  k.screen().showUnitInfo(nullptr);
  EXPECT_EQ(icon(InfoOwner), -1);
  EXPECT_EQ(text(InfoName), L"");
}

TEST_F(InfoPanel, EveryFrameShowsWhatItDescribesAsItIsNowOrNothingOnceItIsGone) {
  Unit* shooter = k.unit(L"alpha", k.human, CellPos(2, 2));
  Unit* target = k.unit(L"alpha", k.enemy, CellPos(3, 2));
  k.stage.ui.setIntVar(L"BattleSpeed", 2);  // no battle window
  game.clickCell(target->cell);
  ASSERT_EQ(text(InfoTroopers), std::to_wstring(target->troopers));

  // Whatever changed it since it was shown: the next frame shows it as it is.
  target->troopers = 7;
  target->ammo[0] = 3;
  target->rank = 4;
  k.frame();
  EXPECT_EQ(text(InfoTroopers), L"7");
  EXPECT_EQ(text(InfoWeaponLine).substr(0, 2), L" 3");
  EXPECT_EQ(icon(InfoRank), 3);
  // Not while a window runs over the screen (a battle's outcome shows once its window is gone).
  target->troopers = 5;
  UIWnd* window = k.stage.ui.createWindowByName(L"KillsHistory", nullptr);
  ASSERT_NE(window, nullptr);
  window->flags |= WndVisible;
  std::wstring during;
  standin::setIdleHook([&] {
    k.frame();
    during = text(InfoTroopers);
    sys->endModal = 1;
  });
  k.stage.ui.doModal(window);
  standin::setIdleHook(nullptr);
  EXPECT_EQ(during, L"7");
  k.frame();
  EXPECT_EQ(text(InfoTroopers), L"5");
  // A fight: the state after it, or nothing when the target fell.
  target->troopers = 10;
  game.attack(shooter, target, 0);
  k.frame();
  const bool fell = k.map().unitAt(CellPos(3, 2)) != target;
  EXPECT_EQ(text(InfoTroopers), fell ? L"" : std::to_wstring(target->troopers));
  if (!fell) game.destroyUnit(target);
  k.frame();
  EXPECT_EQ(text(InfoTroopers), L"");
  EXPECT_EQ(text(InfoName), L"");

  // The selected unit is followed where it goes; another unit only where it stood, and only
  // while the player sees it.
  Unit* own = k.unit(L"alpha", k.human, CellPos(5, 5));
  k.screen().showUnitInfo(own);
  game.selected = own;
  k.map().placeUnit(nullptr, own->cell);
  k.map().placeUnit(own, CellPos(6, 5));
  own->fuel = 11;
  k.frame();
  EXPECT_EQ(text(InfoFuel), L"11");
  game.selected = nullptr;
  Unit* far = k.unit(L"alpha", k.enemy, CellPos(8, 6));
  k.screen().showUnitInfo(far);
  ScreenKit::grid(k.human->visible, k.map(), 8, 6, 9, 7, 0);
  ScreenKit::grid(k.human->unitVisible, k.map(), 8, 6, 9, 7, 0);
  k.frame();
  EXPECT_EQ(text(InfoName), L"");
}

TEST_F(InfoPanel, EveryKeyedTextOnScreenFollowsAChangeOfLanguageAtOnce) {
  GenericUI& ui = k.stage.ui;
  // A dialog open over the screen too.
  UIWnd* dialog = ui.createWindowByName(L"KillsHistory", nullptr);
  ASSERT_NE(dialog, nullptr);
  for (int language : {2, 1, 3, 0}) {
    SCOPED_TRACE(language);
    ui.setIntVar(L"Language", language);
    ASSERT_TRUE(ui.reloadTexts(false));
    int keyed = 0;
    std::function<void(UIWnd*)> walk = [&](UIWnd* w) {
      // (A selector shows the label of its choice, whose key it keeps apart.)
      if (!w->textKey.empty() && !w->hasClass(L"UISelect")) {
        ++keyed;
        EXPECT_EQ(w->text, texts.get(w->textKey)) << std::string(w->textKey.begin(), w->textKey.end());
      }
      for (UIWnd* c = w->firstChild; c; c = c->next) walk(c);
    };
    walk(ui.root);
    EXPECT_GE(keyed, 8);  // the panel's labels, the menu bar's items, the dialog
    EXPECT_EQ(text(InfoTroopers).empty(), true);
    UIWnd* label = nullptr;
    for (UIWnd* c = k.screen().infoPanel->firstChild; c && !label; c = c->next)
      if (c->textKey == L"ContTroopers") label = c;
    ASSERT_NE(label, nullptr);
    EXPECT_FALSE(label->text.empty());
  }
  ui.destroyWindow(dialog);
}

TEST_F(InfoPanel, ShownOnlyWhileAHumanPlaysATurnWithItOn) {
  UIWnd* panel = k.screen().infoPanel;
  const Rect r = panel->getScreenRect();
  Texture* frame = static_cast<UIDialog*>(panel)->background;
  // A pixel of the frame's middle, where the map would be without it.
  const int x = r.left + 8, y = r.top + 30;
  const int framePixel = k.texel(frame, 8, 30);
  k.frame();
  EXPECT_EQ(k.stage.pixel(x, y), framePixel);
  for (auto hide : {+[](ScreenKit& kit) { kit.human->infoPanelShown = 0; },
                    +[](ScreenKit&) { game.turnRunning = 0; },
                    +[](ScreenKit& kit) { kit.mission().currentPlayer = 1; }}) {
    k.human->infoPanelShown = 1;
    game.turnRunning = 1;
    k.mission().currentPlayer = 0;
    hide(k);
    k.frame();
    EXPECT_NE(k.stage.pixel(x, y), framePixel);
  }
}

TEST_F(InfoPanel, TheWeaponMarksLayTheClassesOverTheStrip) {
  // A weapon that hits ground and air: the strip's ground with the ground and the air marks on it.
  auto* strip = static_cast<UIWeaponType*>(control(InfoWeaponMarks));
  Texture* t = strip->texture;
  ASSERT_NE(t, nullptr);
  strip->targets = TargetGround | TargetAir;
  k.frame();
  const Rect r = strip->getScreenRect();
  // How many opaque pixels of a row of the strip's texture are on the screen.
  auto shown = [&](int row) {
    int n = 0;
    for (int y = 0; y < 9; ++y)
      for (int x = 0; x < t->width; ++x) {
        const int mark = k.texel(t, x, 9 * row + y);
        n += mark >= 0 && k.stage.pixel(r.left + x, r.top + y) == mark;
      }
    return n;
  };
  EXPECT_GT(shown(3), 5);  // ground
  EXPECT_GT(shown(4), 5);  // air
  EXPECT_EQ(shown(1), 0);  // underwater
  EXPECT_EQ(shown(5), 0);  // high air
}
