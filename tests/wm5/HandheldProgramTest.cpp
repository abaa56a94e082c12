// The real programs tvn-wm5sp and tvn-ppc, started in program folders of their own on the
// headless backend and on SDL's offscreen driver, driven by input scripts: start-up and its
// failures, the keys, and a whole game from the first start to the quit; on an X server of the
// test's own, their message boxes; and their starts without a display.
#include <gtest/gtest.h>
#include <signal.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <chrono>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <string>
#include <thread>
#include <tuple>
#include <vector>

#include "engine/CheckFile.h"
#include "engine/GenericSys.h"
#include "engine/GenericUI.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "game/Soundness.h"
#include "game/Unit.h"
#include "game/UnitType.h"
#include "gx.h"
#include "platform/wm5/RenderPPC.h"
#include "screens/ScreenHooks.h"
#include "standin.h"
#include "support/HostileFiles.h"
#include "support/ProgramRun.h"
#include "support/TestSys.h"
#include "support/XServer.h"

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

Environment environmentOf(bool offscreen) { return offscreen ? offscreenRun() : headlessRun(); }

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
  Environment environment() const { return environmentOf(offscreen()); }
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
  EXPECT_EQ(run.run("close\n", environment()), 0);
  if (offscreen()) {
    // No display to show the box on: its text reaches the terminal.
    EXPECT_NE(run.output().find("Error: Game data cannot be read: " + run.folder.file("checkfile.bin") +
                                ": No such file or directory"),
              std::string::npos)
        << run.output();
  }
  EXPECT_FALSE(std::filesystem::exists(run.folder.file("config.xml")));
}

INSTANTIATE_TEST_SUITE_P(Builds, HandheldProgram,
                         ::testing::Combine(::testing::Values(kSmartphone, kPocketPC), ::testing::Bool()), nameOf);

TEST(HandheldSecondStart, FindsTheRunningGameBringsItForwardAndEnds) {
  ownInstanceScope();
  ProgramRun first(kSmartphone.program), second(kPocketPC.program);
  // The first runs until it is ended; from its first frame on its window can be found.
  ASSERT_TRUE(first.start("", offscreenRun()));
  ASSERT_TRUE(first.firstFrame()) << first.output();
  // A first start would play its script's close and end with 255.
  EXPECT_EQ(second.run("close\n", headlessRun()), 0) << second.output();
  ASSERT_EQ(kill(first.pid(), SIGTERM), 0);
  EXPECT_EQ(first.finish(), kNormalExit) << first.output();
}

namespace {

class HandheldStart : public ::testing::TestWithParam<Build> {
 protected:
  void SetUp() override { ownInstanceScope(); }
};

}  // namespace

TEST_P(HandheldStart, WithoutADisplayEndsWithZeroAndItsReasonAndALaterStartPlays) {
  const std::string program = GetParam().program;
  for (const Environment& none : noDisplayRuns()) {
    SCOPED_TRACE(none.at("SDL_VIDEODRIVER").value_or("SDL_VIDEODRIVER unset"));
    ProgramRun run(program);
    EXPECT_EQ(run.run("close\n", none), 0);
    const std::string output = run.output();
    const size_t reason = output.find(program + ": no display: ");
    ASSERT_NE(reason, std::string::npos) << output;
    EXPECT_EQ(output.find(program + ": ", reason + 1), std::string::npos) << "one line tells why:\n" << output;
    // Its log says so too, and nothing else (before, it said nothing of why).
    EXPECT_EQ(run.log(), output.substr(reason, output.find('\n', reason) + 1 - reason));
    EXPECT_FALSE(std::filesystem::exists(run.folder.file("config.xml")));
    EXPECT_FALSE(std::filesystem::exists(run.folder.file("savegames")));
    // Nothing of it stays to stop a start on a display.
    EXPECT_EQ(run.run("close\n", offscreenRun()), kNormalExit) << run.output();
    EXPECT_TRUE(std::filesystem::exists(run.folder.file("config.xml")));
  }
}

// On a display that works, a process left too few files to open (ulimit -n) to connect to it ends
// the start with that reason, not as one that has no display.
TEST_P(HandheldStart, TooFewFilesForTheDisplayIsToldAsSuch) {
#ifdef __SANITIZE_ADDRESS__
  GTEST_SKIP() << "the sanitizers' checks of memory open a pipe each, which such a limit refuses";
#endif
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  ProgramRun run(GetParam().program);
  run.openFilesLimit = 6;
  EXPECT_EQ(run.run("close\n", displayRun(x.display())), 0);
  EXPECT_NE(run.output().find(std::string(GetParam().program) + ": no display: SDL could not open DISPLAY=" +
                              x.display() + ": Too many open files ("),
            std::string::npos)
      << run.output();
}

// Whatever folder it is started from, everything it writes goes to its program folder, and a
// file of the log's name where it was started stays as it was.
TEST_P(HandheldStart, StartedElsewhereItWritesOnlyIntoItsProgramFolder) {
  TempDir elsewhere;
  elsewhere.write("tvn-log.txt", "the caller's own file\n");
  ProgramRun run(GetParam().program);
  run.folder.write("config.xml", "<Var name=\"Logging\" value=\"1\"/>\n<Var name=\"WasStarted\" value=\"1\"/>\n");
  run.startFolder = elsewhere.path();
  EXPECT_EQ(run.run("close\n", offscreenRun()), kNormalExit) << run.output();
  std::vector<std::string> there;
  for (const auto& e : std::filesystem::directory_iterator(elsewhere.path())) there.push_back(e.path().filename().string());
  EXPECT_EQ(there, std::vector<std::string>{"tvn-log.txt"});
  EXPECT_EQ(elsewhere.read("tvn-log.txt"), "the caller's own file\n");
  EXPECT_NE(run.log().find("Load texture: mainfont"), std::string::npos);
  EXPECT_TRUE(std::filesystem::exists(run.folder.file("savegames/save0.sav")));
}

// A write past the process's file size limit fails as on a full disk, where the signal's default
// would end the game without a word: the log stops growing, and the game plays on to its end.
TEST_P(HandheldStart, AFileSizeLimitCutsTheLogAndTheGamePlaysOn) {
  ProgramRun run(GetParam().program);
  run.folder.write("config.xml", "<Var name=\"Logging\" value=\"1\"/>\n<Var name=\"WasStarted\" value=\"1\"/>\n");
  run.fileSizeLimit = 100;
  EXPECT_EQ(run.run("close\n", offscreenRun()), kNormalExit);
  EXPECT_LE(run.log().size(), 100u);
  EXPECT_NE(run.log().find("Load texture: mainfont"), std::string::npos);
}

// The system's and the terminal's requests to end it (the terminal closed too) end it as its close
// button does, with its exit code, also when its parent blocked every signal (before, they then
// had no effect).
TEST_P(HandheldStart, TerminationInterruptionAndHangUpEndItAsItsCloseButton) {
  for (bool blocked : {false, true}) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + (blocked ? ", every signal blocked by the parent" : ""));
      ProgramRun run(GetParam().program);
      run.signalsBlocked = blocked;
      ASSERT_TRUE(run.start("", offscreenRun()));
      ASSERT_TRUE(run.firstFrame());
      ASSERT_EQ(kill(run.pid(), signal), 0);
      EXPECT_EQ(run.finish(), kNormalExit) << run.output();
    }
  }
}

// A display that takes the connection and never answers: the start ends within the stand-in's
// bound with 0 and one line, a termination ends it at once, and meanwhile another start plays
// (before, each waited for ever, deaf to the signals, and held the name the other found).
TEST_P(HandheldStart, ADisplayThatNeverAnswersEndsTheStartAndHoldsNoName) {
  expectSilentDisplayStarts(GetParam().program, kNormalExit);
}

// Another client of the display resizes the game's window: it goes back to its size.
TEST_P(HandheldStart, AWindowResizedByAnotherClientKeepsItsSize) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  ProgramRun run(GetParam().program);
  Environment shown = displayRun(x.display());
  shown["TVN_SCALE"] = "1";
  ASSERT_TRUE(run.start("", shown));
  ASSERT_TRUE(run.firstFrame());
  const std::vector<std::pair<int, int>> chosen{{240, 320}};
  ASSERT_EQ(x.windowSizes(), chosen);
  x.resizeWindows(32767, 32767);
  EXPECT_TRUE(keepsWindowSizes(x, run, chosen)) << run.output();
  ASSERT_EQ(kill(run.pid(), SIGTERM), 0);
  EXPECT_EQ(run.finish(), kNormalExit) << run.output();
}

// The window shows the game's own frames at every depth an X display offers (converted to the
// window's visual; at a depth of 8, the nearest of a colour cube) and on the screen DISPLAY names
// (before, at 8 and 30 every pixel stayed 0, and on a second screen the window opened on the first).
TEST_P(HandheldStart, ItsWindowShowsItsFramesOnEveryDepthAndOnTheScreenDisplayNames) {
  struct Case {
    std::vector<std::string> screens;
    int screen;     // the one DISPLAY names
    int tolerance;  // what the depth rounds a channel to
  };
  const Case cases[] = {
      {{"640x480x8"}, 0, 26},
      {{"640x480x15"}, 0, 8},
      {{"640x480x30"}, 0, 1},
      {{"1280x1024x24", "640x480x16"}, 1, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screens.back() + " on screen " + std::to_string(c.screen));
    XServer x(c.screens);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    ProgramRun run(GetParam().program);
    Environment shown = displayRun(x.display() + "." + std::to_string(c.screen));
    shown["TVN_SCALE"] = "1";
    ASSERT_TRUE(run.start("shot frame.ppm\nwait 30000\nclose\n", shown));
    EXPECT_TRUE(showsItsFrame(x, run, c.screen, "frame.ppm", c.tolerance));
    kill(run.pid(), SIGTERM);
    EXPECT_EQ(run.finish(), kNormalExit) << run.output();
    EXPECT_EQ(run.output().find(": the window shows nothing"), std::string::npos) << run.output();
  }
}

// A screen that cannot hold the window: it opens from the screen's top, its caption and the top of
// the game on the screen, and one line says that part of it stays off (before, it stood centred
// at y = -40, without a word); one that holds it shows it whole.
TEST_P(HandheldStart, ItsWindowStartsOnASmallScreenAndSaysWhenTheScreenCannotHoldIt) {
  struct Case {
    const char* screen;
    ShownWindow where;
    bool said;
  };
  const Case cases[] = {
      {"320x240x24", {0, 40, 0, 240, 320, "Tarvenn"}, true},
      {"240x320x24", {0, 0, 0, 240, 320, "Tarvenn"}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screen);
    XServer x(c.screen);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    ProgramRun run(GetParam().program);
    ASSERT_TRUE(run.start("", displayRun(x.display())));
    ASSERT_TRUE(run.firstFrame());
    const std::vector<ShownWindow> windows = x.shownWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(std::tie(windows[0].x, windows[0].y, windows[0].width, windows[0].height),
              std::tie(c.where.x, c.where.y, c.where.width, c.where.height));
    kill(run.pid(), SIGTERM);
    EXPECT_EQ(run.finish(), kNormalExit) << run.output();
    const std::string line = GetParam().program + std::string(": the screen (320 x 240) cannot hold the game's window ") +
                             "(240 x 320): part of it stays off the screen\n";
    const std::string output = run.output();
    EXPECT_EQ(output.find(line) != std::string::npos, c.said) << output;
    EXPECT_EQ(output.find(": the screen ("), output.rfind(": the screen (")) << "said once\n" << output;
  }
}

// A display that goes away under the game (its server crashed, the session over) ends it at once,
// with one line and its exit code: while it plays, and while a box of the system's is up (whose
// processes end with it). Before, Xlib's exit talked to the dead display for ever at half a core.
// A box that does not notice (stopped here; as one shown on another server that took the display's
// number meanwhile) keeps the game from nothing: it watches its own connection.
TEST_P(HandheldStart, ADisplayThatGoesAwayEndsItAtOnce) {
  enum Case { Playing, BoxUp, BoxThatDoesNotNotice };
  for (Case c : {Playing, BoxUp, BoxThatDoesNotNotice}) {
    SCOPED_TRACE(c == Playing ? "playing" : c == BoxUp ? "a box up" : "a box that does not notice");
    const bool box = c != Playing;
    XServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    ProgramRun run(GetParam().program);
    run.folder.write("config.xml", "<Var name=\"WasStarted\" value=\"1\"/>\n");
    if (box) std::filesystem::remove(run.folder.file("checkfile.bin"));
    ASSERT_TRUE(run.start("", displayRun(x.display())));
    pid_t shown = -1;
    if (box) {
      shown = waitForChild(run.pid(), "message box");
      ASSERT_GT(shown, 0) << "no message box came up\n" << run.output();
      ASSERT_GT(waitForChild(shown, "message box"), 0) << "the box was not shown";
      if (c == BoxThatDoesNotNotice) {
        ASSERT_EQ(kill(-shown, SIGSTOP), 0);
      }
    } else {
      ASSERT_TRUE(run.firstFrame());
    }
    x.crash();
    EXPECT_EQ(run.finish(), standin::kDisplayGoneExit);
    EXPECT_NE(run.output().find(GetParam().program + std::string(": the display went away\n")), std::string::npos)
        << run.output();
    if (shown > 0) {
      EXPECT_TRUE(groupEnds(shown)) << "the box outlived the game";
    }
  }
}

// Every log line also goes to stderr: a pipe there whose reader has gone fails the write, and the
// game plays on to its end.
TEST_P(HandheldStart, AClosedPipeEndsNothing) {
  ProgramRun run(GetParam().program);
  run.folder.write("config.xml", "<Var name=\"Logging\" value=\"1\"/>\n<Var name=\"WasStarted\" value=\"1\"/>\n");
  run.closedOutput = true;
  EXPECT_EQ(run.run("close\n", offscreenRun()), kNormalExit);
  EXPECT_NE(run.log().find("Load texture: mainfont"), std::string::npos);
}

// A box of the system's is shown by a process of the game's own, which ends with the game however
// the game ends, the process it shows the box from too. A termination ends the game as its close
// button does: the box counts as answered by its cancel button, and the start ends as it would
// have. A kill (as a crash) ends it at once.
TEST_P(HandheldStart, AMessageBoxEndsWithTheGameHoweverItEnds) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  for (int signal : {SIGTERM, SIGKILL}) {
    SCOPED_TRACE(signal == SIGTERM ? "terminated" : "killed");
    ProgramRun run(GetParam().program);
    std::filesystem::remove(run.folder.file("checkfile.bin"));
    ASSERT_TRUE(run.start("", displayRun(x.display())));
    const pid_t box = waitForChild(run.pid(), "message box");
    ASSERT_GT(box, 0) << "no message box came up\n" << run.output();
    ASSERT_GT(waitForChild(box, "message box"), 0) << "the box was not shown";
    ASSERT_EQ(kill(run.pid(), signal), 0);
    const int code = run.finish();
    if (signal == SIGTERM) {
      EXPECT_EQ(code, 0);
    }
    EXPECT_TRUE(groupEnds(box)) << "the box outlived the game";
    EXPECT_EQ(run.output().find("Error: Game data cannot be read"), std::string::npos)
        << "the box was not on the display:\n" << run.output();
  }
}

INSTANTIATE_TEST_SUITE_P(Builds, HandheldStart, ::testing::Values(kSmartphone, kPocketPC),
                         [](const testing::TestParamInfo<Build>& info) {
                           return std::string(info.param.smartphone ? "Smartphone" : "PocketPC");
                         });

namespace {

// A first start to a quit: the options closed, the tutorial declined, the single map Two
// Bridges, a light tank moved one cell, the game saved in the first slot, and the quit asked
// and confirmed. The smartphone does it by its keys (the digits are the buttons' hotkeys), the
// Pocket PC by the pen.
std::string gameScript(bool smartphone, const std::string& shot) {
  if (smartphone)
    return "key 9\n"                                           // Options: Close
           "key 3\n"                                           // the tutorial offer: Cancel
           "key 1\nkey 2\nkey 1\n"                             // Game, Single map, its first: OK
           "key 1\nkey 1\n"                                    // the map's objective, "Turn 1 - Blue": Ok
           "key Right\nkey Right\nkey Right\nkey Right\n"      // the cursor onto the tank
           "key Return\nkey Up\nkey Return\n"                  // selected, moved one cell up
           "shot " + shot + "\n"
           "key 1\nkey 5\nkey 1\nkey 1\n"                      // Game, Save game, OK, "saved": Ok
           "key 1\nkey 8\nkey 1\n";                            // Game, Quit, Ok
  return "tap 120 271\n"                                       // Options: Close
         "tap 142 172\n"                                       // the tutorial offer: Cancel
         "tap 20 308\ntap 40 126\ntap 65 273\n"                // Game, Single map, its first: OK
         "tap 118 169\ntap 118 169\n"                          // the map's objective, "Turn 1 - Blue": Ok
         "tap 124 190\ntap 140 150\n"                          // the tank selected, moved
         "shot " + shot + "\n"
         "tap 20 308\ntap 40 206\ntap 60 273\ntap 118 165\n"   // Game, Save game, OK, "saved": Ok
         "tap 20 308\ntap 40 286\ntap 97 166\n";               // Game, Quit, Ok
}

struct UnitRecord {
  std::wstring type;
  int owner, x, y, fuel;
  bool operator<(const UnitRecord& o) const {
    return std::tie(type, owner, x, y, fuel) < std::tie(o.type, o.owner, o.x, o.y, o.fuel);
  }
};

// A map or saved game in a program folder, read by the game's own loader and given to `look`.
void readMission(const TempDir& folder, const std::wstring& file, const std::function<void(const Mission&)>& look) {
  standin::reset();
  standin::selectBackend(standin::Backend::Headless);
  standin::setModulePath(folder.folder() + L"reader.exe");
  {
    TestSys app;
    auto* renderer = new RenderPPC;  // the types' pictures are loaded with them
    EXPECT_TRUE(app.attachRenderer(renderer));
    EXPECT_TRUE(loadCheckFile());
    std::unique_ptr<Mission> mission(Mission::loadFile((folder.folder() + file).c_str(), nullptr));
    EXPECT_NE(mission, nullptr) << standin::toUtf8(file);
    if (mission) look(*mission);
    mission.reset();
    freeCheckFile();
    app.renderer = nullptr;
    delete renderer;
  }
  standin::reset();
}

// The units of a map or saved game in a program folder.
std::multiset<UnitRecord> unitsOf(const TempDir& folder, const std::wstring& file) {
  std::multiset<UnitRecord> units;
  readMission(folder, file, [&](const Mission& mission) {
    for (const Unit* u : each<Unit>(mission.units))
      units.insert({u->type->name, u->owner ? u->owner->id : -1, u->cell.x, u->cell.y, u->fuel});
  });
  return units;
}

// Why the saved game in the program folder, as loaded, is unsound (game/Soundness.h), or empty.
std::string unsoundSave(const TempDir& folder, const std::wstring& file) {
  std::string why = "it does not load";
  readMission(folder, file, [&](const Mission& mission) {
    why = unsoundnessNow(mission, folder.folder() + L"check.bim", folder.folder() + L"again.bim");
  });
  return why;
}

// Two pictures of the handheld screen alike but for the clock and the battery at the right of
// the menu bar, which tell the time of the run.
testing::AssertionResult sameScene(const std::string& a, const std::string& b) {
  if (a.empty() || b.empty()) return testing::AssertionFailure() << "a picture is missing";
  if (a.size() != b.size()) return testing::AssertionFailure() << "the pictures differ in size";
  const size_t header = a.size() - 240 * 320 * 3;
  int differing = 0;
  for (int y = 0; y < 320; ++y)
    for (int x = 0; x < 240; ++x) {
      if (x >= 170 && y >= 300) continue;
      const size_t at = header + (static_cast<size_t>(y) * 240 + x) * 3;
      differing += a.compare(at, 3, b, at, 3) != 0;
    }
  if (differing) return testing::AssertionFailure() << differing << " pixels differ";
  return testing::AssertionSuccess();
}

class HandheldGame : public HandheldProgram {};

}  // namespace

TEST_P(HandheldGame, FirstStartASingleMapAMoveASaveAndTheQuit) {
  ProgramRun run(build().program);
  EXPECT_EQ(run.run(gameScript(build().smartphone, "moved.ppm"), environment()), kNormalExit)
      << run.output();
  EXPECT_FALSE(run.folder.read("moved.ppm").empty()) << "the script lost its way before the move";
  // The first start is over and remembered.
  EXPECT_NE(run.folder.read("config.xml").find("\"WasStarted\" value=\"1\""), std::string::npos) << run.folder.read("config.xml");
  for (int slot = 0; slot < 5; ++slot)
    EXPECT_TRUE(std::filesystem::exists(run.folder.file("savegames/save" + std::to_string(slot) + ".sav")));
  // The saved game is the map with one unit of the first side moved, which spent fuel on it
  // (aircraft spend theirs at every turn's start as well).
  const auto map = unitsOf(run.folder, L"maps\\duel.bim");
  const auto saved = unitsOf(run.folder, L"savegames\\save0.sav");
  ASSERT_EQ(map.size(), saved.size());
  auto places = [](const std::multiset<UnitRecord>& units) {
    std::multiset<UnitRecord> out;
    for (UnitRecord u : units) out.insert((u.fuel = 0, u));
    return out;
  };
  const auto before = places(map), after = places(saved);
  std::vector<UnitRecord> gone, come;
  std::set_difference(before.begin(), before.end(), after.begin(), after.end(), std::back_inserter(gone));
  std::set_difference(after.begin(), after.end(), before.begin(), before.end(), std::back_inserter(come));
  ASSERT_EQ(gone.size(), 1u);
  ASSERT_EQ(come.size(), 1u);
  EXPECT_EQ(gone[0].type, come[0].type);
  EXPECT_EQ(gone[0].owner, 0);
  EXPECT_EQ(come[0].owner, 0);
  auto fuelAt = [](const std::multiset<UnitRecord>& units, const UnitRecord& place) {
    for (const UnitRecord& u : units)
      if (u.type == place.type && u.x == place.x && u.y == place.y) return u.fuel;
    return -1;
  };
  EXPECT_LT(fuelAt(saved, come[0]), fuelAt(map, gone[0]));
  EXPECT_EQ(unsoundSave(run.folder, L"savegames\\save0.sav"), "");
}

// No buffer of the game's own lives on the stack so large that a small stack limit ends the
// program: a first start, a move and a save as above.
TEST_P(HandheldGame, PlaysOnASmallStack) {
  ProgramRun run(build().program);
  run.stackLimit = kSmallStack;
  EXPECT_EQ(run.run(gameScript(build().smartphone, "moved.ppm"), environment()), kNormalExit) << run.output();
  EXPECT_FALSE(run.folder.read("moved.ppm").empty()) << "the script lost its way before the move";
  EXPECT_FALSE(run.folder.read("savegames/save0.sav").empty());
}

INSTANTIATE_TEST_SUITE_P(Builds, HandheldGame,
                         ::testing::Combine(::testing::Values(kSmartphone, kPocketPC), ::testing::Bool()), nameOf);

// On Frontier, Blue's first turn: the squall at (8,14) selected, the action key pressed on (8,15)
// (the move button comes under the cursor), the cursor walked up twice to (8,13) where a thistle
// stands (the view follows, so the button lies under the cursor still) and the key released; then
// a press on (8,15) held while a held cursor key repeats, and its release. The cursor's moves
// close the pop-ups: the squall stays where it is, and the saved game is sound.
TEST_P(HandheldStart, OnFrontierNoHeldKeyOrPressSendsAUnitOntoAnother) {
  const bool smartphone = GetParam().smartphone;
  const std::string open = smartphone ? "key 1\nkey 2\nkey Down\nkey Down\nkey Down\nkey Down\nkey 1\n"
                                      : "tap 20 308\ntap 40 126\ntap 60 150\ntap 65 273\n";
  const std::string save =
      smartphone ? "key 1\nkey 5\nkey 1\nkey 1\n" : "tap 20 308\ntap 40 206\ntap 60 273\ntap 118 165\n";
  const std::string quit = smartphone ? "key 1\nkey 8\nkey 1\n" : "tap 20 308\ntap 40 286\ntap 97 166\n";
  const std::string script = open +                                   // Game, Single map, Frontier: OK
                             "key Return\nkey Return\n"               // its objective, "Turn 1 - Blue": Ok
                             "key Down\nkey Down\nkey Return\n"       // the squall selected
                             "key Down\nkey Return down\nkey Up\nkey Up\nkey Return up\n"
                             "shot keys.ppm\n"
                             // The view centred on the cursor at (8,13): (8,15) at 16 * 7, 24 * 7.
                             "pen down 120 180\nkey Up down\nwait 300\nkey Up up\npen up 120 180\n" +
                             save + quit;
  ProgramRun run(GetParam().program);
  run.folder.write("config.xml", "<Var name=\"WasStarted\" value=\"1\"/>\n");
  EXPECT_EQ(run.run(script, headlessRun()), kNormalExit) << run.output();
  EXPECT_FALSE(run.folder.read("keys.ppm").empty()) << "the script lost its way";
  readMission(run.folder, L"savegames\\save0.sav", [](const Mission& saved) {
    const Unit* squall = saved.unitById(116);
    const Unit* thistle = saved.unitById(104);
    ASSERT_TRUE(squall && thistle);
    EXPECT_EQ(squall->cell, CellPos(8, 14));
    EXPECT_EQ(thistle->cell, CellPos(8, 13));
  });
  EXPECT_EQ(unsoundSave(run.folder, L"savegames\\save0.sav"), "");
}

// Installed for all, as a distribution installs it: the player may not write the program folder,
// which holds settings of its own (the log on) and where an older run left its log. His first
// start is one only once: the settings, the save slots, his saved game and the log go to a folder
// of his own, which the next start reads first, and the program folder stays as installed; each
// run says once where its files are.
TEST_P(HandheldStart, AnInstalledGameKeepsThePlayersFilesInAFolderOfHisOwn) {
  namespace fs = std::filesystem;
  const bool smartphone = GetParam().smartphone;
  TempDir installed;
  linkProgramData(installed);
  ProgramRun run(GetParam().program);
  fs::create_hard_link(run.executable, installed.file(GetParam().program));
  installed.write("config.xml", "<Var name=\"Logging\" value=\"1\"/>\n");
  installed.write("tvn-log.txt", "an older run\n");
  run.executable = installed.file(GetParam().program);
  run.startFolder = run.folder.path();
  std::set<std::string> shipped;
  for (const auto& e : fs::directory_iterator(installed.path())) shipped.insert(e.path().filename().string());
  Environment env = headlessRun();
  env["XDG_DATA_HOME"] = run.folder.file("home");
  char real[PATH_MAX];
  ASSERT_NE(realpath(installed.path().c_str(), real), nullptr);
  const std::string own = run.folder.file("home") + "/tarvenn" + real;
  const std::string told = std::string(GetParam().program) + ": " + real +
                           " cannot be written (Permission denied): the files the game writes there are kept in " + own +
                           ", and read from there first\n";
  {
    ReadOnlyFolders readOnly({installed.path()});
    PlayerRights player;
    EXPECT_EQ(run.run(gameScript(smartphone, "moved.ppm"), env), kNormalExit) << run.output();
    EXPECT_FALSE(run.folder.read("moved.ppm").empty()) << "the script lost its way before the move";
    auto toldOnce = [&] {
      const std::string out = run.output();
      const size_t at = out.find(told);
      return at != std::string::npos && out.find(told, at + 1) == std::string::npos;
    };
    EXPECT_TRUE(toldOnce()) << run.output();
    const std::string quit = smartphone ? "key 1\nkey 8\nkey 1\n" : "tap 20 308\ntap 40 286\ntap 97 166\n";
    EXPECT_EQ(run.run(quit, env), kNormalExit) << "the second start was a first start again\n" << run.output();
    EXPECT_TRUE(toldOnce()) << run.output();
  }
  std::set<std::string> after;
  for (const auto& e : fs::directory_iterator(installed.path())) after.insert(e.path().filename().string());
  EXPECT_EQ(after, shipped);
  EXPECT_EQ(installed.read("config.xml"), "<Var name=\"Logging\" value=\"1\"/>\n");
  EXPECT_EQ(installed.read("tvn-log.txt"), "an older run\n");
  auto user = [&](const std::string& name) {
    std::ifstream in(own + "/" + name, std::ios::binary);
    return std::string(std::istreambuf_iterator<char>(in), {});
  };
  EXPECT_NE(user("config.xml").find("\"WasStarted\" value=\"1\""), std::string::npos) << user("config.xml");
  for (int slot = 0; slot < 5; ++slot)
    EXPECT_TRUE(fs::is_regular_file(own + "/savegames/save" + std::to_string(slot) + ".sav")) << slot;
  EXPECT_GT(fs::file_size(own + "/savegames/save0.sav"), 0u);
  EXPECT_EQ(user("tvn-log.txt").find("an older run"), std::string::npos);
  EXPECT_NE(user("tvn-log.txt").find(told), std::string::npos);
  EXPECT_NE(user("tvn-log.txt").find("Load texture: mainfont"), std::string::npos) << user("tvn-log.txt");
}

TEST(HandheldGameScene, TheSmartphoneThroughDirectDrawShowsWhatRenderPPCDrawsThroughGapi) {
  ownInstanceScope();
  std::string pictures[2];
  for (int gapi = 0; gapi < 2; ++gapi) {
    ProgramRun run(kSmartphone.program);
    auto env = headlessRun();
    if (gapi) env["TVN_DDRAW"] = "none";
    EXPECT_EQ(run.run(gameScript(true, "moved.ppm"), env), kNormalExit) << run.output();
    pictures[gapi] = run.folder.read("moved.ppm");
  }
  EXPECT_TRUE(sameScene(pictures[0], pictures[1]));
}
