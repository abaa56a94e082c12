// The real tvn-pc on SDL's offscreen driver (Mesa's OpenGL, no display server), driven by
// scripted input: how it starts, what it writes, and the ways it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <string>

#include "desktop/GameProcess.h"
#include "support/Process.h"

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
