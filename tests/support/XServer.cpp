/*
 * Starts a private Xvfb, learns its display number through a pipe, and acts on that display as
 * another client would. Each query or action opens its own Xlib connection and closes it again,
 * except a keyboard grab, whose connection stays in grabber_ until it is released. showsItsFrame
 * ties this to a game run: it waits for the frame the game saved, then polls the shown windows
 * until one matches it. SilentDisplay claims a free display number with an X-style lock file and
 * an abstract socket that accepts connections and never answers them.
 */
#include "support/XServer.h"

// Before Xlib, whose macros (None, Bool) would break its names.
#include <gtest/gtest.h>

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <thread>
#include <vector>

#include "support/Images.h"
#include "support/Process.h"
#include "support/ProgramRun.h"

extern char** environ;

XServer::XServer(const std::string& screen) : XServer(std::vector<std::string>{screen}) {}

XServer::XServer(const std::vector<std::string>& screens) {
  int number[2];
  // Without the pipe no server is started, so display_ stays empty and the destructor does
  // nothing.
  if (pipe(number) != 0) return;
  // Only the write end may reach Xvfb. The read end is close-on-exec so that the child holds no
  // copy of it.
  fcntl(number[0], F_SETFD, FD_CLOEXEC);
  // Xvfb chooses a free display and writes its number on the descriptor it is given.
  const std::string fd = std::to_string(number[1]);
  std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-nolisten", "tcp", "-noreset"};
  for (size_t i = 0; i < screens.size(); ++i) args.insert(args.end(), {"-screen", std::to_string(i), screens[i]});
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  // If the spawn fails, pid_ stays -1. The loop below is then skipped and display_ stays empty.
  if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
  // The parent's write end is closed so that, once Xvfb ends, the read end reports hang-up and
  // read returns 0 instead of waiting until the deadline.
  close(number[1]);
  std::string written;
  const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
  while (pid_ > 0 && written.find('\n') == std::string::npos && std::chrono::steady_clock::now() < deadline) {
    pollfd p{number[0], POLLIN, 0};
    if (poll(&p, 1, 1000) < 0 && errno != EINTR) break;
    if (!(p.revents & (POLLIN | POLLHUP))) continue;
    char bytes[16];
    const ssize_t n = read(number[0], bytes, sizeof bytes);
    if (n <= 0) break;  // the server ended without a display
    written.append(bytes, static_cast<size_t>(n));
  }
  close(number[0]);
  const size_t end = written.find('\n');
  // Xvfb writes the number as text, so "1\n" gives ":1". An empty line, or no newline before the
  // deadline, leaves display_ empty even while pid_ still names a server for the destructor to
  // end.
  if (end != std::string::npos && end > 0) display_ = ":" + written.substr(0, end);
}

XServer::~XServer() {
  releaseKeyboard();
  if (pid_ <= 0) return;
  kill(pid_, SIGTERM);
  finishProcess(pid_);
}

void XServer::crash() {
  if (pid_ <= 0) return;
  releaseKeyboard();
  kill(pid_, SIGKILL);
  finishProcess(pid_);
  pid_ = -1;
}

namespace {

// Each top-level window of the display that is shown, on every screen, through a connection of
// its own.
template <typename Visit>
void eachShownWindow(const std::string& name, Visit visit) {
  Display* display = XOpenDisplay(name.c_str());
  if (!display) return;
  for (int screen = 0; screen < ScreenCount(display); ++screen) {
    Window root = RootWindow(display, screen), parent = 0, *children = nullptr;
    unsigned count = 0;
    if (!XQueryTree(display, root, &root, &parent, &children, &count)) continue;
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable) visit(display, children[i], a);
    }
    XFree(children);
  }
  // XSync sends whatever the visitor asked for, such as resizes, and waits until the server has
  // handled it before the connection closes.
  XSync(display, False);
  XCloseDisplay(display);
}

// A channel of a pixel as 8 bits, its own bits widened as the game widens its own.
uint32_t channel8(unsigned long pixel, unsigned long mask) {
  if (!mask) return 0;
  // Finds the run of mask bits. For the mask 0xF800, shift is 11 and bits is 5.
  int shift = 0, bits = 0;
  while (!(mask >> shift & 1)) ++shift;
  while (shift + bits < 64 && (mask >> (shift + bits) & 1)) ++bits;
  uint32_t value = static_cast<uint32_t>((pixel & mask) >> shift);
  if (bits >= 8) return value >> (bits - 8);
  uint32_t out = 0;
  int filled = 0;
  while (filled < 8) out = out << bits | value, filled += bits;
  return out >> (filled - 8);
}

}  // namespace

void XServer::resizeWindows(int width, int height) const {
  eachShownWindow(display_, [&](Display* d, Window w, const XWindowAttributes&) {
    XResizeWindow(d, w, static_cast<unsigned>(width), static_cast<unsigned>(height));
  });
}

std::vector<std::pair<int, int>> XServer::windowSizes() const {
  std::vector<std::pair<int, int>> sizes;
  eachShownWindow(display_, [&](Display*, Window, const XWindowAttributes& a) { sizes.emplace_back(a.width, a.height); });
  return sizes;
}

void XServer::focusFollowsPointer() const {
  // PointerRoot gives the focus to whichever window is under the pointer, and RevertToPointerRoot
  // keeps it that way if a focused window goes away.
  if (Display* display = XOpenDisplay(display_.c_str())) {
    XSetInputFocus(display, PointerRoot, RevertToPointerRoot, CurrentTime);
    XSync(display, False);
    XCloseDisplay(display);
  }
}

bool XServer::grabKeyboard() {
  releaseKeyboard();
  Display* display = XOpenDisplay(display_.c_str());
  if (!display) return false;
  if (XGrabKeyboard(display, DefaultRootWindow(display), False, GrabModeAsync, GrabModeAsync, CurrentTime) != GrabSuccess) {
    XCloseDisplay(display);
    return false;
  }
  // XSync makes the grab take effect before the caller goes on. The connection stays open because
  // the grab lasts as long as the connection does.
  XSync(display, False);
  grabber_ = display;
  return true;
}

void XServer::releaseKeyboard() {
  if (!grabber_) return;
  XCloseDisplay(static_cast<Display*>(grabber_));  // the grab ends with its client
  grabber_ = nullptr;
}

void XServer::movePointer(int x, int y) const {
  if (Display* display = XOpenDisplay(display_.c_str())) {
    XWarpPointer(display, None, DefaultRootWindow(display), 0, 0, 0, 0, x, y);
    XSync(display, False);
    XCloseDisplay(display);
  }
}

void XServer::sendKey(const char* name, bool down) const {
  Display* display = XOpenDisplay(display_.c_str());
  if (!display) return;
  Window root = DefaultRootWindow(display), under = 0;
  int rootX, rootY, x, y;
  unsigned buttons;
  // The child of the root under the pointer is a top-level window. With none there, nothing is
  // sent, but the connection is still synced and closed.
  if (XQueryPointer(display, root, &root, &under, &rootX, &rootY, &x, &y, &buttons) && under) {
    XEvent e{};
    e.xkey.type = down ? KeyPress : KeyRelease;
    e.xkey.display = display;
    e.xkey.window = under;
    e.xkey.root = root;
    e.xkey.same_screen = True;
    e.xkey.keycode = XKeysymToKeycode(display, XStringToKeysym(name));
    XSendEvent(display, under, True, down ? KeyPressMask : KeyReleaseMask, &e);
  }
  XSync(display, False);
  XCloseDisplay(display);
}

std::vector<ShownWindow> XServer::shownWindows() const {
  std::vector<ShownWindow> windows;
  eachShownWindow(display_, [&](Display* d, Window w, const XWindowAttributes& a) {
    ShownWindow shown{XScreenNumberOfScreen(a.screen), a.x, a.y, a.width, a.height, ""};
    char* name = nullptr;
    if (XFetchName(d, w, &name) && name) shown.name = name;
    if (name) XFree(name);
    windows.push_back(shown);
  });
  return windows;
}

std::vector<uint32_t> XServer::picture(const ShownWindow& window) const {
  std::vector<uint32_t> rgb(static_cast<size_t>(window.width) * static_cast<size_t>(window.height), kOffScreen);
  Display* display = XOpenDisplay(display_.c_str());
  if (!display) return rgb;
  const int s = window.screen;
  // Clips the window to its screen. A window at x = -10 that is 100 wide, on a 1280-wide screen,
  // reads columns 0 to 89 from the root, and its first 10 pixels stay kOffScreen.
  const int left = std::max(window.x, 0), top = std::max(window.y, 0);
  const int right = std::min(window.x + window.width, DisplayWidth(display, s));
  const int bottom = std::min(window.y + window.height, DisplayHeight(display, s));
  XImage* image = right > left && bottom > top
                      ? XGetImage(display, RootWindow(display, s), left, top, static_cast<unsigned>(right - left),
                                  static_cast<unsigned>(bottom - top), AllPlanes, ZPixmap)
                      : nullptr;
  if (image) {
    // The screen shows its pixels through its own visual and the colormap installed, the default.
    const Visual* visual = DefaultVisual(display, s);
    std::vector<XColor> cells;
    // An indexed visual needs the colormap, so every cell from 0 to map_entries - 1 is queried
    // once before the loop.
    if (visual->c_class != TrueColor && visual->c_class != DirectColor) {
      cells.resize(static_cast<size_t>(visual->map_entries));
      for (size_t i = 0; i < cells.size(); ++i) cells[i].pixel = i;
      XQueryColors(display, DefaultColormap(display, s), cells.data(), static_cast<int>(cells.size()));
    }
    for (int y = top; y < bottom; ++y)
      for (int x = left; x < right; ++x) {
        const unsigned long p = XGetPixel(image, x - left, y - top);
        uint32_t value = 0;
        if (cells.empty())
          value = channel8(p, visual->red_mask) << 16 | channel8(p, visual->green_mask) << 8 | channel8(p, visual->blue_mask);
        else if (p < cells.size())
          value = static_cast<uint32_t>(cells[p].red >> 8 << 16 | cells[p].green >> 8 << 8 | cells[p].blue >> 8);
        // The image holds only the clipped rectangle, so it is read at offsets from left and top,
        // while the result is indexed from the window's own corner.
        rgb[static_cast<size_t>(y - window.y) * static_cast<size_t>(window.width) + static_cast<size_t>(x - window.x)] = value;
      }
    XDestroyImage(image);
  }
  XCloseDisplay(display);
  return rgb;
}

bool showsItsFrame(const XServer& x, const ProgramRun& game, int screen, const std::string& shot, int tolerance) {
  const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
  const std::string path = game.folder.file(shot);
  int width = 0, height = 0;
  std::vector<uint32_t> frame;
  while (!readPpm(path, &width, &height, &frame)) {
    if (!processRunning(game.pid()) || std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the game ended before it saved its frame\n" << game.output();
      return false;
    }
    // A positive result from waitForChild for a message box, waited on for up to a second each
    // pass, fails the check as a box shown before the frame.
    if (waitForChild(game.pid(), "message box", std::chrono::seconds(1)) > 0) {
      ADD_FAILURE() << "a box came up before the game's frame\n" << game.output();
      return false;
    }
  }
  // What the display shows may follow the game's frame a moment later: the last look is told.
  std::string seen = " none";
  for (;;) {
    const std::vector<ShownWindow> windows = x.shownWindows();
    if (!processRunning(game.pid()) || std::chrono::steady_clock::now() > deadline) {
      ADD_FAILURE() << "the window never showed the game's frame (" << width << " x " << height << " on screen " << screen
                    << "); the windows shown:" << seen << "\n" << game.output();
      return false;
    }
    size_t same = 0, onScreen = 0;
    // Only a single shown window on the given screen, exactly the frame's size, is compared. That
    // makes the picture and the frame the same length, pixel for pixel.
    if (windows.size() == 1 && windows[0].screen == screen && windows[0].width == width && windows[0].height == height) {
      const std::vector<uint32_t> shown = x.picture(windows[0]);
      for (size_t i = 0; i < shown.size(); ++i) {
        if (shown[i] == XServer::kOffScreen) continue;
        ++onScreen;
        bool close = true;
        for (int shift : {0, 8, 16})
          close = close && std::abs(static_cast<int>(shown[i] >> shift & 0xFF) - static_cast<int>(frame[i] >> shift & 0xFF)) <= tolerance;
        same += close;
      }
      // At least 99 of every 100 on-screen pixels must match: with 10000 on screen, 9900 will do.
      // A window wholly off the screen never passes.
      if (onScreen > 0 && same * 100 >= onScreen * 99) return true;
    }
    if (!windows.empty()) seen.clear();  // not the moment the game closes them
    for (const ShownWindow& w : windows)
      seen += "\n  screen " + std::to_string(w.screen) + " at " + std::to_string(w.x) + ", " + std::to_string(w.y) + ": " +
              std::to_string(w.width) + " x " + std::to_string(w.height);
    if (onScreen) seen += "\n  " + std::to_string(same) + " of its " + std::to_string(onScreen) + " pixels on the screen as in the frame";
    std::this_thread::sleep_for(std::chrono::milliseconds(50));
  }
}

SilentDisplay::SilentDisplay() {
  for (int number = 600; number < 700 && display_.empty(); ++number) {
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    // O_EXCL skips a number whose lock file already exists, without touching that file.
    const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
    if (fd < 0) continue;
    char pid[16];
    // The PID is right-aligned in ten characters plus a newline, eleven bytes in all, the way X
    // servers write their lock files.
    const int n = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
    const bool written = write(fd, pid, static_cast<size_t>(n)) == n;
    close(fd);
    // The address Xlib tries first for ":N": the abstract one.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    // The zeroed first byte of sun_path makes the address abstract. The length counts that byte
    // and the path, with no terminating NUL, because abstract names are matched by exact length.
    std::memcpy(addr.sun_path + 1, path.data(), path.size());
    const socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    // If the write, socket, bind or listen fails, the number is freed: the socket is closed and
    // the lock file removed before the next number is tried.
    if (written && listener >= 0 && bind(listener, reinterpret_cast<sockaddr*>(&addr), len) == 0 && listen(listener, 64) == 0) {
      listener_ = listener;
      lock_ = lock;
      display_ = ":" + std::to_string(number);
      break;
    }
    if (listener >= 0) close(listener);
    unlink(lock.c_str());
  }
}

SilentDisplay::~SilentDisplay() {
  for (int fd : taken_) close(fd);
  if (listener_ >= 0) close(listener_);
  if (!lock_.empty()) unlink(lock_.c_str());
}

bool SilentDisplay::connections(size_t count, std::chrono::seconds limit) {
  const auto deadline = std::chrono::steady_clock::now() + limit;
  // Counts connections in total across calls, since taken_ keeps them all. With no listener the
  // loop ends at once, and the call succeeds only when the count is already met.
  while (taken_.size() < count && listener_ >= 0) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    pollfd p{listener_, POLLIN, 0};
    if (poll(&p, 1, 100) > 0) {
      const int fd = accept4(listener_, nullptr, nullptr, SOCK_CLOEXEC);
      if (fd >= 0) taken_.push_back(fd);
    }
  }
  return taken_.size() >= count;
}
