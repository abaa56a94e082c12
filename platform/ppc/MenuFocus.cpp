// The Pocket PC's and the desktop's popup menus are used with the pen: the focus and the input
// stay where they are.
#include "engine/UIMenu.h"

void UIMenu::takePopupFocus() {}
