// The application object: one per process, built by the platform's entry function on its stack as
// the platform subclass, reachable everywhere as `sys`. It owns the main window, knows the program
// folder, keeps the tick of the current pass, and runs the one main loop, which modal runs re-enter.
#pragma once

#include <cstdint>
#include <string>

#include "windows.h"

class GenericRender;
class GenericUI;

class GenericSys {
 public:
  GenericSys();
  virtual ~GenericSys();
  GenericSys(const GenericSys&) = delete;
  GenericSys& operator=(const GenericSys&) = delete;

  // The window procedure of the game window.
  virtual LRESULT wndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam) = 0;
  // Per-pass hook while no modal run is active.
  virtual void idle() = 0;
  // Full screen, window sized to the renderer, display and key input opened.
  virtual int openDisplay() = 0;
  virtual int closeDisplay() = 0;
  // Battery flag in bits 8 to 15, charge in percent in bits 0 to 7.
  virtual uint32_t getPowerStatus() = 0;

  // The procedure given to the window class: forwards to the object in the window's user data.
  static LRESULT staticWndProc(HWND window, UINT message, WPARAM wParam, LPARAM lParam);

  void loadWindowStrings(UINT titleId, UINT classId);
  ATOM registerWindowClass(HICON icon);
  // False for a program folder that cannot be known (said in a message box), a second start (the
  // running copy is brought to the front), a window that cannot be created, or missing or bad
  // data-check table.
  bool createMainWindow(int showCommand, HICON icon);
  // Brings the game to the front; on activation and for a second start.
  void activate();
  // Hands the screen to the system before a web page is opened; activation brings it back.
  void releaseScreen();
  // Takes ownership of the renderer only when its init succeeds; otherwise deletes it.
  bool attachRenderer(GenericRender* r);
  void setUI(GenericUI* manager) { ui = manager; }
  // Begin the frame, draw the window tree (or the loading screen), present.
  void drawFrame();
  // The main loop; returns -1 when the quit message arrives or, in a modal run, when endModal is set.
  int run();
  // Busy-waits; processes no messages and draws nothing.
  void wait(float seconds);
  // Animations that need a frame on every pass (battle window, tutorial hints, unit guide,
  // credits) hold the redraw while they run; each releases only its own hold, so one ending
  // never stops another.
  void holdRedrawing() { ++keepRedrawing; }
  void releaseRedrawing() {
    if (keepRedrawing > 0) --keepRedrawing;
  }

  HINSTANCE instance = nullptr;
  HWND window = nullptr;
  uint8_t inBackground = 0;
  wchar_t title[256];
  wchar_t className[256];
  // Linux paths run to PATH_MAX bytes, so to as many UTF-16 units at most: the folder is never cut.
  static constexpr DWORD pathUnits = 4096;
  // The folder of the program file, with its final separator; empty when its path cannot be had
  // whole. `folder` holds it.
  static std::wstring programFolder();
  wchar_t folder[pathUnits];
  uint32_t quit = 0;
  uint32_t endModal = 0;
  uint32_t modalRunning = 0;
  GenericRender* renderer = nullptr;
  GenericUI* ui = nullptr;
  uint8_t redraw = 1;
  uint32_t keepRedrawing = 0;  // the number of holds; a frame on every pass while above 0
  uint8_t loadingScreen = 1;
  std::wstring loadingText;
  uint32_t tick = 0;

 private:
  // Build variants of the main loop: what comes before each frame, and the wait for input (or a
  // posted, timer or paint message), at most `milliseconds` long.
  void beforeFrame();
  void waitForMessages(uint32_t milliseconds);
  // Waits until a frame's time has passed since the last frame, or input comes.
  void waitForNextFrame();
  // waitForMessages, ending too when a held key is due to repeat.
  void waitForInput(uint32_t milliseconds);
  uint32_t lastFrameTick = 0;
  // Build variants of the main window: its class's style and cursor, and its own styles.
  void windowClassStyle(UINT& style, HCURSOR& cursor);
  void mainWindowStyle(DWORD& style, DWORD& exStyle);
};

extern GenericSys* sys;

// The tick of the current pass in seconds: the clock of animations, hints and the texture cache;
// 0 without an application object.
inline float tickSeconds() { return sys ? static_cast<float>(sys->tick) * 0.001f : 0.0f; }
