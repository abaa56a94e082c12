// The SDL backend opens real windows on a real display server, an X server of the test's own, and
// closes them at a termination request.
#include <SDL.h>
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cwchar>
#include <fstream>
#include <functional>
#include <map>
#include <memory>
#include <string>
#include <thread>
#include <vector>

#include "gx.h"
#include "standin.h"
#include "support/Process.h"
#include "support/XServer.h"
#include "windows.h"

namespace {

LRESULT plainProc(HWND w, UINT m, WPARAM wp, LPARAM lp) { return DefWindowProcW(w, m, wp, lp); }

// What reached the window of the keyboard test: its keys and its keyboard focus; and whether the
// pointer moved over it.
std::vector<std::string> keyboard;
bool pointerMoved = false;

LRESULT keyboardProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  if (m == WM_KEYDOWN || m == WM_KEYUP) keyboard.push_back((m == WM_KEYDOWN ? "down " : "up ") + std::to_string(wp));
  if (m == WM_SETFOCUS) keyboard.push_back("focus");
  if (m == WM_KILLFOCUS) keyboard.push_back("focus lost");
  if (m == WM_MOUSEMOVE) pointerMoved = true;
  return DefWindowProcW(w, m, wp, lp);
}

// A window of a class of its own, made visible.
HWND openWindow(const wchar_t* className, const wchar_t* title, WNDPROC proc) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = proc;
  wc.lpszClassName = className;
  if (!RegisterClassW(&wc)) return nullptr;
  return CreateWindowExW(0, className, title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         nullptr, nullptr, nullptr, nullptr);
}

// The SDL window of that title, or null.
SDL_Window* sdlWindowTitled(const std::string& title) {
  for (Uint32 id = 1; id < 16; ++id)
    if (SDL_Window* candidate = SDL_GetWindowFromID(id))
      if (SDL_GetWindowTitle(candidate) == title) return candidate;
  return nullptr;
}

// Takes what the display sends until `done`; false when it never comes.
bool takeInputUntil(const std::function<bool()>& done) {
  const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
  for (;;) {
    MSG m;
    while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
    if (done()) return true;
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(5));
  }
}

class SdlBackend : public ::testing::Test {
 protected:
  static void SetUpTestSuite() {
    server = std::make_unique<XServer>();
    setenv("DISPLAY", server->display().c_str(), 1);
    unsetenv("WAYLAND_DISPLAY");
    unsetenv("SDL_VIDEODRIVER");
  }
  static void TearDownTestSuite() {
    standin::reset();
    server.reset();
  }
  void SetUp() override {
    ASSERT_FALSE(server->display().empty()) << "Xvfb did not start";
    standin::selectBackend(standin::Backend::Sdl);
  }
  // Opens a window of keyboardProc, waits until SDL gives it the keyboard and puts the pointer
  // over it; false if any of that fails.
  bool openKeyboardWindow(const wchar_t* className, const wchar_t* title) {
    keyWindow = openWindow(className, title, keyboardProc);
    if (!keyWindow) return false;
    ShowWindow(keyWindow, SW_SHOW);
    SDL_Window* win = sdlWindowTitled(std::string(title, title + wcslen(title)));
    if (!win || !takeInputUntil([&] { return SDL_GetKeyboardFocus() == win; })) return false;
    SDL_GetWindowPosition(win, &keyX, &keyY);
    return settle();
  }
  // Moves the pointer within that window and takes input until the move is there: then whatever
  // came before it is there too.
  bool settle() {
    pointerMoved = false;
    server->movePointer(keyX + 10 + 10 * (++moves % 2), keyY + 10);
    return takeInputUntil([] { return pointerMoved; });
  }
  HWND keyWindow = nullptr;
  int keyX = 0, keyY = 0, moves = 0;
  static std::unique_ptr<XServer> server;
};

std::unique_ptr<XServer> SdlBackend::server;

}  // namespace

TEST_F(SdlBackend, OpensARealWindow) {
  HWND w = openWindow(L"SdlTest", L"Tarvenn window test", plainProc);
  ASSERT_NE(w, nullptr);
  ShowWindow(w, SW_SHOW);
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);

  ASSERT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u) << SDL_GetError();
  EXPECT_STREQ(SDL_GetCurrentVideoDriver(), "x11");
  SDL_Window* win = SDL_GetWindowFromID(1);
  ASSERT_NE(win, nullptr);
  EXPECT_STREQ(SDL_GetWindowTitle(win), "Tarvenn window test");
  EXPECT_TRUE(SDL_GetWindowFlags(win) & SDL_WINDOW_SHOWN);
  int width = 0, height = 0;
  SDL_GetWindowSize(win, &width, &height);
  EXPECT_EQ(width * 320, height * 240);  // the handheld screen, scaled by a whole factor
  EXPECT_TRUE(DestroyWindow(w));
}

TEST_F(SdlBackend, ShowsTheGapiFrameBufferInTheWindow) {
  HWND w = openWindow(L"SdlGapiTest", L"Tarvenn display test", plainProc);
  ASSERT_NE(w, nullptr);
  ShowWindow(w, SW_SHOW);
  ASSERT_TRUE(GXOpenDisplay(w, GX_FULLSCREEN));
  auto* frame = static_cast<uint16_t*>(GXBeginDraw());
  ASSERT_NE(frame, nullptr);
  const GXDisplayProperties p = GXGetDisplayProperties();
  for (DWORD y = 0; y < p.cyHeight; ++y)
    for (DWORD x = 0; x < p.cxWidth; ++x) frame[x * (p.cbxPitch / 2) + y * (p.cbyPitch / 2)] = 0xF800;  // red
  GXEndDraw();
  SDL_Window* win = sdlWindowTitled("Tarvenn display test");
  ASSERT_NE(win, nullptr);
  // Shown through the window's own software surface, not through a graphics driver.
  EXPECT_EQ(SDL_GetRenderer(win), nullptr);
  SDL_Surface* surface = SDL_GetWindowSurface(win);
  ASSERT_NE(surface, nullptr);
  int width = 0, height = 0;
  SDL_GetWindowSize(win, &width, &height);
  ASSERT_EQ(surface->w, width);
  const int scale = width / 240;
  ASSERT_GE(scale, 1);
  ASSERT_EQ(surface->format->BytesPerPixel, 4);
  auto at = [&](int x, int y) {
    Uint32 p = static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x];
    Uint8 r, g, b;
    SDL_GetRGB(p, surface->format, &r, &g, &b);
    return static_cast<Uint32>(r << 16 | g << 8 | b);
  };
  EXPECT_EQ(at(10 * scale, 10 * scale), 0xFF0000u);
  EXPECT_EQ(at(width - 1, height - 1), 0xFF0000u);
  GXCloseDisplay();
  EXPECT_TRUE(DestroyWindow(w));
}

// Every one of the 65536 pixel values reaches the window as its channels widened to 8 bits, the top
// bits repeated in the low ones.
TEST_F(SdlBackend, TheWindowShowsEveryPixelValueWidenedExactly) {
  HWND w = openWindow(L"SdlColourTest", L"Tarvenn colour test", plainProc);
  ASSERT_NE(w, nullptr);
  ASSERT_TRUE(GXOpenDisplay(w, GX_FULLSCREEN));
  const GXDisplayProperties p = GXGetDisplayProperties();
  ASSERT_TRUE(p.ffFormat & kfDirect565);
  SDL_Window* win = sdlWindowTitled("Tarvenn colour test");
  ASSERT_NE(win, nullptr);
  const DWORD pixels = p.cxWidth * p.cyHeight;
  for (DWORD first = 0; first < 65536; first += pixels) {
    auto* frame = static_cast<uint16_t*>(GXBeginDraw());
    ASSERT_NE(frame, nullptr);
    for (DWORD y = 0; y < p.cyHeight; ++y)
      for (DWORD x = 0; x < p.cxWidth; ++x)
        frame[x * (p.cbxPitch / 2) + y * (p.cbyPitch / 2)] = static_cast<uint16_t>(first + y * p.cxWidth + x);
    GXEndDraw();
    SDL_Surface* surface = SDL_GetWindowSurface(win);
    ASSERT_NE(surface, nullptr);
    ASSERT_EQ(surface->format->BytesPerPixel, 4);
    const int scale = surface->w / static_cast<int>(p.cxWidth);
    for (DWORD i = 0; i < pixels && first + i < 65536; ++i) {
      const int x = static_cast<int>(i % p.cxWidth) * scale, y = static_cast<int>(i / p.cxWidth) * scale;
      Uint8 r, g, b;
      SDL_GetRGB(static_cast<const Uint32*>(surface->pixels)[y * surface->pitch / 4 + x], surface->format, &r, &g, &b);
      const unsigned v = first + i, r5 = v >> 11, g6 = (v >> 5) & 0x3F, b5 = v & 0x1F;
      ASSERT_EQ(r, r5 << 3 | r5 >> 2) << "pixel value " << v;
      ASSERT_EQ(g, g6 << 2 | g6 >> 4) << "pixel value " << v;
      ASSERT_EQ(b, b5 << 3 | b5 >> 2) << "pixel value " << v;
    }
  }
  GXCloseDisplay();
  EXPECT_TRUE(DestroyWindow(w));
}

// Where the display's keyboard focus follows the pointer (no window manager set one, or it fell
// back to the root), the keys are the window's under the pointer, which a full-screen window
// always is; SDL counts no focus of its own then and names no window for them. They reach the
// window all the same, and leave with the pointer.
TEST_F(SdlBackend, KeysOfAFocusThatFollowsThePointerReachTheWindowUnderIt) {
  ASSERT_TRUE(openKeyboardWindow(L"SdlKeyboardTest", L"Tarvenn keyboard test"));
  keyboard.clear();
  server->focusFollowsPointer();
  ASSERT_TRUE(takeInputUntil([] { return SDL_GetKeyboardFocus() == nullptr; }));
  server->sendKey("space", true);
  server->sendKey("space", false);
  ASSERT_TRUE(settle());
  server->movePointer(keyX > 20 ? keyX - 10 : keyX + 2000, keyY);
  ASSERT_TRUE(takeInputUntil([] { return SDL_GetMouseFocus() == nullptr; }));
  takeInputUntil([] { return true; });
  EXPECT_EQ(keyboard, (std::vector<std::string>{"focus lost", "focus", "down 32", "up 32", "focus lost"}));
  EXPECT_TRUE(DestroyWindow(keyWindow));
}

// Another client that grabs the keyboard (a window manager's switcher, a hot key) has the keys
// until it lets go, though SDL tells nothing of it: the window loses the keyboard meanwhile.
TEST_F(SdlBackend, AKeyboardGrabOfAnotherClientTakesTheKeysUntilItEnds) {
  ASSERT_TRUE(openKeyboardWindow(L"SdlGrabTest", L"Tarvenn grab test"));
  keyboard.clear();
  ASSERT_TRUE(server->grabKeyboard());
  ASSERT_TRUE(settle());
  EXPECT_EQ(keyboard, std::vector<std::string>{"focus lost"});
  server->releaseKeyboard();
  ASSERT_TRUE(settle());
  EXPECT_EQ(keyboard, (std::vector<std::string>{"focus lost", "focus"}));
  EXPECT_TRUE(DestroyWindow(keyWindow));
}

// The video starts without the compose table of an input method (the game takes no text), and the
// programs the game starts get its environment as it was.
TEST_F(SdlBackend, TheVideoStartLeavesTheEnvironmentAsItWas) {
  struct Case {
    const char* given;  // XCOMPOSEFILE before, or unset
  };
  for (const Case& c : {Case{nullptr}, Case{"/home/player/.XCompose"}}) {
    standin::reset();
    standin::selectBackend(standin::Backend::Sdl);
    if (c.given)
      setenv("XCOMPOSEFILE", c.given, 1);
    else
      unsetenv("XCOMPOSEFILE");
    ASSERT_TRUE(standin::useDesktopDisplay());
    ASSERT_NE(SDL_WasInit(SDL_INIT_VIDEO), 0u);
    const char* after = std::getenv("XCOMPOSEFILE");
    if (c.given) {
      ASSERT_NE(after, nullptr);
      EXPECT_STREQ(after, c.given);
    } else {
      EXPECT_EQ(after, nullptr);
    }
  }
  unsetenv("XCOMPOSEFILE");
}

// SIGTERM closes every window on the screen, as its close button does, once a frame has been
// shown (before, it ends the program by the signal itself); one that comes while no window is open
// waits for the next.
TEST_F(SdlBackend, ATerminationClosesTheWindowsOnTheScreenTheFirstOneIncluded) {
  ASSERT_TRUE(standin::useDesktopDisplay());
  WNDCLASSW wc{};
  wc.lpfnWndProc = plainProc;
  wc.lpszClassName = L"SdlTerminationTest";
  ASSERT_TRUE(RegisterClassW(&wc));
  auto open = [] {
    return CreateWindowExW(0, L"SdlTerminationTest", L"Tarvenn termination test", WS_VISIBLE, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  };
  // A frame on the screen, in a window that is gone again: no window is open at the request.
  HWND shown = open();
  ASSERT_NE(shown, nullptr);
  ASSERT_TRUE(GXOpenDisplay(shown, GX_FULLSCREEN));
  ASSERT_NE(GXBeginDraw(), nullptr);
  GXEndDraw();
  GXCloseDisplay();
  DestroyWindow(shown);
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  ASSERT_EQ(raise(SIGTERM), 0);
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  HWND first = open();
  ASSERT_NE(first, nullptr);
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  EXPECT_FALSE(IsWindow(first)) << "closed by the request";
  HWND second = open();
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  EXPECT_TRUE(IsWindow(second)) << "a request closes once";
  DestroyWindow(second);
}

// A box whose process gives no answer (here it is killed; it may also fail to show or to start)
// counts as its safe answer, never as its first button: nobody said yes.
TEST_F(SdlBackend, AMessageBoxThatGivesNoAnswerCountsAsItsSafeAnswer) {
  struct {
    UINT type;
    int answer;
  } cases[] = {{MB_YESNO, IDNO}, {MB_OKCANCEL, IDCANCEL}, {MB_YESNOCANCEL, IDCANCEL}, {MB_OK, IDOK}};
  ASSERT_TRUE(standin::useDesktopDisplay());
  for (const auto& c : cases) {
    SCOPED_TRACE(c.type);
    std::thread killer([] {
      const pid_t box = waitForChild(getpid(), "message box");
      if (box > 0) kill(box, SIGKILL);
    });
    EXPECT_EQ(MessageBoxW(nullptr, L"Overwrite the saved game?", L"Tarvenn", c.type), c.answer);
    killer.join();
  }
}

// The box's process is a helper: what it looks up (SDL runs a dialog program on some displays)
// keeps to the absolute folders of PATH, never the current folder, the program folder.
TEST_F(SdlBackend, TheBoxsProcessLooksUpOnlyInAbsoluteFoldersOfThePath) {
  ASSERT_TRUE(standin::useDesktopDisplay());
  ScopedEnv path("PATH", std::string(".:bin::/usr/bin:/bin:"));
  std::string seen;
  std::thread killer([&seen] {
    const pid_t box = waitForChild(getpid(), "message box");
    std::ifstream environment("/proc/" + std::to_string(box) + "/environ");
    for (std::string entry; std::getline(environment, entry, '\0');)
      if (entry.rfind("PATH=", 0) == 0) seen = entry;
    if (box > 0) kill(box, SIGKILL);
  });
  EXPECT_EQ(MessageBoxW(nullptr, L"Quit the game?", L"Tarvenn", MB_YESNO), IDNO);
  killer.join();
  EXPECT_EQ(seen, "PATH=/usr/bin:/bin");
}

// The request goes to the box's process while it reads it, through a pipe of one page (as a user
// over the pipe quota has): a text of 20,000 characters is shown, and the game never blocked on a
// pipe it had filled before the box existed. The box is then killed: no answer, its safe one.
TEST_F(SdlBackend, ALongMessageBoxIsShownWhateverThePipeHolds) {
  ASSERT_TRUE(standin::useDesktopDisplay());
  bool shown = false;
  std::thread killer([&shown] {
    const pid_t box = waitForChild(getpid(), "message box", std::chrono::seconds(60));
    shown = box > 0 && waitForChild(box, "message box") > 0;
    if (box > 0) kill(box, SIGKILL);
  });
  const std::wstring text(20000, L'w');
  EXPECT_EQ(MessageBoxW(nullptr, text.c_str(), L"Tarvenn", MB_OKCANCEL), IDCANCEL);
  killer.join();
  EXPECT_TRUE(shown) << "the box's process never showed it";
}

// A box of the system's can be read at every depth a display offers, on the screen DISPLAY names:
// its text, which its button's label shares, stands out from the box and from the button, and the
// whole box is on that screen (before, at a depth of 8 the text and the label took the button's
// own colour, at 30 the text was darker than the box, and on a second screen smaller than the
// first the box stood centred on the first's size, half off its own).
TEST_F(SdlBackend, AMessageBoxCanBeReadAtEveryDepthAndOnEveryScreen) {
  ASSERT_TRUE(standin::useDesktopDisplay());
  auto lightness = [](uint32_t c) { return 0.299 * (c >> 16) + 0.587 * (c >> 8 & 0xFF) + 0.114 * (c & 0xFF); };
  struct Case {
    std::vector<std::string> screens;
    int screen;  // the one DISPLAY names
  };
  const Case cases[] = {{{"640x480x8"}, 0}, {{"640x480x16"}, 0}, {{"640x480x30"}, 0}, {{"1280x1024x24", "640x480x8"}, 1}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screens.back() + " on screen " + std::to_string(c.screen));
    XServer other(c.screens);
    ASSERT_FALSE(other.display().empty()) << "Xvfb did not start";
    ScopedEnv display("DISPLAY", other.display() + "." + std::to_string(c.screen));
    std::vector<uint32_t> seen;
    std::thread look([&] {
      const pid_t box = waitForChild(getpid(), "message box");
      // Drawn once two looks a moment apart agree on a picture of more than one colour.
      const auto deadline = std::chrono::steady_clock::now() + kHangGuard;
      std::vector<uint32_t> before;
      while (box > 0 && std::chrono::steady_clock::now() < deadline) {
        const std::vector<ShownWindow> windows = other.shownWindows();
        std::vector<uint32_t> now = windows.size() == 1 && windows[0].screen == c.screen ? other.picture(windows[0])
                                                                                          : std::vector<uint32_t>{};
        const bool drawn = !now.empty() && std::any_of(now.begin(), now.end(), [&](uint32_t p) { return p != now[0]; });
        if (drawn && now == before) {
          seen = now;
          break;
        }
        before = now;
        std::this_thread::sleep_for(std::chrono::milliseconds(100));
      }
      if (box > 0) kill(box, SIGKILL);
    });
    EXPECT_EQ(MessageBoxW(nullptr, L"Overwrite the saved game?", L"Tarvenn", MB_OK), IDOK);
    look.join();
    ASSERT_FALSE(seen.empty()) << "the box was never drawn on its screen";
    EXPECT_EQ(std::count(seen.begin(), seen.end(), XServer::kOffScreen), 0) << "part of the box is off its screen";
    // The box's colour covers most of it, the button's the next most; the text's stands out most.
    std::map<uint32_t, size_t> counts;
    for (uint32_t p : seen)
      if (p != XServer::kOffScreen) ++counts[p];
    std::vector<std::pair<size_t, uint32_t>> byCount;
    for (const auto& [colour, count] : counts) byCount.emplace_back(count, colour);
    std::sort(byCount.rbegin(), byCount.rend());
    ASSERT_GE(byCount.size(), 2u);
    const uint32_t box = byCount[0].second, button = byCount[1].second;
    uint32_t text = box;
    for (const auto& [count, colour] : byCount)
      if (std::abs(lightness(colour) - lightness(box)) > std::abs(lightness(text) - lightness(box))) text = colour;
    EXPECT_GE(std::abs(lightness(text) - lightness(box)), 64) << std::hex << text << " on " << box;
    EXPECT_GE(std::abs(lightness(text) - lightness(button)), 64) << std::hex << text << " on " << button;
  }
}

// A termination request that comes while the loop waits for input ends the wait, however long
// the wait was to be: the wait watches the request's wake-up (before, SDL's wait on the display's
// connection went on after the signal with the time it had left, and the request waited for it).
TEST_F(SdlBackend, ATerminationEndsAWaitForInput) {
  WNDCLASSW wc{};
  wc.lpfnWndProc = plainProc;
  wc.lpszClassName = L"SdlWaitTest";
  ASSERT_TRUE(RegisterClassW(&wc));
  HWND w = CreateWindowExW(0, L"SdlWaitTest", L"Tarvenn wait test", WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT,
                           CW_USEDEFAULT, CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
  ASSERT_NE(w, nullptr);
  // A frame on the screen: the request closes the window then, where before it ends the program.
  ASSERT_TRUE(GXOpenDisplay(w, GX_FULLSCREEN));
  ASSERT_NE(GXBeginDraw(), nullptr);
  GXEndDraw();
  MSG m;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  constexpr DWORD kLong = 60000;
  std::thread requester([] {
    std::this_thread::sleep_for(std::chrono::milliseconds(200));  // the wait under way, as a rule
    kill(getpid(), SIGTERM);
  });
  const DWORD from = GetTickCount();
  const DWORD woken = MsgWaitForMultipleObjects(0, nullptr, FALSE, kLong, QS_ALLEVENTS);
  const DWORD waited = GetTickCount() - from;
  requester.join();
  EXPECT_EQ(woken, WAIT_OBJECT_0) << "no close came";
  EXPECT_LT(waited, kLong) << "the wait ran its whole time";
  GXCloseDisplay();
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) DispatchMessageW(&m);
  EXPECT_FALSE(IsWindow(w)) << "closed by the request";
}
