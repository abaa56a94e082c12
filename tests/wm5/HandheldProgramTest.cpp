// The real programs tvn-wm5sp and tvn-ppc, started in program folders of their own on the
// headless backend and on SDL's offscreen driver, driven by input scripts.
#include <gtest/gtest.h>

#include <chrono>
#include <string>
#include <thread>
#include <tuple>

#include "HandheldTestSupport.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "gx.h"
#include "platform/wm5/RenderPPC.h"
#include "screens/ScreenHooks.h"
#include "standin.h"
#include "support/TestSys.h"

namespace {

// The exit code of a normal run: the main loop's -1.
constexpr int kNormalExit = 255;

struct Build {
  const char* program;
  bool smartphone;
};
void PrintTo(const Build& b, std::ostream* os) { *os << b.program; }
const Build kSmartphone{"tvn-wm5sp", true};
const Build kPocketPC{"tvn-ppc", false};

std::map<std::string, std::string> environmentOf(bool offscreen) { return offscreen ? offscreenRun() : headlessRun(); }

// What RenderPPC shows after the same start-up, drawn in this process: the loading screen.
std::string referenceLoadingScreen() {
  standin::reset();
  standin::selectBackend(standin::Backend::Headless);
  TempDir folder;
  linkProgramData(folder);
  standin::setModulePath(folder.folder() + L"reference.exe");
  standin::setStringResource(1, L"Reference screen");
  standin::setStringResource(2, L"REFERENCE");
  std::string picture;
  {
    TestSys app;
    app.loadWindowStrings(1, 2);
    EXPECT_TRUE(app.createMainWindow(SW_SHOW, nullptr));
    GenericUI ui;
    app.setUI(&ui);
    ui.loadConfig();
    auto* renderer = new RenderPPC;
    EXPECT_TRUE(app.attachRenderer(renderer));
    installScreenHooks(ui);
    EXPECT_TRUE(ui.loadUI());
    GXOpenDisplay(app.window, GX_FULLSCREEN);
    app.loadingScreen = 1;
    app.drawFrame();
    EXPECT_TRUE(standin::writeScreenPicture(folder.file("reference.ppm")));
    picture = folder.read("reference.ppm");
    GXCloseDisplay();
    app.setUI(nullptr);
    if (ui.root) ui.destroyWindow(ui.root);
    ui.root = ui.modalWnd = nullptr;
    delete app.renderer;
    app.renderer = nullptr;
  }
  standin::reset();
  return picture;
}

class HandheldProgram : public ::testing::TestWithParam<std::tuple<Build, bool>> {
 protected:
  void SetUp() override { ownInstanceScope(); }
  const Build& build() const { return std::get<0>(GetParam()); }
  bool offscreen() const { return std::get<1>(GetParam()); }
  std::map<std::string, std::string> environment() const { return environmentOf(offscreen()); }
};

std::string nameOf(const testing::TestParamInfo<std::tuple<Build, bool>>& info) {
  return std::string(std::get<0>(info.param).smartphone ? "Smartphone" : "PocketPC") +
         (std::get<1>(info.param) ? "Offscreen" : "Headless");
}

}  // namespace

TEST_P(HandheldProgram, ShowsTheLoadingScreenFirstAsRenderPPCDrawsItAndQuitsByItsWindow) {
  ProgramRun run(build().program);
  auto env = environment();
  env["TVN_FIRST_PICTURE"] = run.folder.file("first.ppm");
  EXPECT_EQ(run.run("close\n", env), kNormalExit) << run.output();
  const std::string first = run.folder.read("first.ppm");
  ASSERT_FALSE(first.empty()) << "no frame was shown";
  EXPECT_TRUE(first == referenceLoadingScreen()) << "the first frame differs from RenderPPC's loading screen";
}

TEST_P(HandheldProgram, PhoneKeysAndButtonsComeFromThePCKeyboard) {
  ProgramRun run(build().program);
  // Every key press is logged with its code.
  run.folder.write("config.xml", "<Var name=\"Logging\" value=\"1\"/>\n");
  EXPECT_EQ(run.run("key Left\nkey Return\nkey F2\nkey F6\nkey 5\nkey F9\nclose\n", environment()), kNormalExit)
      << run.output();
  const std::string log = run.log();
  for (const char* code : {"25\n", "0D\n", "71\n", "C6\n", "35\n", "78\n"})
    EXPECT_NE(log.find(code), std::string::npos) << code << " not in the log:\n" << log;
}

TEST_P(HandheldProgram, AMissingCheckFileEndsTheStartWithExitCodeZero) {
  ProgramRun run(build().program);
  std::filesystem::remove(run.folder.file("checkfile.bin"));
  EXPECT_EQ(run.run("close\n", environment(), std::chrono::seconds(60)), 0);
  if (offscreen()) {
    // No display to show the box on: its text reaches the terminal.
    EXPECT_NE(run.output().find("Game data is corrupted"), std::string::npos) << run.output();
  }
  EXPECT_FALSE(std::filesystem::exists(run.folder.file("config.xml")));
}

INSTANTIATE_TEST_SUITE_P(Builds, HandheldProgram,
                         ::testing::Combine(::testing::Values(kSmartphone, kPocketPC), ::testing::Bool()), nameOf);

TEST(HandheldSecondStart, FindsTheRunningGameBringsItForwardAndEnds) {
  ownInstanceScope();
  ProgramRun first(kSmartphone.program), second(kPocketPC.program);
  // The first runs in real time until it has been found.
  ASSERT_TRUE(first.start("wait 4000\nclose\n", offscreenRun()));
  std::this_thread::sleep_for(std::chrono::milliseconds(1500));
  const auto started = std::chrono::steady_clock::now();
  EXPECT_EQ(second.run("close\n", headlessRun(), std::chrono::seconds(20)), 0) << second.output();
  EXPECT_LT(std::chrono::steady_clock::now() - started, std::chrono::seconds(2));
  EXPECT_EQ(first.finish(std::chrono::seconds(30)), kNormalExit) << first.output();
}
