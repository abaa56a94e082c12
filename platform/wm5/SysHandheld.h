// The application class both handheld builds share: the window procedure that turns the
// device's buttons and the stylus into the UI manager's input events, the full-screen display
// and key input opened through GAPI, and the battery. The two builds differ only in the keys
// they know (HandheldKeys); SysWM5 and SysPPC choose theirs.
#pragma once

#include <cstdint>

#include "engine/GenericSys.h"
#include "gx.h"

// Which build's buttons: the smartphone's, with its number keys, '#' and the C key, or the
// Pocket PC's, which has none of these.
enum class HandheldKeys { Smartphone, PocketPC };

// The logical keys (UIKey) one key message's code gives, in the order of the mapping. Every
// row is compared on its own, so a code that two rows name gives two events.
struct KeyEvents {
  int keys[9];
  int count = 0;
};
KeyEvents mapHandheldKey(unsigned code, const GXKeyList& keys, HandheldKeys set);

class SysHandheld : public GenericSys {
 public:
  SysHandheld();

  void idle() override {}
  // Full screen, the window sized to the renderer, GAPI's display and key input opened and its
  // key list taken. 0 when GAPI refuses the display or the keys; the key list is then unchanged.
  int openDisplay() override;
  int closeDisplay() override;
  // The battery flag in bits 8 to 15 and the charge in percent in bits 0 to 7; 0xFFFF (both
  // unknown) when the system cannot tell.
  uint32_t getPowerStatus() override;

  // The device's buttons, from GAPI when the display is opened; all 0 until then, so no key
  // message matches them.
  GXKeyList keys;

 protected:
  // The window procedure of the build whose keys are `set`.
  LRESULT handheldProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam, HandheldKeys set);
};
