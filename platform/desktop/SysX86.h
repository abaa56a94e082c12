// The desktop build's application object: its window procedure (the left mouse button is the
// stylus; the arrows, space and return are the game's keys), and the video modes: the list the
// display offers, the mode the game runs in and the desktop's own mode, switched between when
// the game goes to the background and comes back.
#pragma once

#include <cstdint>
#include <vector>

#include "engine/GenericSys.h"

// One display mode.
struct VideoMode {
  uint32_t width = 0;
  uint32_t height = 0;
  uint32_t bitsPerPixel = 0;
  uint32_t flags = 0;      // as the display reports them; nothing reads them
  uint32_t frequency = 0;  // as reported; never part of a request
};

class SysX86 : public GenericSys {
 public:
  // gameMode and desktopMode describe the display as it is now.
  SysX86();
  ~SysX86() override;

  LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) override;
  void idle() override {}
  // The desktop opens no display or key input.
  int openDisplay() override { return 1; }
  int closeDisplay() override { return 1; }
  // Battery flag << 8 | charge in percent: 128 and 255 on a desktop without a battery.
  uint32_t getPowerStatus() override;

  // The display's modes of at least 640 pixels across at the desktop's colour depth, one per size,
  // in the display's order; each is logged.
  void enumVideoModes();
  int getVideoModeCount() const { return static_cast<int>(videoModes.size()); }
  // Chooses the mode from the settings (Resolution, Windowed, WasStarted) and switches the display;
  // once, before the window exists. When the display cannot be switched the user is told, and this
  // run is played in a window. The display's own mode needs no switch, whether the list holds it
  // or not; one too small for the interface (240 x 320) is played in a window.
  void SetVideoMode();
  static void queryDesktopMode(VideoMode& mode);
  void setGameMode();
  void setDesktopMode();
  // A first start plays in a window, of the largest offered size that fits on the desktop with
  // its frame (at most 1024 x 768). Settings that config.xml already holds are kept.
  void chooseFirstStartSettings();
  // Places the main window: centred and framed with a client area of the mode's size, or covering
  // the display in full-screen mode. On a display that offers no size that fits with the frame
  // (one that lists only its own mode), a window takes the largest of 1024 x 768, 800 x 600 and
  // 640 x 480 that fits, or all the room there is. A window is never smaller than the interface
  // (240 x 320); one larger than the screen starts at its left and top edges.
  void placeWindow();
  // Whether this run plays in a window: the setting, or a display that could not be switched.
  bool windowed() const;

  std::vector<VideoMode> videoModes;
  VideoMode gameMode;
  VideoMode desktopMode;
  // The display refused the full-screen mode: this run plays in a window (not stored).
  bool windowedRun = false;

 private:
  // The mode the window takes: the entry at Resolution, or the game's mode when there is none.
  VideoMode windowMode() const;
  bool switchDisplay(const VideoMode& mode);
};
