// The smartphone's popup menus take the keys: the first enabled item gets the focus (unless a
// widget already has it) and the popup becomes the window that receives input.
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "engine/UIMenu.h"

void UIMenu::takePopupFocus() {
  for (UIWnd* c = popup->firstChild; c; c = c->next)
    if (c->isVisible() && c->hasClass(L"UIButton") && c->isEnabled() && !focusedWnd) focusedWnd = c;
  sys->ui->modalWnd = popup;
}
