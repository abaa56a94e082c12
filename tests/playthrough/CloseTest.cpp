// A close while the computer plays, on Frontier through the real main loop and the real computer
// player: the game ends where it stands. The computer's turn stops at its next step, no other
// side's turn follows, and nothing of it is saved (the last automatic save is the human's turn end).
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "../screens/ScreenStage.h"
#include "ai/ComputerPlayer.h"
#include "engine/GenericSys.h"
#include "game/Game.h"
#include "game/Mission.h"
#include "game/Player.h"
#include "standin.h"

namespace {
namespace fs = std::filesystem;

// Every file of the folder with its bytes.
std::map<std::string, std::string> filesOf(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder)) {
    std::string bytes;
    if (FILE* f = std::fopen(entry.path().c_str(), "rb")) {
      char buffer[4096];
      for (size_t n; (n = std::fread(buffer, 1, sizeof buffer, f)) > 0;) bytes.append(buffer, n);
      std::fclose(f);
    }
    files[entry.path().filename().string()] = bytes;
  }
  return files;
}

}  // namespace

TEST(ComputerTurn, ACloseStopsItAtItsNextStepAndNothingFollowsOrIsSaved) {
  ScreenStage stage;
  GameBoxAnswers boxes;  // Ok to every box: the greeting, a computer side's objective
  installComputerPlayer(game);
  std::vector<std::wstring> turns;  // the computer sides whose turn began
  const auto play = game.computerTurn;
  game.computerTurn = [&](Mission& m) {
    turns.push_back(m.current()->name);
    // Two seconds into the first computer's turn, as its moves are shown.
    if (turns.size() == 1) standin::scheduleMessage(standin::clockNow() + 2000, stage.s.window, WM_CLOSE, 0, 0);
    play(m);
  };
  ASSERT_TRUE(game.loadMap(L"maps\\frontier.bim"));
  game.startTurn();
  ASSERT_EQ(game.mission->current()->name, L"Blue");

  const fs::path saves = fs::path(stage.dir.path()) / "savegames";
  fs::create_directory(saves);
  std::map<std::string, std::string> atClose;
  uint32_t closedAt = 0;
  stage.s.onMessage = [&](UINT m, WPARAM, LPARAM) {
    if (m == WM_CLOSE && !closedAt) {
      closedAt = standin::clockNow();
      atClose = filesOf(saves);
    }
    return false;
  };
  game.endTurn();  // the human's: its automatic save, then the computers' turns
  ASSERT_NE(closedAt, 0u) << "no close came while the computer played";
  EXPECT_EQ(stage.s.quit, 1u);
  EXPECT_LE(standin::clockNow() - closedAt, 120u) << "the turn went on after the close";
  EXPECT_EQ(turns, std::vector<std::wstring>{L"Green"});
  ASSERT_NE(game.mission, nullptr);
  EXPECT_EQ(game.mission->current()->name, L"Green") << "the turn was handed on";
  EXPECT_EQ(filesOf(saves), atClose);
  stage.s.onMessage = nullptr;
  game.terminate();
  game.computerTurn = nullptr;
}
