// The container window on the game screen: building a unit in a factory through the window's own
// buttons in its modal run, taking a unit out (the game screen selects it), cancelling; and which
// buttons each situation offers, with the list's sprites and the texts of the selection.
#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "ScreenKit.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/UIIconList.h"
#include "game/Building.h"
#include "game/Map.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "screens/UIContainerWindow.h"
#include "standin.h"

namespace {

class ContainerWindow : public ::testing::Test {
 protected:
  ContainerWindow() {
    human->energy = 80;
    shop = k.building(L"factory", human, CellPos(3, 3));
    shop->stock = 30;
    shop->buildable = {L"alpha", L"rook"};
  }
  // The window as the game screen sets it up, outside a modal run.
  UIContainerWindow* open(MapObject* holder) {
    UIWnd* w = k.stage.ui.createWindowByName(L"ContainerWindow", &k.screen());
    EXPECT_NE(w, nullptr);
    EXPECT_TRUE(w && w->hasClass(L"UIContainerWindow"));
    auto* window = static_cast<UIContainerWindow*>(w);
    window->object = holder;
    window->setup();
    return window;
  }
  // The buttons shown, by id.
  static std::vector<int> shown(UIContainerWindow* w) {
    std::vector<int> ids;
    for (UIWnd* c = w->firstChild; c; c = c->next)
      if (c->id >= ContainerTakeOut && c->id <= ContainerClose && c->hasClass(L"UIButton") && c->isVisible())
        ids.push_back(c->id);
    return ids;
  }
  static UIIconList* list(UIContainerWindow* w) {
    return static_cast<UIIconList*>(sys->ui->findChild(ContainerList, w, false));
  }
  std::wstring text(UIContainerWindow* w, int id) { return k.stage.ui.findChild(id, w, true)->text; }
  // A click on a button of the window as the pen gives it.
  void click(UIContainerWindow* w, int id) {
    UIWnd* b = k.stage.ui.findChild(id, w, false);
    ASSERT_NE(b, nullptr);
    ASSERT_TRUE(b->isVisible()) << "button " << id << " is hidden";
    const Rect r = b->getScreenRect();
    k.stage.ui.onInput(InputPenDown, r.left + 4, r.top + 4);
    k.stage.ui.onInput(InputPenUp, r.left + 4, r.top + 4);
  }

  ScreenKit k;
  Player* human = k.human;
  Building* shop = nullptr;
};

}  // namespace

TEST_F(ContainerWindow, AFactoryBuildsAUnitThatThenStandsInItsList) {
  std::vector<std::function<void(UIContainerWindow*)>> steps = {
      [&](UIContainerWindow* w) {
        EXPECT_EQ(w->text, shop->type->displayText);  // the title: what the building is
        EXPECT_EQ(text(w, ContainerBuildingName), L"Westfort / " + shop->type->displayText);
        EXPECT_EQ(list(w)->itemCount(), 0);
        EXPECT_EQ(shown(w), (std::vector<int>{ContainerBuild, ContainerClose}));
        EXPECT_EQ(text(w, ContainerEnergy), L"80 (" + std::to_wstring(shop->energyIncome) + L")");
        click(w, ContainerBuild);
      },
      [&](UIContainerWindow* w) {
        // The types it builds, each from row 4 of its sheet.
        ASSERT_EQ(list(w)->itemCount(), 2);
        EXPECT_EQ(list(w)->items[0].cell, 0x400);
        EXPECT_EQ(list(w)->selection, 0);
        EXPECT_EQ(text(w, ContainerName), L"alpha / " + getUnitType(L"alpha")->displayText);
        EXPECT_EQ(shown(w), (std::vector<int>{ContainerBuild, ContainerClose}));
        click(w, ContainerBuild);
      },
      [&](UIContainerWindow* w) {
        // Back in the contents: the new unit, paid for.
        EXPECT_EQ(w->buildMode, 0);
        ASSERT_EQ(list(w)->itemCount(), 1);
        EXPECT_EQ(human->energy, 80 - getUnitType(L"alpha")->energy);
        EXPECT_EQ(shop->stock, 30 - getUnitType(L"alpha")->material);
        // It acts from the next turn on: nothing to take out yet.
        EXPECT_EQ(shown(w), (std::vector<int>{ContainerBuild, ContainerClose}));
        click(w, ContainerClose);
      },
  };
  size_t next = 0;
  standin::setIdleHook([&] {
    UIContainerWindow* w = static_cast<UIContainerWindow*>(k.screen().containerWindow);
    if (!w || next >= steps.size()) return;
    steps[next++](w);
  });
  EXPECT_FALSE(k.screen().runContainer(shop));
  standin::setIdleHook(nullptr);
  EXPECT_EQ(next, steps.size());
  EXPECT_EQ(k.screen().containerWindow, nullptr);
  EXPECT_EQ(shop->unitCount(), 1);
  EXPECT_EQ(game.selected, nullptr);
}

TEST_F(ContainerWindow, AUnitTakenOutIsSelectedAndCancellingSelectsNothing) {
  Unit* inside = k.unit(L"alpha", human, shop->cell);
  ASSERT_EQ(shop->unitCount(), 1);
  inside->movePointsLeft = inside->type->moveRange;
  int pressed = ContainerClose;
  standin::setIdleHook([&] {
    if (auto* w = static_cast<UIContainerWindow*>(k.screen().containerWindow)) click(w, pressed);
  });
  EXPECT_FALSE(k.screen().runContainer(shop));
  EXPECT_EQ(game.selected, nullptr);
  pressed = ContainerTakeOut;
  EXPECT_TRUE(k.screen().runContainer(shop));
  standin::setIdleHook(nullptr);
  // Handed back through the modal result, whole: the unit itself, with its ranges.
  EXPECT_EQ(game.selected, inside);
  EXPECT_EQ(human->orderMode, 1);
  ASSERT_NE(k.mission().moveMap, nullptr);
}

TEST_F(ContainerWindow, TheButtonsOfferWhatCanBeDoneNow) {
  TypeShelf shelf;
  Unit* unit = k.unit(L"alpha", human, shop->cell);
  Player* ally = k.world.addPlayer(2, 0, PlayerHuman);
  struct Case {
    const char* what;
    std::function<void()> set;
    std::vector<int> buttons;
  };
  const std::vector<Case> cases = {
      {"ready and whole", [] {}, {ContainerTakeOut, ContainerBuild, ContainerClose}},
      {"damaged and low on fuel",
       [&] { unit->troopers = 3, unit->fuel = 5; },
       {ContainerTakeOut, ContainerBuild, ContainerRepair, ContainerResupply, ContainerClose}},
      {"done", [&] { unit->troopers = 3, unit->setFlag(StateDone); },
       {ContainerBuild, ContainerRepair, ContainerClose}},
      {"out of fuel", [&] { unit->fuel = 0; }, {ContainerBuild, ContainerResupply, ContainerClose}},
      {"full tank, empty weapon: resupplied too", [&] { unit->ammo[0] = 0; },
       {ContainerTakeOut, ContainerBuild, ContainerResupply, ContainerClose}},
      {"a workshop without material", [&] { unit->troopers = 3, unit->fuel = 1, shop->stock = 0; },
       {ContainerTakeOut, ContainerBuild, ContainerClose}},
      {"an owner without energy", [&] { unit->troopers = 3, human->energy = 0; },
       {ContainerTakeOut, ContainerBuild, ContainerClose}},
      {"an ally's unit: served, not taken out", [&] { unit->troopers = 3, unit->owner = ally; },
       {ContainerBuild, ContainerRepair, ContainerClose}},
      {"someone else's building", [&] { unit->troopers = 3, shop->owner = k.enemy; }, {ContainerClose}},
      {"a building without owner", [&] { unit->troopers = 3, shop->owner = nullptr; }, {ContainerClose}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    unit->troopers = static_cast<uint8_t>(unit->type->maxTroopers);
    unit->fuel = static_cast<uint8_t>(unit->type->maxFuel);
    unit->ammo[0] = unit->type->weapon(0)->maxammo;
    unit->clearFlag(StateTurnBits);
    unit->owner = human;
    shop->stock = 30;
    shop->owner = human;
    human->energy = 80;
    c.set();
    UIContainerWindow* w = open(shop);
    EXPECT_EQ(shown(w), c.buttons);
    k.stage.ui.destroyWindow(w);
  }

  // A factory that is no workshop builds but repairs nothing.
  BuildingType* plant = shelf.building(ShopFactory);
  Building* yard = k.world.addBuilding(plant, human, CellPos(7, 5));
  Unit* worn = k.unit(L"alpha", human, yard->cell);
  worn->troopers = 2;
  UIContainerWindow* w = open(yard);
  EXPECT_EQ(shown(w), (std::vector<int>{ContainerTakeOut, ContainerBuild, ContainerClose}));
  k.stage.ui.destroyWindow(w);

  // A type priced at exactly what there is can be built; one point more of either cannot.
  const UnitType* alpha = getUnitType(L"alpha");
  for (auto [energy, stock, buildable] : {std::tuple{alpha->energy, alpha->material, true},
                                          {alpha->energy - 1, alpha->material, false},
                                          {alpha->energy, alpha->material - 1, false}}) {
    SCOPED_TRACE(energy * 100 + stock);
    shop->owner = human;
    human->energy = energy;
    shop->stock = stock;
    shop->buildable = {L"alpha"};
    w = open(shop);
    w->buildMode = 1;
    w->fillList();
    w->updateInfo();
    const std::vector<int> want = buildable ? std::vector<int>{ContainerBuild, ContainerClose} : std::vector<int>{ContainerClose};
    EXPECT_EQ(shown(w), want);
    k.stage.ui.destroyWindow(w);
  }
}

TEST_F(ContainerWindow, ATransportShowsItsCargoInItsOwnersColours) {
  Unit* carrier = k.unit(L"rook", human, CellPos(5, 5));
  k.world.addPlayer(2, 0, PlayerHuman);
  Unit* rider = k.unit(L"alpha", k.mission().playerById(2), carrier->cell);
  ASSERT_TRUE(rider->hasFlag(StateInside));
  UIContainerWindow* w = open(carrier);
  ASSERT_EQ(list(w)->itemCount(), 1);
  EXPECT_EQ(list(w)->items[0].cell, 0x200);  // row 2: player 2's colour
  EXPECT_EQ(reinterpret_cast<Unit*>(list(w)->items[0].data), rider);
  EXPECT_EQ(text(w, ContainerTroopers), L"10");
  EXPECT_EQ(text(w, ContainerWeaponLine), L"12   14 1/1 " + rider->type->weapon(0)->displayName);
  EXPECT_EQ(text(w, ContainerWeaponLine + 1), L"");
  EXPECT_EQ(text(w, ContainerEnergy), L"");  // a transport keeps no stock
  // Only the player's own units come out: the ally's rides on.
  EXPECT_EQ(shown(w), (std::vector<int>{ContainerClose}));
  rider->owner = human;
  w->updateInfo();
  EXPECT_EQ(shown(w), (std::vector<int>{ContainerTakeOut, ContainerClose}));
  rider->fuel = 0;
  w->updateInfo();
  EXPECT_EQ(shown(w), (std::vector<int>{ContainerClose}));
  k.stage.ui.destroyWindow(w);
}
