// The real tvn-pc, played by an input script: on SDL's offscreen driver (Mesa's OpenGL, no display
// server), how it starts, what it writes and the ways it ends; on an X server of the test's own,
// its first window and its message boxes; and its starts without a display.
#include <gtest/gtest.h>
#include <signal.h>

#include <cstring>
#include <filesystem>
#include <functional>
#include <memory>
#include <set>
#include <string>
#include <vector>

#include "engine/CheckFile.h"
#include "engine/GenericUI.h"
#include "game/Mission.h"
#include "game/Soundness.h"
#include "game/Unit.h"
#include "standin.h"
#include "support/Images.h"
#include "support/ProgramRun.h"
#include "support/TestSys.h"
#include "support/XServer.h"

namespace {

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string at(const char* verb, int x, int y) { return std::string(verb) + " " + std::to_string(x) + " " + std::to_string(y); }

// The offscreen display is 1024 x 768, its only mode, in which a framed window does not fit: a
// window is 800 x 600 there, full screen covers it.
constexpr int kWidth = 800, kHeight = 600;
constexpr int kDisplayWidth = 1024, kDisplayHeight = 768;

// Far more than a start under a limit takes, the sanitizers' included: beyond it the start hangs.
constexpr std::chrono::seconds kStartBound{120};

// A run on the display with as many rendering threads asked of the OpenGL driver as a machine of
// 16 processors starts (the tests start one each).
Environment manyThreadsOn(const XServer& x) {
  Environment where = displayRun(x.display());
  where["LP_NUM_THREADS"] = "16";
  return where;
}

class DesktopProgram : public ::testing::Test {
 protected:
  void SetUp() override { ownInstanceScope(); }
};

// The game's first save slot, read by the game's own loader: given to `look`, and sound as loaded
// (game/Soundness.h).
void readSave(const ProgramRun& game, const std::function<void(const Mission&)>& look) {
  standin::setModulePath(standin::fromUtf8(game.executable));
  TestSys reader;
  GenericUI ui;
  CountingRenderer pictures;  // the type readers load the units' and shops' pictures
  pictures.sys = &reader;
  reader.setUI(&ui);
  reader.renderer = &pictures;
  EXPECT_TRUE(loadCheckFile()) << "the unit scripts are checked as they are read";
  const std::wstring folder(reader.folder);
  std::unique_ptr<Mission> saved(Mission::loadFile((folder + L"savegames\\save0.sav").c_str(), nullptr));
  EXPECT_NE(saved, nullptr) << "save0.sav does not load";
  if (saved) {
    look(*saved);
    EXPECT_EQ(unsoundnessNow(*saved, folder + L"check.bim", folder + L"again.bim"), "");
  }
  saved.reset();
  freeCheckFile();
  reader.renderer = nullptr;
  reader.setUI(nullptr);
}

}  // namespace

TEST_F(DesktopProgram, AFirstStartPlaysInAWindowAndRecordsIt) {
  ProgramRun game("tvn-pc");
  EXPECT_EQ(game.run("shot first.ppm\nclose\n", offscreenRun()), 1) << "a run that was played ends with 1\n" << game.output();
  int w = 0, h = 0;
  ASSERT_TRUE(readPpm(game.folder.file("first.ppm"), &w, &h));
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  const std::string config = game.folder.read("config.xml");
  EXPECT_TRUE(holds(config, "<Var name=\"Windowed\" value=\"1\" />")) << config;
  EXPECT_TRUE(holds(config, "<Var name=\"WasStarted\" value=\"1\" />")) << config;
}

// A write past the process's file size limit fails as on a full disk: the settings of the first
// start cannot be written, nothing half-written is left, and the game plays on to its end.
TEST_F(DesktopProgram, AFileSizeLimitFailsAWriteAndTheGamePlaysOn) {
  ProgramRun game("tvn-pc");
  game.fileSizeLimit = 64;
  EXPECT_EQ(game.run("close\n", offscreenRun()), 1) << game.output();
  EXPECT_FALSE(std::filesystem::exists(game.folder.file("config.xml")));
  for (const auto& e : std::filesystem::directory_iterator(game.folder.path()))
    EXPECT_EQ(e.path().filename().string().find("config.xml"), std::string::npos) << "left behind: " << e.path();
}

// Memory the system refuses, at every stage of the start (the OpenGL driver's loading, its
// context, the game's pictures): the game ends with one line and exit code 0 (no OpenGL) or 1
// (out of memory), or plays; never by abort() or a crash. Before, 1 GB aborted on an uncaught
// exception, 300 MB crashed in the driver and 200 MB ended through the display's error with 1;
// then, on a display, 300 MB to 1.9 GB crashed in the driver's first context as the window loaded
// it, or its first frame waited for ever on rendering threads it had no room to start.
TEST_F(DesktopProgram, MemoryRefusedEndsItWithALineNeverACrash) {
  if (std::getenv("ASAN_OPTIONS")) GTEST_SKIP() << "the sanitizers take more address space than any limit here";
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  for (const Environment& where : {offscreenRun(), manyThreadsOn(x)}) {
    SCOPED_TRACE(where.at("SDL_VIDEODRIVER").value_or("on the display"));
    for (unsigned long megabytes : {150, 200, 250, 300, 400, 500, 700, 1000, 1400, 1900, 2400, 2900}) {
      SCOPED_TRACE(std::to_string(megabytes) + " MB");
      ProgramRun game("tvn-pc");
      game.folder.write("config.xml", "<Var name=\"WasStarted\" value=\"1\"/>\n");
      game.addressSpaceLimit = megabytes << 20;
      const int code = game.run("close\n", where, kStartBound);
      const std::string out = game.output();
      if (code == 0) {
        EXPECT_TRUE(holds(out, "tvn-pc: no ") || holds(out, "OpenGL: ")) << "a start that stops says why\n" << out;
      } else {
        EXPECT_EQ(code, 1) << "ended by a signal, or never\n" << out;
        EXPECT_TRUE(holds(out, "tvn-pc: out of memory\n") || !holds(out, "tvn-pc: ")) << out;
      }
    }
  }
}

// Started by an ordinary user with few tasks left (ulimit -u of 1 to 16 more than the user runs,
// below the 16 processors asked for), the OpenGL driver starts the rendering threads the limit leaves it, none at the least:
// the game plays, and a termination at its first frame ends it. Before, the first frame waited
// for ever on the threads the driver could not start, and SIGTERM did not end it.
TEST_F(DesktopProgram, FewTasksLeftItPlaysAndATerminationEndsIt) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  Environment where = manyThreadsOn(x);
  // The leak check at the end starts a task of its own, which the limit leaves no room for.
  if (const char* sanitizers = std::getenv("ASAN_OPTIONS")) where["ASAN_OPTIONS"] = std::string(sanitizers) + ":detect_leaks=0";
  for (unsigned long tasks : {1, 5, 10, 16}) {
    SCOPED_TRACE(std::to_string(tasks) + " tasks");
    ProgramRun game("tvn-pc");
    game.folder.write("config.xml", "<Var name=\"WasStarted\" value=\"1\"/>\n");
    game.processLimit = tasks;
    ASSERT_TRUE(game.start("", where));
    EXPECT_TRUE(game.firstFrame(kStartBound)) << game.output();
    ASSERT_EQ(kill(game.pid(), SIGTERM), 0);
    EXPECT_EQ(game.finish(kStartBound), 1) << game.output();
  }
}

TEST_F(DesktopProgram, OnADisplayWithOnlyItsOwnModeTheFirstWindowFitsWithItsFrame) {
  XServer x("1280x1024x24");
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  ProgramRun game("tvn-pc");
  EXPECT_EQ(game.run("shot first.ppm\nclose\n", displayRun(x.display())), 1) << game.output();
  int w = 0, h = 0;
  ASSERT_TRUE(readPpm(game.folder.file("first.ppm"), &w, &h));
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
}

// Every depth the display offers and the screen DISPLAY names: the game draws there with no box
// first, or, where the display has no OpenGL (a depth of 8), ends with 0 and one line that says so
// and no box. Before, at 30 and at 8 a box said a video mode was missing (at 8 with a button
// without a visible label), and on a second screen the window opened black on the first, the
// display refusing its requests.
TEST_F(DesktopProgram, DrawsOnEveryDepthAndOnTheScreenDisplayNamesOrSaysWhyNot) {
  struct Case {
    std::vector<std::string> screens;
    int screen;     // the one DISPLAY names
    int tolerance;  // what the depth rounds a channel to; -1: no OpenGL there
  };
  const Case cases[] = {
      {{"1024x768x30"}, 0, 1},
      {{"1280x1024x24", "1024x768x16"}, 1, 8},
      {{"1024x768x8"}, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.screens.back() + " on screen " + std::to_string(c.screen));
    XServer x(c.screens);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    ProgramRun game("tvn-pc");
    ASSERT_TRUE(game.start("shot frame.ppm\nwait 30000\nclose\n", displayRun(x.display() + "." + std::to_string(c.screen))));
    if (c.tolerance < 0) {
      const pid_t box = waitForChild(game.pid(), "message box");
      EXPECT_EQ(box, -1) << "a box came up";
      if (box > 0) kill(box, SIGKILL);  // no answer: its safe one
      EXPECT_EQ(game.finish(), 0);
      const std::string out = game.output();
      EXPECT_TRUE(holds(out, "tvn-pc: no OpenGL window: ") && holds(out, " (the display's depth is 8 bits)\n")) << out;
      EXPECT_EQ(out.find("tvn-pc: "), out.rfind("tvn-pc: ")) << "one line\n" << out;
      continue;
    }
    EXPECT_TRUE(showsItsFrame(x, game, c.screen, "frame.ppm", c.tolerance));
    kill(game.pid(), SIGTERM);
    EXPECT_EQ(game.finish(), 1) << game.output();
    EXPECT_FALSE(holds(game.output(), "refused a request")) << game.output();
  }
}

// A screen that cannot hold the interface (240 x 320, with the frame): the window still gives it
// that room, from the screen's top so that its caption and the top of the interface stay on it,
// also where the settings ask for the full screen, and one line says part of it stays off; a
// screen that holds it gets a window of all the room there is. Before, the window had 314 x 196
// with the top of the interface cut off, after a box that said a video mode was missing.
TEST_F(DesktopProgram, OnASmallScreenTheWindowHoldsTheInterfaceAndSaysWhenTheScreenCannot) {
  struct Case {
    const char* screen;
    const char* settings;
    ShownWindow where;  // the client area
    bool said;
  };
  const Case cases[] = {
      {"320x240x24", "", {0, 3, 22, 314, 320, ""}, true},
      {"320x240x24", "<Var name=\"WasStarted\" value=\"1\"/>\n<Var name=\"Windowed\" value=\"0\"/>\n", {0, 3, 22, 314, 320, ""}, true},
      {"400x400x24", "", {0, 3, 22, 394, 356, ""}, false},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(std::string(c.screen) + (*c.settings ? ", full screen" : ""));
    XServer x(c.screen);
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    ProgramRun game("tvn-pc");
    if (*c.settings) game.folder.write("config.xml", c.settings);
    ASSERT_TRUE(game.start("shot frame.ppm\nwait 30000\nclose\n", displayRun(x.display())));
    EXPECT_TRUE(showsItsFrame(x, game, 0, "frame.ppm", 0));
    const std::vector<ShownWindow> windows = x.shownWindows();
    ASSERT_EQ(windows.size(), 1u);
    EXPECT_EQ(std::tie(windows[0].x, windows[0].y, windows[0].width, windows[0].height),
              std::tie(c.where.x, c.where.y, c.where.width, c.where.height));
    kill(game.pid(), SIGTERM);
    EXPECT_EQ(game.finish(), 1) << game.output();
    const std::string out = game.output();
    const std::string line = "tvn-pc: the screen (320 x 240) cannot hold the game's window (320 x 345): part of it stays off the screen\n";
    EXPECT_EQ(holds(out, line), c.said) << out;
    EXPECT_EQ(out.find(": the screen ("), out.rfind(": the screen (")) << "said once\n" << out;
  }
}

// The system's and the terminal's requests to end it (the terminal closed too), also when its
// parent blocked every signal (before, they then had no effect).
TEST_F(DesktopProgram, TerminationInterruptionAndHangUpEndItLikeItsCloseButton) {
  for (bool blocked : {false, true}) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
      SCOPED_TRACE(std::string(strsignal(signal)) + (blocked ? ", every signal blocked by the parent" : ""));
      ProgramRun game("tvn-pc");
      game.signalsBlocked = blocked;
      ASSERT_TRUE(game.start("", offscreenRun()));
      ASSERT_TRUE(game.firstFrame());
      ASSERT_EQ(kill(game.pid(), signal), 0);
      EXPECT_EQ(game.finish(), 1) << game.output();
    }
  }
}

// A display that takes the connection and never answers: the start ends within the stand-in's
// bound with 0 and one line, a termination ends it at once, and meanwhile another start plays.
TEST_F(DesktopProgram, ADisplayThatNeverAnswersEndsTheStartAndHoldsNoName) {
  expectSilentDisplayStarts("tvn-pc", 1);
}

// A SIGSEGV or SIGBUS that was sent is no fault of the OpenGL driver's: it ends the game as the
// crash it stands for (before, the guard took it for the driver's or dropped it, and the game
// played on).
TEST_F(DesktopProgram, ASentSegmentationFaultIsACrashNotTheDriversFault) {
  for (int signal : {SIGSEGV, SIGBUS}) {
    SCOPED_TRACE(strsignal(signal));
    ProgramRun game("tvn-pc");
    ASSERT_TRUE(game.start("wait 3000\nclose\n", offscreenRun()));
    ASSERT_TRUE(game.firstFrame());
    ASSERT_EQ(kill(game.pid(), signal), 0);
    EXPECT_EQ(game.finish(), -1) << game.output();
    EXPECT_NE(game.endSignal(), 0);
    EXPECT_FALSE(holds(game.output(), "OpenGL")) << game.output();
  }
}

// Another client of the display resizes the game's window to the largest size X allows, where
// Mesa's software renderer crashed drawing into it: the window goes back to the game's size, in a
// window and full screen, and the game plays on.
TEST_F(DesktopProgram, AWindowResizedByAnotherClientKeepsItsSize) {
  XServer x("1280x1024x24");
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  struct Case {
    const char* what;
    const char* config;
    std::pair<int, int> size;
  };
  const Case cases[] = {
      {"a window", "<Var name=\"WasStarted\" value=\"1\" />\n", {1024, 768}},
      {"full screen", "<Var name=\"WasStarted\" value=\"1\" />\n<Var name=\"Windowed\" value=\"0\" />\n"
                      "<Var name=\"Resolution\" value=\"0\" />\n", {1280, 1024}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.what);
    ProgramRun game("tvn-pc");
    game.folder.write("config.xml", c.config);
    ASSERT_TRUE(game.start("", displayRun(x.display())));
    ASSERT_TRUE(game.firstFrame());
    const std::vector<std::pair<int, int>> chosen{c.size};
    ASSERT_EQ(x.windowSizes(), chosen);
    x.resizeWindows(32767, 32767);
    EXPECT_TRUE(keepsWindowSizes(x, game, chosen)) << game.output();
    ASSERT_EQ(kill(game.pid(), SIGTERM), 0);
    EXPECT_EQ(game.finish(), 1) << game.output();
  }
}

// Every log line also goes to stderr, here a pipe whose reader has gone: the game plays on.
TEST_F(DesktopProgram, AClosedPipeEndsNothing) {
  ProgramRun game("tvn-pc");
  game.folder.write("config.xml", "<Var name=\"Logging\" value=\"1\"/>\n<Var name=\"WasStarted\" value=\"1\"/>\n");
  game.closedOutput = true;
  EXPECT_EQ(game.run("close\n", offscreenRun()), 1);
  EXPECT_TRUE(holds(game.log(), "Load texture: mainfont")) << game.log();
}

TEST_F(DesktopProgram, ASecondStartBringsTheFirstForwardAndEnds) {
  ProgramRun first("tvn-pc"), second("tvn-pc");
  ASSERT_TRUE(first.start("", offscreenRun()));
  ASSERT_TRUE(first.firstFrame());
  // With the same class and title; a first start would play its script's close and end with 1.
  EXPECT_EQ(second.run("close\n", offscreenRun()), 0) << second.output();
  EXPECT_EQ(kill(first.pid(), 0), 0) << "the first copy goes on";
  kill(first.pid(), SIGTERM);
  EXPECT_EQ(first.finish(), 1);
}

// A second start in the running game's own folder: it logs its video modes before it finds the
// running copy, but leaves that copy's log and settings as they were.
TEST_F(DesktopProgram, ASecondStartLeavesTheRunningGamesFilesAlone) {
  ProgramRun first("tvn-pc"), second("tvn-pc");
  first.folder.write("config.xml", "<Var name=\"Logging\" value=\"1\"/>\n<Var name=\"WasStarted\" value=\"1\"/>\n");
  ASSERT_TRUE(first.start("", offscreenRun()));
  ASSERT_TRUE(first.firstFrame());
  const std::string log = first.log(), config = first.folder.read("config.xml");
  ASSERT_TRUE(holds(log, "Load texture: mainfont")) << log;
  second.executable = first.executable;
  second.startFolder = first.folder.path();
  EXPECT_EQ(second.run("close\n", offscreenRun()), 0) << second.output();
  EXPECT_EQ(first.log().compare(0, log.size(), log), 0) << first.log();
  EXPECT_EQ(first.folder.read("config.xml"), config);
  kill(first.pid(), SIGTERM);
  EXPECT_EQ(first.finish(), 1);
}

TEST_F(DesktopProgram, MissingDataEndsTheStartWithZero) {
  ProgramRun game("tvn-pc");
  std::filesystem::remove(game.folder.file("checkfile.bin"));
  EXPECT_EQ(game.run("close\n", offscreenRun()), 0);
  // No display to show the box on: its text reaches the terminal.
  EXPECT_TRUE(holds(game.output(), "Error: Game data cannot be read: " + game.folder.file("checkfile.bin") +
                                       ": No such file or directory"))
      << game.output();
}

TEST_F(DesktopProgram, FullScreenCoversTheDisplay) {
  ProgramRun game("tvn-pc");
  game.folder.write("config.xml", "<Var name=\"WasStarted\" value=\"1\" />\n<Var name=\"Windowed\" value=\"0\" />\n"
                                  "<Var name=\"Resolution\" value=\"0\" />\n");
  EXPECT_EQ(game.run("shot full.ppm\nclose\n", offscreenRun()), 1) << game.output();
  int w = 0, h = 0;
  ASSERT_TRUE(readPpm(game.folder.file("full.ppm"), &w, &h));
  EXPECT_EQ(w, kDisplayWidth);
  EXPECT_EQ(h, kDisplayHeight);
}

// A box of the system's is shown by a process of the game's own, which a termination ends with
// the game: the box counts as answered by its cancel button, and the start ends as it would have.
TEST_F(DesktopProgram, TerminationEndsItWhileAMessageBoxIsUp) {
  XServer x;
  ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
  ProgramRun game("tvn-pc");
  std::filesystem::remove(game.folder.file("checkfile.bin"));
  ASSERT_TRUE(game.start("", displayRun(x.display())));
  const pid_t box = waitForChild(game.pid(), "message box");
  ASSERT_GT(box, 0) << "no message box came up\n" << game.output();
  ASSERT_EQ(kill(game.pid(), SIGTERM), 0);
  EXPECT_EQ(game.finish(), 0);
  EXPECT_TRUE(groupEnds(box)) << "the box outlived the game";
  EXPECT_FALSE(holds(game.output(), "Error: Game data cannot be read")) << "the box was not on the display:\n" << game.output();
}

// A display that goes away under the game ends it at once, with one line and its exit code,
// while it plays and while a box of the system's is up.
TEST_F(DesktopProgram, ADisplayThatGoesAwayEndsItAtOnce) {
  for (bool box : {false, true}) {
    SCOPED_TRACE(box ? "a box up" : "playing");
    XServer x;
    ASSERT_FALSE(x.display().empty()) << "Xvfb did not start";
    ProgramRun game("tvn-pc");
    game.folder.write("config.xml", "<Var name=\"WasStarted\" value=\"1\"/>\n");
    if (box) std::filesystem::remove(game.folder.file("checkfile.bin"));
    ASSERT_TRUE(game.start("", displayRun(x.display())));
    pid_t shown = -1;
    if (box) {
      shown = waitForChild(game.pid(), "message box");
    } else {
      ASSERT_TRUE(game.firstFrame());
    }
    x.crash();
    EXPECT_EQ(game.finish(), standin::kDisplayGoneExit);
    EXPECT_TRUE(holds(game.output(), "tvn-pc: the display went away\n")) << game.output();
    if (shown > 0) {
      EXPECT_TRUE(groupEnds(shown)) << "the box outlived the game";
    }
  }
}

// The headless backend has no OpenGL: the start ends with 0 and says why, as without a display;
// its log holds what it logged and the reason (before, a start that ended was logged without it).
TEST_F(DesktopProgram, OnTheHeadlessBackendTheStartEndsWithZeroAndSaysWhy) {
  ProgramRun game("tvn-pc");
  game.folder.write("config.xml", "<Var name=\"Logging\" value=\"1\"/>\n<Var name=\"WasStarted\" value=\"1\"/>\n");
  EXPECT_EQ(game.run("close\n", headlessRun()), 0);
  EXPECT_TRUE(holds(game.output(), "tvn-pc: no OpenGL: the headless backend draws none")) << game.output();
  EXPECT_TRUE(holds(game.log(), "VMode(0): ")) << game.log();
  EXPECT_TRUE(holds(game.log(), "tvn-pc: no OpenGL: the headless backend draws none")) << game.log();
}

TEST_F(DesktopProgram, WithoutADisplayTheStartEndsWithZeroAndItsReasonAndALaterStartPlays) {
  for (const Environment& none : noDisplayRuns()) {
    SCOPED_TRACE(none.at("SDL_VIDEODRIVER").value_or("SDL_VIDEODRIVER unset"));
    ProgramRun game("tvn-pc");
    EXPECT_EQ(game.run("close\n", none), 0);
    const std::string output = game.output();
    const size_t reason = output.find("tvn-pc: no display: ");
    ASSERT_NE(reason, std::string::npos) << output;
    EXPECT_EQ(output.find("tvn-pc: ", reason + 1), std::string::npos) << "one line tells why:\n" << output;
    // Its log says so too, and nothing else (before, it said nothing of why).
    EXPECT_EQ(game.log(), output.substr(reason, output.find('\n', reason) + 1 - reason));
    EXPECT_FALSE(std::filesystem::exists(game.folder.file("config.xml")));
    EXPECT_FALSE(std::filesystem::exists(game.folder.file("savegames")));
    // Nothing of it stays to stop a start on a display.
    EXPECT_EQ(game.run("close\n", offscreenRun()), 1) << game.output();
    EXPECT_TRUE(std::filesystem::exists(game.folder.file("config.xml")));
  }
}

// A player's first evening: the first start's options and tutorial offer, a single map, one unit
// moved, the game saved, and the quit command. The layout is the game's in an 800 x 600 window:
// the interface 240 pixels wide in the middle, the menu bar at the bottom, the map (cells 16
// pixels apart, 24 high, odd columns 12 lower) centred in whole cells above the information
// panel's place, for Two Bridges' 20 x 14 cells are smaller than the window.
namespace {

// A first start, a single map, a move, a save and the quit command, on a window of 800 x 600.
std::string gameScript() {
  const int cx = kWidth / 2, cy = kHeight / 2, bottom = kHeight;
  const int panelTop = kHeight - 24 - 88;  // above the bar's strip, the panel's 88 rows
  const int left = 16 * ((kWidth - (16 * 20 + 8)) / 2 / 16), top = 24 * ((panelTop - (24 * 14 + 12)) / 2 / 24);
  auto cell = [=](const char* verb, int col, int row) {
    return at(verb, left + col * 16 + 12, top + row * 24 + 12 + (col % 2 ? 12 : 0));
  };
  const std::string gameMenu = at("tap", cx - 101, bottom - 12);
  const std::string listOk = at("tap", cx - 53, cy + 113);
  const std::vector<std::string> steps = {
      at("tap", cx - 1, cy + 111),   // the options' Close button
      at("tap", cx + 21, cy + 12),   // no tutorial: Cancel
      gameMenu,
      at("tap", cx - 87, bottom - 194),  // Single map
      listOk,                            // the first of the list, Two Bridges
      "key Space",                       // Ok to the map's objective
      "key Space",                       // Ok to the greeting of the first turn
      cell("tap", 7, 7),                 // the light tank of the blue side
      // The move button comes under the pointer when it is pressed on a cell the unit can
      // reach, and orders the move when it is released there.
      cell("pen down", 7, 9),
      cell("pen up", 7, 9),
      "shot moved.ppm",
      gameMenu,
      at("tap", cx - 86, bottom - 114),  // Save game
      listOk,                            // the first slot
      at("tap", cx - 1, cy + 6),         // Ok to the saved game
      gameMenu,
      at("tap", cx - 105, bottom - 34),  // Quit
      "key Space",                       // Ok to the question
  };
  std::string script;
  for (const std::string& step : steps) script += step + "\n";
  return script;
}

}  // namespace

TEST_F(DesktopProgram, AFirstStartASingleMapAMoveASaveAndTheQuitCommand) {
  ProgramRun game("tvn-pc");
  EXPECT_EQ(game.run(gameScript(), offscreenRun()), 1) << game.output();

  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(readPpm(game.folder.file("moved.ppm"), &w, &h, &pixels));
  std::set<uint32_t> colours(pixels.begin(), pixels.end());
  EXPECT_GT(colours.size(), 100u) << "the map is drawn";

  const std::string config = game.folder.read("config.xml");
  EXPECT_TRUE(holds(config, "<Var name=\"WasStarted\" value=\"1\" />")) << config;
  for (const char* slot : {"save1.sav", "save2.sav", "save3.sav", "save4.sav", "auto0.sav", "auto1.sav"})
    EXPECT_TRUE(std::filesystem::exists(game.folder.file(std::string("savegames/") + slot))) << slot;

  // The saved game has the tank where it was sent, and is sound.
  readSave(game, [](const Mission& saved) {
    const Unit* tank = saved.unitById(13);
    ASSERT_NE(tank, nullptr);
    EXPECT_EQ(tank->cell.x, 7);
    EXPECT_EQ(tank->cell.y, 9);
    EXPECT_EQ(saved.turn, 1);
  });
}

// On Frontier, Blue's first turn: the squall at (8,14) selected, Space (the action key) pressed
// on (8,15) (the move button comes under the cursor), the cursor walked up twice to (8,13) where a
// thistle stands (the view follows, so the button lies under the cursor still) and Space
// released; then a press on (8,15) held while the up arrow, held, repeats, and its release. The
// cursor's moves close the pop-ups: the squall stays where it is, and the saved game is sound.
TEST_F(DesktopProgram, OnFrontierNoHeldKeyOrPressSendsAUnitOntoAnother) {
  const int cx = kWidth / 2, cy = kHeight / 2, bottom = kHeight;
  const std::string gameMenu = at("tap", cx - 101, bottom - 12);
  const std::string listOk = at("tap", cx - 53, cy + 113);
  // The view centred on the cursor at (8,13): column 8 at x 16 * (8 + 16), row 15 at y 24 * (15 - 2).
  const int x = 16 * 24 + 8, y = 24 * 13 + 12;
  const std::vector<std::string> steps = {
      gameMenu, at("tap", cx - 87, bottom - 194),  // Single map
      at("tap", cx - 60, cy - 10),                 // the fifth of the list, Frontier
      listOk, "key Space", "key Space",            // its objective, "Turn 1 - Blue": Ok
      "key Down", "key Down", "key Space",         // the squall selected
      "key Down", "key Space down", "key Up", "key Up", "key Space up",
      "shot keys.ppm",
      at("pen down", x, y), "key Up down", "wait 300", "key Up up", at("pen up", x, y),
      gameMenu, at("tap", cx - 86, bottom - 114), listOk, at("tap", cx - 1, cy + 6),  // saved in the first slot
      gameMenu, at("tap", cx - 105, bottom - 34), "key Space",                        // Quit
  };
  std::string script;
  for (const std::string& step : steps) script += step + "\n";
  ProgramRun game("tvn-pc");
  game.folder.write("config.xml", "<Var name=\"WasStarted\" value=\"1\"/>\n");
  EXPECT_EQ(game.run(script, offscreenRun()), 1) << game.output();
  EXPECT_FALSE(game.folder.read("keys.ppm").empty()) << "the script lost its way";
  readSave(game, [](const Mission& saved) {
    const Unit* squall = saved.unitById(116);
    const Unit* thistle = saved.unitById(104);
    ASSERT_TRUE(squall && thistle);
    EXPECT_EQ(squall->cell, CellPos(8, 14));
    EXPECT_EQ(thistle->cell, CellPos(8, 13));
  });
}

// No buffer of the game's own lives on the stack so large that a small stack limit ends it.
TEST_F(DesktopProgram, PlaysOnASmallStack) {
  ProgramRun game("tvn-pc");
  game.stackLimit = kSmallStack;
  EXPECT_EQ(game.run(gameScript(), offscreenRun()), 1) << game.output();
  EXPECT_FALSE(game.folder.read("moved.ppm").empty()) << "the script lost its way before the move";
  EXPECT_FALSE(game.folder.read("savegames/save0.sav").empty());
}
