#include "support/XServer.h"

#include <X11/Xlib.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <cstdio>
#include <cstring>
#include <vector>

#include "support/Process.h"

extern char** environ;

XServer::XServer(const std::string& screen) {
  int number[2];
  if (pipe(number) != 0) return;
  fcntl(number[0], F_SETFD, FD_CLOEXEC);
  // Xvfb chooses a free display and writes its number on the descriptor it is given.
  const std::string fd = std::to_string(number[1]);
  std::vector<std::string> args = {"Xvfb", "-displayfd", fd, "-screen", "0", screen, "-nolisten", "tcp", "-noreset"};
  std::vector<char*> argv;
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
  pid_t pid = -1;
  if (posix_spawnp(&pid, "Xvfb", &actions, nullptr, argv.data(), environ) == 0) pid_ = pid;
  posix_spawn_file_actions_destroy(&actions);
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

// Each top-level window of the display that is shown, through a connection of its own.
template <typename Visit>
void eachShownWindow(const std::string& name, Visit visit) {
  Display* display = XOpenDisplay(name.c_str());
  if (!display) return;
  Window root = DefaultRootWindow(display), parent = 0, *children = nullptr;
  unsigned count = 0;
  if (XQueryTree(display, root, &root, &parent, &children, &count)) {
    for (unsigned i = 0; i < count; ++i) {
      XWindowAttributes a;
      if (XGetWindowAttributes(display, children[i], &a) && a.map_state == IsViewable) visit(display, children[i], a);
    }
    XFree(children);
  }
  XSync(display, False);
  XCloseDisplay(display);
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

SilentDisplay::SilentDisplay() {
  for (int number = 600; number < 700 && display_.empty(); ++number) {
    const std::string lock = "/tmp/.X" + std::to_string(number) + "-lock";
    const int fd = open(lock.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0444);
    if (fd < 0) continue;
    char pid[16];
    const int n = std::snprintf(pid, sizeof pid, "%10d\n", static_cast<int>(getpid()));
    const bool written = write(fd, pid, static_cast<size_t>(n)) == n;
    close(fd);
    // The address Xlib tries first for ":N": the abstract one.
    sockaddr_un addr{};
    addr.sun_family = AF_UNIX;
    const std::string path = "/tmp/.X11-unix/X" + std::to_string(number);
    std::memcpy(addr.sun_path + 1, path.data(), path.size());
    const socklen_t len = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + path.size());
    const int listener = socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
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
