// An X server of a test's own (Xvfb) on a free display, for whole-program tests on a display a
// player would see; it ends with the object.
#pragma once

#include <sys/types.h>

#include <chrono>
#include <cstdint>
#include <string>
#include <utility>
#include <vector>

#include "support/Process.h"

class ProgramRun;

// A top-level window that is shown, on one of the display's screens, where that screen has it.
struct ShownWindow {
  int screen = 0;
  int x = 0, y = 0, width = 0, height = 0;
  std::string name;
};

class XServer {
 public:
  // `screen` as Xvfb takes it (width x height x depth): its one mode.
  explicit XServer(const std::string& screen = "1280x1024x24");
  // Several screens, numbered in order (":N.0", ":N.1", ...).
  explicit XServer(const std::vector<std::string>& screens);
  ~XServer();
  XServer(const XServer&) = delete;
  XServer& operator=(const XServer&) = delete;
  // ":N", or empty when the server did not start (Xvfb comes with the xvfb package).
  const std::string& display() const { return display_; }
  // Kills the server at once, as a crash of it would, and waits until it has ended.
  void crash();
  // As another client of the display may: every top-level window given this size.
  void resizeWindows(int width, int height) const;
  // The sizes of the top-level windows that are shown.
  std::vector<std::pair<int, int>> windowSizes() const;
  // The keyboard focus as a display without a window manager leaves it: it follows the pointer,
  // and no window has it of its own.
  void focusFollowsPointer() const;
  // Another client takes the keyboard for itself, as a window manager's switcher does, until
  // releaseKeyboard; false when it could not.
  bool grabKeyboard();
  void releaseKeyboard();
  // The pointer to (x, y) of the screen, as a player moves it.
  void movePointer(int x, int y) const;
  // A press (or release) of the key of that name ("space") for the window under the pointer, as
  // the server gives it one.
  void sendKey(const char* name, bool down) const;
  // The top-level windows shown on every screen.
  std::vector<ShownWindow> shownWindows() const;
  // What a player sees of the window: its screen's pixels where it lies, as 0x00RRGGBB row after
  // row, read through the screen's visual and colormap at any depth; kOffScreen where the screen
  // ends first.
  static constexpr uint32_t kOffScreen = 0xFF000000;
  std::vector<uint32_t> picture(const ShownWindow& window) const;

 private:
  pid_t pid_ = -1;
  std::string display_;
  void* grabber_ = nullptr;  // the connection of the client that holds the keyboard
};

// Whether the run's one window, on the screen of the display it was given, shows the frame the
// game saved of itself at `shot` (a PPM picture of the window's size, which the run's script
// takes before it waits): each channel of a pixel within `tolerance` of the frame's (what the
// screen's depth rounds), in all but one pixel of a hundred of those on the screen (the menu
// bar's clock may move on meanwhile). Waited for until the shot is written; the run ending first, or putting up a box of
// the system's first, fails it.
bool showsItsFrame(const XServer& x, const ProgramRun& game, int screen, const std::string& shot, int tolerance);

// A display that takes every connection and never says a word (a server that has stopped, a
// forwarding whose far end is gone): an X display number of its own, on an abstract local socket,
// its lock file taken as X servers take theirs so that no Xvfb of another test chooses it.
class SilentDisplay {
 public:
  SilentDisplay();
  ~SilentDisplay();
  SilentDisplay(const SilentDisplay&) = delete;
  SilentDisplay& operator=(const SilentDisplay&) = delete;
  // ":N", or empty when no number was free.
  const std::string& display() const { return display_; }
  // Waits until `count` connections in all have come (each kept open, unanswered).
  bool connections(size_t count, std::chrono::seconds limit = kHangGuard);

 private:
  int listener_ = -1;
  std::string display_, lock_;
  std::vector<int> taken_;
};
