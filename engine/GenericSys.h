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

  // The procedure given to the window class: forwards to the object in the window's user data,
  // after letting go of held input when the window loses the keyboard (WM_KILLFOCUS).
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
  // Code that keeps control waits through these, never on the clock, and draws nothing in them:
  // wait for a pause (the one between a computer's shown moves), waitForFrame after each frame of
  // an animation it draws itself (the steps of a unit's move, an explosion). They sleep until the
  // time has passed, as the loop's own waits do; input that comes meanwhile waits for the loop,
  // but a close ends them at once.
  void wait(float seconds);
  // Until the next frame's time, at the display's rate; false when the program is closing.
  bool waitForFrame();
  // The tick taken now (GetTickCount) as the current pass's: the one way it is taken, by the loop
  // as a pass begins and by what keeps control meanwhile (the waits, an animation's frames, a
  // texture load). Returns it.
  uint32_t takeTick();
  // Whether the program is to end: the quit message came, or a close of the main window (its
  // button, a termination signal) waits in the queue, which is taken now. Code that keeps
  // control asks between its steps, so that a computer's turn stops at the next.
  bool closing();
  // Animations that need a frame on every pass (the battle window, the credits) hold the redraw
  // while they run; each releases only its own hold, so one ending never stops another.
  void holdRedrawing() { ++keepRedrawing; }
  void releaseRedrawing() {
    if (keepRedrawing > 0) --keepRedrawing;
  }
  // A frame in `ms` milliseconds, though no input asks for one then: for what changes with time
  // alone on a screen that is otherwise still (a hint that expires). The soonest asked counts.
  void redrawIn(uint32_t ms);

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
  // waitForMessages, ending too when a held key is due to repeat.
  void waitForInput(uint32_t milliseconds);
  // The wait of code that keeps control, at most `milliseconds` long: input it leaves queued
  // does not end it.
  void sleepFor(uint32_t milliseconds);
  // The frames' schedule: the next is due `frameInterval` ms after `frameFrom`; `frameRest`
  // carries the fraction of a millisecond (in 1/rate ms), so that 60 a second stay 60.
  bool frameDue() const { return tick - frameFrom >= frameInterval; }
  uint32_t msUntilFrame() const;
  void frameDrawn();
  uint32_t msUntilRedraw() const;
  uint32_t frameFrom = 0;
  uint32_t frameInterval = 0;
  uint32_t frameRest = 0;
  // The frame asked for by redrawIn: `redrawAfter` ms from `redrawFrom`.
  bool redrawAsked = false;
  uint32_t redrawFrom = 0;
  uint32_t redrawAfter = 0;
  // Build variants of the main window: its class's style and cursor, and its own styles.
  void windowClassStyle(UINT& style, HCURSOR& cursor);
  void mainWindowStyle(DWORD& style, DWORD& exStyle);
};

extern GenericSys* sys;

// The tick of the current pass: the clock of animations, hints, key repeats and the texture
// cache; 0 without an application object.
inline uint32_t currentTick() { return sys ? sys->tick : 0; }
// GenericSys::takeTick for code that keeps control; 0 without an application object, as above.
inline uint32_t tickNow() { return sys ? sys->takeTick() : 0; }
// Milliseconds from the tick `from` to the current pass's: an unsigned difference, so that it is
// right across the tick's wrap (49.7 days) and after any length of run. Every elapsed time of
// the game is one.
inline uint32_t ticksSince(uint32_t from) { return currentTick() - from; }
// The same in seconds, for the animations whose speeds are given so; exact for any animation's
// length, since only the difference is made a float.
inline float secondsSince(uint32_t from) { return static_cast<float>(ticksSince(from)) * 0.001f; }
