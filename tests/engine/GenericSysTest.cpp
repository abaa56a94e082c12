#include <gtest/gtest.h>

#include <functional>
#include <string>
#include <vector>

#include "engine/GenericSys.h"
#include "engine/Text.h"
#include "standin.h"
#include "support/HostileFiles.h"
#include "support/TestSys.h"

namespace {

constexpr UINT kStep = WM_USER + 1;

class MainLoop : public ::testing::Test {
 protected:
  void SetUp() override {
    s.loadWindowStrings(1, 2);
    ASSERT_TRUE(s.createMainWindow(SW_SHOW, nullptr));
    renderer = new CountingRenderer;
    ASSERT_TRUE(s.attachRenderer(renderer));
  }
  void TearDown() override { delete s.renderer; }

  void post(WPARAM what) { PostMessageW(s.window, kStep, what, 0); }

  ProgramFolder program;
  TestSys s;
  CountingRenderer* renderer = nullptr;
};

}  // namespace

TEST_F(MainLoop, QuitInsideNestedModalRunsUnwindsEveryLevel) {
  std::vector<std::pair<int, int>> returns;  // (level, result)
  s.onMessage = [&](UINT m, WPARAM w, LPARAM) {
    if (m != kStep) return false;
    if (w == 1) {
      post(2);
      returns.emplace_back(2, runModal(s));
    } else if (w == 2) {
      post(3);
      returns.emplace_back(3, runModal(s));
    } else if (w == 3) {
      PostQuitMessage(0);
    }
    return true;
  };
  post(1);
  EXPECT_EQ(s.run(), -1);
  EXPECT_EQ(returns, (std::vector<std::pair<int, int>>{{3, -1}, {2, -1}}));
  EXPECT_EQ(s.quit, 1u);
  EXPECT_EQ(s.modalRunning, 0u);
}

TEST_F(MainLoop, EndModalEndsOnlyTheInnermostRun) {
  std::vector<int> handled;
  s.onMessage = [&](UINT m, WPARAM w, LPARAM) {
    if (m != kStep) return false;
    handled.push_back(static_cast<int>(w));
    if (w == 1) {
      post(2);
      EXPECT_EQ(runModal(s), -1);
      EXPECT_EQ(s.endModal, 0u);  // cleared on the way out
      post(3);
    } else if (w == 2) {
      s.endModal = 1;
    } else if (w == 3) {
      PostQuitMessage(0);
    }
    return true;
  };
  post(1);
  EXPECT_EQ(s.run(), -1);
  EXPECT_EQ(handled, (std::vector<int>{1, 2, 3}));
}

TEST_F(MainLoop, EndModalWithoutModalRunDoesNotEndTheProgram) {
  std::vector<int> handled;
  s.onMessage = [&](UINT m, WPARAM w, LPARAM) {
    if (m != kStep) return false;
    handled.push_back(static_cast<int>(w));
    if (w == 1) {
      s.endModal = 1;
      post(2);
    } else {
      PostQuitMessage(0);
    }
    return true;
  };
  post(1);
  s.run();
  EXPECT_EQ(handled, (std::vector<int>{1, 2}));
  EXPECT_EQ(s.endModal, 0u);
}

TEST_F(MainLoop, IdleGameDrawsOnlyWhenMarkedAndWakesEverySecond) {
  uint32_t start = standin::clockNow();
  standin::scheduleMessage(start + 3500, s.window, WM_CLOSE, 0, 0);
  EXPECT_EQ(s.run(), -1);
  EXPECT_EQ(renderer->frames, 1);  // the first pass: redraw starts at 1
  EXPECT_EQ(renderer->begun, 1);
  const auto& waits = standin::waitLog();
  ASSERT_GE(waits.size(), 3u);
  for (uint32_t w : waits) EXPECT_EQ(w, 1000u);
  EXPECT_EQ(s.redraw, 0);
  EXPECT_GE(s.idles, 4);
  EXPECT_EQ(s.loadingScreen, 0);  // every run clears it
}

// An animation's frames come at the display's rate (60 a second where it tells none): a pass
// that only the animation asks for waits for its frame's time, and one that input came in draws
// at once.
TEST_F(MainLoop, KeepRedrawingDrawsEveryPassAtTheDisplaysRate) {
  struct TimedRenderer : CountingRenderer {
    std::vector<uint32_t> ticks;
    void endDraw() override {
      CountingRenderer::endDraw();
      ticks.push_back(sys->tick);
      if (frames == 3) PostMessageW(sys->window, kStep, 0, 0);
      if (frames == 6) PostQuitMessage(0);
    }
  };
  delete s.renderer;
  auto* timed = new TimedRenderer;
  ASSERT_TRUE(s.attachRenderer(timed));
  renderer = timed;
  s.keepRedrawing = 1;
  s.run();
  EXPECT_EQ(s.redraw, 1);
  ASSERT_EQ(timed->ticks.size(), 6u);
  for (size_t i = 1; i < timed->ticks.size(); ++i) {
    const uint32_t gap = timed->ticks[i] - timed->ticks[i - 1];
    if (i == 3) {
      EXPECT_LE(gap, 3u) << "input waited for the animation's frame";
    } else {
      EXPECT_GE(gap, 16u) << i;
      EXPECT_LE(gap, 18u) << i;
    }
  }
  for (uint32_t waited : standin::waitLog()) EXPECT_LE(waited, 16u);
}

// The frames' times keep their fraction: 60 a second lie 16.67 ms apart on average, not 16 (62.5
// a second). Input that ends the wait for a frame is taken before that frame is drawn, so the
// frame shows what it did.
TEST_F(MainLoop, AnAnimationsFramesKeepTheirFractionAndInputComesFirst) {
  struct TakenRenderer : CountingRenderer {
    bool taken = false;
    std::vector<std::pair<uint32_t, bool>> drawn;  // the tick of each frame, and whether it showed the input
    void endDraw() override {
      CountingRenderer::endDraw();
      drawn.emplace_back(sys->tick, taken);
    }
  };
  delete s.renderer;
  auto* timed = new TakenRenderer;
  ASSERT_TRUE(s.attachRenderer(timed));
  renderer = timed;
  standin::setClockStep(0);  // only the loop's waits move the clock
  const uint32_t start = standin::clockNow();
  const uint32_t inputAt = start + 1508;  // inside the wait for the frame due at 1516
  s.onMessage = [&](UINT m, WPARAM, LPARAM) { return m == kStep && (timed->taken = true); };
  standin::scheduleMessage(inputAt, s.window, kStep, 0, 0);
  standin::scheduleMessage(start + 3000, s.window, WM_CLOSE, 0, 0);
  s.keepRedrawing = 1;
  s.run();
  int beforeInput = 0;
  for (const auto& [tick, taken] : timed->drawn) {
    if (tick - start < 1500) ++beforeInput;
    if (tick - inputAt < 0x80000000u) {
      EXPECT_TRUE(taken) << "a frame at " << tick - start << " ms showed nothing of the input";
    }
  }
  EXPECT_EQ(beforeInput, 90);  // a second and a half at 60 a second
  ASSERT_FALSE(timed->drawn.empty());
  EXPECT_EQ(timed->drawn.back().first - start, 2991u);  // 1508 + 89 frames of 16.67 ms
}

TEST_F(MainLoop, EachHolderReleasesOnlyItsOwnHoldOnTheRedraw) {
  // Two animations hold the loop (say the credits and a battle window); the first to end must
  // not stop the other's frames, and the last to end lets the loop wait again.
  s.holdRedrawing();
  s.holdRedrawing();
  int passes = 0;
  s.onIdle = [&] {
    ++passes;
    if (passes == 3) s.releaseRedrawing();
    if (passes == 6) s.releaseRedrawing();
    if (passes == 6) standin::scheduleMessage(standin::clockNow() + 2500, s.window, WM_CLOSE, 0, 0);
  };
  s.run();
  EXPECT_EQ(renderer->frames, 6);  // a frame on every pass while either holds
  EXPECT_EQ(s.keepRedrawing, 0u);
  EXPECT_FALSE(standin::waitLog().empty());
  s.releaseRedrawing();  // one release too many changes nothing
  EXPECT_EQ(s.keepRedrawing, 0u);
}

TEST_F(MainLoop, NoFrameInTheBackgroundUntilActivated) {
  s.releaseScreen();
  EXPECT_EQ(s.inBackground, 1);
  s.redraw = 1;
  s.keepRedrawing = 1;
  int passes = 0;
  s.onIdle = [&] {
    ++passes;
    if (passes == 3) {
      EXPECT_EQ(renderer->frames, 0);
      SetForegroundWindow(s.window);  // activation message: the window procedure activates
    }
    if (passes == 5) PostQuitMessage(0);
  };
  s.run();
  EXPECT_EQ(s.inBackground, 0);
  // Passes 3 and 4; the quit, posted on the fifth, is taken before its frame.
  EXPECT_EQ(renderer->frames, 2);
}

// Code that keeps control (the pause between a computer's shown moves) waits as the loop does: it
// sleeps, without spinning on the clock, takes no message but a close, and a close ends it at once.
namespace {
struct PauseCase {
  const char* what;
  bool queued;       // input waits in the queue from before
  uint32_t closeAt;  // ms in, 0 for none
  uint32_t shortest, longest;
};

class MainLoopPause : public MainLoop, public ::testing::WithParamInterface<PauseCase> {};
class MainLoopFrames : public MainLoop, public ::testing::WithParamInterface<bool> {};
}  // namespace

TEST_P(MainLoopPause, WaitSleepsLeavesInputQueuedAndEndsAtOnceForAClose) {
  const PauseCase& c = GetParam();
  if (c.queued) post(7);
  const uint32_t before = standin::clockNow();
  if (c.closeAt) standin::scheduleMessage(before + c.closeAt, s.window, WM_CLOSE, 0, 0);
  s.wait(1.0f);
  const uint32_t elapsed = standin::clockNow() - before;
  EXPECT_GE(elapsed, c.shortest);
  EXPECT_LE(elapsed, c.longest);
  EXPECT_EQ(s.quit, c.closeAt ? 1u : 0u);
  EXPECT_EQ(IsWindow(s.window) != FALSE, c.closeAt == 0) << "a close destroys the window";
  // Without input in the way, the whole pause is one wait of the loop's kind.
  if (!c.queued) {
    EXPECT_EQ(standin::waitLog(), std::vector<uint32_t>{1000});
  }
  MSG m;
  EXPECT_EQ(PeekMessageW(&m, nullptr, kStep, kStep, PM_NOREMOVE) != FALSE, c.queued) << "input is left for the loop";
}

// An animation drawn by code that keeps control (a unit's move) waits for each frame's time, at
// the display's rate, with input queued or not; a close stops it.
TEST_P(MainLoopFrames, OfCodeThatKeepsControlComeAtTheDisplaysRateUntilAClose) {
  standin::setClockStep(0);
  if (GetParam()) post(7);  // input queued
  const uint32_t start = standin::clockNow();
  standin::scheduleMessage(start + 1000, s.window, WM_CLOSE, 0, 0);
  s.tick = GetTickCount();
  do s.drawFrame();
  while (s.waitForFrame());
  EXPECT_EQ(renderer->frames, 60);  // 0 to 983 ms; the frame due at 1000 meets the close
  EXPECT_EQ(standin::clockNow() - start, 1000u);
  EXPECT_EQ(s.quit, 1u);
  s.drawFrame();
  EXPECT_EQ(renderer->frames, 60) << "nothing is drawn after a close";
}

INSTANTIATE_TEST_SUITE_P(Cases, MainLoopPause,
                         ::testing::Values(PauseCase{"NothingQueued", false, 0, 1000, 1002},
                                           PauseCase{"InputQueued", true, 0, 1000, 1020},
                                           PauseCase{"AClose", false, 200, 200, 202},
                                           PauseCase{"ACloseBehindInput", true, 200, 200, 220}),
                         [](const auto& info) { return std::string(info.param.what); });
INSTANTIATE_TEST_SUITE_P(InputQueuedOrNot, MainLoopFrames, ::testing::Bool());

TEST_F(MainLoop, DrawFrameBeginsDrawsAndPresents) {
  s.drawFrame();
  EXPECT_EQ(renderer->begun, 1);
  EXPECT_EQ(renderer->frames, 1);
  EXPECT_EQ(renderer->sys, &s);
}

TEST(GenericSys, FolderIsTheModulePathCutAfterItsLastSeparator) {
  const std::pair<const wchar_t*, const wchar_t*> cases[] = {
      {L"\\Program Files\\Game\\game.exe", L"\\Program Files\\Game\\"},
      {L"/opt/tarvenn/tvn-pc", L"/opt/tarvenn/"},
      {L"C:/mixed\\sep.exe", L"C:/mixed\\"},
      {L"game.exe", L""},
  };
  for (auto [module, folder] : cases) {
    standin::setModulePath(module);
    TestSys s;
    EXPECT_STREQ(s.folder, folder) << module;
  }
}

// Linux paths are not bound to 260 units: the folder is the whole of a long one, and a path that
// would have to be cut is never used for a shorter one.
TEST(GenericSys, ALongModulePathIsUsedWholeOrTheStartIsRefused) {
  const std::wstring deep = L"/" + std::wstring(300, L'd') + L"/" + std::wstring(300, L'e') + L"/";
  standin::setModulePath(deep + L"tvn-wm5sp");
  {
    TestSys s;
    EXPECT_EQ(std::wstring(s.folder), deep);
  }
  standin::setModulePath(L"/" + std::wstring(GenericSys::pathUnits, L'x') + L"/tvn-wm5sp");
  TestSys s;
  s.loadWindowStrings(1, 2);
  EXPECT_STREQ(s.folder, L"");
  EXPECT_FALSE(s.createMainWindow(SW_SHOW, nullptr));
  EXPECT_EQ(s.window, nullptr);
  ASSERT_EQ(standin::messageBoxes().size(), 1u);
  EXPECT_EQ(standin::messageBoxes()[0].text, L"The program folder cannot be found");
  EXPECT_EQ(standin::messageBoxes()[0].caption, L"Error");
}

TEST(GenericSys, RendererThatFailsToInitIsDeleted) {
  TestSys s;
  auto* r = new CountingRenderer;
  r->initResult = false;
  int before = CountingRenderer::destroyed;
  EXPECT_FALSE(s.attachRenderer(r));
  EXPECT_EQ(s.renderer, nullptr);
  EXPECT_EQ(CountingRenderer::destroyed, before + 1);
}

// A check table that is missing or cannot be read is told as that, with why; a damaged one as
// damaged data.
TEST(GenericSys, ACheckFileThatCannotBeLoadedStopsTheStartAndSaysWhy) {
  struct {
    const char* what;
    std::function<bool(const TempDir&)> plant;  // false: this machine has no such file
    std::wstring text;
  } cases[] = {
      {"missing", [](const TempDir& d) { return std::remove(d.file("checkfile.bin").c_str()) == 0; },
       L"Game data cannot be read: %scheckfile.bin: No such file or directory"},
      {"no right to read",
       [](const TempDir& d) { return plantUnreadable(d.file("checkfile.bin"), Unreadable::NoRightToRead); },
       L"Game data cannot be read: %scheckfile.bin: Permission denied"},
      {"cut short", [](const TempDir& d) { return d.write("checkfile.bin", "TVCC\x01"), true; }, L"Game data is corrupted"},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.what);
    standin::reset();
    ProgramFolder program;
    if (!c.plant(program.dir)) continue;
    TestSys s;
    s.loadWindowStrings(1, 2);
    EXPECT_FALSE(s.createMainWindow(SW_SHOW, nullptr));
    ASSERT_EQ(standin::messageBoxes().size(), 1u);
    EXPECT_EQ(standin::messageBoxes()[0].text, formatString(c.text.c_str(), standin::fromUtf8(program.dir.path() + "/").c_str()));
    EXPECT_EQ(standin::messageBoxes()[0].caption, L"Error");
    EXPECT_EQ(standin::messageBoxes()[0].type, static_cast<UINT>(MB_ICONERROR));
    EXPECT_EQ(standin::messageBoxes()[0].owner, s.window);
  }
}

TEST(GenericSys, WindowCarriesTitleClassAndObject) {
  ProgramFolder program(L"Tarvenn", L"KVRPPC");
  TestSys s;
  s.loadWindowStrings(1, 2);
  ASSERT_TRUE(s.createMainWindow(SW_SHOW, nullptr));
  EXPECT_STREQ(s.title, L"Tarvenn");
  EXPECT_STREQ(s.className, L"KVRPPC");
  EXPECT_EQ(FindWindowW(L"KVRPPC", L"Tarvenn"), s.window);
  EXPECT_EQ(GetWindowLongW(s.window, GWL_USERDATA), reinterpret_cast<LONG_PTR>(&s));
  EXPECT_EQ(GetForegroundWindow(), s.window);
  EXPECT_EQ(s.redraw, 1);
}

TEST(GenericSys, SecondObjectInTheSameProcessFindsTheFirstWindow) {
  ProgramFolder program;
  TestSys first;
  first.loadWindowStrings(1, 2);
  ASSERT_TRUE(first.createMainWindow(SW_SHOW, nullptr));
  first.releaseScreen();
  TestSys second;  // becomes `sys`
  second.loadWindowStrings(1, 2);
  EXPECT_FALSE(second.createMainWindow(SW_SHOW, nullptr));
  EXPECT_EQ(second.window, first.window);
  EXPECT_EQ(GetForegroundWindow(), first.window);
  EXPECT_EQ(first.inBackground, 0);  // the first window's procedure was activated
}
