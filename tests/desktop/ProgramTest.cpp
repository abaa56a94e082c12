// The real tvn-pc on SDL's offscreen driver (Mesa's OpenGL, no display server), played by an
// input script: how it starts, what it writes, and the ways it ends.
#include <gtest/gtest.h>
#include <signal.h>

#include <chrono>
#include <filesystem>
#include <set>
#include <string>

#include "desktop/GameProcess.h"
#include "engine/CheckFile.h"
#include "engine/GenericUI.h"
#include "game/Mission.h"
#include "game/Unit.h"
#include "standin.h"
#include "support/Process.h"
#include "support/TestSys.h"

namespace {

using std::chrono::seconds;

bool holds(const std::string& text, const std::string& part) { return text.find(part) != std::string::npos; }

std::string at(const char* verb, int x, int y) { return std::string(verb) + " " + std::to_string(x) + " " + std::to_string(y); }

// The offscreen display is 1024 x 768, its only mode, in which a framed window does not fit: a
// window is 800 x 600 there, full screen covers it.
constexpr int kWidth = 800, kHeight = 600;
constexpr int kDisplayWidth = 1024, kDisplayHeight = 768;

}  // namespace

TEST(DesktopProgram, AFirstStartPlaysInAWindowAndRecordsIt) {
  GameProcess game;
  game.script({"shot first.ppm", "close"});
  ASSERT_TRUE(game.start());
  EXPECT_EQ(game.finish(), 1) << "a run that was played ends with 1";
  int w = 0, h = 0;
  ASSERT_TRUE(game.picture("first.ppm", &w, &h));
  EXPECT_EQ(w, kWidth);
  EXPECT_EQ(h, kHeight);
  const std::string config = game.read("config.xml");
  EXPECT_TRUE(holds(config, "<Var name=\"Windowed\" value=\"1\" />")) << config;
  EXPECT_TRUE(holds(config, "<Var name=\"WasStarted\" value=\"1\" />")) << config;
}

TEST(DesktopProgram, TerminationEndsItLikeItsCloseButton) {
  GameProcess game;
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(game.firstFrame());
  ASSERT_EQ(kill(game.pid(), SIGTERM), 0);
  EXPECT_EQ(game.finish(), 1);
}

TEST(DesktopProgram, ASecondStartBringsTheFirstForwardAndEnds) {
  GameProcess game;
  ASSERT_TRUE(game.start());
  ASSERT_TRUE(game.firstFrame());
  // A second copy in the same folder, with the same class and title.
  pid_t second = game.startAnother();
  ASSERT_GT(second, 0);
  EXPECT_EQ(finishProcess(second, seconds(30)), 0);
  EXPECT_EQ(kill(game.pid(), 0), 0) << "the first copy goes on";
  kill(game.pid(), SIGTERM);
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
  game.script({"shot full.ppm", "close"});
  ASSERT_TRUE(game.start());
  EXPECT_EQ(game.finish(), 1);
  int w = 0, h = 0;
  ASSERT_TRUE(game.picture("full.ppm", &w, &h));
  EXPECT_EQ(w, kDisplayWidth);
  EXPECT_EQ(h, kDisplayHeight);
}

// A player's first evening: the first start's options and tutorial offer, a single map, one unit
// moved, the game saved, and the quit command. The layout is the game's in an 800 x 600 window:
// the interface 240 pixels wide in the middle, the menu bar at the bottom, the map from the
// top-left corner (cells 16 pixels apart, 24 high, odd columns 12 lower).
TEST(DesktopProgram, AFirstStartASingleMapAMoveASaveAndTheQuitCommand) {
  const int cx = kWidth / 2, cy = kHeight / 2, bottom = kHeight;
  auto cell = [](const char* verb, int col, int row) {
    return at(verb, col * 16 + 12, row * 24 + 12 + (col % 2 ? 12 : 0));
  };
  const std::string gameMenu = at("tap", cx - 101, bottom - 12);
  const std::string listOk = at("tap", cx - 53, cy + 113);
  GameProcess game;
  game.script({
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
  });
  ASSERT_TRUE(game.start());
  EXPECT_EQ(game.finish(), 1);

  int w = 0, h = 0;
  std::vector<uint32_t> pixels;
  ASSERT_TRUE(game.picture("moved.ppm", &w, &h, &pixels));
  std::set<uint32_t> colours(pixels.begin(), pixels.end());
  EXPECT_GT(colours.size(), 100u) << "the map is drawn";

  const std::string config = game.read("config.xml");
  EXPECT_TRUE(holds(config, "<Var name=\"WasStarted\" value=\"1\" />")) << config;
  for (const char* slot : {"save1.sav", "save2.sav", "save3.sav", "save4.sav", "auto0.sav", "auto1.sav"})
    EXPECT_TRUE(std::filesystem::exists(game.file(std::string("savegames/") + slot))) << slot;

  // The saved game has the tank where it was sent.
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
