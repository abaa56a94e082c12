// The handhelds have no video modes and no window mode: their selectors are hidden, and the
// Resolution selector is left without choices.
#include "engine/UISelect.h"

bool UISelect::addVideoChoices() {
  if (boundToResolution()) {
    flags &= ~WndVisible;
    return false;
  }
  if (varname == L"Windowed") flags &= ~WndVisible;
  return true;
}

bool UISelect::reloadVideoLabels() { return !boundToResolution(); }
