// Until the game's own boxes exist, the platform's message box answers.
#include "engine/UIMessageBox.h"

#include "engine/GenericSys.h"
#include "windows.h"

int showMessageBox(const wchar_t* text, int kind) {
  if (kind != MessageOk && kind != MessageOkCancel) return 0;
  int answer = MessageBoxW(sys ? sys->window : nullptr, text, L"", kind == MessageOk ? MB_OK : MB_OKCANCEL);
  return answer == IDOK ? 1 : answer == IDCANCEL ? 2 : -1;
}
