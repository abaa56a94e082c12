// The SDL backend: real windows, keyboard and mouse, and message boxes, for playing the game.
#include <SDL.h>
#include <fcntl.h>
#include <poll.h>
#include <sys/resource.h>
#include <pthread.h>
#include <time.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>

#include "DisplayConnection.h"
#include "SdlScreen.h"
#include "State.h"
#include "X11Display.h"

namespace standin::detail {

namespace {

const auto processStart = std::chrono::steady_clock::now();

// Why SDL fell back to a driver that shows nothing, as far as the process can tell: SDL keeps no
// reason of its own. A display named in the environment that did not open is named, and so is a
// process left with too few file descriptors for a connection to it (which takes several): a limit
// such as `ulimit -n 8` ends the start there, on a display that works.
std::string unopenedDisplay() {
  const char* x11 = std::getenv("DISPLAY");
  const char* wayland = std::getenv("WAYLAND_DISPLAY");
  const char* which = x11 && *x11 ? "DISPLAY" : wayland && *wayland ? "WAYLAND_DISPLAY" : nullptr;
  if (!which) return "SDL found none to open (DISPLAY, WAYLAND_DISPLAY)";
  std::string why = std::string("SDL could not open ") + which + "=" + std::getenv(which);
  constexpr long kFewDescriptors = 8;
  rlimit limit{};
  if (getrlimit(RLIMIT_NOFILE, &limit) == 0 && limit.rlim_cur != RLIM_INFINITY &&
      limit.rlim_cur < static_cast<rlim_t>(1 << 16)) {
    const long most = static_cast<long>(limit.rlim_cur);
    long open = 0;
    for (int fd = 0; fd < most; ++fd) open += fcntl(fd, F_GETFD) != -1;
    if (most - open < kFewDescriptors)
      why += ": " + std::string(std::strerror(EMFILE)) + " (" + std::to_string(open) + " of the " + std::to_string(most) +
             " the process may have, ulimit -n)";
  }
  return why;
}

// A display that takes the connection and never answers would hold SDL's video start for ever
// (the display libraries' first calls wait without end, whatever signal comes). The start is given
// this long, far more than a display across a slow network needs, then it ends at once with one
// line, as a start without a display does (SIGTERM ends it before). A thread of its own keeps the
// time, so that no signal or timer of the process changes for it.
constexpr int kDisplayPatienceSeconds = 10;

class DisplayDeadline {
 public:
  DisplayDeadline() {
    const char* x11 = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    const char* which = x11 && *x11 ? "DISPLAY" : wayland && *wayland ? "WAYLAND_DISPLAY" : nullptr;
    if (which)
      std::snprintf(why_, sizeof why_, "no display: %s=%s gives no answer within %d s", which, std::getenv(which),
                    kDisplayPatienceSeconds);
    else
      std::snprintf(why_, sizeof why_, "no display: the display gives no answer within %d s", kDisplayPatienceSeconds);
    if (pipe2(done_, O_CLOEXEC) != 0) return;
    pthread_attr_t attributes;
    pthread_attr_init(&attributes);
    pthread_attr_setstacksize(&attributes, 64 * 1024);
    watching_ = pthread_create(&thread_, &attributes, watch, this) == 0;
    pthread_attr_destroy(&attributes);
    if (!watching_) close(done_[0]), close(done_[1]);  // the start goes on unwatched
  }
  ~DisplayDeadline() {
    if (!watching_) return;
    close(done_[1]);  // the start is over: the watch ends
    pthread_join(thread_, nullptr);
    close(done_[0]);
  }
  DisplayDeadline(const DisplayDeadline&) = delete;
  DisplayDeadline& operator=(const DisplayDeadline&) = delete;

 private:
  static void* watch(void* self) {
    auto* deadline = static_cast<DisplayDeadline*>(self);
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    const long long end = now.tv_sec * 1000LL + now.tv_nsec / 1000000 + kDisplayPatienceSeconds * 1000LL;
    for (;;) {
      clock_gettime(CLOCK_MONOTONIC, &now);
      const long long left = end - (now.tv_sec * 1000LL + now.tv_nsec / 1000000);
      if (left <= 0) endAtOnce(deadline->why_, kStartFailedExit);
      pollfd done{deadline->done_[0], POLLIN, 0};
      const int n = poll(&done, 1, static_cast<int>(left));
      if (n > 0 || (n < 0 && errno != EINTR)) return nullptr;
    }
  }

  char why_[160] = {};
  int done_[2] = {-1, -1};
  pthread_t thread_{};
  bool watching_ = false;
};

class SdlBackend : public BackendImpl {
 public:
  // SDL's own handlers of SIGTERM and SIGINT would turn them into quit events, which nothing
  // reads while a message box is up, or in a program with sound but no video (Termination.cpp).
  SdlBackend() { SDL_SetHint(SDL_HINT_NO_SIGNAL_HANDLERS, "1"); }
  ~SdlBackend() override {
    if (videoReady_) SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
  }

  Backend kind() const override { return Backend::Sdl; }

  uint32_t ticks() override {
    return start_ + static_cast<uint32_t>(
        std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - processStart).count());
  }

  // As long as asked, or until a termination request comes, which the loop takes next.
  void sleep(uint32_t ms) override {
    const uint32_t from = ticks();
    for (uint32_t spent = 0; spent < ms && !terminationPending(); spent = ticks() - from) watch(-1, ms - spent);
  }

  void pump() override {
    if (videoReady_) {
      SDL_Event e;
      while (SDL_PollEvent(&e)) translate(e);
    }
    instancePoll();
    deliverTermination();
  }

  // Woken by input or a termination request, or at the latest after `ms`; the event stays queued
  // for pump(). SDL's own wait watches the display's connection alone, and after a signal goes
  // on waiting with the time it had left: a termination came unseen until it ran out.
  void wait(uint32_t ms) override {
    if (!videoReady_) {
      sleep(ms);
      return;
    }
    const int display = displayConnection(anyWindow());
    const uint32_t from = ticks();
    for (;;) {
      // Events the display libraries have read already wait in their queue, not on the connection.
      SDL_PumpEvents();
      if (SDL_HasEvents(SDL_FIRSTEVENT, SDL_LASTEVENT) || terminationPending()) return;
      const uint32_t spent = ticks() - from;
      if (spent >= ms) return;
      // Without a connection to watch (the offscreen and dummy drivers), input is looked for every
      // millisecond, as SDL's own wait does.
      watch(display, display >= 0 ? ms - spent : 1);
    }
  }

  int messageBox(const MessageBoxRecord& box) override {
    // Only on a display a player sees: the offscreen and dummy drivers show nothing.
    return showSdlMessageBox(box, hasDisplay() && !screenless_ ? SDL_GetCurrentVideoDriver() : nullptr);
  }

  bool hasDisplay() override { return startVideo(); }

  bool windowCreated(HWND handle, WindowRec& rec) override {
    if (!startVideo()) return false;
    // A desktop window is drawn by OpenGL: it is made with its pixel format (SdlDesktop.cpp).
    if (ownsDC(rec)) return true;
    int w = rec.rect.right - rec.rect.left, h = rec.rect.bottom - rec.rect.top;
    scale_ = screenScale(w, h);
    std::string title = toUtf8(rec.title);
    // Shown at once when the program made it visible: mapping it later costs another round trip.
    const SDL_Point at = placeOnScreen(w * scale_, h * scale_);
    useScreensVisual();
    SDL_Window* win = SDL_CreateWindow(title.c_str(), at.x, at.y, w * scale_, h * scale_,
                                       rec.visible ? SDL_WINDOW_SHOWN : SDL_WINDOW_HIDDEN);
    if (!win) {
      say("no window: %s", SDL_GetError());
      return false;
    }
    rec.native = win;
    byId_[SDL_GetWindowID(win)] = handle;
    return true;
  }

  void windowShown(HWND, WindowRec& rec) override {
    auto* win = static_cast<SDL_Window*>(rec.native);
    if (!win) return;
    if (!rec.visible) {
      SDL_HideWindow(win);
    } else if (rec.minimized) {
      SDL_MinimizeWindow(win);
    } else {
      SDL_ShowWindow(win);
      SDL_RestoreWindow(win);
      SDL_RaiseWindow(win);
    }
  }

  void windowMoved(HWND, WindowRec& rec) override {
    auto* win = static_cast<SDL_Window*>(rec.native);
    if (!win) return;
    if (ownsDC(rec)) {
      placeDesktopWindow(win, rec);
      return;
    }
    // SDL asks the X server for the size twice and waits for it even when nothing changes.
    const int w = (rec.rect.right - rec.rect.left) * scale_, h = (rec.rect.bottom - rec.rect.top) * scale_;
    int shownW = 0, shownH = 0;
    SDL_GetWindowSize(win, &shownW, &shownH);
    if (w != shownW || h != shownH) SDL_SetWindowSize(win, w, h);
    if (rec.visible) SDL_ShowWindow(win);
  }

  void presentFrame(HWND handle, const ScreenImage& image) override {
    WindowRec* rec = findWindow(handle);
    // A frame it cannot show is said once there; the next one tries again.
    if (auto* win = rec ? static_cast<SDL_Window*>(rec->native) : nullptr) showOnWindowSurface(win, image, scale_);
  }

  void windowDestroyed(HWND handle, WindowRec& rec) override {
    auto* win = static_cast<SDL_Window*>(rec.native);
    if (!win) return;
    forgetWindowSurface(win);
    if (pointed_ == handle) pointed_ = nullptr;
    if (focused_ == handle) focused_ = nullptr;
    byId_.erase(SDL_GetWindowID(win));
    SDL_DestroyWindow(win);
    rec.native = nullptr;
  }

 private:
  // Starts SDL's video once and decides whether the program has a display: one that a player
  // sees, or SDL's offscreen or dummy driver when SDL_VIDEODRIVER names it (the tests and
  // benchmarks). SDL falls back to those by itself when it finds no display; that is no display,
  // and neither is a driver that cannot start. Without one the reason is on stderr, once.
  bool startVideo() {
    if (videoReady_ || videoFailed_) return videoReady_;
    videoFailed_ = true;
    // From here on the program may have windows to close.
    catchTermination();
    // As on Windows: the mouse is not captured while a button is held, and a full-screen window
    // stays when another window takes the focus.
    SDL_SetHint(SDL_HINT_MOUSE_AUTO_CAPTURE, "0");
    SDL_SetHint(SDL_HINT_VIDEO_MINIMIZE_ON_FOCUS_LOSS, "0");
    keepToDisplaysScreen();
    if (initVideoWithoutComposeTable() != 0) {
      say("no display: SDL video: %s", SDL_GetError());
      return false;
    }
    const std::string driver = SDL_GetCurrentVideoDriver();
    screenless_ = driver == "offscreen" || driver == "dummy" || driver == "evdev";
    if (screenless_ && !named(driver)) {
      say("no display: %s, and its %s driver shows nothing", unopenedDisplay().c_str(), driver.c_str());
      SDL_QuitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
      return false;
    }
    // A display that goes away (its server killed, the session over) ends the program at once.
    if (driver == "x11") watchX11Display([] { endAtOnce("the display went away", kDisplayGoneExit); });
    // The display's own events, for the keyboard grabs that SDL lets pass (translate).
    if (driver == "x11") SDL_EventState(SDL_SYSWMEVENT, SDL_ENABLE);
    // However the program ends, a display switched for a full-screen window gets its mode back.
    static const bool quitAtExit = std::atexit(SDL_Quit) == 0;
    (void)quitAtExit;
    videoFailed_ = false;
    videoReady_ = true;
    return true;
  }

  // The game takes keys, never text: the input method that SDL's X11 driver opens needs no compose
  // table, and reading the locale's (thousands of lines, parsed afresh by every X client that
  // opens one) took a third of the video start. The environment is changed only meanwhile, for
  // the programs the game starts; the video starts with the first window, before the sound
  // library's thread, while no other thread reads the environment (the deadline's reads none).
  static int initVideoWithoutComposeTable() {
    const char* given = std::getenv("XCOMPOSEFILE");
    const std::string kept = given ? given : "";
    setenv("XCOMPOSEFILE", "/dev/null", 1);
    int result;
    {
      DisplayDeadline deadline;
      result = SDL_InitSubSystem(SDL_INIT_VIDEO | SDL_INIT_EVENTS);
    }
    if (given)
      setenv("XCOMPOSEFILE", kept.c_str(), 1);
    else
      unsetenv("XCOMPOSEFILE");
    return result;
  }

  // Until the display's connection (when there is one) or the termination wake-up is readable, a
  // signal comes, or `ms` have passed.
  static void watch(int display, uint32_t ms) {
    pollfd fds[2] = {{display, POLLIN, 0}, {terminationFd(), POLLIN, 0}};
    poll(fds, 2, static_cast<int>(std::min<uint32_t>(ms, INT_MAX)));
  }

  static void* anyWindow() {
    for (auto& [handle, rec] : state().windows)
      if (rec.native) return rec.native;
    return nullptr;
  }

  // Whether SDL_VIDEODRIVER (a list of names, separated by commas) names the driver.
  static bool named(const std::string& driver) {
    const char* hint = SDL_GetHint(SDL_HINT_VIDEODRIVER);
    std::string names = hint ? hint : "";
    for (size_t start = 0; start <= names.size();) {
      size_t end = names.find(',', start);
      if (end == std::string::npos) end = names.size();
      if (SDL_strcasecmp(names.substr(start, end - start).c_str(), driver.c_str()) == 0) return true;
      start = end + 1;
    }
    return false;
  }

  HWND windowOf(Uint32 id) const {
    auto it = byId_.find(id);
    if (it != byId_.end()) return it->second;
    // Windows made outside the backend (the desktop's OpenGL windows).
    for (auto& [handle, rec] : state().windows)
      if (rec.native && SDL_GetWindowID(static_cast<SDL_Window*>(rec.native)) == id) return handle;
    return nullptr;
  }

  // Without capture, a drag that leaves the window is not seen until it comes back.
  static bool outside(HWND w, int x, int y) {
    WindowRec* rec = findWindow(w);
    return !rec || !insideClient(rec->native, x, y);
  }

  LPARAM pointParam(int x, int y) const { return MAKELPARAM(x / scale_, y / scale_); }

  // The window of a key SDL names no window for. SDL names the window its keyboard focus was set
  // on, and none when the display's focus follows the pointer (no focus set, or one that fell
  // back to the root): there the keys are the window's under the pointer, which a full-screen
  // window always is. A key-up SDL sends as it lets go of the keyboard is the keys' window's.
  // What SDL holds now may be later than the event: the pointer's window is followed in order.
  HWND keysWithoutWindow(bool down) {
    if (pointed_ && down) setKeyboardFocus(pointed_);
    return pointed_ ? pointed_ : down ? nullptr : state().focus;
  }

  void translate(const SDL_Event& e) {
    switch (e.type) {
      case SDL_KEYDOWN:
      case SDL_KEYUP: {
        if (e.key.repeat) return;
        HWND w = e.key.windowID ? windowOf(e.key.windowID) : keysWithoutWindow(e.type == SDL_KEYDOWN);
        int vk = virtualKey(e.key.keysym.sym);
        if (w && vk) postMessage(w, e.type == SDL_KEYDOWN ? WM_KEYDOWN : WM_KEYUP, static_cast<WPARAM>(vk), 1);
        return;
      }
      case SDL_MOUSEBUTTONDOWN:
      case SDL_MOUSEBUTTONUP: {
        if (e.button.button != SDL_BUTTON_LEFT) return;
        HWND w = windowOf(e.button.windowID);
        if (w && outside(w, e.button.x, e.button.y)) return;
        if (w)
          postMessage(w, e.type == SDL_MOUSEBUTTONDOWN ? WM_LBUTTONDOWN : WM_LBUTTONUP,
                      e.type == SDL_MOUSEBUTTONDOWN ? 1 : 0, pointParam(e.button.x, e.button.y));
        return;
      }
      case SDL_MOUSEMOTION: {
        HWND w = windowOf(e.motion.windowID);
        if (w && outside(w, e.motion.x, e.motion.y)) return;
        if (w) postMessage(w, WM_MOUSEMOVE, (e.motion.state & SDL_BUTTON_LMASK) ? 1 : 0, pointParam(e.motion.x, e.motion.y));
        return;
      }
      case SDL_WINDOWEVENT: {
        HWND w = windowOf(e.window.windowID);
        if (!w) return;
        switch (e.window.event) {
          case SDL_WINDOWEVENT_CLOSE: postMessage(w, WM_CLOSE, 0, 0); break;
          case SDL_WINDOWEVENT_SIZE_CHANGED:
            // Another client's resize: the window keeps the size the game chose. Drawn at 32767 x
            // 32767, Mesa's software renderer crashes.
            if (WindowRec* rec = findWindow(w); rec && rec->native) {
              if (ownsDC(*rec)) keepDesktopWindowSize(rec->native, *rec);
              else windowMoved(w, *rec);
            }
            break;
          case SDL_WINDOWEVENT_EXPOSED:
            if (WindowRec* rec = findWindow(w)) refreshWindowSurface(static_cast<SDL_Window*>(rec->native));
            InvalidateRect(w, nullptr, FALSE);
            break;
          case SDL_WINDOWEVENT_FOCUS_GAINED:
            focused_ = w;
            if (state().foreground != w) SetForegroundWindow(w);
            if (state().foreground == w) setKeyboardFocus(w);
            break;
          case SDL_WINDOWEVENT_FOCUS_LOST:
            if (focused_ == w) focused_ = nullptr;
            deactivateWindow(w);
            if (state().focus == w) setKeyboardFocus(nullptr);
            break;
          case SDL_WINDOWEVENT_ENTER:
            pointed_ = w;
            break;
          case SDL_WINDOWEVENT_LEAVE:
            if (pointed_ == w) pointed_ = nullptr;
            // Keys that came by the pointer leave with it.
            if (focused_ != w && state().focus == w) setKeyboardFocus(nullptr);
            break;
          default: break;
        }
        return;
      }
      case SDL_SYSWMEVENT: {
        // Another client's grab of the keyboard takes the keys from the window until it ends,
        // though SDL tells nothing of it: a key held then is let go there.
        unsigned long xWindow = 0;
        const int grab = keyboardGrabOf(e.syswm.msg, &xWindow);
        if (!grab) return;
        HWND w = nullptr;
        for (auto& [handle, rec] : state().windows)
          if (rec.native && isX11Window(rec.native, xWindow)) w = handle;
        if (!w) return;
        if (grab < 0 && state().focus == w) setKeyboardFocus(nullptr);
        if (grab > 0 && focused_ == w && state().foreground == w) setKeyboardFocus(w);
        return;
      }
      case SDL_QUIT:
        for (auto& [handle, rec] : state().windows)
          if (rec.native) postMessage(handle, WM_CLOSE, 0, 0);
        return;
      default: return;
    }
  }

  bool videoReady_ = false;
  const uint32_t start_ = standin::clockStart();
  bool videoFailed_ = false;
  bool screenless_ = false;  // the offscreen or dummy driver, named
  int scale_ = 1;
  std::map<Uint32, HWND> byId_;
  // As the events tell it, in their order: the window under the pointer, and the one SDL's
  // keyboard focus is on.
  HWND pointed_ = nullptr;
  HWND focused_ = nullptr;
};

}  // namespace

std::unique_ptr<BackendImpl> makeSdlBackend() { return std::make_unique<SdlBackend>(); }

}  // namespace standin::detail
