// Activation, release and the idle wait, as each build links them.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "standin.h"
#include "support/TestSys.h"

namespace {

using Calls = std::vector<std::string>;

// Each test starts with a shown main window. The expected shell and input calls depend on which
// TVN_VARIANT macro the build defines.
class SysVariant : public ::testing::Test {
 protected:
  void SetUp() override {
    s.loadWindowStrings(1, 2);
    ASSERT_TRUE(s.createMainWindow(SW_SHOW, nullptr));
  }
  Calls callsDuring(void (GenericSys::*op)()) {
    size_t before = standin::callLog().size();
    (s.*op)();
    const Calls& log = standin::callLog();
    return Calls(log.begin() + static_cast<long>(before), log.end());
  }
  ProgramFolder program;
  TestSys s;
};

}  // namespace

TEST_F(SysVariant, ReleaseThenActivate) {
  // Releasing puts the program in the background and leaves no foreground window.
  Calls released = callsDuring(&GenericSys::releaseScreen);
  EXPECT_EQ(s.inBackground, 1);
  EXPECT_EQ(GetForegroundWindow(), nullptr);
  // Clearing `redraw` first shows that activating the window is what asks for a new frame.
  s.redraw = 0;
  s.onMessage = [](UINT m, WPARAM, LPARAM) { return m == WM_ACTIVATE; };  // only the direct call counts
  Calls activated = callsDuring(&GenericSys::activate);
  EXPECT_EQ(s.inBackground, 0);
  EXPECT_EQ(s.redraw, 1);
  EXPECT_EQ(GetForegroundWindow(), s.window);
#if defined(TVN_VARIANT_WM5)
  // The two non-desktop variants differ only by SHReleaseScreenToShell; desktop builds make no
  // such calls.
  EXPECT_EQ(released, (Calls{"SHFullScreen(desktop) 0x15", "SHReleaseScreenToShell", "GXCloseInput"}));
#elif defined(TVN_VARIANT_PPC)
  EXPECT_EQ(released, (Calls{"SHFullScreen(desktop) 0x15", "GXCloseInput"}));
#else
  EXPECT_EQ(released, Calls{});
#endif
#if defined(TVN_VARIANT_DESKTOP)
  EXPECT_EQ(activated, Calls{});
#else
  EXPECT_EQ(activated, (Calls{"SHFullScreen 0x2a", "GXOpenInput"}));
#endif
}

TEST_F(SysVariant, FramesAndIdleWait) {
  int passes = 0;
  // The second idle pass posts quit, which ends `run` after one drawn pass and one waiting pass.
  s.onIdle = [&] {
    if (++passes == 2) PostQuitMessage(0);
  };
  size_t before = standin::callLog().size();
  s.run();  // pass 1 draws (redraw starts at 1), pass 2 waits
  Calls calls(standin::callLog().begin() + static_cast<long>(before), standin::callLog().end());
#if defined(TVN_VARIANT_DESKTOP)
  EXPECT_EQ(calls, Calls{});
#else
  EXPECT_EQ(calls, Calls{"SHFullScreen 0x2a"});  // the shell bars are hidden before every frame
#endif
  // Exactly one wait is recorded, with the value 1000.
  EXPECT_EQ(standin::waitLog(), std::vector<uint32_t>{1000});
}
