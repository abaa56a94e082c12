// The desktop's application object on the headless stand-in: video modes and their switching,
// the window's style and place, the window procedure, activation and release.
#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/GenericUI.h"
#include "engine/UIWnd.h"
#include "platform/desktop/SysX86.h"
#include "platform/desktop/VideoChoices.h"
#include "standin.h"
#include "support/TestSys.h"

namespace {

using standin::DisplayMode;
using Calls = std::vector<std::string>;

// Builds a driver mode whose depth defaults to 32 bits and refresh rate to 60 Hz, so the list
// below names only what differs.
DisplayMode mode(int w, int h, int bpp = 32, int hz = 60) { return DisplayMode{w, h, bpp, hz, 0}; }

// A driver listing three sizes at two depths, several refresh rates each, and a size too small.
const std::vector<DisplayMode> kDriverModes = {
    mode(320, 240),       mode(640, 480, 16),    mode(640, 480, 32, 60),  mode(640, 480, 32, 75),
    mode(800, 600, 16),   mode(800, 600, 32, 60), mode(800, 600, 32, 85), mode(1280, 1024, 16),
    mode(1280, 1024, 32, 60), mode(1280, 1024, 32, 75)};
// The display's current mode, which is also driver entry 8, so it can be chosen from the list like
// any other.
const DisplayMode kDesktop = mode(1280, 1024, 32, 60);

// The input the UI manager hands to the screen.
struct Recorder : UIWnd {
  // Every handler below appends one line and returns 1; the tests compare the whole list, so both
  // the order and the absence of extra events are checked.
  std::vector<std::string> events;
  int onKeyUp(int key) override {
    events.push_back("key up " + std::to_string(key));
    return 1;
  }
  int onPenDown(int x, int y) override {
    events.push_back("pen down " + std::to_string(x) + " " + std::to_string(y));
    return 1;
  }
  int onPenUp(int x, int y) override {
    events.push_back("pen up " + std::to_string(x) + " " + std::to_string(y));
    return 1;
  }
  int onPenMove(int x, int y) override {
    events.push_back("pen move " + std::to_string(x) + " " + std::to_string(y));
    return 1;
  }
};

// Each test gets a fresh program folder, the driver list above, and a SysX86 joined to a GenericUI
// that the fixture owns and shares with every SysX86 a test builds afterwards.
class Desktop : public ::testing::Test {
 protected:
  void SetUp() override {
    program.dir.enter();
    standin::setDisplayModes(kDriverModes, kDesktop);
    desk = std::make_unique<SysX86>();
    ui = new GenericUI;
    desk->setUI(ui);
  }
  // The UI is a raw pointer owned here rather than by the SysX86, so it is deleted explicitly
  // before the object that pointed at it is dropped.
  void TearDown() override {
    delete ui;
    desk.reset();
  }

  // The start-up of the entry function up to the placed window.
  void startWindow() {
    desk->enumVideoModes();
    desk->SetVideoMode();
    desk->loadWindowStrings(1, 2);
    ASSERT_TRUE(desk->createMainWindow(SW_SHOW, nullptr));
    desk->placeWindow();
  }
  RECT windowRect() const {
    RECT r{};
    GetWindowRect(desk->window, &r);
    return r;
  }
  RECT clientRect() const {
    RECT r{};
    GetClientRect(desk->window, &r);
    return r;
  }
  // The prefix is the 22-character ChangeDisplaySettingsW, and substr(23) also drops the
  // separator, so a logged switch reads like "1280x1024 0x4".
  Calls displayChanges() const {
    Calls out;
    for (const std::string& line : standin::callLog())
      if (line.rfind("ChangeDisplaySettingsW", 0) == 0) out.push_back(line.substr(23));
    return out;
  }
  // Caption and text are joined with "|" so that one string comparison checks both, as the warning
  // in the SetVideoMode cases does.
  std::vector<std::wstring> boxTexts() const {
    std::vector<std::wstring> out;
    for (const auto& b : standin::messageBoxes()) out.push_back(b.caption + L"|" + b.text);
    return out;
  }

  ProgramFolder program;
  std::unique_ptr<SysX86> desk;
  // Kept across the SysX86 objects a test rebuilds, so settings stored in it survive a rebuild
  // unless intVars is cleared.
  GenericUI* ui = nullptr;
};

}  // namespace

// Of the ten driver entries, the 32-bit ones give three sizes; 320x240 is left out as too small.
// The first rate of each size is kept, which is driver entries 2, 5 and 8, the numbers in the log.
TEST_F(Desktop, ModesAreOnePerSizeAtTheDesktopDepthInTheDriversOrderAndLogged) {
  ui->setIntVar(L"Logging", 1);
  standin::captureDebugOutput(true);
  desk->enumVideoModes();
  ASSERT_EQ(desk->getVideoModeCount(), 3);
  EXPECT_EQ(desk->videoModes[0].width, 640u);
  EXPECT_EQ(desk->videoModes[0].frequency, 60u);  // the first of its refresh rates
  EXPECT_EQ(desk->videoModes[1].width, 800u);
  EXPECT_EQ(desk->videoModes[2].height, 1024u);
  // The options' Resolution selector offers the same list.
  ASSERT_EQ(offeredVideoModes.size(), 3u);
  EXPECT_EQ(offeredVideoModes[1].width, 800);
  EXPECT_EQ(offeredVideoModes[2].height, 1024);
  // The numbers are the driver's, not the list's.
  EXPECT_EQ(standin::debugOutput(),
            (std::vector<std::wstring>{L"VMode(2): 640x480x32\n", L"VMode(5): 800x600x32\n", L"VMode(8): 1280x1024x32\n"}));
}

// With a 16-bit desktop the kept entries are 1, 4 and 7, one per size; 320x240 is 32-bit and is
// still dropped.
TEST_F(Desktop, ASixteenBitDesktopKeepsTheSixteenBitModes) {
  standin::setDisplayModes(kDriverModes, mode(1280, 1024, 16));
  desk = std::make_unique<SysX86>();
  desk->setUI(ui);
  desk->enumVideoModes();
  ASSERT_EQ(desk->getVideoModeCount(), 3);
  for (const VideoMode& m : desk->videoModes) EXPECT_EQ(m.bitsPerPixel, 16u);
}

TEST_F(Desktop, SetVideoModeChoosesAndSwitchesTheDisplay) {
  struct Case {
    const char* name;
    int wasStarted, resolution, windowed, refusals;
    Calls changes;
    int resolutionAfter;
    uint32_t gameWidth;
    bool windowedRun;
    std::vector<std::wstring> boxes;
  };
  const std::wstring warning = L"WARNING|SetVideoMode - ChangeDisplaySettings failed.\nSwitching to windowed mode.";
  // Tracing "one refusal": index 0 is 640x480, the first switch is refused and the retry succeeds,
  // so the log holds two identical entries and the game runs at 640. With two refusals the retry
  // fails too, the warning box appears, and play falls back to a window at the desktop's 1280.
  const std::vector<Case> cases = {
      {"a first start records the desktop's mode", 0, 0, 0, 0, {"1280x1024 0x4"}, 2, 1280, false, {}},
      {"a later start switches to its mode", 1, 1, 0, 0, {"800x600 0x4"}, 1, 800, false, {}},
      {"a window leaves the display and the setting", 1, 1, 1, 0, {"1280x1024 0x4"}, 1, 1280, false, {}},
      {"an index outside the list takes the desktop's", 1, 7, 0, 0, {"1280x1024 0x4"}, 2, 1280, false, {}},
      {"one refusal is tried again", 1, 0, 0, 1, {"640x480 0x4", "640x480 0x4"}, 0, 640, false, {}},
      {"two refusals play in a window", 1, 0, 0, 2, {"640x480 0x4", "640x480 0x4"}, 0, 1280, true, {warning}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    standin::reset();
    standin::setDisplayModes(kDriverModes, kDesktop);
    standin::failDisplayChanges(c.refusals);
    desk = std::make_unique<SysX86>();
    desk->setUI(ui);
    ui->setIntVar(L"WasStarted", c.wasStarted);
    ui->setIntVar(L"Resolution", c.resolution);
    ui->setIntVar(L"Windowed", c.windowed);
    desk->enumVideoModes();
    desk->SetVideoMode();
    EXPECT_EQ(displayChanges(), c.changes);
    EXPECT_EQ(ui->getIntVar(L"Resolution"), c.resolutionAfter);
    EXPECT_EQ(desk->gameMode.width, c.gameWidth);
    // A case expects a window either because its settings asked for one or because the switch fell
    // back to one.
    EXPECT_EQ(desk->windowed(), c.windowedRun || c.windowed == 1);
    EXPECT_EQ(boxTexts(), c.boxes);
  }
}

// The desktop's own mode needs no switch, listed or not (narrower than any mode offered): the game
// plays on the display as it is, in the window or the full screen the settings ask for, and no box
// says a mode is missing (before, one did, and the game then played in a window anyway).
TEST_F(Desktop, AnUnlistedDesktopModeIsPlayedAsItIsWithoutABox) {
  // 600x480 is narrower than any listed mode, yet it is the current mode, so no
  // ChangeDisplaySettings call and no box is expected in either case.
  for (int windowed : {0, 1}) {
    SCOPED_TRACE(windowed ? "in a window" : "full screen");
    standin::reset();
    prepareProgramFolder(program.dir);
    standin::setDisplayModes(kDriverModes, mode(600, 480));
    desk = std::make_unique<SysX86>();
    desk->setUI(ui);
    ui->setIntVar(L"Windowed", windowed);
    desk->enumVideoModes();
    desk->SetVideoMode();
    EXPECT_EQ(displayChanges(), Calls{});
    EXPECT_EQ(boxTexts(), std::vector<std::wstring>{});
    EXPECT_EQ(desk->windowed(), windowed == 1);
  }
}

// On a 1280x1024 desktop the framed 1280x1024 window is too tall, so the largest listed mode that
// fits, index 1 (800x600), is chosen and Windowed is set.
TEST_F(Desktop, AFirstStartPlaysInTheLargestWindowThatFits) {
  desk->enumVideoModes();
  desk->chooseFirstStartSettings();
  EXPECT_EQ(ui->getIntVar(L"Windowed"), 1);
  EXPECT_EQ(ui->getIntVar(L"Resolution"), 1);  // 800 x 600: 1280 x 1024 does not fit with its frame

  // Clearing leaves only the two values set next, which stand for settings already stored from an
  // earlier run.
  ui->intVars.clear();
  ui->setIntVar(L"Windowed", 0);
  ui->setIntVar(L"Resolution", 2);
  desk->chooseFirstStartSettings();
  EXPECT_EQ(ui->getIntVar(L"Windowed"), 0) << "what config.xml holds is kept";
  EXPECT_EQ(ui->getIntVar(L"Resolution"), 2);
}

// A display that lists only its own mode offers no size that fits with the frame: the window
// takes the largest usual one that does, at every start, and full screen still covers it.
TEST_F(Desktop, OnADisplayWithOnlyItsOwnModeAWindowStillFitsWithItsFrame) {
  struct Case {
    DisplayMode display;
    int width, height;
  };
  // The 640x480 row traces the frame: the client area is 634x436, and adding the 6-pixel frame
  // width and 25-pixel frame height gives 640x461, which is 480 minus the 19-pixel caption.
  for (const Case& c : {Case{mode(1280, 1024), 1024, 768}, Case{mode(1024, 768), 800, 600}, Case{mode(800, 600), 640, 480},
                        Case{mode(640, 480), 634, 436}}) {
    SCOPED_TRACE(std::to_string(c.display.width) + "x" + std::to_string(c.display.height));
    desk.reset();
    standin::reset();
    prepareProgramFolder(program.dir);
    standin::setDisplayModes({c.display}, c.display);
    desk = std::make_unique<SysX86>();
    ui->intVars.clear();
    desk->setUI(ui);
    desk->enumVideoModes();
    desk->chooseFirstStartSettings();
    startWindow();
    EXPECT_EQ(clientRect().right, c.width);
    EXPECT_EQ(clientRect().bottom, c.height);
    const RECT r = windowRect();
    EXPECT_GE(r.left, 0);
    EXPECT_GE(r.top, 0);
    EXPECT_LE(r.right, c.display.width);
    EXPECT_LE(r.bottom, c.display.height - standin::kCaptionHeight);
    for (const std::string& change : displayChanges())
      EXPECT_EQ(change, std::to_string(c.display.width) + "x" + std::to_string(c.display.height) + " 0x4")
          << "the display keeps its mode";

    // A later start, with the settings the first one stored (Resolution among them).
    ui->setIntVar(L"WasStarted", 1);
    // With WasStarted set, placeWindow still uses the stored Resolution, so the client size
    // matches the first start. Turning Windowed off then makes the window exactly as wide as the
    // display.
    desk->placeWindow();
    EXPECT_EQ(clientRect().right, c.width);
    ui->setIntVar(L"Windowed", 0);
    desk->placeWindow();
    EXPECT_EQ(windowRect().right, c.display.width) << "full screen covers the display";
  }
}

// Resolution 1 gives an 800x600 client area. Centering the 806x625 outer window gives left (1280 -
// 806) / 2 = 237 and top (1005 - 625) / 2 = 190.
TEST_F(Desktop, AWindowIsFramedAndCentredWithTheModesClientSize) {
  ui->setIntVar(L"WasStarted", 1);
  ui->setIntVar(L"Resolution", 1);
  ui->setIntVar(L"Windowed", 1);
  startWindow();
  EXPECT_EQ(GetWindowLongW(desk->window, GWL_STYLE), WS_SYSMENU | WS_MINIMIZEBOX);
  EXPECT_EQ(GetWindowLongW(desk->window, GWL_EXSTYLE), 0);
  // Outer 806 x 625 in a full-screen client area of 1280 x (1024 - 19).
  RECT r = windowRect();
  EXPECT_EQ(r.left, 237);
  EXPECT_EQ(r.top, 190);
  EXPECT_EQ(r.right - r.left, 806);
  EXPECT_EQ(r.bottom - r.top, 625);
  RECT c = clientRect();
  EXPECT_EQ(c.right, 800);
  EXPECT_EQ(c.bottom, 600);
}

// Full screen switches the display to the chosen 800x600 and places an unframed topmost popup at
// the origin with that exact size.
TEST_F(Desktop, FullScreenIsATopmostPopupCoveringTheSwitchedDisplay) {
  ui->setIntVar(L"WasStarted", 1);
  ui->setIntVar(L"Resolution", 1);
  ui->setIntVar(L"Windowed", 0);
  startWindow();
  EXPECT_EQ(GetWindowLongW(desk->window, GWL_STYLE), static_cast<LONG_PTR>(WS_POPUP));
  EXPECT_EQ(GetWindowLongW(desk->window, GWL_EXSTYLE), WS_EX_TOPMOST);
  RECT r = windowRect();
  EXPECT_EQ(r.left, 0);
  EXPECT_EQ(r.top, 0);
  EXPECT_EQ(r.right, 800);
  EXPECT_EQ(r.bottom, 600);
  EXPECT_EQ(standin::currentDisplayMode().width, 800);
  EXPECT_EQ(clientRect().right, 800);
}

// Windowed 2 behaves like 1. Resolution 0 gives a 640x480 client area, 646 wide with its frame, so
// the window is centred at 317 and the display keeps 1280.
TEST_F(Desktop, OddSettingsStillGiveAWindowThatFitsItsStyle) {
  // A Windowed value other than 0 and 1 is a window throughout: style, place and display.
  ui->setIntVar(L"WasStarted", 1);
  ui->setIntVar(L"Resolution", 0);
  ui->setIntVar(L"Windowed", 2);
  startWindow();
  EXPECT_EQ(GetWindowLongW(desk->window, GWL_STYLE), WS_SYSMENU | WS_MINIMIZEBOX);
  EXPECT_EQ(windowRect().left, (1280 - 646) / 2);
  EXPECT_EQ(standin::currentDisplayMode().width, 1280);

  // An index outside the list sizes the window by the game's mode.
  ui->setIntVar(L"Resolution", 9);
  desk->placeWindow();
  EXPECT_EQ(clientRect().right, 1280);
  EXPECT_EQ(clientRect().bottom, 1024);
  EXPECT_EQ(windowRect().left, 0) << "larger than the screen: from its edges, the caption on it";
  EXPECT_EQ(windowRect().top, 0);
}

// Left, right, up, down, space and return become game keys 0 to 5; the other keys produce no
// input. The left button becomes the pen.
TEST_F(Desktop, TheWindowProcedureTurnsSixKeysAndTheLeftButtonIntoInput) {
  startWindow();
  auto* root = new Recorder;
  root->flags |= WndVisible;
  ui->root = ui->modalWnd = root;
  struct Key {
    WPARAM vk;
    int key;  // -1: not a game key
  };
  const std::vector<Key> keys = {{VK_LEFT, 0}, {VK_RIGHT, 1}, {VK_UP, 2},     {VK_DOWN, 3}, {VK_SPACE, 4},
                                 {VK_RETURN, 5}, {VK_ESCAPE, -1}, {VK_TAB, -1}, {'1', -1},   {VK_F1, -1}};
  for (const Key& k : keys) {
    SCOPED_TRACE(k.vk);
    root->events.clear();
    // The window procedure returns 0 for every key-down, game key or not.
    EXPECT_EQ(SendMessageW(desk->window, WM_KEYDOWN, k.vk, 0), 0);
    if (k.key >= 0) {
      EXPECT_EQ(ui->keyTimers[k.key], 0.0f) << "the key-down goes out on the next pass";
    }
    SendMessageW(desk->window, WM_KEYUP, k.vk, 0);
    EXPECT_EQ(root->events, k.key >= 0 ? std::vector<std::string>{"key up " + std::to_string(k.key)}
                                       : std::vector<std::string>{});
  }
  // After all the key-ups, every key timer is negative, so no key is still counted as held.
  for (int k = 0; k < GenericUI::keyTimerCount; ++k) EXPECT_LT(ui->keyTimers[k], 0.0f);

  root->events.clear();
  // Moving the mouse with no button held produces no pen event, so only the three events that
  // follow are recorded.
  SendMessageW(desk->window, WM_MOUSEMOVE, 0, MAKELPARAM(5, 5));  // no button held
  SendMessageW(desk->window, WM_LBUTTONDOWN, MK_LBUTTON, MAKELPARAM(700, 500));
  SendMessageW(desk->window, WM_MOUSEMOVE, MK_LBUTTON, MAKELPARAM(710, 520));
  SendMessageW(desk->window, WM_LBUTTONUP, 0, MAKELPARAM(710, 520));
  EXPECT_EQ(root->events, (std::vector<std::string>{"pen down 700 500", "pen move 710 520", "pen up 710 520"}));
}

// Invalidating posts a WM_PAINT; dispatching it must set redraw and also validate the window,
// otherwise the same message would stay queued, which the final peek checks.
TEST_F(Desktop, PaintAsksForAFrame) {
  startWindow();
  desk->redraw = 0;
  InvalidateRect(desk->window, nullptr, FALSE);
  MSG m;
  ASSERT_TRUE(PeekMessageW(&m, nullptr, 0, 0, PM_REMOVE));
  DispatchMessageW(&m);
  EXPECT_EQ(desk->redraw, 1);
  EXPECT_FALSE(PeekMessageW(&m, nullptr, WM_PAINT, WM_PAINT, PM_NOREMOVE));
}

// releaseScreen restores the desktop's mode. A click activation or a deactivation leaves the game
// in the background with no display switch; only WA_ACTIVE switches back to 640x480, asks for a
// frame and brings the window to the front.
TEST_F(Desktop, OnlyAnActivationBringsTheGameAndItsModeBack) {
  ui->setIntVar(L"WasStarted", 1);
  ui->setIntVar(L"Resolution", 0);
  ui->setIntVar(L"Windowed", 0);
  startWindow();
  desk->releaseScreen();
  EXPECT_EQ(desk->inBackground, 1);
  EXPECT_EQ(standin::currentDisplayMode().width, 1280) << "the desktop's mode while in the background";

  const size_t before = displayChanges().size();
  SendMessageW(desk->window, WM_ACTIVATE, WA_CLICKACTIVE, 0);
  SendMessageW(desk->window, WM_ACTIVATE, WA_INACTIVE, 0);
  EXPECT_EQ(desk->inBackground, 1);
  EXPECT_EQ(displayChanges().size(), before);

  desk->redraw = 0;
  SendMessageW(desk->window, WM_ACTIVATE, WA_ACTIVE, 0);
  EXPECT_EQ(desk->inBackground, 0);
  EXPECT_EQ(desk->redraw, 1);
  EXPECT_EQ(standin::currentDisplayMode().width, 640);
  EXPECT_EQ(GetForegroundWindow(), desk->window);
}

// The posted WM_CLOSE is handled inside run, which destroys the window and returns -1.
TEST_F(Desktop, ClosingTheWindowEndsTheMainLoop) {
  startWindow();
  PostMessageW(desk->window, WM_CLOSE, 0, 0);
  EXPECT_EQ(desk->run(), -1);
  EXPECT_FALSE(IsWindow(desk->window));
}

// The expected value is 128 in the second byte and 255 in the low byte, 0x80FF.
TEST_F(Desktop, ADesktopWithoutABatteryReportsNone) { EXPECT_EQ(desk->getPowerStatus(), 128u << 8 | 255u); }
