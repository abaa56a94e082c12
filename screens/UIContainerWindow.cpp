/*
 * Lists what the object (a building or a transport) holds, or in build mode the unit types its
 * building can build, in an icon list whose items carry the unit or type pointer as data. setup
 * wires the list's selection and the five buttons to static callbacks, which find the window
 * through the sender's parent, then fills the list and texts. Each selection change and each
 * action ends in updateInfo, which rewrites the stock and selection texts and then calls
 * updateButtons to recompute which buttons are visible. Take out and close end the modal run with
 * the unit's pointer or 0; build switches the mode and refills the list.
 */
#include "screens/UIContainerWindow.h"

#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/Text.h"
#include "engine/UIIconList.h"
#include "engine/UIStatic.h"
#include "game/Building.h"
#include "game/Mission.h"
#include "game/Game.h"
#include "game/Player.h"
#include "game/Unit.h"
#include "game/UnitType.h"

namespace {

GenericUI* ui() { return sys ? sys->ui : nullptr; }

void requestRedraw() {
  if (sys) sys->redraw = 1;
}

// Bit n - 1 shows button n.
uint32_t bitOf(int button) { return 1u << (button - 1); }

// True as soon as one occupied weapon slot holds less ammunition than its maximum; empty slots are
// skipped rather than ending the search.
bool needsAmmo(const Unit& u) {
  for (int i = 0; i < MaxWeapons; ++i)
    if (const WeaponType* w = u.weaponAt(i))
      if (u.ammo[i] < w->maxammo) return true;
  return false;
}

}  // namespace

UIWnd* newUIContainerWindow() { return new UIContainerWindow; }

UIContainerWindow::UIContainerWindow() : UIDialog(L"UIContainerWindow") {
  if (GenericRender* r = sys ? sys->renderer : nullptr) background = r->loadTexture(L"interface\\window", false);
}

UIContainerWindow::~UIContainerWindow() = default;

UIWnd* UIContainerWindow::control(int id) const {
  GenericUI* u = ui();
  return u ? u->findChild(id, const_cast<UIContainerWindow*>(this), true) : nullptr;
}

UIIconList* UIContainerWindow::list() const {
  UIWnd* w = control(ContainerList);
  // A control with id 99 of another class yields null, and every caller then does nothing.
  return w && w->hasClass(L"UIIconList") ? static_cast<UIIconList*>(w) : nullptr;
}

Building* UIContainerWindow::building() const { return object ? object->asBuilding() : nullptr; }

// A building is its own container; otherwise whatever asTransport makes of the unit, so an object
// that is neither gives null and an empty list.
UnitContainer* UIContainerWindow::container() const {
  if (!object) return nullptr;
  if (Building* b = object->asBuilding()) return b;
  return asTransport(object->asUnit());
}

bool UIContainerWindow::servesPlayer() const {
  const Mission* m = game.mission;
  // An ownerless object never serves, even with no current player, because the owner test comes
  // first.
  return object && m && object->owner && object->owner == m->current();
}

bool UIContainerWindow::canTakeOut(const Unit* unit) const {
  const Mission* m = game.mission;
  // Compared with the current player, not with the container's owner, so an ally's unit riding in
  // the player's transport cannot come out.
  return unit && m && unit->owner == m->current() && unit->fuel > 0 && !unit->hasFlag(StateDone);
}

int UIContainerWindow::ownerEnergy() const { return object && object->owner ? object->owner->energy : 0; }

Unit* UIContainerWindow::selectedUnit() const {
  const UIIconList* l = list();
  // In build mode the items hold UnitTypes, so the mode test keeps a type from being read as a
  // unit; the range test covers selection -1 and a selection left over from a longer list.
  if (buildMode || !l || l->selection < 0 || l->selection >= l->itemCount()) return nullptr;
  return reinterpret_cast<Unit*>(l->items[static_cast<size_t>(l->selection)].data);
}

const UnitType* UIContainerWindow::selectedType() const {
  const UIIconList* l = list();
  if (!buildMode || !l || l->selection < 0 || l->selection >= l->itemCount()) return nullptr;
  return reinterpret_cast<const UnitType*>(l->items[static_cast<size_t>(l->selection)].data);
}

const UnitType* UIContainerWindow::shownType() const {
  if (buildMode) return selectedType();
  const Unit* u = selectedUnit();
  return u ? u->type : nullptr;
}

void UIContainerWindow::setup() {
  GenericUI* u = ui();
  if (!u) return;
  if (UIIconList* l = list()) {
    l->placeScrollButtons();
    l->rowHeight = 24;
    l->onSelect = onListSelect;
  }
  // Only direct children are searched: the list's scroll arrows also have ids 1 and 2 and must not
  // get this callback.
  for (int id = ContainerTakeOut; id <= ContainerClose; ++id)
    if (UIWnd* b = u->findChild(id, this, false)) b->setCallback(onButton);
  fillList();
  updateInfo();
}

void UIContainerWindow::fillList() {
  UIIconList* l = list();
  if (!l) return;
  l->clear();
  if (buildMode) {
    if (Building* b = building()) {
      // A copy: building may change the list's source while it is walked.
      const std::vector<std::wstring> names = b->buildable;
      // Names getUnitType does not know are skipped, so the list can be shorter than buildable.
      for (const std::wstring& name : names)
        if (UnitType* t = getUnitType(name.c_str())) l->addItem(t->image, 0x400, reinterpret_cast<intptr_t>(t));
    }
    return;
  }
  UnitContainer* c = container();
  if (!c) return;
  for (int i = 0; i < c->unitCount(); ++i) {
    Unit* unit = c->getUnit(static_cast<uint16_t>(i));
    if (!unit) continue;
    // Owner id times 256, the same shift the cell panel uses for a unit's picture; an ownerless
    // unit uses 4.
    l->addItem(unit->type->image, (unit->owner ? unit->owner->id : 4) * 256, reinterpret_cast<intptr_t>(unit));
  }
}

void UIContainerWindow::updateInfo() {
  requestRedraw();
  auto set = [this](int id, const std::wstring& text) {
    if (UIWnd* w = control(id)) w->setText(text);
  };
  set(ContainerEnergy, L"");
  set(ContainerMaterial, L"");
  // The stock lines were just cleared, so a transport shows them empty; a building shows its
  // owner's energy with the building's income in brackets, e.g. "120 (15)".
  if (const Building* b = building()) {
    set(ContainerEnergy, formatString(L"%d (%d)", ownerEnergy(), b->energyIncome));
    set(ContainerMaterial, formatString(L"%d (%d)", b->stock, b->materialIncome));
  }
  // With no selection, the name, price, rank and weapon lines keep the previous selection's text.
  if (const UnitType* t = shownType()) {
    set(ContainerName, formatString(L"%s / %s", t->name.c_str(), t->displayText.c_str()));
    set(ContainerEnergyPrice, formatString(L"%d", t->energy));
    set(ContainerMaterialPrice, formatString(L"%d", t->material));
    UIWnd* rank = control(ContainerRank);
    UIStatic* rankIcon = rank && rank->hasClass(L"UIStatic") ? static_cast<UIStatic*>(rank) : nullptr;
    // In build mode this is null, so the lines show the type's maximums: full troopers, fuel and
    // ammunition.
    const Unit* unit = selectedUnit();
    // Rank 1 uses icon 0; a type in build mode also shows icon 0.
    if (rankIcon) rankIcon->icon = unit ? unit->rank - 1 : 0;
    set(ContainerTroopers, formatString(L"%d", unit ? unit->troopers : t->maxTroopers));
    set(ContainerFuel, formatString(L"%d", unit ? unit->fuel : t->maxFuel));
    int i = 0;
    // Weapons are listed up to the first empty slot; the loop after it blanks the remaining lines
    // so a previous selection's weapons do not linger.
    for (; i < MaxWeapons; ++i) {
      const WeaponType* w = t->weapon(i);
      if (!w) break;
      set(ContainerWeaponLine + i, formatString(L"%d %4d %d/%d %s", unit ? unit->ammo[i] : w->maxammo, w->power,
                                                w->minrange, w->maxrange, w->displayName.c_str()));
    }
    for (; i < MaxWeapons; ++i) set(ContainerWeaponLine + i, L"");
  }
  updateButtons();
}

void UIContainerWindow::updateButtons() {
  // Close is always offered; the branches below add bits for ids 1 to 4.
  uint32_t mask = bitOf(ContainerClose);
  const Building* b = building();
  const Unit* unit = selectedUnit();
  if (!servesPlayer()) {
    // Someone else's: its contents can be looked at, nothing more.
  } else if (!b) {
    if (canTakeOut(unit)) mask |= bitOf(ContainerTakeOut);
  } else if (!buildMode) {
    if (unit) {
      if (canTakeOut(unit)) mask |= bitOf(ContainerTakeOut);
      // Repair and resupply need a workshop with at least one stock and an owner with at least one
      // energy.
      if (b->type->hasFlag(ShopWorkshop) && b->stock >= 1 && ownerEnergy() >= 1) {
        if (unit->troopers < unit->type->maxTroopers) mask |= bitOf(ContainerRepair);
        // A resupply fills the tank and every weapon: it is due for either.
        if (unit->fuel < unit->type->maxFuel || needsAmmo(*unit)) mask |= bitOf(ContainerResupply);
      }
    }
    // In contents mode Build switches to build mode, offered by any factory whether or not a unit
    // is selected.
    if (b->type->hasFlag(ShopFactory)) mask |= bitOf(ContainerBuild);
  } else if (const UnitType* t = selectedType()) {
    // In build mode Build actually builds, shown only when the building can pay for the selected
    // type.
    if (b->canPay(*t)) mask |= bitOf(ContainerBuild);
  }
  GenericUI* u = ui();
  if (!u) return;
  // A button whose id is not found is skipped; the others get WndVisible set or cleared by their
  // bit.
  for (int id = ContainerTakeOut; id <= ContainerClose; ++id) {
    UIWnd* button = u->findChild(id, this, false);
    if (!button) continue;
    if (mask & bitOf(id))
      button->flags |= WndVisible;
    else
      button->flags &= ~WndVisible;
  }
}

void UIContainerWindow::onButton(int32_t, UIWnd* sender) {
  // The window is found as the sender's parent, so a button under any other parent is ignored.
  if (!sender->parent || !sender->parent->hasClass(L"UIContainerWindow")) return;
  auto* window = static_cast<UIContainerWindow*>(sender->parent);
  switch (sender->id) {
    case ContainerTakeOut: window->onTakeOut(); break;
    case ContainerBuild: window->onBuild(); break;
    case ContainerRepair: window->onRepair(); break;
    case ContainerResupply: window->onResupply(); break;
    case ContainerClose: window->onClose(); break;
    default: break;
  }
}

void UIContainerWindow::onListSelect(UIWnd* list, int32_t, int32_t) {
  if (list && list->parent && list->parent->hasClass(L"UIContainerWindow"))
    static_cast<UIContainerWindow*>(list->parent)->updateInfo();
}

void UIContainerWindow::onTakeOut() {
  Unit* unit = selectedUnit();
  if (!servesPlayer() || !canTakeOut(unit)) return;
  // The unit's pointer is the modal result the caller reads to place it on the map.
  if (GenericUI* u = ui()) u->modalResult = reinterpret_cast<intptr_t>(unit);
  sys->endModal = 1;
}

void UIContainerWindow::onBuild() {
  Building* b = building();
  if (!b || !servesPlayer()) return;
  // The second press builds the selected type, if any, and returns to the contents either way.
  if (buildMode) {
    const UnitType* t = selectedType();
    if (t) game.buildUnit(b, t);
    buildMode = 0;
  } else {
    buildMode = 1;
  }
  // The items change kind with the mode, so the list is refilled before updateInfo reads the
  // selection.
  fillList();
  updateInfo();
}

void UIContainerWindow::onRepair() {
  Building* b = building();
  Unit* unit = selectedUnit();
  if (!b || !unit || !servesPlayer()) return;
  // Only the texts and buttons are refreshed; the list keeps its items and selection.
  b->repairUnit(unit);
  updateInfo();
}

void UIContainerWindow::onResupply() {
  Building* b = building();
  Unit* unit = selectedUnit();
  if (!b || !unit || !servesPlayer()) return;
  b->resupplyUnit(unit);
  updateInfo();
}

void UIContainerWindow::onClose() {
  // Close first leaves build mode and shows the contents again; only from the contents does it end
  // the run, with result 0.
  if (buildMode) {
    buildMode = 0;
    fillList();
    updateInfo();
    return;
  }
  if (GenericUI* u = ui()) u->modalResult = 0;
  sys->endModal = 1;
}
