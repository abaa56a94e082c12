// Moving and sizing a window in one call.
#include "State.h"

using namespace standin::detail;

BOOL MoveWindow(HWND window, int x, int y, int width, int height, BOOL repaint) {
  WindowRec* rec = findWindow(window);
  if (!rec) return FALSE;
  if (rec->remote) return TRUE;
  rec->rect = RECT{x, y, x + width, y + height};
  impl().windowMoved(window, *rec);
  if (repaint) InvalidateRect(window, nullptr, TRUE);
  return TRUE;
}
