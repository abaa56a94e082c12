// The handheld window procedures: buttons and stylus into the UI manager's events, activation,
// settings changes and the end of the loop; the display opening and the battery.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "engine/GenericUI.h"
#include "engine/UIWnd.h"
#include "platform/ppc/SysPPC.h"
#include "platform/wm5/SysWM5.h"
#include "standin.h"
#include "support/TestSys.h"

namespace {

// A device whose B, C and start keys are not the codes 0xC6, 0x78 or a digit.
GXKeyList deviceKeys() {
  GXKeyList k{};
  k.vkUp = VK_UP;
  k.vkDown = VK_DOWN;
  k.vkLeft = VK_LEFT;
  k.vkRight = VK_RIGHT;
  // A is given 0xC1, a code the mapping ignores, so it can be checked to produce no event.
  k.vkA = 0xC1;
  k.vkB = 0xC2;
  k.vkC = 0xC3;
  k.vkStart = VK_RETURN;
  return k;
}

// Only the first count entries of the KeyEvents array are used, turned into a vector so whole
// results can be compared.
std::vector<int> keysOf(unsigned code, const GXKeyList& keys, HandheldKeys set) {
  KeyEvents e = mapHandheldKey(code, keys, set);
  return std::vector<int>(e.keys, e.keys + e.count);
}

using Keys = std::vector<int>;

}  // namespace

TEST(HandheldKeys, EachRowIsComparedOnItsOwnAndThePocketPCKnowsFewer) {
  GXKeyList collide = deviceKeys();
  // '0' is now both the start key and digit 0: the smartphone reports both events {4, 8}, the
  // Pocket PC, having no digit row, only start.
  collide.vkStart = '0';  // two rows name one code
  GXKeyList cIs0xC6 = deviceKeys();
  // When the C key is 0xC6 itself, the C row and the fixed 0xC6 row still yield one event 5, not
  // two.
  cIs0xC6.vkC = 0xC6;
  const struct {
    const char* what;
    unsigned code;
    GXKeyList keys;
    Keys smartphone, pocketPC;
  } cases[] = {
      {"left", VK_LEFT, deviceKeys(), {0}, {0}},
      {"right", VK_RIGHT, deviceKeys(), {1}, {1}},
      {"up", VK_UP, deviceKeys(), {2}, {2}},
      {"down", VK_DOWN, deviceKeys(), {3}, {3}},
      {"start", VK_RETURN, deviceKeys(), {4}, {4}},
      {"B", 0xC2, deviceKeys(), {6}, {6}},
      {"C", 0xC3, deviceKeys(), {5}, {}},
      {"0xC6 though not the C key", 0xC6, deviceKeys(), {5}, {5}},
      {"0xC6 as the C key gives one event", 0xC6, cIs0xC6, {5}, {5}},
      {"#", 0x78, deviceKeys(), {7}, {}},
      {"digit 5", '5', deviceKeys(), {13}, {}},
      {"digit 0", '0', deviceKeys(), {8}, {}},
      {"digit 9", '9', deviceKeys(), {17}, {}},
      {"start and digit 0 on one code", '0', collide, {4, 8}, {4}},
      {"A is not used", 0xC1, deviceKeys(), {}, {}},
      {"an unknown code", 0x41, deviceKeys(), {}, {}},
  };
  // Every code is checked against both key sets: digits '0' to '9' map to 8 to 17 (so '5' gives
  // 13), 0x78 to 7, and the Pocket PC has no rows for C, 0x78 or the digits.
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    EXPECT_EQ(keysOf(c.code, c.keys, HandheldKeys::Smartphone), c.smartphone);
    EXPECT_EQ(keysOf(c.code, c.keys, HandheldKeys::PocketPC), c.pocketPC);
  }
  // Before the display is opened the list is empty; no real key has the code 0.
  EXPECT_EQ(keysOf(VK_LEFT, SysWM5().keys, HandheldKeys::Smartphone), Keys{});
}

namespace {

// The root of the window tree, recording the input that reaches it.
class RecordingRoot : public UIWnd {
 public:
  int onKeyUp(int key) override {
    events.push_back("up " + std::to_string(key));
    return 1;
  }
  int onPenDown(int x, int y) override { return pen("pen down", x, y); }
  int onPenUp(int x, int y) override { return pen("pen up", x, y); }
  int onPenMove(int x, int y) override { return pen("pen move", x, y); }
  std::vector<std::string> events;

 private:
  // Every handler returns 1 and records its coordinates as decimal text, so tests compare whole
  // event lists.
  int pen(const std::string& what, int x, int y) {
    events.push_back(what + " " + std::to_string(x) + " " + std::to_string(y));
    return 1;
  }
};

template <class Sys>
class WindowProcedure : public ::testing::Test {
 protected:
  // The default keys are installed before the app exists so GXGetDefaultKeys returns deviceKeys,
  // and the folder is entered before the app is built; the recording root is both root and modal
  // window so input reaches it.
  void SetUp() override {
    standin::reset();
    standin::selectBackend(standin::Backend::Headless);
    standin::setDefaultKeys(deviceKeys());
    standin::captureDebugOutput(true);
    program = std::make_unique<ProgramFolder>();
    program->dir.enter();
    app = std::make_unique<Sys>();
    app->loadWindowStrings(1, 2);
    ASSERT_TRUE(app->createMainWindow(SW_SHOW, nullptr));
    app->setUI(&ui);
    ui.setIntVar(L"Logging", 1);
    root = new RecordingRoot;
    ui.root = ui.modalWnd = root;
    app->keys = deviceKeys();
  }
  // The UI is detached from the app before the app is destroyed, and the program folder is dropped
  // last.
  void TearDown() override {
    ui.destroyWindow(ui.root);
    ui.root = ui.modalWnd = nullptr;
    app->setUI(nullptr);
    app.reset();
    program.reset();
  }
  // The window procedure is called directly and synchronously, bypassing the message queue.
  LRESULT send(UINT message, WPARAM wParam, LPARAM lParam = 0) { return app->wndProc(app->window, message, wParam, lParam); }
  // Lines must match exactly, trailing newline included.
  bool logged(const std::wstring& line) {
    const auto& out = standin::debugOutput();
    return std::find(out.begin(), out.end(), line) != out.end();
  }

  std::unique_ptr<ProgramFolder> program;
  std::unique_ptr<Sys> app;
  GenericUI ui;
  RecordingRoot* root = nullptr;
};

using Builds = ::testing::Types<SysWM5, SysPPC>;
TYPED_TEST_SUITE(WindowProcedure, Builds);

// The overload is picked at compile time from the static type of a null pointer, so each typed
// test knows its build.
constexpr bool isPocketPC(const SysWM5*) { return false; }
constexpr bool isPocketPC(const SysPPC*) { return true; }

}  // namespace

TYPED_TEST(WindowProcedure, KeysBecomeKeyEventsAndEveryKeyDownIsLogged) {
  const bool ppc = isPocketPC(static_cast<TypeParam*>(nullptr));
  EXPECT_EQ(this->send(WM_KEYDOWN, '5'), 0);
  // A key press goes out from the key repeat of the main loop; here its timer starts.
  EXPECT_EQ(this->ui.keyTimers[13] == 0.0f, !ppc);
  EXPECT_EQ(this->send(WM_KEYUP, '5'), 0);
  EXPECT_EQ(this->send(WM_KEYUP, VK_LEFT), 0);
  EXPECT_EQ(this->send(WM_KEYUP, 0xC6), 0);
  if (ppc)
    EXPECT_EQ(this->root->events, (std::vector<std::string>{"up 0", "up 5"}));
  else
    EXPECT_EQ(this->root->events, (std::vector<std::string>{"up 13", "up 0", "up 5"}));
  // A key down is logged as the hex of its code: '5' is 0x35, so "35\n".
  EXPECT_TRUE(this->logged(L"35\n"));
  this->send(WM_KEYDOWN, 0x41);  // no event, still logged
  EXPECT_TRUE(this->logged(L"41\n"));
}

TYPED_TEST(WindowProcedure, TheStylusGivesPenEventsAndMovesOnlyWhileItTouches) {
  // Without MK_LBUTTON in wParam the first move is dropped, since the stylus is not touching.
  this->send(WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(16, 40));
  this->send(WM_MOUSEMOVE, 0, MAKELPARAM(20, 40));
  this->send(WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(22, 41));
  // Both halves of lParam are unsigned.
  this->send(WM_LBUTTONUP, 0, static_cast<LPARAM>(0xFFFF0010u));
  EXPECT_EQ(this->root->events,
            (std::vector<std::string>{"pen down 16 40", "pen move 22 41", "pen up 16 65535"}));
}

TYPED_TEST(WindowProcedure, OnlyActivationProperBringsTheGameBackAndDestroyEndsTheLoop) {
  const bool ppc = isPocketPC(static_cast<TypeParam*>(nullptr));
  // Each reactivation opens GAPI input again, so counting GXOpenInput calls counts them.
  auto activations = [] {
    const auto& log = standin::callLog();
    return std::count(log.begin(), log.end(), "GXOpenInput");
  };
  const auto before = activations();
  this->app->inBackground = 1;
  // A click activation with a zero high word and a deactivation both leave the game in the
  // background.
  this->send(WM_ACTIVATE, WA_CLICKACTIVE);
  this->send(WM_ACTIVATE, WA_INACTIVE);
  EXPECT_EQ(activations(), before);
  EXPECT_EQ(this->app->inBackground, 1);
  // Activation of a minimised window carries the flag in the high word.
  this->send(WM_ACTIVATE, MAKEWPARAM(WA_ACTIVE, 1));
  EXPECT_EQ(activations(), before + 1);
  EXPECT_EQ(this->app->inBackground, 0);

  EXPECT_EQ(this->send(WM_SETTINGCHANGE, 0, 0), 0);
  EXPECT_EQ(standin::callLog().back(), "SHHandleWMSettingChange");

  // Hot keys are the smartphone's only.
  this->send(WM_HOTKEY, 0x12, 0x34);
  EXPECT_EQ(this->logged(L"12 34\n"), !ppc);

  this->send(WM_DESTROY, 0);
  // After WM_DESTROY the loop ends at once with -1.
  EXPECT_EQ(this->app->run(), -1);
}

TYPED_TEST(WindowProcedure, OpeningTheDisplayTakesTheDevicesKeysAndStopsAtAFailure) {
  struct Renderer : CountingRenderer {
    Renderer() { width = 240, height = 320; }
  };
  auto* r = new Renderer;
  ASSERT_TRUE(this->app->attachRenderer(r));
  // The keys are cleared and the app marked as in the background so a failed open can be seen to
  // change neither.
  this->app->keys = GXKeyList{};
  this->app->inBackground = 1;

  standin::setGapiFailures(false, true);
  EXPECT_EQ(this->app->openDisplay(), 0);
  EXPECT_EQ(this->app->keys.vkLeft, 0) << "no key list after a failure";
  EXPECT_EQ(this->app->inBackground, 1);

  standin::setGapiFailures(false, false);
  // Only the calls made by this second openDisplay are compared, starting from this point in the
  // log.
  const size_t from = standin::callLog().size();
  EXPECT_EQ(this->app->openDisplay(), 1);
  const std::vector<std::string> calls(standin::callLog().begin() + static_cast<long>(from), standin::callLog().end());
  EXPECT_EQ(calls, (std::vector<std::string>{"SHFullScreen 0x2a", "GXOpenDisplay 0x01", "GXOpenInput", "GXGetDefaultKeys 2"}));
  EXPECT_EQ(this->app->keys.vkB, 0xC2);
  EXPECT_EQ(this->app->inBackground, 0);
  // The main window is sized to the renderer's 240 by 320.
  RECT rect;
  ASSERT_TRUE(GetWindowRect(this->app->window, &rect));
  EXPECT_EQ(rect.left, 0);
  EXPECT_EQ(rect.right, 240);
  EXPECT_EQ(rect.bottom, 320);

  this->app->closeDisplay();
  EXPECT_EQ(standin::callLog().back(), "GXCloseInput");
  // The renderer pointer is cleared before the test deletes the object it allocated.
  this->app->renderer = nullptr;
  delete r;
}

TYPED_TEST(WindowProcedure, PowerStatusIsTheBatteryFlagAboveTheCharge) {
  standin::setPowerStatus(true, 0x01, 57);
  // The battery flag sits in the high byte and the charge in the low byte: 0x01 and 57 (0x39) give
  // 0x0139, 0x0A and 20 (0x14) give 0x0A14.
  EXPECT_EQ(this->app->getPowerStatus(), 0x0139u);
  standin::setPowerStatus(true, 0x08 | 0x02, 20);
  EXPECT_EQ(this->app->getPowerStatus(), 0x0A14u);
  standin::setPowerStatus(false, 0x01, 57);
  EXPECT_EQ(this->app->getPowerStatus(), 0xFFFFu) << "unknown when the system cannot tell";
}
