// The real tvn-pc on SDL's offscreen driver (Mesa's OpenGL, no display server), driven by
// scripted input: how it starts, what it writes, and the ways it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <string>

#include "desktop/GameProcess.h"
#include "engine/CheckFile.h"
#include "engine/GenericUI.h"
#include "game/Game.h"
#include "game/Mission.h"
#include "game/Unit.h"
#include "standin.h"
#include "support/Process.h"
#include "support/TestSys.h"

namespace {

using std::chrono::seconds;

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

}  // namespace

TEST(DesktopProgram, AFirstStartPlaysInAWindowAndRecordsIt) {
  GameProcess game;
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(game.settle()) << "the game never waited for input";
  int w = 0, h = 0;
  ASSERT_TRUE(game.shot("first.png", &w, &h));
  // The offscreen display is 1024 x 768, its only mode: the window's client area.
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  game.send("close");
  EXPECT_EQ(game.finish(), 1) << "a run that was played ends with 1";
  const std::string config = game.read("config.xml");
  EXPECT_TRUE(holds(config, "<Var name=\"Windowed\" value=\"1\" />")) << config;
  EXPECT_TRUE(holds(config, "<Var name=\"WasStarted\" value=\"1\" />")) << config;
}

TEST(DesktopProgram, TerminationEndsItLikeItsCloseButton) {
  GameProcess game;
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(game.settle());
  ASSERT_EQ(kill(game.pid(), SIGTERM), 0);
  EXPECT_EQ(game.finish(), 1);
}

TEST(DesktopProgram, ASecondStartBringsTheFirstForwardAndEnds) {
  GameProcess game;
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(game.settle());
  pid_t first = game.pid();
  // A second copy in the same folder, with the same class and title.
  ScopedEnv video("SDL_VIDEODRIVER", std::string("offscreen"));
  pid_t second = startProcess(game.file("tvn-pc"));
  ASSERT_GT(second, 0);
  EXPECT_EQ(finishProcess(second, seconds(30)), 0);
  EXPECT_EQ(kill(first, 0), 0) << "the first copy goes on";
  game.send("close");
  EXPECT_EQ(game.finish(), 1);
}

TEST(DesktopProgram, MissingDataEndsTheStartWithZero) {
  GameProcess game(false);
  ASSERT_TRUE(game.start());
  EXPECT_EQ(game.finish(), 0);
}

TEST(DesktopProgram, FullScreenCoversTheDisplay) {
  GameProcess game;
  game.dir.write("config.xml", "<Var name=\"WasStarted\" value=\"1\" />\n<Var name=\"Windowed\" value=\"0\" />\n"
                               "<Var name=\"Resolution\" value=\"0\" />\n");
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(game.settle());
  int w = 0, h = 0;
  ASSERT_TRUE(game.shot("full.png", &w, &h));
  EXPECT_EQ(w, 1024);
  EXPECT_EQ(h, 768);
  game.send("close");
  EXPECT_EQ(game.finish(), 1);
}

// A player's first evening: the first start's options and tutorial offer, a single map, one unit
// moved, the game saved, and the quit command. The layout is the game's on the offscreen display's
// 1024 x 768 window: the interface 240 pixels wide in the middle, the menu bar at the bottom, the
// map from the top-left corner (cells 16 pixels apart, 24 high, odd columns 12 lower).
TEST(DesktopProgram, AFirstStartASingleMapAMoveASaveAndTheQuitCommand) {
  GameProcess game;
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(game.settle());
  const int cx = 512, cy = 384, bottom = 768;
  auto cell = [](int col, int row, int* x, int* y) {
    *x = col * 16 + 12;
    *y = row * 24 + 12 + (col % 2 ? 12 : 0);
  };
  ASSERT_TRUE(game.click(cx - 1, cy + 111)) << "the options' Close button";
  ASSERT_TRUE(game.click(cx + 21, cy + 12)) << "no tutorial: Cancel";
  ASSERT_TRUE(game.click(cx - 101, bottom - 12)) << "the Game menu";
  ASSERT_TRUE(game.click(cx - 87, bottom - 194)) << "Single map";
  ASSERT_TRUE(game.click(cx - 53, cy + 113)) << "OK for the first map of the list, Two Bridges";
  ASSERT_TRUE(game.press("Space")) << "the greeting of the first turn";
  int x, y;
  cell(7, 7, &x, &y);
  ASSERT_TRUE(game.click(x, y)) << "the light tank of the blue side";
  cell(7, 9, &x, &y);
  // The move button comes under the pointer when it is pressed on a cell the unit can reach, and
  // orders the move when it is released there.
  ASSERT_TRUE(game.pen(true, x, y));
  ASSERT_TRUE(game.pen(false, x, y));
  int w = 0, h = 0;
  ASSERT_TRUE(game.shot("moved.png", &w, &h));
  ASSERT_TRUE(game.click(cx - 101, bottom - 12));
  ASSERT_TRUE(game.click(cx - 86, bottom - 114)) << "Save game";
  ASSERT_TRUE(game.click(cx - 53, cy + 113)) << "OK for the first slot";
  ASSERT_TRUE(game.click(cx - 1, cy + 6)) << "Ok to the saved game";
  ASSERT_TRUE(game.click(cx - 101, bottom - 12));
  game.send("click " + std::to_string(cx - 105) + " " + std::to_string(bottom - 34));  // Quit
  ASSERT_TRUE(game.settle());
  game.send("press Space");  // Ok to the question
  EXPECT_EQ(game.finish(), 1);

  const std::string config = game.read("config.xml");
  EXPECT_TRUE(holds(config, "<Var name=\"WasStarted\" value=\"1\" />")) << config;
  for (const char* slot : {"save1.sav", "save2.sav", "save3.sav", "save4.sav", "auto0.sav", "auto1.sav"})
    EXPECT_TRUE(std::filesystem::exists(game.file(std::string("savegames/") + slot))) << slot;

  // The saved game has the tank where it was sent, its move spent.
  standin::setModulePath(standin::fromUtf8(game.file("tvn-pc")));
  TestSys reader;
  GenericUI ui;
  CountingRenderer pictures;  // the type readers load the units' and shops' pictures
  pictures.sys = &reader;
  reader.setUI(&ui);
  reader.renderer = &pictures;
  ASSERT_TRUE(loadCheckFile()) << "the unit scripts are checked as they are read";
  Mission* saved = Mission::loadFile((std::wstring(reader.folder) + L"savegames\\save0.sav").c_str(), nullptr);
  ASSERT_NE(saved, nullptr) << "save0.sav does not load";
  const Unit* tank = saved->unitById(13);
  ASSERT_NE(tank, nullptr);
  EXPECT_EQ(tank->cell.x, 7);
  EXPECT_EQ(tank->cell.y, 9);
  EXPECT_EQ(saved->turn, 1);
  delete saved;
  reader.renderer = nullptr;
  reader.setUI(nullptr);
}
