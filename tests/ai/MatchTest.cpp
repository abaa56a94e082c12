// Whole games of the computer player on the shipped maps, through the match runner (one process
// per match): the trace is the same for the same seed and for any step of the virtual clock, the
// small maps keep their recorded games, and the computer plays every map well enough: it beats a
// passive side, or holds what it can reach, within the stated number of rounds; and in a game of
// computers every side acts, no armed unit idles the whole game, and the game ends or is sound.
//
// To record the golden games again after a change of the rules or the computer player:
//     TVN_UPDATE_GOLDENS=1 build/tests/ai/ai_tests --gtest_filter='Match*'
#include <gtest/gtest.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <set>
#include <sstream>
#include <string>
#include <vector>

#include "support/Process.h"
#include "support/TempDir.h"

namespace {
namespace fs = std::filesystem;

struct Match {
  std::string map;
  std::string sides;
  int rounds;
  unsigned seed = 1;
  unsigned clockStep = 1;
};

std::string readAll(const std::string& path) {
  std::ifstream in(path, std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// The runner's report of one match.
std::string play(const Match& m) {
  TempDir dir;
  const std::string out = dir.file("report.txt");
  pid_t pid = startProcess(TVN_MATCHRUN_EXE, {"--seed", std::to_string(m.seed), "--rounds", std::to_string(m.rounds),
                                              "--sides", m.sides, "--clock-step", std::to_string(m.clockStep),
                                              "--out", out, m.map});
  EXPECT_EQ(finishProcess(pid, std::chrono::seconds(240)), 0) << m.map << " " << m.sides;
  return readAll(out);
}

std::vector<std::string> linesStarting(const std::string& report, const std::string& start) {
  std::vector<std::string> out;
  std::istringstream in(report);
  for (std::string line; std::getline(in, line);)
    if (line.compare(0, start.size(), start) == 0) out.push_back(line.substr(start.size()));
  return out;
}

// The buildings a player holds at the end: "holds: P2 4 buildings 88 units".
int buildingsOf(const std::string& report, const std::string& player) {
  for (const std::string& h : linesStarting(report, "holds: " + player + " "))
    return std::atoi(h.c_str());
  return 0;
}

int allBuildings(const std::string& report) {
  int n = 0;
  for (const std::string& h : linesStarting(report, "holds: ")) n += std::atoi(h.substr(h.find(' ') + 1).c_str());
  return n;
}

TEST(MatchRuns, TheSameSeedAndAnyClockStepGiveTheSameGame) {
  const Match m{"duel", "hc", 12, 5};
  const std::string first = play(m);
  ASSERT_NE(first.find("hash: "), std::string::npos);
  EXPECT_EQ(play(m), first);
  Match slowClock = m;
  slowClock.clockStep = 37;
  EXPECT_EQ(play(slowClock), first);
  Match otherSeed = m;
  otherSeed.seed = 6;
  EXPECT_NE(play(otherSeed), first);
}

TEST(MatchRuns, TheRecordedGamesOfTheSmallMaps) {
  const struct {
    Match match;
    const char* golden;
  } games[] = {
      {{"duel", "pc", 10, 1}, "duel-computer-against-passive.txt"},
      {{"duel", "hc", 8, 2}, "duel-computer-against-computer.txt"},
  };
  const bool update = std::getenv("TVN_UPDATE_GOLDENS") != nullptr;
  for (const auto& g : games) {
    const std::string path = std::string(TVN_SOURCE_DIR) + "/tests/ai/goldens/" + g.golden;
    const std::string report = play(g.match);
    if (update) {
      std::ofstream(path, std::ios::binary) << report;
      continue;
    }
    EXPECT_EQ(report, readAll(path)) << g.golden << " differs; if the change is meant, record it again (see the top of "
                                     << "this file)";
  }
}

// How well the computer must play each shipped map. Frontier's coasts lie across a strait that
// only ships and aircraft cross: the computer player boards no transports and its capturers walk,
// so there it must take and hold everything on its own coast (its six buildings and the three
// neutral ones there) instead of beating the other side.
struct Quality {
  const char* map;
  const char* againstPassive;  // the computer's sides are c
  int rounds;
  std::vector<std::string> computerPlayers;
  int buildingsToHold;  // 0: it must win the game
  const char* computers;       // every side played by the computer, one of them a human seat
  int computerRounds;
};

const Quality maps[] = {
    {"duel", "pc", 12, {"P1"}, 0, "hc", 40},
    {"crossroads", "cppp", 35, {"P0"}, 0, "hccc", 40},
    {"frontier", "ppcc", 40, {"P2", "P3"}, 9, "chcc", 30},
};

TEST(MatchQuality, EveryShippedMapIsListed) {
  std::set<std::string> listed;
  for (const Quality& q : maps) listed.insert(q.map);
  for (const fs::directory_entry& e : fs::directory_iterator(std::string(TVN_SOURCE_DIR) + "/data/maps"))
    if (e.path().extension() == ".bim") {
      EXPECT_TRUE(listed.count(e.path().stem().string())) << e.path().filename() << " has no row here";
    }
}

TEST(MatchQuality, TheComputerBeatsAPassiveSideOrHoldsWhatItCanReach) {
  for (const Quality& q : maps) {
    for (unsigned seed : {1u, 2u}) {
      const std::string report = play({q.map, q.againstPassive, q.rounds, seed});
      const std::string context = std::string(q.map) + " seed " + std::to_string(seed) + ":\n" +
                                  linesStarting(report, "end: ").front();
      if (q.buildingsToHold == 0) {
        ASSERT_EQ(linesStarting(report, "end: the game is over").size(), 1u) << context;
        bool computerWon = false;
        for (const std::string& p : q.computerPlayers) computerWon |= buildingsOf(report, p) == allBuildings(report);
        EXPECT_TRUE(computerWon) << context;
      } else {
        int held = 0;
        for (const std::string& p : q.computerPlayers) held += buildingsOf(report, p);
        EXPECT_GE(held, q.buildingsToHold) << context;
        EXPECT_EQ(linesStarting(report, "sound: "), std::vector<std::string>{"yes"}) << context;
      }
    }
  }
}

TEST(MatchQuality, InAGameOfComputersEverySideActsAndNothingIdles) {
  for (const Quality& q : maps) {
    const std::string report = play({q.map, q.computers, q.computerRounds, 3});
    const std::string context = std::string(q.map) + ":\n" + linesStarting(report, "end: ").front();
    std::string everyone;
    for (size_t i = 0; i < std::string(q.computers).size(); ++i) everyone += " P" + std::to_string(i);
    EXPECT_EQ(linesStarting(report, "acting:"), std::vector<std::string>{everyone}) << context;
    EXPECT_EQ(linesStarting(report, "stuck: "), std::vector<std::string>{}) << context;
    const bool over = !linesStarting(report, "end: the game is over").empty();
    if (!over) {
      EXPECT_EQ(linesStarting(report, "sound: "), std::vector<std::string>{"yes"}) << context;
    }
  }
}

}  // namespace
