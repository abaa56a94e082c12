/*
 * Builds the weapon choice dialog in code and runs it modally. There is one button for each weapon
 * the attacker can fire at the target, stacked from y = 24, then a Cancel button 8 pixels lower.
 * The dialog is sized to that stack. doModal's result is the pressed button's id, so a weapon
 * comes back as its index.
 */
#include "screens/UISelectWeapon.h"

#include "engine/Format.h"
#include "engine/GenericRender.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/TextTable.h"
#include "engine/Texture.h"
#include "engine/UIButton.h"
#include "game/Hex.h"
#include "game/Unit.h"

namespace {

constexpr int dialogWidth = 180;
constexpr int buttonLeft = 8;
constexpr int buttonWidth = 164;
constexpr int cancelId = 4;

// A button of the dialog in the small font, made as the weapon and Cancel buttons are.
void addButton(UISelectWeapon* dialog, Texture* texture, int id, const std::wstring& text, const std::wstring& key,
               int y, int h) {
  auto* b = new UIButton;
  b->font = 2;
  b->flags |= WndVisible;
  b->setText(text, key);
  b->setCallback(UIDialog::onButton);
  b->setTexture(texture);
  b->setRect(buttonLeft, y, buttonWidth, h);
  b->id = id;
  sys->ui->addWindow(b, dialog);
}

}  // namespace

UISelectWeapon::UISelectWeapon() { className = L"UISelWeapon"; }

UISelectWeapon::~UISelectWeapon() = default;

int UISelectWeapon::chooseWeapon(const Unit* a, const Unit* t) {
  if (!sys || !sys->ui || !sys->renderer || !a || !t) return -1;
  sys->redraw = 1;
  auto* dialog = new UISelectWeapon;
  dialog->flags |= WndVisible;
  dialog->setText(texts.get(L"SelectWeapon"), L"SelectWeapon");
  sys->ui->addWindow(dialog, nullptr);

  Texture* texture = sys->renderer->loadTexture(L"interface\\button", false);
  // Half the button texture's height, or 24 without a texture.
  const int h = texture ? texture->height / 2 : 24;
  int y = 24;
  for (int i = 0; i < a->type->weaponCount() && i < MaxWeapons; ++i) {
    // Weapons that cannot fire are skipped without leaving a gap, though each button still keeps
    // its own index as its id.
    if (!a->canFireAt(i, *t)) continue;
    const WeaponType* w = a->weaponAt(i);
    wchar_t text[256];
    formatWide(text, 256, L"%d %d/%d %s", a->ammo[i], w->minrange, w->maxrange, w->displayName.c_str());
    addButton(dialog, texture, i, text, std::wstring(), y, h);
    y += h + 4;
  }
  y += 8;
  addButton(dialog, texture, cancelId, texts.get(L"Cancel"), L"Cancel", y, h);
  // For h = 24 and two usable weapons, the buttons sit at 24 and 52 and Cancel at 88, giving a
  // height of 88 + 60 = 148. The dialog is centred across, but vertically as if it were always 160
  // tall.
  dialog->setRect((sys->renderer->width - dialogWidth) / 2, (sys->renderer->height - 160) / 2, dialogWidth,
                  y + (5 * h) / 2);
  return sys->ui->doModal(dialog);
}
