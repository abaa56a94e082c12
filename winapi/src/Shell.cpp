// Shell and GAPI input calls that have no effect on Linux; each is recorded for the tests.
#include <cstdio>

#include "State.h"
#include "aygshell.h"
#include "gx.h"

namespace {
// The flags go in hex with at least two digits, so flags 1 gives "SHFullScreen 0x01"; snprintf
// cuts anything past the 64-byte line.
void record(const char* name, DWORD flags) {
  char line[64];
  std::snprintf(line, sizeof line, "%s 0x%02x", name, static_cast<unsigned>(flags));
  standin::recordCall(line);
}
}  // namespace

BOOL SHFullScreen(HWND window, DWORD state) {
  // A call on the desktop window is recorded under its own name, so tests can tell it from a call
  // on a game window.
  record(window == GetDesktopWindow() ? "SHFullScreen(desktop)" : "SHFullScreen", state);
  return TRUE;
}

BOOL SHHandleWMSettingChange(HWND, WPARAM, LPARAM, SHACTIVATEINFO*) {
  standin::recordCall("SHHandleWMSettingChange");
  return TRUE;
}

BOOL SHInitExtraControls() {
  standin::recordCall("SHInitExtraControls");
  return TRUE;
}

void SHReleaseScreenToShell() { standin::recordCall("SHReleaseScreenToShell"); }

int SHVibrateStart() {
  standin::recordCall("SHVibrateStart");
  return 0;
}

int SHVibrateStop() {
  standin::recordCall("SHVibrateStop");
  return 0;
}

int GXOpenInput() {
  standin::recordCall("GXOpenInput");
  // Tests make the open fail through failOpenInput; GAPI reads 0 as failure.
  return standin::detail::state().failOpenInput ? 0 : 1;
}

int GXCloseInput() {
  standin::recordCall("GXCloseInput");
  return 1;
}
