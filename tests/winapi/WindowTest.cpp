#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "fmod.h"
#include "standin.h"
#include "support/TempDir.h"
#include "windows.h"

namespace {

std::vector<UINT> seen;
std::vector<WPARAM> activations;
std::vector<std::pair<HWND, std::string>> focusMessages;  // activation and keyboard focus, in order

LRESULT recordingProc(HWND w, UINT m, WPARAM wp, LPARAM lp) {
  seen.push_back(m);
  if (m == WM_ACTIVATE) activations.push_back(wp);
  if (m == WM_ACTIVATE) focusMessages.emplace_back(w, LOWORD(wp) == WA_INACTIVE ? "inactive" : "active");
  if (m == WM_SETFOCUS || m == WM_KILLFOCUS) focusMessages.emplace_back(w, m == WM_SETFOCUS ? "focus" : "focus lost");
  if (m == WM_DESTROY) PostQuitMessage(7);
  return DefWindowProcW(w, m, wp, lp);
}

HWND makeWindow(const wchar_t* title = L"t") {
  WNDCLASSW wc{};
  wc.lpfnWndProc = recordingProc;
  wc.lpszClassName = L"TestClass";
  RegisterClassW(&wc);  // fails harmlessly when the class is already there
  return CreateWindowExW(0, L"TestClass", title, WS_VISIBLE, CW_USEDEFAULT, CW_USEDEFAULT, CW_USEDEFAULT,
                         CW_USEDEFAULT, nullptr, nullptr, nullptr, nullptr);
}

class Windows : public ::testing::Test {
 protected:
  void SetUp() override {
    seen.clear();
    activations.clear();
    focusMessages.clear();
  }
};

}  // namespace

TEST_F(Windows, CloseDestroysAndQuitComesLast) {
  HWND w = makeWindow();
  ASSERT_NE(w, nullptr);
  PostMessageW(w, WM_CLOSE, 0, 0);
  PostMessageW(w, WM_USER, 0, 0);
  MSG m;
  std::vector<UINT> taken;
  while (PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE)) {
    taken.push_back(m.message);
    if (m.message == WM_QUIT) break;
    DispatchMessageW(&m);
  }
  EXPECT_EQ(taken, (std::vector<UINT>{WM_CLOSE, WM_USER, WM_QUIT}));
  EXPECT_EQ(m.wParam, 7u);
  EXPECT_FALSE(IsWindow(w));
  EXPECT_EQ(seen, (std::vector<UINT>{WM_CREATE, WM_CLOSE, WM_DESTROY}));  // WM_USER to a dead window is dropped
}

TEST_F(Windows, ShowAndForegroundActivateSynchronously) {
  HWND a = makeWindow(L"a");
  HWND b = makeWindow(L"b");
  ShowWindow(a, SW_SHOW);
  EXPECT_EQ(activations, (std::vector<WPARAM>{WA_ACTIVE}));
  SetForegroundWindow(b);  // a loses, b gains, before the call returns
  EXPECT_EQ(GetForegroundWindow(), b);
  EXPECT_EQ(activations, (std::vector<WPARAM>{WA_ACTIVE, WA_INACTIVE, WA_ACTIVE}));
  SetForegroundWindow(b);  // already in front: nothing
  EXPECT_EQ(activations.size(), 3u);
  SetWindowPos(b, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
}

// The keys go with the activation: the window deactivated loses the keyboard after it heard so,
// with the keys it had not taken yet, and the one activated takes it (a minimised window, or one
// sent to the bottom, has neither).
TEST_F(Windows, TheKeyboardFocusFollowsTheActivation) {
  HWND a = makeWindow(L"a");
  HWND b = makeWindow(L"b");
  ShowWindow(a, SW_SHOW);
  PostMessageW(a, WM_KEYDOWN, VK_RIGHT, 0);
  PostMessageW(a, WM_USER, 0, 0);
  SetForegroundWindow(b);
  MSG m;
  std::vector<UINT> left;
  while (PeekMessageW(&m, a, 0, 0, PM_REMOVE)) left.push_back(m.message);
  EXPECT_EQ(left, std::vector<UINT>{WM_USER});
  ShowWindow(b, SW_MINIMIZE);
  SetForegroundWindow(a);
  SetWindowPos(a, HWND_BOTTOM, 0, 0, 0, 0, SWP_NOSIZE | SWP_NOACTIVATE);
  const std::vector<std::pair<HWND, std::string>> expected = {
      {a, "active"},   {a, "focus"},                                    // shown
      {a, "inactive"}, {b, "active"}, {a, "focus lost"}, {b, "focus"},  // b to the front
      {b, "inactive"}, {b, "focus lost"},                               // b minimised
      {a, "active"},   {a, "focus"},                                    // a to the front
      {a, "inactive"}, {a, "focus lost"},                               // a to the bottom
  };
  EXPECT_EQ(focusMessages, expected);
}

TEST_F(Windows, UserDataHoldsAPointer) {
  HWND w = makeWindow();
  int object = 0;
  SetWindowLongW(w, GWL_USERDATA, reinterpret_cast<LONG_PTR>(&object));
  EXPECT_EQ(reinterpret_cast<int*>(GetWindowLongW(w, GWL_USERDATA)), &object);
  RECT r;
  ASSERT_TRUE(GetClientRect(w, &r));
  EXPECT_EQ(r.right, 240);  // CW_USEDEFAULT: the device screen
  EXPECT_EQ(r.bottom, 320);
}

TEST_F(Windows, WaitWakesOnScriptedInputOrTimesOut) {
  HWND w = makeWindow();
  uint32_t t0 = standin::clockNow();
  EXPECT_EQ(MsgWaitForMultipleObjectsEx(0, nullptr, 1000, QS_ALLEVENTS, 0), WAIT_TIMEOUT);
  EXPECT_EQ(standin::clockNow() - t0, 1000u);
  standin::scheduleMessage(t0 + 1250, w, WM_KEYDOWN, VK_LEFT, 0);
  EXPECT_EQ(MsgWaitForMultipleObjects(0, nullptr, FALSE, 1000, QS_ALLEVENTS), WAIT_OBJECT_0);
  EXPECT_EQ(standin::clockNow(), t0 + 1250);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  EXPECT_EQ(m.message, static_cast<UINT>(WM_KEYDOWN));
  EXPECT_EQ(m.wParam, static_cast<WPARAM>(VK_LEFT));
  EXPECT_EQ(standin::waitLog(), (std::vector<uint32_t>{1000, 1000}));
}

TEST_F(Windows, MessageBoxesAreRecordedAndAnsweredByPolicy) {
  EXPECT_EQ(MessageBoxW(nullptr, L"Ready?", L"Q", MB_OKCANCEL), IDOK);
  standin::setMessageBoxPolicy([](const standin::MessageBoxRecord& box) { return box.text == L"No?" ? IDCANCEL : IDOK; });
  EXPECT_EQ(MessageBoxW(nullptr, L"No?", L"Q", MB_OKCANCEL), IDCANCEL);
  ASSERT_EQ(standin::messageBoxes().size(), 2u);
  EXPECT_EQ(standin::messageBoxes()[1].answer, IDCANCEL);
  EXPECT_EQ(standin::messageBoxes()[1].type, static_cast<UINT>(MB_OKCANCEL));
}

// A program that runs for days headless keeps its records bounded: each holds its newest entries,
// the latest last, and never more than 32,768.
TEST_F(Windows, TheRecordsKeepTheirNewestEntriesOnly) {
  const struct {
    const char* what;
    std::function<void(int)> add;
    std::function<size_t()> size;
    std::function<bool(int)> lastIs;
  } records[] = {
      {"waits", [](int i) { MsgWaitForMultipleObjects(0, nullptr, FALSE, static_cast<DWORD>(i), QS_ALLEVENTS); },
       [] { return standin::waitLog().size(); }, [](int i) { return standin::waitLog().back() == static_cast<uint32_t>(i); }},
      {"calls", [](int i) { standin::recordCall(std::to_string(i)); }, [] { return standin::callLog().size(); },
       [](int i) { return standin::callLog().back() == std::to_string(i); }},
      {"sounds", [](int i) { FSOUND_SetVolume(1, i); }, [] { return standin::soundLog().size(); },
       [](int i) { return standin::soundLog().back() == "FSOUND_SetVolume 1 " + std::to_string(i); }},
      {"boxes", [](int i) { MessageBoxW(nullptr, std::to_wstring(i).c_str(), L"", MB_OK); },
       [] { return standin::messageBoxes().size(); }, [](int i) { return standin::messageBoxes().back().text == std::to_wstring(i); }},
      {"debug lines", [](int i) { OutputDebugStringW(std::to_wstring(i).c_str()); },
       [] { return standin::debugOutput().size(); }, [](int i) { return standin::debugOutput().back() == std::to_wstring(i); }},
  };
  standin::captureDebugOutput(true);
  for (const auto& r : records) {
    SCOPED_TRACE(r.what);
    size_t most = 0;
    for (int i = 0; i < 100000; ++i) {
      r.add(i % 100);
      most = std::max(most, r.size());
    }
    EXPECT_LE(most, 32768u);
    EXPECT_GE(r.size(), 16384u);
    EXPECT_TRUE(r.lastIs(99));
  }
}

// TVN_CLOCK_START sets where the tick begins, on either backend, so that a run can start just
// before the tick wraps; what is not a tick counts as none.
TEST(Clock, StartsWhereTheEnvironmentSays) {
  const struct {
    const char* value;
    uint32_t start;
  } cases[] = {{"4294966296", 4294966296u}, {"345600000", 345600000u}, {"", 0},          {"-5", 0},
               {"4294967296", 0},           {"12ms", 0},             {"0x10", 0}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value);
    setenv("TVN_CLOCK_START", c.value, 1);
    standin::reset();
    EXPECT_EQ(standin::clockNow(), c.start);
    EXPECT_EQ(GetTickCount(), c.start);
    standin::selectBackend(standin::Backend::Sdl);
    EXPECT_LT(GetTickCount() - c.start, 3600000u) << "the real clock counts from there too";
    standin::selectBackend(standin::Backend::Headless);
  }
  unsetenv("TVN_CLOCK_START");
  standin::reset();
  EXPECT_EQ(standin::clockNow(), 0u);
}

TEST_F(Windows, TickAdvancesOnEveryReadSoBusyWaitsEnd) {
  standin::setClockStep(5);
  DWORD a = GetTickCount();
  DWORD b = GetTickCount();
  EXPECT_EQ(b - a, 5u);
  Sleep(100);
  EXPECT_EQ(GetTickCount() - b, 105u);
}

// An input script takes the keys the game takes, by SDL's names; a key the game has no use for
// refuses the whole script, so that a script never plays on without a step it meant.
TEST(InputScripts, TakeTheGamesKeysByNameAndRefuseOthers) {
  struct {
    const char* text;
    bool taken;
    size_t steps;
  } cases[] = {
      {"key Left\nkey Return down\nkey Keypad 5 up\n", true, 4},
      {"key F10\nkey PageUp\nkey Space\n", true, 6},
      {"tap 10 20\npen move 3 4\nwait 5\nclose\n", true, 5},
      {"key F11\n", false, 0},
      {"key F12 up\n", false, 0},
      {"key NoSuchKey\n", false, 0},
      {"hop 1 2\n", false, 0},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.text);
    standin::reset();
    TempDir dir;
    dir.write("script.txt", c.text);
    EXPECT_EQ(standin::startInputScript(dir.file("script.txt")), c.taken);
    if (c.taken) {
      EXPECT_EQ(standin::inputScriptSteps(), c.steps);
    }
  }
}
